// The browser build in headless Chromium, as a player would use it: the first launch shows the daily note,
// a click closes it, a touch on PLAY starts level 1, a click on a block pops its group and the score rises,
// the mouse's pointer and the arrow keys reach the host's aids, the sounds play, Escape pauses and resumes,
// the round stands still while the page is hidden, the records survive a reload and a damaged storage item
// starts a first launch; the page's inflate keeps the engine's contract; a round's picture, and the host's
// preview and cursor over it, equal the native headless host's for the same seed and frame; a page whose
// WebGL context the browser takes away in the middle of the round and gives back plays on and shows at that
// frame the very picture of the page that kept its context; the page is installable, plays a round with the
// network cut once it has been visited, and a new build's page replaces the old one's files. Then as a phone
// (390x844 CSS pixels at ratio 3, touch only, through Chromium's device emulation): the tall design drawn
// at the screen's own 1170x2532 pixels with no black band, sound from the first touch that ends, the note,
// PLAY, a popped group, the page hidden and shown, the phone turned and back, the full-screen button; and
// online (web/browser-online.js): an account, the server's note on its day, today's board from that note's
// DAILY button played by finger, the name typed on the phone's keyboard through the page's input, the rank.
// Usage: node web/browser-test.js SITE QUARVEL CHROMIUM SCRATCH
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {
  serve,
  launch,
  openPage,
  state,
  waitFor,
  sleep,
  designToPage,
  tapDesign,
  touchDesign,
  setHidden,
  nativeRun,
  PHONE,
  phoneScreen,
  openPhone,
  fingerAt,
  fingerDesign,
  phoneScreenshot,
  inPicture
} = require('./browser-common.js');
const {onlineTests, phoneOnline} = require('./browser-online.js');

const [site, quarvel, chromium, scratch] = process.argv.slice(2);
// A round under way: the stand-in player has closed the note, pressed PLAY and popped a few groups.
const SHOT_FRAME = 1500;
// Two GL rasterisers (Mesa's llvmpipe, Chromium's SwiftShader) round texture filtering and blending each
// their own way: a channel may differ by a few steps, and only a sliver of edge pixels by more.
const CHANNEL_TOLERANCE = 12;
const MAX_FAR_PIXELS = 0.002;  // of all pixels

// The command server of the same native build.
function serverProgram() {
  return path.join(path.dirname(quarvel), 'server', 'quarvel-server');
}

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

  // The host's aids: the mouse's moves are the pointer the preview follows, an arrow key shows the cursor.
  s = await waitFor(page, 'a group to point at', (s) => s.screen === 'Game' && s.tap);
  const over = await designToPage(page, s.tap);
  await page.mouse.move(over.x, over.y);
  s = await waitFor(page, 'the pointer over the group', (s) => s.pointer !== null, 5)
          .catch(() => state(page));
  const near = s.pointer && Math.abs(s.pointer[0] - s.tap[0]) <= 2 && Math.abs(s.pointer[1] - s.tap[1]) <= 2;
  check(
      near,
      `the mouse over the canvas is the host's pointer, in design units (${JSON.stringify(s.pointer)} for ${
          JSON.stringify(s.tap)})`);
  await page.keyboard.press('ArrowUp');
  s = await waitFor(page, 'the cursor after an arrow key', (s) => s.cursor, 5).catch(() => state(page));
  check(s.cursor, 'an arrow key in a round shows the keyboard\'s cursor');
  // The canvas covers the page: its corner is in the margin beside the design, outside the design's units.
  await page.mouse.move(1, 1);
  s = await waitFor(page, 'the cursor hidden', (s) => !s.cursor, 5).catch(() => state(page));
  const outside = s.pointer && (s.pointer[0] < 0 || s.pointer[1] > s.design[1]);
  check(
      !s.cursor && outside,
      `the mouse moved hides the cursor; in the margin the pointer is off the design (${
          JSON.stringify(s.pointer)})`);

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

// The kept frame's pixels as the page holds them (RGBA rows, bottom first), and as a PNG to look at.
async function keptPicture(page) {
  const kept = await page.evaluate(async () => {
    const shot = Module.quarvelShot;
    const toText = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      return btoa(text);
    };
    const upright = new ImageData(shot.width, shot.height);
    for (let y = 0; y < shot.height; ++y) {
      const from = (shot.height - 1 - y) * shot.width * 4;
      upright.data.set(shot.pixels.subarray(from, from + shot.width * 4), y * shot.width * 4);
    }
    const canvas = new OffscreenCanvas(shot.width, shot.height);
    canvas.getContext('2d').putImageData(upright, 0, 0);
    const blob = await canvas.convertToBlob({type: 'image/png'});
    return {
      frame: shot.frame,
      width: shot.width,
      height: shot.height,
      pixels: toText(shot.pixels),
      png: toText(new Uint8Array(await blob.arrayBuffer()))
    };
  });
  return {...kept, pixels: Buffer.from(kept.pixels, 'base64'), png: Buffer.from(kept.png, 'base64')};
}

