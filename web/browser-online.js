// The page online and its platform bridge, for web/browser-test.js: a real quarvel-server on loopback
// behind the page's own server (serve.js), as `make run-web` runs them: the account made, the ad settings
// taken, the server's note shown on its day, the heartbeat; the network cut (the commands queue and back
// off while the game plays on, and go once the server is back); the server called straight from the page
// (CORS) by a listed origin and refused to another; no account id in any log; and the bridge: the same
// seeded session as the desktop's Java test (tests/jvm/LauncherTest.cpp) makes the same placement records
// and ad states, the stand-ins show and close, and only web links open, in a tab with no way back. And the
// phone online (phoneOnline, from the phone run): the account, the server's note on its day, today's daily
// board played by finger to its end, the name typed through the page's input, the server's rank.
'use strict';
const {spawn, execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const {
  serve,
  listen,
  openPage,
  tapDesign,
  waitFor,
  openPhone,
  fingerDesign,
  phoneScreenshot
} = require('./browser-common.js');

// An account id as the server makes them: anywhere in a log, it is a leak.
const ACCOUNT_ID = /[0-9a-f]{32}/;
const SERVER_NOTE = 'A note from the command server: the page is online.';

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// quarvel-server serve on loopback with its database in `dir`; resolves once it listens.
function startServer(program, dir, ports, extra = []) {
  const child = spawn(program, ['--db', path.join(dir, 'server.db'), 'serve', '--ports', ports, ...extra],
                      {stdio: ['ignore', 'pipe', 'pipe']});
  const running = {child, out: '', err: ''};
  child.stdout.on('data', (piece) => (running.out += piece));
  child.stderr.on('data', (piece) => (running.err += piece));
  running.stop = () => new Promise((resolve) => {
    if (child.exitCode !== null) {
      resolve();
      return;
    }
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`quarvel-server did not start: ${running.err}`)), 15000);
    child.stdout.on('data', () => {
      const m = /listening on \S+ ad=(\d+) user=(\d+)/.exec(running.out);
      if (m) {
        clearTimeout(timer);
        running.ad = Number(m[1]);
        running.user = Number(m[2]);
        resolve(running);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`quarvel-server ended (${code}): ${running.err}`));
    });
  });
}

function admin(program, dir, args) {
  return execFileSync(program, ['--db', path.join(dir, 'server.db'), ...args], {encoding: 'utf8'});
}

// The page's transport and what the server's replies changed (quarvel_web_online), beside the game's state.
async function both(page) {
  return page.evaluate(() => {
    if (typeof Module === 'undefined' || !Module.calledRun) {
      return null;
    }
    return {game: quarvelState(), net: JSON.parse(Module.UTF8ToString(Module._quarvel_web_online()))};
  });
}

async function waitBoth(page, what, test, seconds = 30, each = null) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < until) {
    last = await both(page);
    if (last && each) {
      each(last);
    }
    if (last && test(last.game, last.net)) {
      return last;
    }
    await sleep(50);
  }
  throw new Error(`${what}: not within ${seconds} s; last ${JSON.stringify(last)}`);
}

// Requests the server logged ("path=/user command=3 status=200"), in order.
function served(log) {
  return log.split('\n').filter((line) => line.includes(' request ')).map((line) => {
    const m = /path=(\S+) command=(-?\d+) status=(\d+)/.exec(line);
    return m ? `${m[1]} ${m[2]} ${m[3]}` : line;
  });
}

function leaks(lines) {
  return lines.filter((line) => ACCOUNT_ID.test(line));
}

