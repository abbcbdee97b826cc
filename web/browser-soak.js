// The page's memory over a long session (`make soak-web`; too long for `make test`): the host's stand-in
// player plays for QUARVEL_SOAK_MINUTES minutes of game time (default 30: 108000 frames of the virtual
// clock, run as fast as the page goes), and every five minutes of play the program's heap in use (what
// malloc has handed out and not had back), the wasm memory, and the JavaScript heap after a collection are
// read. After the first ten minutes, when every picture and sound has been loaded once, a leak is what
// still grows: the run fails when the heap in use grows by more than 1 MiB from there to the end, or the
// JavaScript heap by more than 4 MiB.
// Usage: node web/browser-soak.js SITE QUARVEL CHROMIUM SCRATCH
'use strict';
const path = require('path');
const {serve, launch, openPage, state} = require('./browser-common.js');

const [site, , chromium, scratch] = process.argv.slice(2);
const MINUTES = Math.max(15, Number(process.env.QUARVEL_SOAK_MINUTES || 30));
const FRAMES_PER_MINUTE = 3600;
const SAMPLE_MINUTES = 5;
const SETTLED_MINUTES = 10;
const MOST_HEAP_GROWTH = 1 << 20;
const MOST_JS_GROWTH = 4 << 20;
// Real time the run may take at most, whatever the machine.
const MOST_SECONDS = 40 * 60;

function mib(bytes) {
  return (bytes / 1048576).toFixed(2);
}

(async () => {
  const {address, stop} = await serve(site);
  const browser = await launch(chromium, path.join(scratch, 'chromium'));
  const log = [];
  const samples = [];
  const screens = new Map();
  let failed = false;
  try {
    const page = await openPage(
        browser, `${address}?seed=7&date=2026-12-25&autoplay=1&steps=60&store=quarvel-soak`, log);
    const session = await page.createCDPSession();
    const started = Date.now();
    let next = 0;
    let lastScreen = '';
    while (next <= MINUTES && Date.now() - started < MOST_SECONDS * 1000) {
      const s = await state(page);
      if (s && s.screen !== lastScreen) {
        screens.set(s.screen, (screens.get(s.screen) || 0) + 1);
        lastScreen = s.screen;
      }
      if (s && s.frame >= next * FRAMES_PER_MINUTE) {
        // The page's record of every frame's work is the benchmark's (bounded at 100000 frames), not the
        // game's: emptied, so that what is left to grow is the game's.
        await page.evaluate(() => {
          quarvelTimes.work.length = 0;
        });
        await session.send('HeapProfiler.collectGarbage');
        const js = await session.send('Runtime.getHeapUsage');
        const wasm = await page.evaluate(
            () => ({heap: Module._quarvel_web_heap_in_use(), memory: Module.HEAPU8.length}));
        samples.push({minute: next, frame: s.frame, screen: s.screen, js: js.usedSize, ...wasm});
        console.log(`minute ${String(next).padStart(3)} (frame ${String(s.frame).padStart(6)}, ${
            s.screen.padEnd(8)}): heap in use ${mib(wasm.heap)} MiB, wasm memory ${
            mib(wasm.memory)} MiB, JavaScript heap ${mib(js.usedSize)} MiB, ${
            ((Date.now() - started) / 1000).toFixed(0)} s`);
        next += SAMPLE_MINUTES;
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    await page.close();
  } finally {
    await browser.close();
    await stop();
  }
  console.log('screens entered: ' + [...screens].map(([name, count]) => `${name} ${count}`).join(', '));
  const settled = samples.find((s) => s.minute === SETTLED_MINUTES);
  const last = samples[samples.length - 1];
  if (!settled || last.minute < MINUTES) {
    console.log(
        `FAILED: the session reached minute ${last ? last.minute : 0} of ${MINUTES} in ${MOST_SECONDS} s`);
    failed = true;
  } else {
    const heap = last.heap - settled.heap;
    const js = last.js - settled.js;
    const heapOk = heap <= MOST_HEAP_GROWTH;
    const jsOk = js <= MOST_JS_GROWTH;
    console.log(`${heapOk ? 'ok' : 'FAILED'}: heap in use from minute ${SETTLED_MINUTES} to ${last.minute}: ${
        mib(settled.heap)} to ${mib(last.heap)} MiB (${heap >= 0 ? '+' : ''}${
        (heap / 1024).toFixed(0)} KiB)`);
    console.log(
        `${jsOk ? 'ok' : 'FAILED'}: JavaScript heap from minute ${SETTLED_MINUTES} to ${last.minute}: ${
            mib(settled.js)} to ${mib(last.js)} MiB (${js >= 0 ? '+' : ''}${(js / 1024).toFixed(0)} KiB)`);
    failed = !heapOk || !jsOk;
  }
  const problems = log.filter((line) => /page error|Aborted|exception|WebGL:/i.test(line));
  if (problems.length) {
    console.log('FAILED: the page logged ' + problems.join('; '));
    failed = true;
  }
  process.exit(failed ? 1 : 0);
})();