// The frame a page kept (its `shot`), with the game's state then.
async function webShot(browser, url, log) {
  const page = await openPage(browser, url, log);
  await page.waitForFunction(() => Module.quarvelShot, {timeout: 60000, polling: 100});
  const s = await state(page);
  const kept = await keptPicture(page);
  await page.close();
  return {state: s, kept};
}

// How two pictures differ: the share of pixels with a channel beyond the tolerance, the largest and the
// mean channel difference; or `size` when they are not of one size.
async function differ(browser, a, b) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a, b, tolerance) => {
      async function pixels(png) {
        const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(
            new Blob([bytes], {type: 'image/png'}), {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      }
      const got = await pixels(a);
      const want = await pixels(b);
      if (got.width !== want.width || got.height !== want.height) {
        return {size: `${got.width}x${got.height} against ${want.width}x${want.height}`};
      }
      let far = 0;
      let largest = 0;
      let sum = 0;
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
      const count = got.data.length / 4;
      return {far: far / count, largest, mean: sum / (count * 3)};
    }, a.toString('base64'), b.toString('base64'), CHANNEL_TOLERANCE);
  } finally {
    await page.close();
  }
}

function describe(d) {
  return d.size ? `sizes differ: ${d.size}` :
                  `mean channel difference ${d.mean.toFixed(3)}, largest ${d.largest}, ${
                      (100 * d.far).toFixed(3)}% of pixels beyond ${CHANNEL_TOLERANCE}`;
}

function matches(d) {
  return !d.size && d.far <= MAX_FAR_PIXELS;
}

async function picture(browser, address, log) {
  const reference = path.join(scratch, 'native.png');
  nativeRun(quarvel, [
    '--seed', '7', '--date', '2026-12-25', '--autoplay', '--frames', String(SHOT_FRAME), '--screenshot',
    `${SHOT_FRAME}:${reference}`, '--data-dir', path.join(scratch, 'native')
  ]);
  const url =
      `${address}?seed=7&date=2026-12-25&autoplay=1&shot=${SHOT_FRAME}&steps=12&store=quarvel-picture` +
      '&canvas=640x960';
  const web = await webShot(browser, url, log);
  check(
      web.state.screen === 'Game',
      `frame ${SHOT_FRAME} shows a round (${web.state.screen}, score ${web.state.score})`);
  // Kept for people to look at.
  const file = path.join(site, 'test-round.png');
  fs.writeFileSync(file, web.kept.png);
  const d = await differ(browser, web.kept.png, fs.readFileSync(reference));
  check(matches(d), `frame ${SHOT_FRAME} matches the native headless picture: ${describe(d)} (${file})`);
  return web;
}

// The host's aids drawn by the host's own code in the page: a scripted pointer over a pair shows its
// outline and value, and an arrow key the keyboard's cursor, each as the native host draws them at the same
// frame. The page's picture differs from the native one in under a tenth of the pixels that the aid itself
// changes, so a page that drew no aid, or drew it elsewhere, would fail.
async function aids(browser, address, log) {
  const script = '200 key space\n300 key space\n500 point 300 400\n545 key up\n';
  const file = path.join(scratch, 'aids.txt');
  fs.writeFileSync(file, script);
  const shots = {};
  const native = (name, frame, extra) => {
    shots[name] = path.join(scratch, `aids-${name}.png`);
    nativeRun(quarvel, [
      '--seed', '7', '--date', '2026-03-02', '--size', '640x960', '--frames', String(frame), '--screenshot',
      `${frame}:${shots[name]}`, '--data-dir', path.join(scratch, `aids-${name}`), ...extra
    ]);
    return fs.readFileSync(shots[name]);
  };
  const cases = [
    {what: 'the preview of the pair under the pointer', frame: 520, without: ['--no-preview']},
    {what: 'the keyboard\'s cursor', frame: 560, without: []},
  ];
  for (const c of cases) {
    const want = native(`with-${c.frame}`, c.frame, ['--script', file]);
    // Without the cursor: the same taps, no arrow key.
    let plainScript = file;
    if (c.without.length === 0) {
      plainScript = path.join(scratch, 'aids-plain.txt');
      fs.writeFileSync(plainScript, script.replace('545 key up\n', ''));
    }
    const plain = native(`without-${c.frame}`, c.frame, ['--script', plainScript, ...c.without]);
    const url = `${address}?seed=7&date=2026-03-02&shot=${c.frame}&steps=12&canvas=640x960` +
        `&store=quarvel-aids-${c.frame}&script=${encodeURIComponent(script)}`;
    const web = await webShot(browser, url, log);
    fs.writeFileSync(path.join(site, `test-aids-${c.frame}.png`), web.kept.png);
    const seen = await differ(browser, want, plain);
    const d = await differ(browser, web.kept.png, want);
    check(
        !seen.size && seen.far >= 0.001 && matches(d) && d.far <= seen.far / 10,
        `${c.what} at frame ${c.frame} is drawn in the page as in the native host: ${
            describe(d)}; the native host without it: ${describe(seen)}`);
  }
}

