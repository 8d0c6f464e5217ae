// The WebAssembly engine under Node, both builds: the benchmark's signature, perft counts, and a
// UCI session as a GUI (or the web page's worker) holds it. Run by tools/test.sh after the wasm
// preset's build:
//
//   GALVORIN_BENCH_SIGNATURE=N node --test tests/wasm/
//
// GALVORIN_WASM_DIR names the build folder (build/wasm by default). Every wait is bounded
// generously, so that a hang fails a test instead of stalling the suite; none measures speed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.GALVORIN_WASM_DIR || path.join(root, 'build', 'wasm');
const WAIT_MS = 60000;

// The two programs and what each must say of its threads.
const BUILDS = [
    { name: 'threads', file: 'galvorin.js', threaded: true },
    { name: 'single thread', file: 'galvorin-single.js', threaded: false },
];

// A running engine: lines go to its standard input, its output comes back line by line.
class Engine {
    constructor(file, args = []) {
        this.child = spawn(process.execPath, [path.join(buildDir, file), ...args], {
            stdio: ['pipe', 'pipe', 'pipe'],
        });
        this.lines = [];
        this.read = 0;
        this.errors = '';
        this.waiters = [];
        let partial = '';
        this.child.stdout.setEncoding('utf8');
        this.child.stdout.on('data', (chunk) => {
            const parts = (partial + chunk).split('\n');
            partial = parts.pop();
            this.lines.push(...parts);
            this.notify();
        });
        this.child.stderr.on('data', (chunk) => {
            this.errors += chunk;
        });
        this.exited = new Promise((resolve) => this.child.on('exit', (code) => {
            this.notify();
            resolve(code);
        }));
    }

    notify() {
        this.waiters.forEach((wake) => wake());
    }

    send(line) {
        this.child.stdin.write(line + '\n');
    }

    // The lines after the last one returned, up to and including the first that satisfies done.
    async readUntil(done, waitMs = WAIT_MS) {
        const deadline = Date.now() + waitMs;
        for (;;) {
            while (this.read < this.lines.length) {
                const line = this.lines[this.read++];
                if (done(line)) return this.lines.slice(this.start ?? 0, this.read);
            }
            if (this.child.exitCode !== null || Date.now() > deadline) {
                assert.fail(`no line awaited arrived; last lines: ${this.lines.slice(-5).join(' | ')}`);
            }
            await new Promise((resolve) => {
                const wake = () => {
                    clearTimeout(timer);
                    this.waiters = this.waiters.filter((other) => other !== wake);
                    resolve();
                };
                const timer = setTimeout(wake, 200);
                this.waiters.push(wake);
            });
        }
    }

    async exchange(line, done) {
        this.start = this.read;
        this.send(line);
        return this.readUntil(done);
    }

    async exitStatus(waitMs = WAIT_MS) {
        const timer = setTimeout(() => this.child.kill('SIGKILL'), waitMs);
        const code = await this.exited;
        clearTimeout(timer);
        return code;
    }
}

const isLine = (text) => (line) => line === text;
const startsWith = (text) => (line) => line.startsWith(text);
const MOVE = /^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$/;

test('bench ends with the signature of the native build', { skip: !process.env.GALVORIN_BENCH_SIGNATURE }, async () => {
    const engine = new Engine('galvorin.js', ['bench']);
    assert.equal(await engine.exitStatus(), 0);
    const last = engine.lines.filter((line) => line !== '').pop();
    assert.match(last, new RegExp(`^${process.env.GALVORIN_BENCH_SIGNATURE} nodes [0-9]+ nps$`));
});

// Published counts of three positions whose trees hold castling, en passant and promotions.
const PERFTS = [
    { position: 'startpos', depth: 5, nodes: 4865609 },
    { position: 'fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1', depth: 4, nodes: 4085603 },
    { position: 'fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1', depth: 5, nodes: 674624 },
];

