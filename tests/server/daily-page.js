// The command server's /daily page in headless Chromium, as a visitor sees it: loaded, followed through the
// reloads the page asks for itself (no script) until the day's par is in, then read back from the DOM and
// photographed. Prints what it read, one tab-separated line per fact, for the C++ test to check.
// Usage: node daily-page.js URL CHROMIUM PROFILE SCREENSHOT
'use strict';
const puppeteer = require('puppeteer-core');

const [url, chromium, profile, screenshot] = process.argv.slice(2);
// The server searches the par in a few seconds; a loaded machine may take longer.
const PAR_SECONDS = 120;

async function main() {
  const args = [
    '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'
  ];
  // Chromium will not start as root with its sandbox on; users run it without this.
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({executablePath: chromium, userDataDir: profile, headless: true, args});
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 720, height: 900});
    let scripts = 0;
    page.on('request', (request) => {
      scripts += request.resourceType() === 'script' ? 1 : 0;
    });
    const response = await page.goto(url, {waitUntil: 'load'});
    console.log(`status\t${response.status()}`);
    console.log(`csp\t${response.headers()['content-security-policy'] || ''}`);
    let reloads = 0;
    const until = Date.now() + PAR_SECONDS * 1000;
    while (!(await page.$('#par strong')) && Date.now() < until) {
      // The page's own meta refresh, not ours.
      await page.waitForNavigation({waitUntil: 'load', timeout: PAR_SECONDS * 1000});
      reloads += 1;
    }
    console.log(`reloads\t${reloads}`);
    const facts = await page.evaluate(() => {
      const text = (node) => (node ? node.textContent.trim() : '');
      const rows = (id) => Array.from(document.querySelectorAll(`#${id} tbody tr`))
                               .map((tr) => Array.from(tr.querySelectorAll('td')).map((td) => td.textContent));
      return {
        title: document.title,
        par: text(document.querySelector('#par strong')),
        parText: text(document.querySelector('#par')),
        scriptElements: document.getElementsByTagName('script').length,
        bold: document.getElementsByTagName('b').length,
        today: rows('today'),
        todayEntries: text(document.querySelector('#today .entries')),
        yesterday: rows('yesterday'),
        yesterdayEntries: text(document.querySelector('#yesterday .entries')),
      };
    });
    console.log(`title\t${facts.title}`);
    console.log(`par\t${facts.par}`);
    console.log(`partext\t${facts.parText}`);
    console.log(`scripts\t${facts.scriptElements + scripts}`);
    console.log(`bold\t${facts.bold}`);
    for (const [id, rows, entries] of
             [['today', facts.today, facts.todayEntries], ['yesterday', facts.yesterday, facts.yesterdayEntries]]) {
      console.log(`entries\t${id}\t${entries}`);
      for (const cells of rows) {
        console.log(`row\t${id}\t${cells.join('\t')}`);
      }
    }
    await page.screenshot({path: screenshot, fullPage: true});
    console.log(`screenshot\t${screenshot}`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.log(`error\t${error.message.split('\n')[0]}`);
  process.exit(1);
});
