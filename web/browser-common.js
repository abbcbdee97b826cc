// What the browser test and the benchmark share: the page served on loopback, headless Chromium driven
// through its DevTools protocol (puppeteer-core, no browser download), the game's state, taps, and a phone
// emulated through the protocol itself (its screen, its touch screen, its fingers).
'use strict';
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');
const {start} = require('./serve.js');

// The site on loopback. `options.port` (0, any free one, by default) is where; the rest go to serve.js's
// start: the command server behind the page (`upstream`, none unless named), `log`. A test that serves
// another site at the same address stops the first with stop().
function serve(root, options = {}) {
  const {port = 0, ...rest} = options;
  return new Promise(
      (resolve) => start(
          root, port, (server, address) => resolve({
                        server,
                        address,
                        port: server.address().port,
                        stop: () => new Promise((done) => {
                          server.close(done);
                          server.closeAllConnections();
                        })
                      }),
          {upstream: null, ...rest}));
}

async function launch(chromium, profile) {
  return puppeteer.launch({
    executablePath: chromium,
    userDataDir: profile,
    headless: true,
    // The phone's pages set their own screen through the protocol; the others set theirs in openPage.
    defaultViewport: null,
    // WebGL through SwiftShader: the machine needs no GPU. The sandbox needs privileges a CI runner lacks.
    args: [
      '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
      '--autoplay-policy=no-user-gesture-required', '--window-size=480,720'
    ],
  });
}

// The page's console and errors into `log`. A resource that failed names its address, so that the
// commands' own failures can be told apart.
function listen(page, log) {
  page.on('console', (message) => {
    const where = message.type() === 'error' && message.location().url;
    log.push(message.text() + (where ? ` (${where})` : ''));
  });
  page.on('pageerror', (error) => log.push('page error: ' + error.message));
}

// `prepare(page)`, when given, runs before the page loads (a script to evaluate on the new document).
async function openPage(browser, url, log, prepare) {
  const page = await browser.newPage();
  // Wider than the game: the design keeps its aspect in the canvas, centred, so taps go through its place.
  await page.setViewport({width: 800, height: 640, hasTouch: true});
  listen(page, log);
  if (prepare) {
    await prepare(page);
  }
  await page.goto(url);
  return page;
}

async function state(page) {
  return page.evaluate(() => (typeof Module !== 'undefined' && Module.calledRun ? quarvelState() : null));
}

// Waits until `test(state)` holds, or fails after `seconds` of real time saying what was last seen.
async function waitFor(page, what, test, seconds = 30) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < until) {
    last = await state(page);
    if (last && test(last)) {
      return last;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`${what}: not within ${seconds} s; last state ${JSON.stringify(last)}`);
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Where a point in design units (origin bottom-left) is on the page, in CSS pixels: through the design's
// place in the canvas's drawing buffer, which the canvas covers.
async function designToPage(page, at) {
  return page.evaluate((at) => {
    const s = quarvelState();
    const r = document.getElementById('canvas').getBoundingClientRect();
    const [x, y, width, height] = s.viewport;
    const bufferX = x + (at[0] / s.design[0]) * width;
    const bufferY = s.canvas[1] - (y + (at[1] / s.design[1]) * height);
    return {x: r.left + bufferX * r.width / s.canvas[0], y: r.top + bufferY * r.height / s.canvas[1]};
  }, at);
}

// A mouse click at design units, through the page's canvas as the player would click.
async function tapDesign(page, at) {
  const p = await designToPage(page, at);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await sleep(60);
  await page.mouse.up();
}

// A finger's tap on the touch screen at design units.
async function touchDesign(page, at) {
  const p = await designToPage(page, at);
  await page.touchscreen.tap(p.x, p.y);
}

// A phone in portrait: the screen's CSS size and density, a touch screen and no mouse, all through the
// DevTools protocol, as Chromium's device emulation has them. `turn` gives the same phone in landscape.
const PHONE = {
  width: 390,
  height: 844,
  ratio: 3
};

async function phoneScreen(cdp, landscape) {
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width: landscape ? PHONE.height : PHONE.width,
    height: landscape ? PHONE.width : PHONE.height,
    deviceScaleFactor: PHONE.ratio,
    mobile: true,
    screenOrientation: landscape ? {type: 'landscapePrimary', angle: 90} :
                                   {type: 'portraitPrimary', angle: 0},
  });
}

// The phone's page, its protocol session, and `evaluate` as puppeteer's page has it (so that state,
// waitFor and designToPage take the phone too) but without the user gesture puppeteer lends each of its
// own evaluations: on a phone nothing but the player's touches may count as one.
// `beforeLoad` runs in the page before its own scripts; `setup(page, cdp)` before it is loaded.
async function openPhone(browser, url, log, {beforeLoad, setup} = {}) {
  const page = await browser.newPage();
  listen(page, log);
  page.on('error', (error) => log.push('page crashed: ' + error.message));
  const cdp = await page.createCDPSession();
  await phoneScreen(cdp, false);
  await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  if (beforeLoad) {
    await page.evaluateOnNewDocument(beforeLoad);
  }
  if (setup) {
    await setup(page, cdp);
  }
  await page.goto(url);
  const evaluate = async (fn, ...args) => {
    const reply = await cdp.send('Runtime.evaluate', {
      expression: `(${fn.toString()})(...${JSON.stringify(args)})`,
      awaitPromise: true,
      returnByValue: true,
      userGesture: false,
    });
    if (reply.exceptionDetails) {
      throw new Error(`in the phone's page: ${
          reply.exceptionDetails.exception ? reply.exceptionDetails.exception.description :
                                             reply.exceptionDetails.text}`);
    }
    return reply.result.value;
  };
  return {page, cdp, evaluate};
}

// A finger down and up again at a point of the page (CSS pixels), as the phone's touch screen sends it.
async function fingerAt(cdp, p) {
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: p.x, y: p.y, id: 1}]});
  await sleep(60);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

async function fingerDesign(page, cdp, at) {
  await fingerAt(cdp, await designToPage(page, at));
}

// The screen as the phone shows it, in device pixels (PNG bytes).
async function phoneScreenshot(cdp) {
  const shot = await cdp.send('Page.captureScreenshot', {format: 'png'});
  return Buffer.from(shot.data, 'base64');
}

// A PNG's pixels decoded by the browser, in a page of its own: {width, height, data} with RGBA rows from
// the top. `pick` runs in that page on them and says what comes back.
async function inPicture(browser, png, pick, argument) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (png, pickText, argument) => {
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(
          new Blob([bytes], {type: 'image/png'}), {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height);
      return (0, eval)('(' + pickText + ')')(pixels, argument);
    }, png.toString('base64'), pick.toString(), argument);
  } finally {
    await page.close();
  }
}

// The page hidden (another tab in front, the phone's screen off) or shown again, as the browser tells it.
async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
    Object.defineProperty(
        document, 'visibilityState', {configurable: true, get: () => (hidden ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// The native headless host's run of the same options, for the reference picture and frame times.
function nativeRun(quarvel, args) {
  return execFileSync(
      quarvel, ['--headless', ...args], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
}

module.exports = {
  serve,
  launch,
  listen,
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
};