// The browser takes the WebGL context in the middle of the round (WEBGL_lose_context, as a phone's does
// when it runs short) and gives it back a hundred frames later: the frames go on meanwhile, and the kept
// frame is the one of the page that never lost its context, pixel for pixel, with the same score.
const LOSE_FRAME = 900;
const RESTORE_FRAME = 1000;

async function contextLoss(browser, address, log, reference) {
  const url =
      `${address}?seed=7&date=2026-12-25&autoplay=1&shot=${SHOT_FRAME}&steps=12&store=quarvel-context` +
      '&canvas=640x960';
  const page = await openPage(browser, url, log, (page) => page.evaluateOnNewDocument((lose, restore) => {
    const seen = window.quarvelContextTest = {};
    document.addEventListener('DOMContentLoaded', () => {
      const canvas = document.getElementById('canvas');
      canvas.addEventListener('webglcontextlost', () => {
        seen.lostAt = quarvelState().frame;
      });
      canvas.addEventListener('webglcontextrestored', () => {
        seen.restoredAt = quarvelState().frame;
      });
    });
    // The page's frames run a dozen game frames each: checked on every one of them.
    const watch = () => {
      if (typeof Module !== 'undefined' && Module.calledRun && Module.ctx && !Module.quarvelShot) {
        const s = quarvelState();
        if (!seen.extension && s.frame >= lose) {
          seen.extension = Module.ctx.getExtension('WEBGL_lose_context');
          seen.screenAtLoss = s.screen;
          seen.extension.loseContext();
        } else if (seen.lostAt !== undefined && !seen.askedBack && s.frame >= restore) {
          seen.askedBack = true;
          seen.lostWhileAsked = Module.ctx.isContextLost();
          seen.extension.restoreContext();
        }
      }
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  }, LOSE_FRAME, RESTORE_FRAME));
  await page.waitForFunction(() => Module.quarvelShot, {timeout: 60000, polling: 100});
  const seen = await page.evaluate(() => {
    const {extension, ...rest} = window.quarvelContextTest;
    return {...rest, extension: Boolean(extension)};
  });
  const s = await state(page);
  const kept = await keptPicture(page);
  await page.close();
  check(
      seen.extension && seen.screenAtLoss === 'Game' && seen.lostAt >= LOSE_FRAME,
      `the context is lost in the middle of the round (${seen.screenAtLoss}, frame ${seen.lostAt})`);
  check(
      seen.lostWhileAsked && seen.restoredAt >= RESTORE_FRAME && seen.restoredAt < SHOT_FRAME,
      `the game played on while it was gone, and got it back at frame ${seen.restoredAt}`);
  check(
      s.score === reference.state.score && s.screen === reference.state.screen,
      `frame ${SHOT_FRAME} after the loss is at the same point of the round (${s.screen}, score ${
          s.score}; the page that kept its context: ${reference.state.screen}, score ${
          reference.state.score})`);
  fs.writeFileSync(path.join(site, 'test-restored.png'), kept.png);
  let differing = 0;
  if (kept.pixels.length === reference.kept.pixels.length) {
    for (let i = 0; i < kept.pixels.length; i += 4) {
      differing += kept.pixels[i] !== reference.kept.pixels[i] ||
          kept.pixels[i + 1] !== reference.kept.pixels[i + 1] ||
          kept.pixels[i + 2] !== reference.kept.pixels[i + 2];
    }
  }
  check(
      kept.pixels.length === reference.kept.pixels.length && differing === 0,
      `frame ${SHOT_FRAME} after the context came back is the picture of the page that kept it: ${
          differing} pixels differ (${path.join(site, 'test-restored.png')})`);
}

// A launch played to its first popped group: the note closed (a first launch), PLAY, a tap on a group.
async function popAGroup(page, what) {
  let s = await waitFor(
      page, `${what}: the note or the menu`, (s) => (s.screen === 'Note' || s.screen === 'Menu') && s.tap,
      40);
  if (s.screen === 'Note') {
    await tapDesign(page, s.tap, s.design);
    s = await waitFor(page, `${what}: the menu`, (s) => s.screen === 'Menu' && s.tap);
  }
  await touchDesign(page, s.tap, s.design);
  s = await waitFor(page, `${what}: level 1`, (s) => s.screen === 'Game' && s.tap, 40);
  const before = s.score;
  await tapDesign(page, s.tap, s.design);
  return waitFor(page, `${what}: a popped group`, (s) => s.score > before);
}

// An hour in the background, as a phone's page spends it while its player does something else: hidden, then
// frozen with no frame at all, and woken with its clocks an hour on. The game stands still there as the
// desktop's does in the background (its frames stopped): the life timer and the heartbeat are given frame
// time only, so back on show no life comes for the hour and no heartbeat falls due, the frame's time is what
// it was, and the round goes on where it stood.
async function hiddenAnHour(browser, address, log) {
  const page = await openPage(browser, address + '?store=quarvel-hour', log);
  await popAGroup(page, 'before the hour');
  // Past the frames whose times are sampled: the frame's time is fixed from there.
  await waitFor(page, 'the frame time settled', (s) => s.frame > 620 && s.delta > 0, 30);
  const session = await page.createCDPSession();
  // Headless, a page woken from frozen stays hidden unless it is taken to have the focus.
  await session.send('Emulation.setFocusEmulationEnabled', {enabled: true});
  await setHidden(page, true);
  const hidden = await state(page);
  const hiddenAt = Date.now();
  await page.evaluate((shift) => {
    const now = performance.now.bind(performance);
    performance.now = () => now() + shift;
    const wall = Date.now;
    Date.now = () => wall() + shift;
  }, 3600 * 1000);
  await session.send('Page.setWebLifecycleState', {state: 'frozen'});
  await new Promise((resolve) => setTimeout(resolve, 300));
  await session.send('Page.setWebLifecycleState', {state: 'active'});
  const woken = await state(page);
  await setHidden(page, false);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const shown = await state(page);
  const seconds = (Date.now() - hiddenAt) / 1000;
  check(
      woken.score === hidden.score && !woken.animating && shown.animating,
      `an hour hidden moves nothing of the round (score ${hidden.score}, then ${woken.score})`);
  const gained = (from, to) => to - from;
  check(
      shown.lives === hidden.lives && gained(hidden.lifeTime, shown.lifeTime) >= 0 &&
          gained(hidden.lifeTime, shown.lifeTime) <= seconds,
      `the life timer goes on by the frames alone: ${hidden.lives} lives at ${
          hidden.lifeTime.toFixed(2)} s, then ${shown.lives} at ${shown.lifeTime.toFixed(2)} s, ${
          seconds.toFixed(1)} s of real time later`);
  check(
      gained(hidden.heartbeat, shown.heartbeat) >= 0 && gained(hidden.heartbeat, shown.heartbeat) <= seconds,
      `the heartbeat's time goes on by the frames alone: ${hidden.heartbeat.toFixed(2)} s, then ${
          shown.heartbeat.toFixed(2)} s`);
  check(
      shown.delta === hidden.delta,
      `the frame's time stays ${(1000 * hidden.delta).toFixed(3)} ms (${
          (1000 * shown.delta).toFixed(3)} ms)`);
  const before = shown.score;
  if (shown.tap) {
    await tapDesign(page, shown.tap, shown.design);
  }
  const after =
      await waitFor(page, 'a group popped after the hour', (s) => s.score > before).catch(() => shown);
  check(after.score > before, `after the hour a tap pops a group (score ${before}, then ${after.score})`);
  await page.close();
}

// The service worker active and in control of the page (so its install, which fills the cache, is done);
// the build's name, the caches and what the build's cache holds.
async function cached(page, what) {
  await page
      .waitForFunction(
          async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            return Boolean(
                navigator.serviceWorker.controller && registration && registration.active &&
                registration.active.state === 'activated');
          },
          {timeout: 30000, polling: 100})
      .catch(() => {
        throw new Error(`${what}: no active service worker controls the page`);
      });
  return page.evaluate(async () => ({
                         build: quarvelBuild,
                         caches: await caches.keys(),
                         files: (await (await caches.open('quarvel-' + quarvelBuild)).keys())
                                    .map((request) => new URL(request.url).pathname)
                       }));
}

