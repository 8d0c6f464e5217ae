// Builds the page into web/dist: the bundle of src/ (script and style sheet), the HTML, the
// engine's files from the WebAssembly build (build/wasm, or GALVORIN_WASM_DIR), and the service
// worker that keeps all of them for use offline.

import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const out = join(here, 'dist');
const engineSource = process.env.GALVORIN_WASM_DIR ?? join(here, '..', 'build', 'wasm');

// The engine's two builds as the WebAssembly build leaves them: with threads (for a cross-origin
// isolated page) and on one thread. Each finds its other files beside itself.
const ENGINE_FILES = ['galvorin.js', 'galvorin.wasm', 'galvorin.worker.js', 'galvorin-single.js', 'galvorin-single.wasm'];

function copyEngine() {
  const missing = ENGINE_FILES.filter((name) => !existsSync(join(engineSource, name)));
  if (missing.length) {
    throw new Error(
      `the engine's ${missing.join(', ')} missing in ${engineSource}: ` +
        'build it first with `cmake --preset wasm && cmake --build --preset wasm`',
    );
  }
  mkdirSync(join(out, 'engine'));
  for (const name of ENGINE_FILES) copyFileSync(join(engineSource, name), join(out, 'engine', name));
}

function listFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    return entry.isDirectory() ? listFiles(path) : [path];
  });
}

// The service worker names every file of the build and a version drawn from their contents, so
// that a new build replaces what an older one left in the browser's cache.
function writeServiceWorker() {
  const files = listFiles(out)
    .filter((path) => !path.endsWith('.map'))
    .map((path) => relative(out, path).split('\\').join('/'))
    .sort();
  const hash = createHash('sha256');
  for (const file of files) hash.update(file).update(readFileSync(join(out, file)));
  const version = `galvorin-${hash.digest('hex').slice(0, 16)}`;
  const template = readFileSync(join(here, 'src', 'sw.js'), 'utf8');
  const worker = template
    .replace("'__VERSION__'", JSON.stringify(version))
    .replace('[/* __FILES__ */]', JSON.stringify(['./', ...files]));
  writeFileSync(join(out, 'sw.js'), worker);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(out);
await esbuild.build({
  entryPoints: { app: join(here, 'src', 'main.js') },
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  sourcemap: true,
  outdir: out,
  logLevel: 'warning',
});
copyFileSync(join(here, 'src', 'index.html'), join(out, 'index.html'));
copyEngine();
writeServiceWorker();
console.log(`built the page in ${relative(process.cwd(), out) || '.'}`);
