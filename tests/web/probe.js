// SPDX-License-Identifier: MIT
// The test build's probe: velorim.html with this script after the page's own
// (support.mjs writes velorim-probe.html). It follows the calls between the
// program and the page and keeps, as data-* of #screen, what the tests read:
// the keys the program took and the last one as "XX YY" (code, scan),
// whether it waits, the end, its status and the keys it left unread, and the
// 256 glyphs. The product page has none of it.
(function () {
  'use strict';
  const page = Module.velorimPage;
  const data = document.getElementById('screen').dataset;
  const TAP = 1 << 17;
  const hex = (n) => n.toString(16).toUpperCase().padStart(2, '0');
  let keys_read = 0;
  let last_key = '';
  let ending = false;
  let keys_left = 0;
  const wrap = (name, around) => {
    const inner = page[name];
    page[name] = (...args) => around(inner, args);
  };
  const counts = () => {
    data.lastKey = last_key;
    data.keysRead = String(keys_read);
  };
  data.ended = 'false';
  wrap('setGlyphs', (inner, [text]) => {
    data.glyphs = text;
    return inner(text);
  });
  wrap('takeEvent', (inner) => {
    const taken = inner();
    if (taken >= 0 && (taken & TAP) === 0) {
      if (ending) keys_left += 1;
      else {
        keys_read += 1;
        last_key = `${hex(taken & 0xff)} ${hex((taken >> 8) & 0xff)}`;
      }
    }
    return taken;
  });
  wrap('idle', (inner) => {
    counts();
    data.waiting = 'true';
    return inner().then(() => { data.waiting = 'false'; });
  });
  wrap('endRun', (inner) => {
    ending = true;
    keys_left = 0;
    return inner();
  });
  wrap('showEnd', (inner, [status]) => {
    ending = false;
    counts();
    data.exitStatus = String(status);
    data.keysLeft = String(keys_left);
    data.ended = 'true';
    return inner(status);
  });
  wrap('showStart', (inner) => {
    data.ended = 'false';
    delete data.exitStatus;
    delete data.keysLeft;
    return inner();
  });
})();
