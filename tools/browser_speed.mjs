// Nodes per second of the WebAssembly engine in Debian's chromium (headless, driven by
// playwright-core from web/node_modules), at one thread and at four on a cross-origin isolated
// page, beside the same engine under Node and the native program, on the same positions and with
// the same time per position. A WebAssembly build of another engine can run beside it on the same
// pages as a peer, in a Web Worker that speaks UCI over postMessage, such as npm's `stockfish`
// package (installed apart, e.g. `npm install --prefix /tmp/peer stockfish`):
//
//   node tools/browser_speed.mjs [--movetime MS] [--native build/release/galvorin]
//        [--peer /tmp/peer/node_modules/stockfish/bin/stockfish-19-lite-single.js ...]
//
// (the peers' scripts all in one folder).
//
// Every engine gets `setoption name Hash value 64`, then for each position `ucinewgame`,
// `position fen ...` and `go movetime MS`; the rate is the sum of the last reported nodes over the
// sum of the last reported times. Prints a Markdown table.
import { spawn } from 'node:child_process';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(root, 'web', 'package.json'));
const { chromium } = require('playwright-core');

const POSITIONS = [
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
    'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
    'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4',
    'r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10',
    '2r3k1/pp3ppp/2n1p3/3p4/3P4/2P1PN2/P4PPP/2R3K1 w - - 0 20',
    '8/5pk1/6p1/8/3Q4/6P1/5P1K/1q6 w - - 0 1',
];

function argument(name, fallback) {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : fallback;
}
const movetime = Number(argument('--movetime', '3000'));
const native = argument('--native', path.join(root, 'build', 'release', 'galvorin'));
// Every --peer given, each a worker script; a peer's files are served from its script's folder.
const peers = process.argv.flatMap((word, at) => (word === '--peer' ? [process.argv[at + 1]] : []));
const wasmDir = path.join(root, 'build', 'wasm');

// The UCI lines of one measurement, and the rate read from the engine's answers.
function commandsFor(threads) {
    const lines = ['uci', 'setoption name Hash value 64'];
    if (threads) lines.push(`setoption name Threads value ${threads}`);
    return lines;
}

function lastCount(lines, word) {
    for (let i = lines.length - 1; i >= 0; --i) {
        const match = lines[i].match(new RegExp(`\\b${word} (\\d+)`));
        if (match && / nodes /.test(lines[i]) && / time /.test(lines[i])) return Number(match[1]);
    }
    return 0;
}

// Runs the positions on an engine reached through send(line) and next(predicate) -> lines.
async function measure(send, next, threads) {
    for (const line of commandsFor(threads)) await send(line);
    await send('isready');
    await next((line) => line === 'readyok');
    let nodes = 0;
    let millis = 0;
    for (const fen of POSITIONS) {
        await send('ucinewgame');
        await send(`position fen ${fen}`);
        await send('isready');
        await next((line) => line === 'readyok');
        await send(`go movetime ${movetime}`);
        const lines = await next((line) => line.startsWith('bestmove'));
        nodes += lastCount(lines, 'nodes');
        millis += lastCount(lines, 'time');
    }
    await send('quit');
    return Math.round((nodes * 1000) / millis);
}

function lineReader() {
    const lines = [];
    let wake = null;
    return {
        push(line) {
            lines.push(line);
            if (wake) wake();
        },
        async next(done) {
            const taken = [];
            for (;;) {
                while (lines.length) {
                    const line = lines.shift();
                    taken.push(line);
                    if (done(line)) return taken;
                }
                await new Promise((resolve) => (wake = resolve));
                wake = null;
            }
        },
    };
}

async function measureProcess(command, args, threads) {
    const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
    const reader = lineReader();
    let partial = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
        const parts = (partial + chunk).split('\n');
        partial = parts.pop();
        parts.forEach((line) => reader.push(line));
    });
    const rate = await measure((line) => child.stdin.write(line + '\n'), reader.next, threads);
    child.stdin.end();
    return rate;
}

// Static files: /engine/ from the WebAssembly build, /peer/ from the peer's folder.
function serve(isolated) {
    const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html' };
    const server = createServer((request, response) => {
        const url = new URL(request.url, 'http://localhost');
        let file = null;
        if (url.pathname === '/') file = null;
        else if (url.pathname.startsWith('/engine/')) file = path.join(wasmDir, path.basename(url.pathname));
        else if (peers.length && url.pathname.startsWith('/peer/')) file = path.join(path.dirname(peers[0]), path.basename(url.pathname));
        const headers = isolated
            ? { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' }
            : {};
        if (url.pathname === '/') {
            response.writeHead(200, { ...headers, 'Content-Type': 'text/html' });
            response.end('<!doctype html><title>speed</title>');
            return;
        }
        if (!file || !existsSync(file) || !statSync(file).isFile()) {
            response.writeHead(404, headers);
            response.end();
            return;
        }
        response.writeHead(200, { ...headers, 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        createReadStream(file).pipe(response);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function measurePage(browser, server, workerPath, threads) {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.exposeFunction('engineLine', (line) => reader.push(line));
    const reader = lineReader();
    await page.evaluate((url) => {
        window.engine = new Worker(url);
        window.engine.onmessage = (event) => window.engineLine(String(event.data));
    }, workerPath);
    const rate = await measure((line) => page.evaluate((text) => window.engine.postMessage(text), line),
                               reader.next, threads);
    await page.close();
    return rate;
}

const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run'],
});
const isolated = await serve(true);
const plain = await serve(false);
const rows = [];
const row = async (what, rate) => {
    rows.push([what, rate]);
    console.error(`${what}: ${rate}`);
};
try {
    if (existsSync(native)) {
        await row('native x86-64, 1 thread', await measureProcess(native, [], 1));
        await row('native x86-64, 4 threads', await measureProcess(native, [], 4));
    }
    await row('wasm under Node, 1 thread', await measureProcess(process.execPath, [path.join(wasmDir, 'galvorin.js')], 1));
    await row('wasm in Chromium, isolated, 1 thread', await measurePage(browser, isolated, '/engine/galvorin.js', 1));
    await row('wasm in Chromium, isolated, 4 threads', await measurePage(browser, isolated, '/engine/galvorin.js', 4));
    await row('wasm in Chromium, not isolated (single-thread build)', await measurePage(browser, plain, '/engine/galvorin-single.js', 0));
    for (const peer of peers) {
        await row(`peer ${path.basename(peer)} in Chromium, 1 thread`, await measurePage(browser, plain, `/peer/${path.basename(peer)}`, 0));
    }
} finally {
    await browser.close();
    isolated.close();
    plain.close();
}
const base = rows[0][1];
console.log(`| engine (${POSITIONS.length} positions, ${movetime} ms each) | nodes/s | vs first row |`);
console.log('|---|---:|---:|');
for (const [what, rate] of rows) console.log(`| ${what} | ${rate} | ${(rate / base).toFixed(2)} |`);
