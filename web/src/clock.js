// The game clock: two countdowns with an increment, one running at a time.

// Standard time controls (minutes + seconds of increment) and fixed times per move.
export const TIME_CONTROLS = [
  { id: '1+0', label: '1+0 bullet', baseMs: 60_000, incrementMs: 0 },
  { id: '3+2', label: '3+2 blitz', baseMs: 180_000, incrementMs: 2_000 },
  { id: '5+3', label: '5+3 blitz', baseMs: 300_000, incrementMs: 3_000 },
  { id: '10+5', label: '10+5 rapid', baseMs: 600_000, incrementMs: 5_000 },
  { id: '15+10', label: '15+10 rapid', baseMs: 900_000, incrementMs: 10_000 },
  { id: '30+0', label: '30+0 classical', baseMs: 1_800_000, incrementMs: 0 },
];

export const MOVE_TIMES_MS = [100, 500, 1_000, 3_000, 10_000];

export class Clock {
  #running = undefined;
  #since = 0;

  constructor({ baseMs, incrementMs }, now = () => performance.now()) {
    this.incrementMs = incrementMs;
    this.now = now;
    this.remaining = { white: baseMs, black: baseMs };
  }

  get running() {
    return this.#running;
  }

  timeLeft(color) {
    const elapsed = color === this.#running ? this.now() - this.#since : 0;
    return Math.max(0, this.remaining[color] - elapsed);
  }

  start(color) {
    this.stop();
    this.#running = color;
    this.#since = this.now();
  }

  // The side to move has moved: its time stops, it gains the increment, the other side's runs.
  press() {
    const mover = this.#running;
    if (!mover) return;
    this.stop();
    this.remaining[mover] += this.incrementMs;
    this.start(mover === 'white' ? 'black' : 'white');
  }

  stop() {
    if (!this.#running) return;
    this.remaining[this.#running] = this.timeLeft(this.#running);
    this.#running = undefined;
  }

  // The engine's go parameters for the clock as it stands.
  goLine() {
    const ms = (color) => Math.round(this.timeLeft(color));
    return `go wtime ${ms('white')} btime ${ms('black')} winc ${this.incrementMs} binc ${this.incrementMs}`;
  }
}

export function formatClock(ms) {
  const tenths = Math.floor(ms / 100);
  const seconds = Math.floor(tenths / 10);
  const minutes = Math.floor(seconds / 60);
  const clock = `${minutes}:${String(seconds % 60).padStart(2, '0')}`;
  return ms < 10_000 ? `${clock}.${tenths % 10}` : clock;
}