// Chromium's own check of what installing needs finds nothing missing; the manifest is read without error
// and says what a phone's home screen shows; its icons are PNGs of the sizes it names, the maskable ones
// opaque to their corners.
async function installable(browser, address, log) {
  const page = await openPage(browser, address + '?store=quarvel-install', log);
  await waitFor(page, 'the page running', () => true, 40);
  const kept = await cached(page, 'the installed page');
  const session = await page.createCDPSession();
  const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
  check(
      installabilityErrors.length === 0,
      'Chromium finds the page installable' +
          (installabilityErrors.length ? ': ' + installabilityErrors.map((e) => e.errorId).join(', ') : ''));
  const manifest = await session.send('Page.getAppManifest');
  const m = JSON.parse(manifest.data || '{}');
  check(
      manifest.errors.length === 0 && m.name === 'Quarvel' && m.display === 'standalone' &&
          m.orientation === 'portrait' && m.start_url === './' && m.scope === './' &&
          /^#/.test(m.theme_color),
      `the manifest: ${m.name}, ${m.display}, ${m.orientation}, start ${m.start_url}, theme ${
          m.theme_color}` +
          (manifest.errors.length ? '; ' + manifest.errors.map((e) => e.message).join('; ') : ''));
  // The phone's status bar and the installed game's splash take the page's own colour, the one its body and
  // the margins beside the design show.
  const colours = await page.evaluate(() => {
    const probe = document.createElement('div');
    probe.style.color = document.querySelector('meta[name="theme-color"]').content;
    document.body.appendChild(probe);
    const seen = {body: getComputedStyle(document.body).backgroundColor, meta: getComputedStyle(probe).color};
    probe.remove();
    return seen;
  });
  const hexToRgb = (hex) => {
    const n = parseInt(String(hex).replace(/^#/, ''), 16);
    return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
  };
  check(
      colours.meta === colours.body && hexToRgb(m.theme_color) === colours.body &&
          hexToRgb(m.background_color) === colours.body,
      `the theme colour is the page's background (${colours.body}): the page's ${colours.meta}, the ` +
          `manifest's ${m.theme_color} and background ${m.background_color}`);
  const icons = await page.evaluate(async (icons) => {
    const seen = [];
    for (const icon of icons) {
      const blob = await (await fetch(icon.src)).blob();
      const bitmap = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      seen.push({
        ...icon,
        type: blob.type,
        got: `${bitmap.width}x${bitmap.height}`,
        cornerAlpha: context.getImageData(0, 0, 1, 1).data[3]
      });
    }
    return seen;
  }, m.icons || []);
  const purposes = new Set(icons.map((icon) => `${icon.sizes} ${icon.purpose}`));
  check(
      ['192x192 any', '512x512 any', '192x192 maskable', '512x512 maskable'].every((p) => purposes.has(p)) &&
          icons.every(
              (icon) => icon.type === 'image/png' && icon.got === icon.sizes &&
                  (icon.purpose !== 'maskable' || icon.cornerAlpha === 255)),
      `the icons: ${icons.map((icon) => `${icon.src} ${icon.got} ${icon.purpose}`).join(', ')}`);
  check(
      kept.files.includes('/') && kept.files.includes('/quarvel.wasm') &&
          kept.files.includes('/quarvel.data'),
      `the service worker keeps the build's files in ${kept.caches.join(', ')}: ${kept.files.join(' ')}`);
  await page.close();
}

// Visited once, the page starts and plays a round with the network cut: the server gone, and the browser
// told it is offline. Nothing of the page's own is asked for on the network; only the game's commands are,
// and they fail and wait as on a phone without signal.
async function offline(browser, log) {
  const online = await serve(site);
  let page = await openPage(browser, online.address + '?store=quarvel-offline-1', log);
  await waitFor(page, 'the first visit running', () => true, 40);
  await cached(page, 'the first visit');
  await page.close();
  await online.stop();
  const failed = [];
  page = await openPage(browser, online.address + '?store=quarvel-offline-2', log, async (page) => {
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send(
        'Network.emulateNetworkConditions',
        {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    page.on('requestfailed', (request) => {
      const own = request.url().startsWith(online.address);
      if (own && !/\/(ad|rate|share|user|note|daily)$/.test(new URL(request.url()).pathname)) {
        failed.push(request.url());
      }
    });
  });
  const s = await popAGroup(page, 'offline');
  const controlled =
      await page.evaluate(() => Boolean(navigator.serviceWorker.controller) && !navigator.onLine);
  await page.screenshot({path: path.join(site, 'test-offline.png')});
  check(
      controlled && s.score > 0 && failed.length === 0,
      `with the network cut the page starts from its service worker and pops a group (score ${s.score}, ${
          path.join(site, 'test-offline.png')})` +
          (failed.length ? `; failed: ${failed.join(' ')}` : ''));
  await page.close();
}

// A new build replaces the old one's files: build A is visited, then B (the same files under another build
// name, as the next build writes them) is served at the same address. The next start still runs A from
// its cache, while B's worker fills its own; once that page has started, B takes over and deletes A's cache,
// and the start after runs B.
async function update(browser, log) {
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const buildA = /const BUILD = '([0-9a-f]+)'/.exec(worker)[1];
  const buildB =
      [...buildA].reverse().join('') === buildA ? buildA.replace(/./, 'f') : [...buildA].reverse().join('');
  const siteB = path.join(scratch, 'site-b');
  fs.mkdirSync(siteB, {recursive: true});
  for (const name of fs.readdirSync(site)) {
    const from = path.join(site, name);
    if (fs.statSync(from).isFile()) {
      const bytes = fs.readFileSync(from);
      fs.writeFileSync(
          path.join(siteB, name),
          /\.(html|js)$/.test(name) ? bytes.toString('utf8').split(buildA).join(buildB) : bytes);
    }
  }
  const a = await serve(site);
  let page = await openPage(browser, a.address + '?store=quarvel-update', log);
  await waitFor(page, 'build A running', () => true, 40);
  const first = await cached(page, 'build A');
  await page.close();
  await a.stop();
  const b = await serve(siteB, {port: a.port});
  page = await openPage(browser, b.address + '?store=quarvel-update', log);
  await waitFor(page, 'the start after build B came', () => true, 40);
  const during = await page.evaluate(() => quarvelBuild);
  await page
      .waitForFunction(
          async (name) => {
            const names = await caches.keys();
            return names.length === 1 && names[0] === name;
          },
          {timeout: 30000, polling: 100}, 'quarvel-' + buildB)
      .catch(() => {});
  const after = await page.evaluate(async () => caches.keys());
  await page.reload();
  await waitFor(page, 'the start after build B took over', () => true, 40);
  const last = await cached(page, 'build B');
  await page.close();
  await b.stop();
  check(
      first.caches.join() === 'quarvel-' + buildA && during === buildA,
      `build A is cached as quarvel-${buildA}, and the start after B came still runs A (${during})`);
  check(
      after.join() === 'quarvel-' + buildB,
      `B's worker took over and deleted A's cache: the caches are ${after.join(', ')}`);
  check(
      last.build === buildB && last.caches.join() === 'quarvel-' + buildB,
      `the start after that runs build ${last.build} from ${last.caches.join(', ')}`);
}

// A phone's rules, stood in for before the page's own scripts run (headless Chromium lets any page play
// sound): an audio context starts suspended and resumes only inside a gesture, as the browser itself
// records one (navigator.userActivation), which a phone's touch is when it ends. And the mouse events the
// page sees are counted: a touch-only phone sends none of its own, and the game must not make the browser
// send them either (each tap would count twice).
function phoneRules() {
  const Real = window.AudioContext || window.webkitAudioContext;
  window.quarvelPhone = {refused: 0, mouse: 0};
  class PhoneAudioContext extends Real {
    constructor(...args) {
      super(...args);
      if (!navigator.userActivation.isActive) {
        super.suspend();
      }
    }
    resume() {
      if (!navigator.userActivation.isActive) {
        window.quarvelPhone.refused += 1;
        return Promise.reject(new DOMException('not inside a gesture', 'NotAllowedError'));
      }
      return super.resume();
    }
  }
  window.AudioContext = PhoneAudioContext;
  window.webkitAudioContext = PhoneAudioContext;
  // The on-screen keyboard rises for an input the page focuses inside a gesture, and for no other: the
  // stand-in refuses the focus outside one and counts the keyboards it would raise.
  window.quarvelPhone.keyboards = 0;
  window.quarvelPhone.focusRefused = 0;
  const focus = HTMLElement.prototype.focus;
  HTMLElement.prototype.focus = function (...args) {
    if (this instanceof HTMLInputElement) {
      if (!navigator.userActivation.isActive) {
        window.quarvelPhone.focusRefused += 1;
        return;
      }
      window.quarvelPhone.keyboards += 1;
    }
    return focus.apply(this, args);
  };
  for (const type of ['mousedown', 'mouseup', 'mousemove', 'click']) {
    window.addEventListener(type, () => {
      window.quarvelPhone.mouse += 1;
    }, true);
  }
}

// Whether `test` comes true in the page within `seconds`.
async function waitForPage(target, test, seconds = 5) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    if (await target.evaluate(test)) {
      return true;
    }
    await sleep(50);
  }
  return false;
}

function audioState(phone) {
  return phone.evaluate(() => (Module.quarvelAudio ? Module.quarvelAudio.context.state : 'none'));
}

// What a screenshot shows at its four edges: the share of near-black pixels (no channel above 40, which
// takes in the old page's #101418 too) in a band `band` pixels deep along each. A canvas shorter than the
// screen, or margins left black, show as a band of them.
async function blackAtEdges(browser, png, band) {
  return inPicture(browser, png, (pixels, band) => {
    const {width, height, data} = pixels;
    const edges = {top: [0, 0], bottom: [0, 0], left: [0, 0], right: [0, 0]};
    const count = (edge, x, y) => {
      const i = (y * width + x) * 4;
      edges[edge][1] += 1;
      if (Math.max(data[i], data[i + 1], data[i + 2]) <= 40) {
        edges[edge][0] += 1;
      }
    };
    for (let x = 0; x < width; ++x) {
      for (let y = 0; y < band; ++y) {
        count('top', x, y);
        count('bottom', x, height - 1 - y);
      }
    }
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < band; ++x) {
        count('left', x, y);
        count('right', width - 1 - x, y);
      }
    }
    const share = {};
    for (const edge of Object.keys(edges)) {
      share[edge] = edges[edge][0] / edges[edge][1];
    }
    return {width, height, share};
  }, band);
}

