// The browser build in headless Chromium, as a player would use it: the first launch shows the daily note,
// a click closes it, a touch on PLAY starts level 1, a click on a block pops its group and the score rises,
// the sounds play, Escape pauses and resumes, the round stands still while the page is hidden, the records
// survive a reload and a damaged storage item starts a first launch; the page's inflate keeps the engine's
// contract; and a round's picture equals the native headless host's for the same seed and frame.
// Usage: node web/browser-test.js SITE QUARVEL CHROMIUM SCRATCH
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve, launch, openPage, state, waitFor, tapDesign, touchDesign, setHidden, nativeRun} =
    require('./browser-common.js');
const {onlineTests} = require('./browser-online.js');

const [site, quarvel, chromium, scratch] = process.argv.slice(2);
// A round under way: the stand-in player has closed the note, pressed PLAY and popped a few groups.
const SHOT_FRAME = 1500;
// Two GL rasterisers (Mesa's llvmpipe, Chromium's SwiftShader) round texture filtering and blending each
// their own way: a channel may differ by a few steps, and only a sliver of edge pixels by more.
const CHANNEL_TOLERANCE = 12;
const MAX_FAR_PIXELS = 0.002;  // of all pixels

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) {
    failures += 1;
  }
}

async function play(browser, address, log) {
  const page = await openPage(browser, address, log);
  let s = await waitFor(page, 'the daily note at the first launch', (s) => s.screen === 'Note' && s.tap);
  check(true, 'the first launch shows the daily note');
  await tapDesign(page, s.tap, s.design);
  s = await waitFor(
      page, 'the menu after a click on the note\'s close button', (s) => s.screen === 'Menu' && s.tap);
  check(true, 'a click closes the note and shows the menu');
  await touchDesign(page, s.tap, s.design);
  s = await waitFor(page, 'level 1 after a touch on PLAY', (s) => s.screen === 'Game' && s.tap, 40);
  check(s.level === 1, `a touch on PLAY starts level 1 (level ${s.level})`);
  const before = s.score;
  await tapDesign(page, s.tap, s.design);
  s = await waitFor(page, 'a higher score after a click on a group', (s) => s.score > before);
  check(s.score > before, `a click on a block pops its group: the score goes from ${before} to ${s.score}`);

  // The keys tap as in the window: Escape is the round's pause button, and Escape again resumes.
  await page.keyboard.press('Escape');
  s = await waitFor(page, 'the pause dialog after Escape', (s) => s.screen === 'Pause');
  await page.keyboard.press('Escape');
  s = await waitFor(page, 'the round again after Escape on the pause dialog', (s) => s.screen === 'Game');
  check(true, 'Escape pauses the round and resumes it');

  const sounds = await page
                     .waitForFunction(
                         () => {
                           const audio = Module.quarvelAudio;
                           const decoded = audio ?
                               Object.keys(audio.pieces).filter((name) => audio.pieces[name].buffer) :
                               [];
                           return decoded.length > 0 && audio.context.state === 'running' ? decoded : null;
                         },
                         {timeout: 10000})
                     .then((handle) => handle.jsonValue(), () => []);
  check(
      sounds.length > 0, `the sounds play through Web Audio, decoded by the browser (${sounds.join(', ')})`);

  // Hidden, the game stops: a tap does nothing and nothing moves until the page is shown again.
  await setHidden(page, true);
  s = await state(page);
  check(!s.animating, 'the page hidden sends the game to the background');
  const hiddenScore = s.score;
  const hiddenTap = s.tap;
  if (hiddenTap) {
    await tapDesign(page, hiddenTap, s.design);
  }
  await new Promise((resolve) => setTimeout(resolve, 500));
  s = await state(page);
  check(s.score === hiddenScore, `the hidden game takes no taps (score ${hiddenScore}, then ${s.score})`);
  await setHidden(page, false);
  s = await state(page);
  check(s.animating, 'the page shown again brings the game to the foreground');

  const stored = await page.evaluate(() => window.localStorage.getItem('quarvel'));
  check(stored !== null && stored.includes('note_db'), 'the records are in the browser\'s storage');
  await page.reload();
  s = await waitFor(
      page, 'the menu or the note after a reload', (s) => s.screen === 'Menu' || s.screen === 'Note', 40);
  check(s.screen === 'Menu', `after a reload the same day the menu comes, not the note (${s.screen})`);

  // Storage is outside input: an item cut short in its first entry starts as a first launch.
  await page.evaluate(
      () => window.localStorage.setItem('quarvel-damaged', 'QS1\u0000\u0000\u0000\u0007note_d'));
  await page.goto(address + '?store=quarvel-damaged');
  s = await waitFor(
      page, 'the note after a damaged storage item', (s) => s.screen === 'Note' || s.screen === 'Menu', 40);
  check(s.screen === 'Note', `a damaged storage item is a first launch (${s.screen})`);
  await page.close();
}

