// The browser build's goals, measured (a benchmark: it prints, it does not judge): the download as a server
// sends it (gzip), the page's start to its first frame in headless Chromium, a round's frame cost against
// the native headless host on the same seed, date, stand-in player and frames, and the same round on an
// emulated phone (390x844 at ratio 3), unthrottled and with the CPU slowed four times as on a low-end
// phone, in the same run: the host's work per frame in the round and in its heaviest popping frame.
// Usage: node web/browser-bench.js SITE QUARVEL CHROMIUM SCRATCH
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve, launch, openPage, openPhone, sleep, nativeRun} = require('./browser-common.js');

const [site, quarvel, chromium, scratch] = process.argv.slice(2);
const FIRST = 900;  // the round is in play from here (the stand-in player pressed PLAY before)
const LAST = 1500;
const STARTS = 5;
const THROTTLE = 4;
const RUNS = 5;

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
      (packed / 1048576).toFixed(2)} MiB (goal <= 2 MiB)`);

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

    const url =
        `${address}?seed=7&date=2026-12-25&autoplay=1&shot=${LAST}&steps=4&store=bench-frames&canvas=640x960`;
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

    // The phone, its drawing buffer at the screen's pixels. Each frame's work is the median of RUNS runs
    // (interleaved, unthrottled and throttled), so that a run the machine or the throttle's own slicing
    // interrupted does not stand for the frame; beside it the heaviest popping frame in its least disturbed
    // run (a busy machine only ever adds), and the largest single reading.
    const phone = {1: [], [THROTTLE]: []};
    let canvas = null;
    for (let run = 0; run < RUNS; ++run) {
      for (const rate of [1, THROTTLE]) {
        // Throttled from before the load, and uncached: the start is the phone's too. A run whose page
        // the browser lost (a busy machine can starve it) is said so and left out.
        let opened = null;
        try {
          opened = await openPhone(
              browser,
              `${address}?seed=7&date=2026-12-25&autoplay=1&shot=${LAST}&steps=4&store=bench-phone-${run}-${
                  rate}`,
              log, {
                setup: async (page, cdp) => {
                  await page.setCacheEnabled(false);
                  await page.setBypassServiceWorker(true);
                  await cdp.send('Emulation.setCPUThrottlingRate', {rate});
                }
              });
          const {cdp, evaluate} = opened;
          const until = Date.now() + 300000;
          while (!(await evaluate(() => typeof Module !== 'undefined' && !!Module.quarvelShot)) &&
                 Date.now() < until) {
            await sleep(200);
          }
          phone[rate].push(await evaluate(() => ({
                                            work: quarvelTimes.work,
                                            popping: quarvelTimes.popping,
                                            start: quarvelTimes.firstFrameMs
                                          })));
          canvas = await evaluate(() => [canvas.width, canvas.height]);
          await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
        } catch (error) {
          console.log(`phone run ${run + 1} at CPU x${rate} left out: ${error.message}; ${
              log.filter((line) => /crash/.test(line)).join('; ')}`);
        }
        if (opened) {
          await opened.page.close().catch(() => {});
        }
      }
    }
    const summary = {};
    for (const rate of [1, THROTTLE]) {
      const runs = phone[rate];
      const round = [];
      const pops = [];
      const popFrames = [];
      const popBest = [];
      let largest = 0;
      for (let frame = FIRST; frame <= LAST; ++frame) {
        const readings = runs.map((r) => r.work[frame - 1]);
        const work = median(readings);
        round.push(work);
        if (runs[0].popping[frame - 1]) {
          pops.push(work);
          popBest.push(Math.min(...readings));
          popFrames.push(`${frame}:${work.toFixed(1)}`);
          largest = Math.max(largest, ...readings);
        }
      }
      summary[rate] = {round, pops, heaviest: Math.max(...pops), largest, popFrames};
      const starts = runs.map((r) => r.start);
      console.log(
          `phone ${canvas.join('x')} pixels, CPU ${rate === 1 ? 'unthrottled' : `throttled x${rate}`}, ` +
          `round frames ${FIRST}..${LAST} (median of ${runs.length} runs each): host work per frame mean ${
              mean(round).toFixed(3)} ms (median ${median(round).toFixed(3)}); ${
              pops.length} popping frames (a group popped), median ${median(pops).toFixed(3)} ms, ` +
          `heaviest ${summary[rate].heaviest.toFixed(3)} ms${rate === 1 ? '' : ' (goal <= 8 ms)'}, ` +
          `${Math.max(...popBest).toFixed(3)} ms taking each frame's least disturbed run; ` +
          `largest single reading ${largest.toFixed(3)} ms; start to first frame (uncached) median ${
              median(starts).toFixed(0)} ms\n  its popping frames, frame:ms ${popFrames.join(' ')}`);
    }
    console.log(`phone throttled x${THROTTLE} / unthrottled: round ${
        (mean(summary[THROTTLE].round) / mean(summary[1].round)).toFixed(2)}, heaviest popping frame ${
        (summary[THROTTLE].heaviest / summary[1].heaviest).toFixed(2)}`);
  } finally {
    await browser.close();
    server.close();
  }
})();
