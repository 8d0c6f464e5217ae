// The move list: numbered SAN moves, the current one marked; a click on a move names its ply.

export function renderMoves(element, game, { current, onSelect } = {}) {
  const items = [];
  const firstPly = game.positions[0].turn === 'white' ? 0 : 1;
  const firstNumber = game.positions[0].fullmoves;
  if (firstPly === 1 && game.length) items.push(moveNumber(firstNumber, '…'));
  game.moves.forEach(({ san }, index) => {
    const ply = index + 1;
    const colourPly = index + firstPly;
    if (colourPly % 2 === 0) items.push(moveNumber(firstNumber + colourPly / 2, '.'));
    const button = document.createElement('button');
    button.className = 'move';
    button.textContent = san;
    button.dataset.ply = String(ply);
    button.classList.toggle('current', ply === current);
    if (onSelect) button.addEventListener('click', () => onSelect(ply));
    else button.tabIndex = -1;
    items.push(button);
  });
  element.replaceChildren(...items);
  element.querySelector('.current')?.scrollIntoView({ block: 'nearest' });
}

function moveNumber(number, mark) {
  const span = document.createElement('span');
  span.className = 'move-number';
  span.textContent = `${number}${mark}`;
  return span;
}