// The engine's inflate in the page (fflate behind the seam) keeps the native contract: a whole stream, one
// cut short (the good bytes before the cut), a wrong checksum, a stream longer than its room.
async function inflate(browser, address, log) {
  const page = await openPage(browser, address + '?store=quarvel-inflate', log);
  await waitFor(page, 'the page running', () => true);
  const plain = Buffer.alloc(200000);
  for (let i = 0; i < plain.length; ++i) {
    plain[i] = (i * 7 + (i >> 9)) & 255;
  }
  const whole = zlib.deflateSync(plain);
  const badSum = Buffer.from(whole);
  badSum[badSum.length - 1] ^= 1;
  const cases = [
    {
      what: 'a whole stream',
      bytes: whole,
      room: plain.length,
      complete: 1,
      least: plain.length,
      most: plain.length
    },
    {
      what: 'a whole stream in more room',
      bytes: whole,
      room: plain.length + 10,
      complete: 1,
      least: plain.length,
      most: plain.length
    },
    {
      what: 'a stream cut in half',
      bytes: whole.subarray(0, whole.length >> 1),
      room: plain.length,
      complete: 0,
      least: 1,
      most: plain.length - 1
    },
    {what: 'a wrong checksum', bytes: badSum, room: plain.length, complete: 0, least: 0, most: plain.length},
    {what: 'a stream longer than its room', bytes: whole, room: 1000, complete: 0, least: 1000, most: 1000},
    {
      what: 'no stream at all',
      bytes: Buffer.from('not a zlib stream'),
      room: 100,
      complete: 0,
      least: 0,
      most: 0
    },
  ];
  for (const c of cases) {
    const got = await page.evaluate((bytes, room) => {
      const input = Uint8Array.from(atob(bytes), (ch) => ch.charCodeAt(0));
      const at = Module._malloc(input.length);
      const produced = Module._malloc(4);
      Module.HEAPU8.set(input, at);
      const complete = Module._quarvel_web_inflate(at, input.length, room, produced);
      const count = Module.HEAP32[produced >> 2];
      Module._free(at);
      Module._free(produced);
      return {complete, count};
    }, c.bytes.toString('base64'), c.room);
    check(
        got.complete === c.complete && got.count >= c.least && got.count <= c.most,
        `inflate of ${c.what}: ${got.complete ? 'whole' : 'not whole'}, ${got.count} bytes`);
  }
  await page.close();
}

async function picture(browser, address, log) {
  const reference = path.join(scratch, 'native.png');
  nativeRun(quarvel, [
    '--seed', '7', '--date', '2026-12-25', '--autoplay', '--frames', String(SHOT_FRAME), '--screenshot',
    `${SHOT_FRAME}:${reference}`, '--data-dir', path.join(scratch, 'native')
  ]);
  const url =
      `${address}?seed=7&date=2026-12-25&autoplay=1&shot=${SHOT_FRAME}&steps=12&store=quarvel-picture`;
  const page = await openPage(browser, url, log);
  await page.waitForFunction(() => Module.quarvelShot, {timeout: 60000, polling: 100});
  const s = await state(page);
  check(s.screen === 'Game', `frame ${SHOT_FRAME} shows a round (${s.screen}, score ${s.score})`);
  const result = await page.evaluate(async (png, tolerance) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(
        new Blob([bytes], {type: 'image/png'}), {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const want = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const shot = Module.quarvelShot;
    if (shot.width !== want.width || shot.height !== want.height) {
      return {size: `${shot.width}x${shot.height} against ${want.width}x${want.height}`};
    }
    // GL rows come bottom first; the picture's top first. The web picture is kept for people to look at.
    const got = new ImageData(shot.width, shot.height);
    let far = 0;
    let largest = 0;
    let sum = 0;
    for (let y = 0; y < shot.height; ++y) {
      const from = (shot.height - 1 - y) * shot.width * 4;
      got.data.set(shot.pixels.subarray(from, from + shot.width * 4), y * shot.width * 4);
    }
    for (let i = 0; i < got.data.length; i += 4) {
      let pixel = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(got.data[i + c] - want.data[i + c]);
        pixel = Math.max(pixel, d);
        sum += d;
      }
      largest = Math.max(largest, pixel);
      if (pixel > tolerance) {
        far += 1;
      }
    }
    context.putImageData(got, 0, 0);
    const blob = await canvas.convertToBlob({type: 'image/png'});
    const out = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < out.length; i += 8192) {
      text += String.fromCharCode.apply(null, out.subarray(i, i + 8192));
    }
    return {
      far: far / (got.data.length / 4),
      largest,
      mean: sum / (got.data.length / 4 * 3),
      png: btoa(text)
    };
  }, fs.readFileSync(reference).toString('base64'), CHANNEL_TOLERANCE);
  if (result.size) {
    check(false, `the web picture has the native size: ${result.size}`);
    return;
  }
  fs.writeFileSync(path.join(site, 'test-round.png'), Buffer.from(result.png, 'base64'));
  check(
      result.far <= MAX_FAR_PIXELS,
      `frame ${SHOT_FRAME} matches the native headless picture: mean channel difference ${
          result.mean.toFixed(3)}, ` +
          `largest ${result.largest}, ${(100 * result.far).toFixed(3)}% of pixels beyond ${
              CHANNEL_TOLERANCE} ` +
          `(${path.join(site, 'test-round.png')})`);
  await page.close();
}

(async () => {
  const {server, address} = await serve(site);
  const browser = await launch(chromium, path.join(scratch, 'chromium'));
  const log = [];
  try {
    await play(browser, address, log);
    await inflate(browser, address, log);
    await picture(browser, address, log);
    await onlineTests({
      browser,
      site,
      program: path.join(path.dirname(quarvel), 'server', 'quarvel-server'),
      scratch,
      check,
      log
    });
  } catch (error) {
    check(false, error.message);
  } finally {
    await browser.close();
    server.close();
  }
  // A command that found no server is how a page without signal looks, not a fault of the page.
  const commandFailure = /^Failed to load resource: net::ERR_\w+ \(http:\/\/[^)]*\/(ad|rate|share|user|note|daily)\)$/;
  const problems = log.filter(
      (line) => /page error|Aborted|exception|Failed to load/i.test(line) && !commandFailure.test(line));
  check(
      problems.length === 0,
      'the page logged no error' + (problems.length ? ': ' + problems.join('; ') : ''));
  if (failures > 0) {
    console.log('the page\'s log:\n  ' + log.join('\n  '));
  }
  process.exit(failures > 0 ? 1 : 0);
})();