// The account, the ad settings, the note of day 11, the heartbeat, then the network cut: through the page's
// own server, as `make run-web` plays.
async function throughThePagesServer(t) {
  const {browser, program, scratch, check, log} = t;
  const dir = path.join(scratch, 'online');
  fs.mkdirSync(dir, {recursive: true});
  admin(program, dir, ['note', 'add', SERVER_NOTE]);
  admin(program, dir, ['ad', 'set', '--banner-unit', 'page-test-banner', '--banner', '1,1,1,1,1,1',
                       '--insert-unit', 'page-test-insert', '--insert', '0,0,0,0']);
  let server = await startServer(program, dir, '0,0');
  const serverLogs = [];
  const proxyLog = [];
  const {server: site, address} = await serve(t.site, {
    upstream: {host: '127.0.0.1', ad: server.ad, user: server.user},
    log: (line) => proxyLog.push(line),
  });
  try {
    const store = 'quarvel-online';
    const day = (n) => `2026-03-${String(n).padStart(2, '0')}`;
    let page = await openPage(browser, `${address}?store=${store}&date=${day(1)}&steps=4`, log);
    let s = await waitBoth(page, 'the note at the first launch online', (g) => g.screen === 'Note' && g.tap);
    check(s.net.user === `${address}user`,
          `the page sends its commands to its own origin (${s.net.user})`);
    await tapDesign(page, s.game.tap, s.game.design);
    s = await waitBoth(page, 'an account after the menu opened online',
                       (g, n) => g.screen === 'Menu' && n.account && n.queued === 0, 30);
    check(s.net.account, 'the menu asked the server for an account, and the page keeps the one it got');
    check(admin(program, dir, ['accounts', 'count']).trim() === '1',
          'the server made exactly one account for the page');
    check(s.net.notes >= 11, `the server's note reached the note store (highest id ${s.net.notes})`);
    check(s.net.bannerUnit === 'page-test-banner' && s.net.bannerMenu === 1 &&
              s.net.insertUnit === 'page-test-insert',
          `the server's ad settings were taken (${s.net.bannerUnit}, menu every ${s.net.bannerMenu})`);
    const lines = await page.evaluate(() => Module.quarvelPlatform.ads.lines.slice());
    check(lines.includes('show banner page-test-banner'),
          `the menu's banner is the server's unit (${lines.join('; ')})`);
    await page.close();

    // The same day again: the menu logs in, and the heartbeat goes with the account (its count brought to
    // its 300 s: five minutes of frames are the commands' own test's).
    page = await openPage(browser, `${address}?store=${store}&date=${day(1)}&steps=4`, log);
    await waitBoth(page, 'the menu logged in again', (g, n) => g.screen === 'Menu' && n.tries >= 2 && n.queued === 0);
    const triesBefore = (await both(page)).net.tries;
    await page.evaluate(() => Module._quarvel_web_heartbeat_due());
    await waitBoth(page, 'the heartbeat delivered', (g, n) => n.tries > triesBefore && n.queued === 0, 20);
    const requests = served(server.err);
    check(requests.includes('/user 2 200'), 'the menu logged in with the account it has');
    check(requests.includes('/user 3 200'),
          `the heartbeat reached the server, for an account it knows (${requests.join(', ')})`);
    await page.close();

    // Days 2 to 10 show the game's own notes, day 11 the server's.
    const shown = [];
    for (let n = 2; n <= 11; ++n) {
      page = await openPage(browser, `${address}?store=${store}&date=${day(n)}&steps=12`, log);
      s = await waitBoth(page, `the note of day ${n}`, (g, net) => g.screen === 'Note' && net.noteText, 40);
      shown.push(s.net.noteText);
      if (n === 11) {
        await page.screenshot({path: path.join(t.site, 'test-server-note.png')});
      }
      await page.close();
    }
    check(new Set(shown.slice(0, 9)).size === 9 && !shown.slice(0, 9).includes(SERVER_NOTE),
          'days 2 to 10 show the game\'s own notes, one a day');
    check(shown[9] === SERVER_NOTE, `day 11 shows the note the server sent (${JSON.stringify(shown[9])})`);

    // The network cut: the server goes; a new day starts the game with no server to reach.
    serverLogs.push(server.err);
    await server.stop();
    page = await openPage(browser, `${address}?store=${store}&date=${day(12)}&autoplay=1&steps=12`, log);
    const waits = [];
    const seeWait = (x) => {
      if (x.net.backOff > 0 && waits[waits.length - 1] !== x.net.backOff) {
        waits.push(x.net.backOff);
      }
    };
    s = await waitBoth(page, 'the round played with the commands waiting',
                       (g, n) => g.screen === 'Game' && g.score > 0 && n.queued >= 2 && n.backOff >= 2, 60, seeWait);
    check(true, `cut off, the game plays on: a round at score ${s.game.score} with ${s.net.queued} commands ` +
                    `queued after ${s.net.tries} tries`);
    check(waits.slice(0, 3).join(',') === '0.5,1,2',
          `the commands back off 0.5 s, 1 s, 2 s, ... between tries (${waits.join(', ')})`);
    check(proxyLog.some((line) => /does not answer/.test(line)),
          'the page\'s server says once that the command server does not answer');
    // The server back on the same ports: the queue goes, in order.
    server = await startServer(program, dir, `${server.ad},${server.user}`);
    s = await waitBoth(page, 'the queue sent once the server is back', (g, n) => n.queued === 0 && n.backOff === 0,
                       90, seeWait);
    // In the order they were queued: the boot's ad refresh (at every fourth launch), its note request, the
    // menu's log-in.
    const after = served(server.err);
    const wanted = after.filter((line) => line !== '/ad 1 200');
    check(wanted.length >= 2 && wanted[0] === '/note 1 200' && wanted[1] === '/user 2 200',
          `back online, the waiting commands reached the server in order (${after.join(', ')})`);
    check(proxyLog.some((line) => /answers again/.test(line)), 'the page\'s server says the server is back');
    await page.close();
  } finally {
    serverLogs.push(server.err);
    await server.stop();
    site.close();
  }
  const leaked = leaks([...log, ...proxyLog, ...serverLogs.join('\n').split('\n')]);
  check(leaked.length === 0, 'no account id in the page\'s, its server\'s or the command server\'s log' +
                                 (leaked.length ? ': ' + leaked.join('; ') : ''));
}

