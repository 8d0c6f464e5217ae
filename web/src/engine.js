// The engine in its Web Worker, spoken to in UCI: each message to the worker is one command
// line, each message from it one output line.

import { parseInfoLine, parseOptionLine } from './uci-info.js';

export class Engine {
  #worker;
  #listeners = new Set();
  #optionValues = new Map();
  #search = undefined;
  #queue = Promise.resolve();
  #ticket = 0;

  constructor(workerUrl) {
    // Every line in both directions, kept for the page's log and for tests.
    this.sent = [];
    this.received = [];
    this.name = 'the engine';
    this.options = new Map();
    this.#worker = new Worker(workerUrl);
    this.#worker.onmessage = (event) => this.#receive(String(event.data));
    this.#worker.onerror = (event) => this.#receive(`info string worker error: ${event.message}`);
  }

  onLine(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  send(line) {
    this.sent.push(line);
    this.#worker.postMessage(line);
  }

  // Sends `uci` and waits for `uciok`, reading the engine's name and options on the way.
  start() {
    return new Promise((resolve) => {
      const off = this.onLine((line) => {
        if (line.startsWith('id name ')) this.name = line.slice('id name '.length);
        const option = parseOptionLine(line);
        if (option) {
          this.options.set(option.name, option);
          this.#optionValues.set(option.name, option.default);
        }
        if (line === 'uciok') {
          off();
          resolve(this);
        }
      });
      this.send('uci');
    });
  }

  hasOption(name) {
    return this.options.has(name);
  }

  // Sets the options that the engine offers and whose value differs from the one it has. Like
  // every command but `stop`, it waits for a running search to end, so that a search runs with
  // the options it started with.
  configure(values) {
    this.#enqueue(() => {
      for (const [name, value] of Object.entries(values)) {
        if (!this.hasOption(name) || String(this.#optionValues.get(name)) === String(value)) continue;
        this.#optionValues.set(name, value);
        this.send(`setoption name ${name} value ${value}`);
      }
    });
  }

  newGame() {
    this.cancel();
    this.#enqueue(() => this.send('ucinewgame'));
  }

  // Runs one search of `position` (a `position` command) with `go`, reporting each info line with
  // a principal variation to `onInfo`. Searches run one at a time: a new one stops the running
  // search first, and one that a newer search overtook before it started never runs. Resolves to
  // { bestmove, ponder, current }, where `current` says that no newer search was asked for since.
  search(position, go, onInfo = () => {}) {
    const ticket = ++this.#ticket;
    this.stop();
    return this.#enqueue(() => {
      if (ticket !== this.#ticket) return { bestmove: undefined, current: false };
      return this.#run(position, go, onInfo).then((answer) => ({ ...answer, current: ticket === this.#ticket }));
    });
  }

  // Ends the running search, whose bestmove then arrives as usual; a no-op when none runs.
  stop() {
    if (this.#search && !this.#search.stopSent) {
      this.#search.stopSent = true;
      this.send('stop');
    }
  }

  // Forgets a search that has been asked for but not started; the running one is stopped.
  cancel() {
    this.#ticket++;
    this.stop();
  }

  // Commands run in the order asked, each after the search before it has answered.
  #enqueue(task) {
    const result = this.#queue.then(task);
    this.#queue = result.catch(() => {});
    return result;
  }

  #run(position, go, onInfo) {
    return new Promise((resolve) => {
      this.#search = { onInfo, resolve, stopSent: false };
      this.send(position);
      this.send(go);
    });
  }

  #receive(line) {
    this.received.push(line);
    const search = this.#search;
    if (search) {
      if (line.startsWith('bestmove')) {
        const [, bestmove, , ponder] = line.split(/\s+/);
        this.#search = undefined;
        search.resolve({ bestmove: bestmove === '(none)' ? undefined : bestmove, ponder });
      } else {
        const info = parseInfoLine(line);
        if (info) search.onInfo(info);
      }
    }
    for (const listener of this.#listeners) listener(line);
  }
}
