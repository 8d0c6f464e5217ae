// Which engine build the page starts, and the options it gives the engine at start.

// The threaded build needs SharedArrayBuffer, which only a cross-origin isolated page has; the
// single-thread build runs anywhere.
export function engineWorkerUrl() {
  return crossOriginIsolated ? 'engine/galvorin.js' : 'engine/galvorin-single.js';
}

// The hash sizes offered (MB): the browser grows the engine's memory on demand, and a phone may
// refuse much more than this.
export const HASH_SIZES_MB = [16, 32, 64, 128, 256];

// One core is left to the page itself.
export function defaultThreads(engine) {
  const threads = engine.options.get('Threads');
  if (!threads) return 1;
  return Math.max(1, Math.min(threads.max, (navigator.hardwareConcurrency || 1) - 1));
}