// The server called straight from the page: a listed origin reads the answers, another is refused by the
// browser (CORS), and its commands only queue and back off.
async function straightToTheServer(t) {
  const {browser, program, scratch, check} = t;
  const dir = path.join(scratch, 'cors');
  fs.mkdirSync(dir, {recursive: true});
  admin(program, dir, ['note', 'add', SERVER_NOTE]);
  const {server: site, address} = await serve(t.site, {upstream: null});
  const origin = address.replace(/\/$/, '');
  const server = await startServer(program, dir, '0,0', ['--allow-origin', origin]);
  // The same page from another origin: the same server by another name.
  const other = origin.replace('127.0.0.1', 'localhost');
  const query = `?server=http://127.0.0.1&ports=${server.ad},${server.user}&date=2026-04-01&steps=4`;
  const listedLog = [];
  const otherLog = [];
  try {
    const listed = await openPage(browser, `${origin}/${query}&store=cors-listed`, listedLog);
    const s = await waitBoth(listed, 'the notes straight from a server that lists the page\'s origin',
                             (g, n) => n.notes >= 11 && n.queued === 0, 30);
    check(s.net.user === `http://127.0.0.1:${server.user}/user`,
          `a page of a listed origin talks to the server's own ports (${s.net.user})`);
    const refused = await openPage(browser, `${other}/${query}&store=cors-other`, otherLog);
    const r = await waitBoth(refused, 'the commands of an origin not listed waiting',
                             (g, n) => n.tries >= 3 && n.queued >= 1 && n.backOff >= 1, 30);
    check(r.net.notes === 10, `the browser keeps the answers from a page of another origin (${other}): ` +
                                  `no note arrives, ${r.net.queued} commands wait`);
    // A request that needs the browser to ask first (a JSON body): answered for the listed origin only.
    const probe = async (page) => page.evaluate(async (url) => {
      try {
        const response = await fetch(url, {method: 'POST', body: '{}', headers: {'Content-Type': 'application/json'}});
        return `status ${response.status}`;
      } catch (e) {
        return `refused (${e.name})`;
      }
    }, `http://127.0.0.1:${server.user}/user`);
    const fromListed = await probe(listed);
    const fromOther = await probe(refused);
    check(fromListed === 'status 400' && fromOther === 'refused (TypeError)',
          `after a preflight, the listed origin reads the answer (${fromListed}), the other does not (${fromOther})`);
    check(/preflight client=\S+ port=user origin=http:\/\/127\.0\.0\.1:\d+ allowed=yes/.test(server.err) &&
              /preflight client=\S+ port=user origin=http:\/\/localhost:\d+ allowed=no/.test(server.err),
          'the server answered the listed origin\'s preflight and refused the other\'s');
    check(otherLog.some((line) => /CORS/.test(line)), 'the browser says why it kept the answers');
    await listed.close();
    await refused.close();
  } finally {
    await server.stop();
    site.close();
  }
}

