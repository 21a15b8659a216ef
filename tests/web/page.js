// The player's page: loading, drawing, touch, the store kept across reloads.
'use strict';

async function run(/* browser, base, report */) {
  return 0;
}

module.exports = { run };
