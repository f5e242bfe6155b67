// Prints how long korvelix.html takes to show `WAN 1000` from Enter, in
// the system's chromium at a phone's width: the median, least and most of
// RUNS runs (default 20) after one run to warm up, one line of JSON, in
// milliseconds. For bench/run, beside the native tool and the Node.js
// command.
//
//   node time_page.js CHROMIUM PAGE [RUNS]
//
// puppeteer-core is found on NODE_PATH (the build tree's node_modules).
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openPage, runCommandLine } = require('./browser.js');

async function main() {
  const [chromium, pagePath, runsText = '20'] = process.argv.slice(2);
  const runs = Number(runsText);
  if (pagePath === undefined || !(Number.isInteger(runs) && runs > 0)) {
    process.stderr.write('usage: time_page.js CHROMIUM PAGE [RUNS]\n');
    return 2;
  }
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'korvelix-page-time-'));
  const opened = await openPage(chromium, path.resolve(pagePath), downloads);
  const times = [];
  try {
    await runCommandLine(opened.page, 'WAN 1000');
    for (let i = 0; i < runs; ++i)
      times.push((await runCommandLine(opened.page, 'WAN 1000')).milliseconds);
  } finally {
    await opened.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(runs / 2)];
  const figures = { runs, median, least: times[0], most: times[runs - 1] };
  process.stdout.write(`${JSON.stringify(figures)}\n`);
  return 0;
}

main().then((status) => { process.exitCode = status; }, (error) => {
  process.stderr.write(`${error.stack || error}\n`);
  process.exitCode = 1;
});