// The ad record as the game saves it (AdDB::saveRMS: the banner unit, six banner intervals, the
// full-screen unit, four full-screen intervals, the refresh index 0 so that this launch asks for none), in
// the page's settings item: "QS1", then per entry a 4-byte length and the key, a 4-byte length and the
// value, the value being the record's base64 as the record store keeps it.
function seededAds(interval) {
  const utf = (text) => {
    const bytes = Buffer.from(text, 'utf8');
    const length = Buffer.alloc(2);
    length.writeUInt16BE(bytes.length);
    return Buffer.concat([length, bytes]);
  };
  const int = (n) => {
    const bytes = Buffer.alloc(4);
    bytes.writeInt32BE(n);
    return bytes;
  };
  const intervals = (count) => Array.from({length: count}, () => int(interval));
  const record = Buffer.concat(
      [utf('test-banner'), ...intervals(6), utf('test-insert'), ...intervals(4), int(0)]).toString('base64');
  const entry = (text) => Buffer.concat([int(text.length), Buffer.from(text, 'latin1')]);
  return Buffer.concat([Buffer.from('QS1'), entry('ad_db'), entry(record)]).toString('latin1');
}

// The records in the page's settings item `store` (as seededAds writes them), by key: each record's bytes.
async function storedRecords(target, store) {
  const item = await target.evaluate((name) => window.localStorage.getItem(name), store);
  const records = {};
  const bytes = Buffer.from(item || '', 'latin1');
  if (bytes.subarray(0, 3).toString('latin1') !== 'QS1') {
    return records;
  }
  for (let at = 3; at + 4 <= bytes.length;) {
    const keyLength = bytes.readUInt32BE(at);
    const key = bytes.subarray(at + 4, at + 4 + keyLength).toString('latin1');
    at += 4 + keyLength;
    if (at + 4 > bytes.length) {
      break;
    }
    const valueLength = bytes.readUInt32BE(at);
    records[key] = Buffer.from(bytes.subarray(at + 4, at + 4 + valueLength).toString('latin1'), 'base64');
    at += 4 + valueLength;
  }
  return records;
}

// The desktop Java test's session (tests/jvm/LauncherTest.cpp): a first launch with seed 7 on 2026-03-02,
// the autoplay playing and a script opening the options dialog over the menu and the pause dialog over the
// round twice each; level 1 cleared, level 2 lost, back to the menu by frame 4740.
const SESSION_SCRIPT = [
  '230 down 573 66', '232 up 573 66', '290 down 570 180', '292 up 570 180',
  '340 down 573 66', '342 up 573 66', '430 down 570 180', '432 up 570 180',
  '710 down 573 66', '712 up 573 66', '790 down 570 180', '792 up 570 180',
  '850 down 573 66', '852 up 573 66', '930 down 570 180', '932 up 570 180',
].join('\n');
const SESSION_FRAMES = 4740;

// A page in a window of its own: shown like the others, where a second tab would be hidden and get no
// animation frames, so that sessions run side by side.
async function windowPage(browser, tag) {
  const blank = `about:blank#${tag}`;
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Target.createTarget', {url: blank, newWindow: true});
  await cdp.detach();
  const target = await browser.waitForTarget((candidate) => candidate.url() === blank);
  return target.page();
}

async function session(t, address, interval) {
  const store = `quarvel-session-${interval}`;
  const page = await windowPage(t.browser, `session-${interval}`);
  await page.setViewport({width: 800, height: 640, hasTouch: true});
  listen(page, t.log);
  await page.evaluateOnNewDocument((name, item) => window.localStorage.setItem(name, item), store,
                                   seededAds(interval));
  await page.goto(`${address}?seed=7&date=2026-03-02&autoplay=1&steps=30&shot=${SESSION_FRAMES}` +
                  `&store=${store}&script=${encodeURIComponent(SESSION_SCRIPT)}`);
  // SwiftShader draws each of the 4740 frames; on a busy machine that takes minutes.
  await page.waitForFunction(() => Module.quarvelShot, {timeout: 900000, polling: 200});
  const seen = await page.evaluate(() => ({
    records: Module.quarvelPlatform ? Module.quarvelPlatform.records.slice() : [],
    lines: Module.quarvelPlatform ? Module.quarvelPlatform.ads.lines.slice() : [],
    screen: quarvelState().screen,
  }));
  return {page, ...seen};
}

