// What the browser test and the benchmark share: the page served on loopback, headless Chromium driven
// through its DevTools protocol (puppeteer-core, no browser download), the game's state, and taps.
'use strict';
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');
const {start} = require('./serve.js');

// The site on loopback. `options.port` (0, any free one, by default) is where; the rest go to serve.js's
// start: the command server behind the page (`upstream`, none unless named), `log`. A test that serves
// another site at the same address stops the first with stop().
function serve(root, options = {}) {
  const {port = 0, ...rest} = options;
  return new Promise((resolve) => start(root, port, (server, address) => resolve({
                                                      server,
                                                      address,
                                                      port: server.address().port,
                                                      stop: () => new Promise((done) => {
                                                        server.close(done);
                                                        server.closeAllConnections();
                                                      })
                                                    }), {upstream: null, ...rest}));
}

async function launch(chromium, profile) {
  return puppeteer.launch({
    executablePath: chromium,
    userDataDir: profile,
    headless: true,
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
  // Wider than the game: the canvas keeps its aspect, centred, so taps must find it on the page.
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

// A mouse click at design units (origin bottom-left), through the page's canvas as the player would click.
async function tapDesign(page, at, design) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const x = box.left + (at[0] / design[0]) * box.width;
  const y = box.top + (1 - at[1] / design[1]) * box.height;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await new Promise((resolve) => setTimeout(resolve, 60));
  await page.mouse.up();
}

// A finger's tap on the touch screen at design units.
async function touchDesign(page, at, design) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  await page.touchscreen.tap(
      box.left + (at[0] / design[0]) * box.width, box.top + (1 - at[1] / design[1]) * box.height);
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
  tapDesign,
  touchDesign,
  setHidden,
  nativeRun
};