// The screenshot is the right size and none of its edges is black; kept in the site for people to see.
async function checkScreen(browser, cdp, name, width, height, what) {
  const png = await phoneScreenshot(cdp);
  const file = path.join(site, `test-phone-${name}.png`);
  fs.writeFileSync(file, png);
  const seen = await blackAtEdges(browser, png, 6);
  const worst = Math.max(...Object.values(seen.share));
  const shares = Object.entries(seen.share).map(([edge, v]) => `${edge} ${(100 * v).toFixed(1)}%`).join(', ');
  check(
      seen.width === width && seen.height === height && worst < 0.01,
      `${what}: the screen is ${seen.width}x${seen.height} device pixels with no black band (near-black at ` +
          `the edges: ${shares}) (${file})`);
}

async function phoneRun(browser, address, log) {
  // Everything the run asks of the page goes through `phone`, which lends no gesture.
  const phone = await openPhone(browser, `${address}?store=quarvel-phone`, log, {beforeLoad: phoneRules});
  const {page, cdp} = phone;
  let s = await waitFor(
      phone, 'the daily note at the phone\'s first launch', (s) => s.screen === 'Note' && s.tap);
  check(true, 'on the phone the first launch shows the daily note');
  const screen = await phone.evaluate(
      () => ({
        css: [window.innerWidth, window.innerHeight],
        ratio: window.devicePixelRatio,
        touch: navigator.maxTouchPoints,
        buffer: [canvas.width, canvas.height],
        box: [canvas.getBoundingClientRect().width, canvas.getBoundingClientRect().height]
      }));
  check(
      screen.css[0] === PHONE.width && screen.css[1] === PHONE.height && screen.ratio === PHONE.ratio &&
          screen.touch > 0,
      `the page sees a phone: ${screen.css.join('x')} CSS pixels at ratio ${screen.ratio}, ${
          screen.touch} touch points`);
  check(
      s.design[0] === 640 && s.design[1] === 1136,
      `the tall phone gets the tall design (${s.design.join('x')})`);
  check(
      screen.buffer[0] === 1170 && screen.buffer[1] === 2532 && s.canvas[0] === 1170 && s.canvas[1] === 2532,
      `the canvas draws at the screen's own pixels: ${screen.buffer.join('x')} for ${
          screen.box.join('x')} CSS pixels`);
  check(
      s.viewport[2] === 1170 && s.viewport[1] > 0,
      `the design fills the width and keeps its aspect: at ${s.viewport.join(', ')} of the canvas`);
  await checkScreen(browser, cdp, 'note', 1170, 2532, 'the note on the phone');

  // Sound: nothing before the first touch, nothing while the finger is down, and on once it lifts.
  await sleep(300);
  const before = await audioState(phone);
  const close = await designToPage(phone, s.tap);
  await cdp.send(
      'Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: close.x, y: close.y, id: 1}]});
  await sleep(200);
  const down = await audioState(phone);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await waitForPage(phone, () => Module.quarvelAudio && Module.quarvelAudio.context.state === 'running');
  const after = await audioState(phone);
  check(
      before !== 'running' && down !== 'running' && after === 'running',
      `sound starts with the first touch to end: ${before} before it, ${down} with the finger down, ${
          after} once it lifts`);
  s = await waitFor(
      phone, 'the menu after a finger on the note\'s close button', (s) => s.screen === 'Menu' && s.tap);
  check(true, 'a finger closes the note and shows the menu');
  await fingerDesign(phone, cdp, s.tap);
  s = await waitFor(phone, 'level 1 after a finger on PLAY', (s) => s.screen === 'Game' && s.tap, 40);
  check(s.level === 1, `a finger on PLAY starts level 1 (level ${s.level})`);
  let score = s.score;
  await fingerDesign(phone, cdp, s.tap);
  s = await waitFor(phone, 'a higher score after a finger on a group', (s) => s.score > score);
  check(true, `a finger on a block pops its group: the score goes from ${score} to ${s.score}`);
  s = await waitFor(phone, 'the blocks at rest', (s) => s.tap);
  await checkScreen(browser, cdp, 'round', 1170, 2532, 'a round on the phone');

  // The page hidden for real (another tab in front, as the phone's home screen would): the game goes to the
  // background and stands still; in front again, it plays on where it was.
  const other = await browser.newPage();
  await other.bringToFront();
  const hidden = await phone.evaluate(() => document.visibilityState);
  s = await state(phone);
  const frame = s.frame;
  await sleep(400);
  const still = await state(phone);
  check(
      hidden === 'hidden' && !s.animating && still.frame === frame,
      `the page hidden sends the game to the background (${hidden}, frames ${frame} then ${still.frame})`);
  await page.bringToFront();
  await other.close();
  s = await waitFor(
      phone, 'the game in the foreground again', (s) => s.animating && s.frame > frame && s.tap);
  score = s.score;
  await fingerDesign(phone, cdp, s.tap);
  s = await waitFor(phone, 'a group popped after the page came back', (s) => s.score > score);
  check(true, `the page shown again plays on: a group pops, the score goes from ${score} to ${s.score}`);

  // Turned: the buffer follows the screen, the design stays and keeps its aspect between margins, and a
  // finger still lands where it is put. Then back upright.
  await phoneScreen(cdp, true);
  s = await waitFor(
      phone, 'the landscape canvas', (s) => s.canvas[0] === 2532 && s.canvas[1] === 1170 && s.tap);
  check(
      s.design[1] === 1136 && s.viewport[3] === 1170 && s.viewport[0] > 0,
      `turned, the canvas draws 2532x1170 and the design stands upright in it (at ${s.viewport.join(', ')})`);
  s = await waitFor(phone, 'the blocks at rest', (s) => s.tap);
  await checkScreen(browser, cdp, 'landscape', 2532, 1170, 'the phone turned');
  score = s.score;
  await fingerDesign(phone, cdp, s.tap);
  s = await waitFor(phone, 'a group popped on the turned phone', (s) => s.score > score);
  check(true, `turned, a finger on a block still pops its group (score ${score} to ${s.score})`);
  await phoneScreen(cdp, false);
  s = await waitFor(phone, 'the portrait canvas again', (s) => s.canvas[0] === 1170 && s.canvas[1] === 2532);
  check(s.viewport[2] === 1170, 'upright again, the canvas draws 1170x2532 and the design its full width');

  // Online: an account made on a real quarvel-server, its note shown on its day, today's board from the
  // note, the name typed on the phone's keyboard, the rank the server gave.
  await phoneOnline({browser, site, program: serverProgram(), scratch, check, log, phoneRules});

  const phoneSeen = await phone.evaluate(() => window.quarvelPhone);
  check(
      phoneSeen.mouse === 0,
      `touch only: the game's touches made the page no mouse event (${phoneSeen.mouse})`);

  // Full screen from its button, by a finger; the button leaves it again. (A button's tap is a click.)
  const button = await phone.evaluate(() => {
    const b = document.getElementById('fullscreen');
    const r = b.getBoundingClientRect();
    return {hidden: b.hidden, x: r.left + r.width / 2, y: r.top + r.height / 2};
  });
  check(!button.hidden, 'the full-screen button shows where the browser has full screen for pages');
  if (!button.hidden) {
    await fingerAt(cdp, button);
    const full = await waitForPage(phone, () => document.fullscreenElement !== null);
    await fingerAt(cdp, button);
    const left = await waitForPage(phone, () => document.fullscreenElement === null);
    check(full && left, `a finger on the button goes to full screen (${full}) and back (${left})`);
  }
  await page.close();

  // Where a page gets no full screen (an iPhone's browser), or the game already has the whole screen (a
  // home-screen app), there is no button.
  for (const c
           of [{
             what: 'a browser without full screen for pages',
             before: () => {
               for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled']) {
                 Object.defineProperty(Document.prototype, name, {get: () => false});
               }
             }
           },
               {
                 what: 'a home-screen app',
                 before: () => Object.defineProperty(Navigator.prototype, 'standalone', {get: () => true})
               },
  ]) {
    const {page} = await openPhone(
        browser, `${address}?store=quarvel-phone-${c.what.length}`, log, {beforeLoad: c.before});
    await waitFor(page, 'the page running', () => true);
    const hiddenButton = await page.evaluate(() => document.getElementById('fullscreen').hidden);
    check(hiddenButton, `no full-screen button in ${c.what}`);
    await page.close();
  }
}

(async () => {
  const {server, address} = await serve(site);
  const browser = await launch(chromium, path.join(scratch, 'chromium'));
  const log = [];
  try {
    await play(browser, address, log);
    await inflate(browser, address, log);
    const reference = await picture(browser, address, log);
    await aids(browser, address, log);
    await contextLoss(browser, address, log, reference);
    await hiddenAnHour(browser, address, log);
    await installable(browser, address, log);
    await offline(browser, log);
    await update(browser, log);
    await phoneRun(browser, address, log);
    await onlineTests({
      browser,
      site,
      program: serverProgram(),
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
  const commandFailure =
      /^Failed to load resource: net::ERR_\w+ \(http:\/\/[^)]*\/(ad|rate|share|user|note|daily)\)$/;
  const problems = log.filter(
      (line) =>
          /page error|Aborted|exception|Failed to load|WebGL:/i.test(line) && !commandFailure.test(line));
  check(
      problems.length === 0,
      'the page logged no error' + (problems.length ? ': ' + problems.join('; ') : ''));
  if (failures > 0) {
    console.log('the page\'s log:\n  ' + log.join('\n  '));
  }
  process.exit(failures > 0 ? 1 : 0);
})();