function same(got, want) {
  return JSON.stringify(got) === JSON.stringify(want);
}

async function bridge(t) {
  const {check} = t;
  const {server: site, address} = await serve(t.site, {upstream: null});
  try {
    const [never, every, second] = await Promise.all([0, 1, 2].map((i) => session(t, address, i)));
    check(never.screen === 'Menu' && every.screen === 'Menu' && second.screen === 'Menu',
          `the seeded session ends on the menu (${never.screen}, ${every.screen}, ${second.screen})`);
    // The records as the Java side's test double logs them, "cmd=C str1=S".
    const records = (r) => r.records.map((line) => line.replace(/^type=2 /, ''));
    check(same(records(never), Array(7).fill('cmd=3 str1=')),
          `every placement off: only the seven closes of the top screen (${records(never).length} records)`);
    const banner = 'cmd=2 str1=test-banner';
    const insert = 'cmd=1 str1=test-insert';
    const close = 'cmd=3 str1=';
    const wantSecond = [close, banner, banner, close, close, close, banner, banner, close, close, banner, close,
                        close, banner, insert];
    check(same(records(second), wantSecond),
          `every second offer: the records the desktop's Java side gets${
              same(records(second), wantSecond) ? '' : ': ' + records(second).join(' | ')}`);
    const show = 'show banner test-banner';
    const hide = 'close banner test-banner';
    const full = (n) => `show full-screen ad test-insert (${n} so far)`;
    const wantEvery = [show, full(1), show, hide, show, show, hide, show, hide, show, show, hide, show, show,
                       hide, show, hide, show, show, full(2), hide, show, full(3)];
    check(same(every.lines, wantEvery),
          `every offer: the ad service shows what the desktop's Java side shows${
              same(every.lines, wantEvery) ? '' : ': ' + every.lines.join(' | ')}`);

    // What a player sees at the end of that session: the menu's banner and the third full-screen ad.
    const page = every.page;
    const shownState = await page.evaluate(() => {
      const visible = (id) => {
        const e = document.getElementById(id);
        return !!e && getComputedStyle(e).display !== 'none' ? e.textContent : null;
      };
      return {banner: visible('quarvel-banner'), insert: visible('quarvel-interstitial'),
              inserts: Module.quarvelPlatform.ads.inserts, banners: Module.quarvelPlatform.ads.banners};
    });
    check(/stand-in/.test(shownState.banner || '') && /test-banner/.test(shownState.banner || ''),
          `the banner's stand-in is up under the game (${shownState.banner})`);
    const bannersShown = wantEvery.filter((line) => line === show).length;
    check(/Full-screen ad stand-in/.test(shownState.insert || '') && shownState.inserts === 3 &&
              shownState.banners === bannersShown,
          `the full-screen stand-in is up, the third of three, after ${bannersShown} banners ` +
              `(${shownState.inserts}, ${shownState.banners})`);
    await page.screenshot({path: path.join(t.site, 'test-full-screen-ad.png')});
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    await page.mouse.click(box.x, box.y);
    const closed = await page.evaluate(() => ({
      display: getComputedStyle(document.getElementById('quarvel-interstitial')).display,
      last: Module.quarvelPlatform.ads.lines[Module.quarvelPlatform.ads.lines.length - 1],
      screen: quarvelState().screen,
    }));
    check(closed.display === 'none' && closed.last === 'full-screen ad closed' && closed.screen === 'Menu',
          `a tap closes the full-screen stand-in and reaches nothing under it (${closed.last}, ${closed.screen})`);
    await page.screenshot({path: path.join(t.site, 'test-banner.png')});
    // On a phone's screen the page leaves a band under the canvas: the banner goes there, over nothing.
    // (The same touch setting as before: another would make puppeteer reload the page.)
    await page.setViewport({width: 390, height: 844, hasTouch: true});
    await sleep(300);
    const placed = await page.evaluate(() => {
      const banner = document.getElementById('quarvel-banner').getBoundingClientRect();
      const canvas = document.getElementById('canvas').getBoundingClientRect();
      return {bannerTop: banner.top, canvasBottom: canvas.bottom, fits: banner.bottom <= window.innerHeight};
    });
    check(placed.bannerTop >= placed.canvasBottom - 1 && placed.fits,
          `on a phone-sized page the banner sits under the canvas (${JSON.stringify(placed)})`);
    await page.screenshot({path: path.join(t.site, 'test-banner-phone.png')});

    // Links through the whole bridge (the server's rate and share replies would send them): web links
    // open in a tab of their own with no way back to the game's page, nothing else opens at all.
    const opened = [];
    const onTarget = async (target) => {
      if (target.type() === 'page') {
        opened.push(target);
      }
    };
    t.browser.on('targetcreated', onTarget);
    const link = async (url) => {
      const before = opened.length;
      await page.evaluate((text) => {
        const bytes = new TextEncoder().encode(text + '\0');
        const at = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, at);
        Module._quarvel_web_open_url(at);
        Module._free(at);
      }, url);
      await sleep(400);
      const lines = await page.evaluate(() => Module.quarvelPlatform.ads.lines);
      return {line: lines[lines.length - 1], opened: opened.slice(before)};
    };
    const web = await link(`${address}linked.html?from=game`);
    let noOpener = null;
    if (web.opened.length === 1) {
      const tab = await web.opened[0].page();
      noOpener = await tab.evaluate(() => window.opener === null);
      await tab.close();
    }
    check(web.line === 'open link: opened 127.0.0.1 in a new tab' && web.opened.length === 1 && noOpener,
          `an http link opens in a new tab without a handle on the game's page (${web.line})`);
    const secure = await link('https://127.0.0.1:9/secure');
    for (const target of secure.opened) {
      const tab = await target.page();
      if (tab) {
        await tab.close();
      }
    }
    check(secure.line === 'open link: opened 127.0.0.1 in a new tab' && secure.opened.length === 1,
          `an https link opens too (${secure.line})`);
    const refusedLinks = ['javascript:alert(1)', 'file:///etc/passwd', 'data:text/html,<b>hi</b>',
                          'ftp://127.0.0.1/game', 'about:blank', 'not a link', 'http://', ''];
    for (const url of refusedLinks) {
      const got = await link(url);
      check(/^open link: refused/.test(got.line) && got.opened.length === 0,
            `a link of another kind opens nothing: ${JSON.stringify(url)} (${got.line})`);
    }
    t.browser.off('targetcreated', onTarget);
    for (const r of [never, every, second]) {
      await r.page.close();
    }
  } finally {
    site.close();
  }
}

