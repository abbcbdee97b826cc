// The browser build's goals, measured (a benchmark: it prints, it does not judge): the download as a server
// sends it (gzip), the page's start to its first frame in headless Chromium, and a round's frame cost
// against the native headless host on the same seed, date, stand-in player and frames.
// Usage: node web/browser-bench.js SITE QUARVEL CHROMIUM SCRATCH
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve, launch, openPage, nativeRun} = require('./browser-common.js');

const [site, quarvel, chromium, scratch] = process.argv.slice(2);
const FIRST = 900;  // the round is in play from here (the stand-in player pressed PLAY before)
const LAST = 1500;
const STARTS = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
function mean(values) {
  return values.reduce((a, b) => a + b, 0) / values.length;
}

(async () => {
  let raw = 0;
  let packed = 0;
  // Everything a first visit fetches: the page, its scripts, the program, the resources, and what the
  // service worker keeps besides (the manifest and the icons) with the worker itself.
  const files = [
    'index.html', 'fflate.js', 'quarvel.js', 'quarvel.wasm', 'quarvel.data', 'sw.js', 'manifest.webmanifest',
    'icon-192.png', 'icon-512.png', 'icon-maskable-192.png', 'icon-maskable-512.png'
  ];
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(site, name));
    const gz = zlib.gzipSync(bytes, {level: 6}).length;
    raw += bytes.length;
    packed += gz;
    console.log(`download ${name.padEnd(21)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KiB, gzip ${
        (gz / 1024).toFixed(0).padStart(6)} KiB`);
  }
  console.log(`download total ${(raw / 1048576).toFixed(2)} MiB, gzip ${
      (packed / 1048576).toFixed(2)} MiB (goal <= 8 MB)`);

  const {server, address} = await serve(site);
  const browser = await launch(chromium, path.join(scratch, 'chromium'));
  const log = [];
  try {
    const starts = [];
    for (let i = 0; i < STARTS; ++i) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      // Uncached means past the service worker's cache too, which the first load fills.
      await page.setBypassServiceWorker(true);
      await page.setViewport({width: 480, height: 720});
      await page.goto(`${address}?store=bench-${i}`);
      await page.waitForFunction(() => quarvelTimes.firstFrameMs !== null, {timeout: 30000, polling: 20});
      starts.push(await page.evaluate(() => quarvelTimes.firstFrameMs));
      await page.close();
    }
    console.log(
        `start to first frame (navigation start to the first frame's end, uncached, ${STARTS} loads): ` +
        `median ${median(starts).toFixed(0)} ms, ${
            starts.map((v) => v.toFixed(0)).join(' ')} (goal <= 1500 ms)`);

    const url = `${address}?seed=7&date=2026-12-25&autoplay=1&shot=${LAST}&steps=4&store=bench-frames`;
    const page = await openPage(browser, url, log);
    await page.waitForFunction(() => Module.quarvelShot, {timeout: 120000, polling: 100});
    const web = (await page.evaluate(() => quarvelTimes.work)).slice(FIRST - 1, LAST);
    const frameLog = path.join(scratch, 'frames.csv');
    nativeRun(quarvel, [
      '--seed', '7', '--date', '2026-12-25', '--autoplay', '--frames', String(LAST), '--frame-log', frameLog,
      '--data-dir', path.join(scratch, 'native')
    ]);
    const native = [];
    for (const line of fs.readFileSync(frameLog, 'utf8').split('\n').slice(1)) {
      const f = line.split(',');
      const frame = Number(f[0]);
      if (frame >= FIRST && frame <= LAST) {
        native.push(Number(f[1]) - Number(f[4]));  // the whole frame less the wait for the GL to finish
      }
    }
    console.log(
        `round frames ${FIRST}..${LAST}, host work per frame: web mean ${mean(web).toFixed(3)} ms ` +
        `(median ${median(web).toFixed(3)}), native headless mean ${mean(native).toFixed(3)} ms ` +
        `(median ${median(native).toFixed(3)}); web / native ${
            (mean(web) / mean(native)).toFixed(2)} (goal <= 1.5)`);
  } finally {
    await browser.close();
    server.close();
  }
})();
