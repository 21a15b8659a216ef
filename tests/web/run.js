// SPDX-License-Identifier: MIT
// The browser build's tests, in Debian's Chromium (headless):
//   node run.js --native build/release/contrail
'use strict';
const path = require('path');
const lib = require('./lib');
const traces = require('./traces');

// However the browser misbehaves, the tests end: after this long they are
// reported as failed.
const kWatchdogMinutes = 12;

async function main() {
  setTimeout(() => {
    console.log(`FAIL the browser tests did not end within ${kWatchdogMinutes} minutes`);
    process.exit(1);
  }, kWatchdogMinutes * 60 * 1000).unref();
  const argv = process.argv.slice(2);
  const at = argv.indexOf('--native');
  const native = path.resolve(at >= 0 ? argv[at + 1] : path.join(lib.root, 'build/release/contrail'));
  const only = argv.includes('--traces-only');
  const { server, base, stats } = await lib.serve();
  const browser = await lib.launch();
  const report = {};
  let failures = 0;
  try {
    failures += await traces.run(browser, base, native, report);
    if (!only) {
      failures += await require('./page').run(browser, base, stats, report);
      failures += await require('./offline').run(browser, report);
      failures += await require('./phone').run(browser, base, report);
      failures += await require('./watch').run(browser, base, native);
      failures += await require('./online').run(browser, base);
      failures += await require('./online-server').run(browser, native);
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (report.longNativeSeconds) {
    console.log(`figure: 600 s autopilot run: native ${report.longNativeSeconds.toFixed(2)} s, ` +
                `browser ${report.longBrowserSeconds.toFixed(2)} s ` +
                `(${(report.longBrowserSeconds / report.longNativeSeconds).toFixed(2)}x)`);
  }
  for (const [k, v] of Object.entries(report.figures || {})) console.log(`figure: ${k}: ${v}`);
  console.log(failures ? `${failures} web test(s) failed` : 'web tests passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