for (const build of BUILDS) {
    test(`${build.name}: perft counts`, async () => {
        const engine = new Engine(build.file);
        for (const { position, depth, nodes } of PERFTS) {
            engine.send(`position ${position}`);
            const lines = await engine.exchange(`perft ${depth}`, startsWith('info Finished perft'));
            assert.equal(lines.at(-1), `info Finished perft: ${nodes}`, position);
        }
        engine.send('quit');
        assert.equal(await engine.exitStatus(), 0);
    });

    test(`${build.name}: uci names its threads and offers no Syzygy options`, async () => {
        const engine = new Engine(build.file);
        const lines = await engine.exchange('uci', isLine('uciok'));
        assert.ok(lines.some((line) => line.startsWith('id name Galvorin')));
        assert.ok(!lines.some((line) => /syzygy/i.test(line)), lines.join('\n'));
        const threads = lines.find((line) => line.startsWith('option name Threads '));
        const noThreadsNote = engine.lines.some((line) => /^info string no threads here/.test(line));
        if (build.threaded) {
            assert.match(threads, / min 1 max [1-9][0-9]*$/);
            assert.ok(!noThreadsNote);
        } else {
            assert.equal(threads, 'option name Threads type spin default 1 min 1 max 1');
            assert.ok(noThreadsNote);
        }
        engine.send('quit');
        assert.equal(await engine.exitStatus(), 0);
    });

    test(`${build.name}: isready and stop reach a search that runs`, async () => {
        const engine = new Engine(build.file);
        engine.send(`setoption name Threads value ${build.threaded ? 2 : 1}`);
        engine.send('position startpos moves e2e4');
        const fixed = await engine.exchange('go depth 6', startsWith('bestmove'));
        assert.match(fixed.at(-1), MOVE);
        engine.send('position startpos');
        await engine.exchange('go infinite', startsWith('info depth 3 '));
        const ready = await engine.exchange('isready', (line) => line === 'readyok' || line.startsWith('bestmove'));
        assert.equal(ready.at(-1), 'readyok', 'an infinite search answers only after stop');
        const stopped = await engine.exchange('stop', startsWith('bestmove'));
        assert.match(stopped.at(-1), MOVE);
        await engine.exchange('isready', isLine('readyok'));
        assert.equal(engine.lines.filter(startsWith('bestmove')).length, 2);
        engine.send('quit');
        assert.equal(await engine.exitStatus(), 0);
        assert.equal(engine.errors, '');
    });

    test(`${build.name}: an infinite search that has searched everything still hears stop`, async () => {
        const engine = new Engine(build.file);
        // A mate in one: the iterations run out at once, and the answer waits for "stop".
        engine.send('position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1');
        await engine.exchange('go infinite', startsWith('info depth 20 '));
        await engine.exchange('isready', isLine('readyok'));
        assert.ok(!engine.lines.some(startsWith('bestmove')));
        const stopped = await engine.exchange('stop', startsWith('bestmove'));
        assert.equal(stopped.at(-1), 'bestmove d1d8');
        engine.send('quit');
        assert.equal(await engine.exitStatus(), 0);
    });

    test(`${build.name}: lines sent during a search are carried out after it, in order`, async () => {
        const engine = new Engine(build.file);
        engine.send('position startpos');
        await engine.exchange('go infinite', startsWith('info depth 3 '));
        // Without threads these wait behind the search; the stop behind them ends it.
        engine.send('position fen 7k/8/8/8/8/8/6Q1/K7 w - - 0 1');
        engine.send('go depth 4');
        engine.send('stop');
        await engine.readUntil(startsWith('bestmove'));
        const second = await engine.readUntil(startsWith('bestmove'));
        assert.match(second.at(-1), /^bestmove (g2|a1)/, 'the second search is of the new position');
        engine.send('quit');
        assert.equal(await engine.exitStatus(), 0);
    });

    test(`${build.name}: a Hash larger than the browser gives is refused on an info line`, async () => {
        const engine = new Engine(build.file);
        engine.send('setoption name Hash value 4096');
        const lines = await engine.exchange('isready', isLine('readyok'));
        assert.ok(lines.some((line) => /^info string .*; Hash is 1024 MB$/.test(line)), lines.join('\n'));
        const search = await engine.exchange('go depth 5', startsWith('bestmove'));
        assert.match(search.at(-1), MOVE);
        engine.send('quit');
        assert.equal(await engine.exitStatus(), 0);
    });

    test(`${build.name}: the end of input ends a running search and the program`, async () => {
        const engine = new Engine(build.file);
        engine.send('position startpos');
        await engine.exchange('go infinite', startsWith('info depth 2 '));
        engine.child.stdin.end();
        assert.equal(await engine.exitStatus(), 0);
        assert.equal(engine.lines.filter(startsWith('bestmove')).length, 1);
    });
}
