// The page a player loads (build/web/knoopspel.html, what scripts/package
// zips and installs) against the test build the other tests play: it
// carries none of the tests' exports and hooks, and it plays on its own.
// Run by tests/web/run (part of ./test).
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const zlib = require('node:zlib');
const { test, before, after } = require('node:test');
const { PageFile, PlayerPage, startServer, launch, nativeTitle } = require('./page.js');

// What only the tests read: the console's exports for them, and the names
// of the page's hooks (src/web/test_exports.cpp, src/web/test_hooks.js).
const TestNames = [
  'knoopspel_whole_image', 'knoopspel_screen_colours', 'knoopspel_words', 'knoopspelTest',
  'tonesHanded', 'tonesSounded', 'pixelsPut', 'presentedAt', 'canvasDiffersFromWhole',
];

// The page's script and its WebAssembly (in the page's loader, deflated
// and as base64: the one long base64 string of the page), with the names
// the WebAssembly exports (shortened ones, where the script names them).
function pageParts(file) {
  const html = fs.readFileSync(file, 'utf8');
  const found = /"([A-Za-z0-9+/=]{1000,})"/.exec(html);
  assert.ok(found, `${file} holds its WebAssembly`);
  const wasm = zlib.inflateRawSync(Buffer.from(found[1], 'base64'));
  const exports = WebAssembly.Module.exports(new WebAssembly.Module(wasm)).map((e) => e.name);
  return { script: html.replace(found[0], ''), wasm: wasm.toString('latin1'), exports };
}

const namesIn = ({ script, wasm, exports }) =>
  TestNames.filter((name) => script.includes(name) || wasm.includes(name) || exports.includes(name));

test('the player\'s page holds none of the names that the test build adds for the tests', () => {
  const player = pageParts(PlayerPage);
  const tested = pageParts(PageFile);
  // The test build holds every one of them, so each would be seen.
  assert.deepEqual(namesIn(tested), TestNames, 'the test build has its hooks');
  assert.deepEqual(namesIn(player), [], 'test code in the player\'s page');
});

let server, browser;
before(async () => { [server, browser] = await Promise.all([startServer(PlayerPage), launch()]); });
after(async () => { await browser?.close(); server?.close(); });

// A checksum of RGBA bytes (FNV-1a over 32 bits), the same in the page.
function checksum(bytes) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
  return hash;
}

// The canvas's checksum, as the page works it out.
const CanvasChecksum = `(${checksum})((() => {
  const canvas = document.getElementById('screen');
  return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
})())`;

test('the player\'s page shows the renderer\'s title and goes on to the menu at a key', { timeout: 60000 },
     async () => {
  const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/?silent`);
  assert.equal(await page.evaluate(() => 'knoopspelTest' in window), false);
  const title = checksum(nativeTitle(false).bytes);
  await page.waitForFunction(`${CanvasChecksum} === ${title}`, null, { polling: 20, timeout: 15000 });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => /Maak Uw keuze/.test(document.getElementById('rows').textContent), null,
                             { polling: 20, timeout: 15000 });
  assert.notEqual(await page.evaluate(CanvasChecksum), title, 'the menu drawn');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a browser without DecompressionStream is told in a line that it cannot play the page', { timeout: 60000 },
     async () => {
  const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.addInitScript(() => { delete window.DecompressionStream; });
  await page.goto(`http://127.0.0.1:${server.address().port}/?silent`);
  await page.waitForFunction(() => /te oud/.test(document.body.textContent), null, { polling: 20, timeout: 15000 });
  assert.equal(await page.evaluate(() => document.getElementById('screen')), null, 'no black screen left');
  assert.deepEqual(problems, []);
  await page.close();
});