// GET `path` on the server's user port: the body, as text.
function serverPage(server, pagePath) {
  return new Promise((resolve, reject) => {
    http.get({host: '127.0.0.1', port: server.user, path: pagePath}, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (piece) => (body += piece));
      response.on('end', () => resolve({status: response.statusCode, body}));
    }).on('error', reject);
  });
}

// The date `back` days before today's (UTC), as the page's `date` option takes it: the server takes a daily
// game of today only (or yesterday), so the phone's days end on the server's today.
function daysAgo(back) {
  return new Date(Date.now() - back * 24 * 60 * 60 * 1000).toISOString().slice(0, 10);
}

// The note's DAILY button stands 450 design units left of its close button (ui/Note.cpp); the name entry's
// field is centred 120 above the screen's centre, which is 250 left of and 300 above the note's close button.
const NOTE_DAILY_DX = -450;
const FIELD_FROM_CLOSE = [-250, 420];

// Whether the page's text input has the focus, and what it holds.
function textEntry(phone) {
  return phone.evaluate(() => {
    const input = document.getElementById('text-entry');
    return {
      focused: !!input && document.activeElement === input,
      value: input ? input.value : null,
      keyboards: window.quarvelPhone.keyboards,
      refused: window.quarvelPhone.focusRefused
    };
  });
}

// A key of the phone's keyboard, Backspace or Enter, into whatever has the focus.
async function phoneKey(cdp, key, text) {
  const windowsVirtualKeyCode = key === 'Enter' ? 13 : 8;
  await cdp.send(
      'Input.dispatchKeyEvent', {type: 'keyDown', key, code: key, windowsVirtualKeyCode, ...(text ? {text} : {})});
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key, code: key, windowsVirtualKeyCode});
}

