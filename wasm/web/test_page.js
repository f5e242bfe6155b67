// korvelix.html in the system's chromium, opened from file:// at a phone's
// width: for each command line of the table, the text it shows, the bytes
// its link saves and the exit status it gives are the native tool's; the
// page asks the network for nothing; it shows `WAN 1000` within SLOWEST_MS
// of Enter. A screenshot is kept in the output folder.
//
//   node test_page.js CHROMIUM PAGE NATIVE_KORVELIX OUTPUT_FOLDER
//
// puppeteer-core is found on NODE_PATH (the build tree's node_modules).
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { WAIT_MS, openPage, runCommandLine } = require('./browser.js');

const SLOWEST_MS = 50;
const TIMED_RUNS = 5;
const BEGIN_MS = 5000;

// The line of this file where the call stands (`outward` calls further
// out), for a failure to name the place its expectation is written.
function lineHere(outward = 0) {
  const frame = new Error().stack.split('\n')[2 + outward] || '';
  const line = frame.match(/:(\d+):\d+\)?$/);
  return `${__filename}:${line ? line[1] : '?'}`;
}
const row = (name, commandLine) => ({ name, commandLine, at: lineHere(1) });

const ROWS = [
  row('the help screen', '?'),
  row('an empty command line', ''),
  row('a number too large', '40000'),
  row('a count alone', '1001'),
  row('a letter beyond ASCII', 'wän 3'),
  row('a tab as the whole command line', '\t'),
  row('a tab between the words', 'WAN\t3'),
  row('the number before the name', '3 WAN'),
  row('a question mark among the words', 'WAN ? 3'),
  row('a command-line error', 'WAN 3 4'),
  row('no statements', 'WAN 0'),
  row('a name too long for its lines', 'N'.repeat(32740) + ' 2'),
  row('a command line at the length limit', 'A'.repeat(32750)),
  row('one byte past it', 'A'.repeat(32751)),
  row('a lone surrogate pasted in', '\uD800 2'),
];

const failures = [];
function expectSame(where, what, expected, actual) {
  if (Buffer.compare(Buffer.from(expected), Buffer.from(actual)) === 0)
    return;
  const a = Buffer.from(expected);
  const b = Buffer.from(actual);
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at])
    ++at;
  const around = (bytes) =>
    JSON.stringify(bytes.subarray(Math.max(0, at - 16), at + 16).toString('latin1'));
  failures.push(`${where}: ${what} differs from the native tool's at byte ${at} ` +
    `(native ${a.length} bytes, page ${b.length}): native ${around(a)}, page ${around(b)}`);
}

function runNative(native, commandLine) {
  const args = commandLine === '' ? [] : [commandLine];
  const ran = childProcess.spawnSync(native, args, { timeout: WAIT_MS, maxBuffer: 1 << 30 });
  if (ran.error)
    throw ran.error;
  return ran;
}

// Clicks the page's link and waits for the browser to save what it gives:
// null when no download begins within BEGIN_MS.
async function download(opened, downloads) {
  const { page, session } = opened;
  const saved = new Promise((resolve, reject) => {
    let suggested = null;
    const stop = (settle, value) => {
      clearTimeout(notBegun);
      clearTimeout(notEnded);
      session.removeAllListeners('Browser.downloadWillBegin');
      session.removeAllListeners('Browser.downloadProgress');
      settle(value);
    };
    const notBegun = setTimeout(() => stop(resolve, null), BEGIN_MS);
    const notEnded = setTimeout(
      () => stop(reject, new Error(`the download did not end within ${WAIT_MS} ms`)), WAIT_MS);
    session.on('Browser.downloadWillBegin', (event) => {
      clearTimeout(notBegun);
      suggested = event.suggestedFilename;
    });
    session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed')
        stop(resolve, { suggested, file: path.join(downloads, event.guid) });
      else if (event.state === 'canceled')
        stop(reject, new Error('the download was canceled'));
    });
  });
  await (await page.$('#download')).click();
  const done = await saved;
  if (done === null)
    return null;
  const bytes = fs.readFileSync(done.file);
  fs.rmSync(done.file);
  return { name: done.suggested, bytes };
}

async function checkRow(opened, native, downloads, { name, commandLine, at }) {
  const where = `${at} (${name})`;
  try {
    await compareRow(opened, native, downloads, where, commandLine);
  } catch (error) {
    error.message = `${where}: ${error.message}`;
    throw error;
  }
}

