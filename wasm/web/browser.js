// The system's chromium, headless and on its own fresh profile, with
// korvelix.html opened from file:// at a phone's width; every request the
// page makes but for its own file and a data: URL is refused and kept in
// the list `refused`. Shared by the page's test and by
// the timing that bench/run prints.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const url = require('node:url');
const puppeteer = require('puppeteer-core');

// Every wait on the browser ends within this many milliseconds.
const WAIT_MS = 30000;
const PHONE = { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// Chromium's sandbox cannot start as root; anyone else keeps it.
function chromiumFlags(profile) {
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--remote-debugging-pipe'];
  if (typeof process.getuid === 'function' && process.getuid() === 0)
    flags.push('--no-sandbox');
  return flags;
}

// Opens `pagePath` in `chromium`; downloads go to `downloads`.
async function openPage(chromium, pagePath, downloads) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvelix-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    ignoreDefaultArgs: true,
    args: chromiumFlags(profile),
    pipe: true,
    timeout: WAIT_MS,
    protocolTimeout: WAIT_MS,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(WAIT_MS);
    await page.setViewport(PHONE);
    const own = url.pathToFileURL(pagePath).href;
    const refused = [];
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const asked = request.url();
      if (asked === own || asked.startsWith('data:'))
        request.continue();
      else {
        refused.push(asked);
        request.abort('blockedbyclient');
      }
    });
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior',
      { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
    await page.goto(own, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.ready !== undefined);
    return { browser, page, session, refused, close };
  } catch (error) {
    await close();
    throw error;
  }
}

// Types `commandLine` into the field (as a paste would: a tab stays a tab),
// presses Enter and waits for that run to be shown.
async function runCommandLine(page, commandLine) {
  const runs = await page.$eval('#result', (result) => Number(result.dataset.runs || 0));
  await page.$eval('#command-line', (field, text) => { field.value = text; }, commandLine);
  await page.focus('#command-line');
  await page.keyboard.press('Enter');
  await page.waitForFunction(
    (before) => Number(document.getElementById('result').dataset.runs || 0) > before, {}, runs);
  return page.evaluate(() => ({
    output: document.getElementById('output').textContent,
    report: document.getElementById('report').textContent,
    status: document.getElementById('status').textContent,
    milliseconds: Number(document.getElementById('elapsed').dataset.milliseconds),
  }));
}

module.exports = { WAIT_MS, openPage, runCommandLine };