// Today's board on the phone, from the DAILY button of the note on screen (`close`: its close button) to the
// name entry: each group the hint shows tapped by finger until the round ends. The score it ended with.
async function playTheDay(t, phone, close) {
  const {cdp} = phone;
  await fingerDesign(phone, cdp, [close[0] + NOTE_DAILY_DX, close[1]]);
  let s = await waitFor(
      phone, 'the daily board after a finger on DAILY', (g) => g.screen === 'Game' && g.tap, 40);
  t.check(true, `a finger on the note's DAILY button opens today's board (score ${s.score})`);
  let score = s.score;
  // A round of the first level's rules pops every pair of its 90 blocks at the most.
  for (let taps = 0; taps < 90; ++taps) {
    s = await waitFor(phone, 'the board at rest or the round over', (g) => g.screen !== 'Game' || g.tap, 60);
    if (s.screen !== 'Game') {
      break;
    }
    score = s.score;
    await fingerDesign(phone, cdp, s.tap);
    await waitFor(phone, 'a group popped', (g) => g.score !== score || g.screen !== 'Game', 5)
        .catch(() => null);
  }
  // The round's last score is its points and the bonus, counted up as the round ends.
  s = await waitFor(phone, 'the name entry after the round', (g) => {
    if (g.screen === 'Game') {
      score = g.score;
    }
    return g.screen === 'NameEntry' || g.screen === 'DailyResult';
  }, 60);
  return {state: s, score};
}