async function compareRow(opened, native, downloads, where, commandLine) {
  const expected = runNative(native, commandLine);
  const shown = await runCommandLine(opened.page, commandLine);
  const text = (bytes) => new TextDecoder().decode(bytes);
  expectSame(where, 'the shown standard output', text(expected.stdout), shown.output);
  expectSame(where, 'the shown standard error', text(expected.stderr), shown.report);
  expectSame(where, 'the exit status', String(expected.status), shown.status);
  const saved = await download(opened, downloads);
  if (saved === null)
    failures.push(`${where}: a click on the link began no download within ${BEGIN_MS} ms`);
  else if (saved.name !== 'filters.ctl')
    failures.push(`${where}: the link saves the file as ${JSON.stringify(saved.name)}`);
  else
    expectSame(where, 'the saved file', expected.stdout, saved.bytes);
  const overflow = await opened.page.evaluate(
    () => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  if (overflow > 0)
    failures.push(`${where}: the page is ${overflow} pixels wider than the phone's screen`);
}

// The policy refuses what a script of the page could ask for: a request,
// an image, a script not its own. Each refusal is reported as a violation.
async function checkPolicy(page) {
  const where = `${lineHere()} (the Content-Security-Policy)`;
  const violated = await page.evaluate(async () => {
    const seen = [];
    document.addEventListener('securitypolicyviolation',
      (event) => seen.push(event.effectiveDirective));
    await fetch('http://192.0.2.1/').catch(() => null);
    const image = new Image();
    await new Promise((done) => {
      image.onload = image.onerror = done;
      image.src = 'http://192.0.2.1/i.png';
    });
    const script = document.createElement('script');
    script.textContent = 'document.body.dataset.injected = "yes";';
    document.body.append(script);
    await new Promise((done) => setTimeout(done, 100));
    return { seen, injected: document.body.dataset.injected === 'yes' };
  });
  for (const directive of ['connect-src', 'img-src', 'script-src-elem']) {
    if (!violated.seen.includes(directive))
      failures.push(`${where}: nothing refused under ${directive} ` +
        `(refused under: ${violated.seen.join(', ') || 'none'})`);
  }
  if (violated.injected)
    failures.push(`${where}: a script added by another script ran`);
}

async function checkTime(page) {
  const where = `${lineHere()} (WAN 1000 within ${SLOWEST_MS} ms)`;
  const times = [];
  for (let i = 0; i < TIMED_RUNS; ++i)
    times.push((await runCommandLine(page, 'WAN 1000')).milliseconds);
  const median = [...times].sort((a, b) => a - b)[Math.floor(TIMED_RUNS / 2)];
  process.stdout.write(`WAN 1000 from Enter to shown: median ${median} ms (${times.join(', ')})\n`);
  if (!(median <= SLOWEST_MS))
    failures.push(`${where}: the median run took ${median} ms`);
}

async function main() {
  const [chromium, pagePath, native, outputFolder] = process.argv.slice(2);
  if (outputFolder === undefined) {
    process.stderr.write('usage: test_page.js CHROMIUM PAGE NATIVE_KORVELIX OUTPUT_FOLDER\n');
    return 2;
  }
  if (!fs.existsSync(chromium)) {
    process.stdout.write(`no chromium at ${JSON.stringify(chromium)}: install it, ` +
      'or name it with -DKORVELIX_CHROMIUM\n');
    return 77;
  }
  const downloads = path.resolve(outputFolder, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  const opened = await openPage(chromium, path.resolve(pagePath), downloads);
  try {
    const help = runNative(native, '?');
    expectSame(`${lineHere()} (the help shown on opening)`, 'the help screen',
      new TextDecoder().decode(Buffer.concat([help.stdout, help.stderr])),
      await opened.page.$eval('#help', (shown) => shown.textContent));
    for (const each of ROWS)
      await checkRow(opened, native, downloads, each);
    await checkTime(opened.page);
    await runCommandLine(opened.page, 'WAN 3');
    const screenshot = path.resolve(outputFolder, 'korvelix-page.png');
    await opened.page.screenshot({ path: screenshot, fullPage: true });
    process.stdout.write(`screenshot: ${screenshot}\n`);
    if (opened.refused.length > 0)
      failures.push(`${lineHere()}: the page asked the network for ${opened.refused.join(', ')}`);
    const askedBefore = opened.refused.length;
    await checkPolicy(opened.page);
    const past = opened.refused.slice(askedBefore);
    if (past.length > 0)
      failures.push(`${lineHere()}: a request got past the policy: ${past.join(', ')}`);
  } finally {
    await opened.close();
  }
  for (const failure of failures)
    process.stderr.write(`${failure}\n`);
  process.stdout.write(`${ROWS.length} command lines, ${failures.length} failures\n`);
  return failures.length === 0 ? 0 : 1;
}

main().then((status) => { process.exitCode = status; }, (error) => {
  process.stderr.write(`${error.stack || error}\n`);
  process.exitCode = 1;
});