// The phone online (390x844 at ratio 3, touch only; `t.phoneRules` stand in for a phone's): a real
// quarvel-server behind the page's own server, and the player's days one after another up to today: the
// account made at the first launch, the game's own notes on the days after, the server's note on today;
// from its DAILY button today's board played to its end by finger, the name typed through the page's input
// (a phone's keyboard, risen by a tap), the result with the rank the server gave, and the server's /daily
// page listing the entry.
async function phoneOnline(t) {
  const {browser, program, scratch, check, log} = t;
  const dir = path.join(scratch, 'phone-online');
  fs.mkdirSync(dir, {recursive: true});
  admin(program, dir, ['note', 'add', SERVER_NOTE]);
  const server = await startServer(program, dir, '0,0');
  const {server: site, address} =
      await serve(t.site, {upstream: {host: '127.0.0.1', ad: server.ad, user: server.user}});
  const open = (back) => openPhone(
      browser, `${address}?store=quarvel-phone-online&date=${daysAgo(back)}&steps=12`, log,
      {beforeLoad: t.phoneRules});
  const mouse = [];
  try {
    let phone = await open(10);
    let s = await waitBoth(
        phone, 'the note at the phone\'s first launch online', (g) => g.screen === 'Note' && g.tap, 40);
    await fingerDesign(phone, phone.cdp, s.game.tap);
    s = await waitBoth(
        phone, 'an account for the phone', (g, n) => g.screen === 'Menu' && n.account && n.queued === 0, 30);
    check(admin(program, dir, ['accounts', 'count']).trim() === '1',
          'online on the phone: a finger closes the note, the menu asks for an account, the server makes ' +
              'one');
    mouse.push(await phone.evaluate(() => window.quarvelPhone.mouse));
    await phone.page.close();
    const shown = [];
    for (let back = 9; back >= 1; --back) {
      phone = await open(back);
      s = await waitBoth(
          phone, `the phone's note ${daysAgo(back)}`, (g, n) => g.screen === 'Note' && n.noteText, 40);
      shown.push(s.net.noteText);
      await phone.page.close();
    }
    phone = await open(0);
    s = await waitBoth(
        phone, 'the phone\'s note today', (g, n) => g.screen === 'Note' && n.noteText && g.tap, 40);
    check(new Set(shown).size === 9 && !shown.includes(SERVER_NOTE) && s.net.noteText === SERVER_NOTE,
          `the phone's next nine days show the game's own notes, and the eleventh (today) the server's ` +
              `(${JSON.stringify(s.net.noteText)})`);
    fs.writeFileSync(path.join(t.site, 'test-phone-server-note.png'), await phoneScreenshot(phone.cdp));
    const close = s.game.tap;
    const played = await playTheDay(t, phone, close);
    check(played.state.screen === 'NameEntry',
          `today's board played to its end by finger (${played.score} points) asks for a name (${
              played.state.screen})`);

    // The keyboard: the page's input focused inside a tap only. Taken away (as the system may), a finger on
    // the entry's field brings it back.
    const atOpen = await textEntry(phone);
    await phone.evaluate(() => document.getElementById('text-entry').blur());
    await sleep(200);
    const blurred = await textEntry(phone);
    await fingerDesign(phone, phone.cdp, [close[0] + FIELD_FROM_CLOSE[0], close[1] + FIELD_FROM_CLOSE[1]]);
    await sleep(300);
    const back = await textEntry(phone);
    check(!blurred.focused && back.focused && back.keyboards > blurred.keyboards,
          `a finger on the name's field focuses the page's input inside the tap, which raises a phone's ` +
              `keyboard (focused at the entry's opening: ${atOpen.focused}; after the blur ${blurred.focused}, ` +
              `after the ` +
              `finger ${back.focused}; ${back.refused} focus calls outside a gesture refused)`);
    await phone.cdp.send('Input.insertText', {text: 'Phone Playerz'});
    await phoneKey(phone.cdp, 'Backspace');
    await sleep(300);
    const typed = await textEntry(phone);
    fs.writeFileSync(path.join(t.site, 'test-phone-name.png'), await phoneScreenshot(phone.cdp));
    await phoneKey(phone.cdp, 'Enter', '\r');
    s = await waitBoth(phone, 'the daily result after Enter', (g) => g.screen === 'DailyResult', 30);
    const after = await textEntry(phone);
    check(typed.value === 'Phone Player' && !after.focused && after.value === '',
          `the name typed into the input (characters, then Backspace: ${JSON.stringify(typed.value)}), ` +
              `Enter takes it, and the input lets the keyboard go (${after.focused ? 'still focused' : 'blurred'})`);

    // The server's answer: the entry on its /daily page under the name, with the score it replayed, which is
    // the one the phone kept (the round's points and its bonus); the phone keeps the name, and its game as
    // taken by the server (DailyDB's SENT, 2).
    let page = null;
    const until = Date.now() + 30000;
    while (Date.now() < until) {
      page = await serverPage(server, '/daily');
      if (page.body.includes('Phone Player')) {
        break;
      }
      await sleep(200);
    }
    await waitBoth(phone, 'the server\'s answer taken', (g, n) => n.queued === 0 && n.replies === 0, 30);
    await sleep(500);
    const shot = path.join(t.site, 'test-phone-daily.png');
    fs.writeFileSync(shot, await phoneScreenshot(phone.cdp));
    const records = await storedRecords(phone, 'quarvel-phone-online');
    const daily = records.daily_db;
    const kept =
        daily && daily.length >= 12 ? {score: daily.readInt32BE(4), state: daily.readInt32BE(8)} : null;
    check(records.user_db && records.user_db.includes(Buffer.from('Phone Player')) && kept &&
              kept.score >= played.score && kept.state === 2,
          `the phone stores the name, and its game of the day as taken by the server (${
              JSON.stringify(kept)})`);
    const grouped = kept ? kept.score.toLocaleString('en-US') : '?';
    const row =
        page && page.body.includes(`<td class="name">Phone Player</td><td class="score">${grouped}</td>`);
    check(page && page.status === 200 && row,
          `the server's /daily page lists the phone's entry, "Phone Player" with the ${grouped} points it ` +
              `replayed; the phone shows its rank (${shot})`);
    mouse.push(await phone.evaluate(() => window.quarvelPhone.mouse));
    check(mouse.every((n) => n === 0),
          `touch only online too: no mouse event on the phone's pages (${mouse.join(', ')})`);
    await phone.page.close();
  } finally {
    await server.stop();
    site.close();
  }
  const leaked = leaks([...log, ...server.err.split('\n')]);
  check(leaked.length === 0, 'no account id in the phone\'s or the command server\'s log' +
                                 (leaked.length ? ': ' + leaked.join('; ') : ''));
}

async function onlineTests(t) {
  for (const part of [throughThePagesServer, straightToTheServer, bridge]) {
    const start = Date.now();
    await part(t);
    console.log(`(${part.name}: ${((Date.now() - start) / 1000).toFixed(1)} s)`);
  }
}

module.exports = {onlineTests, phoneOnline};
