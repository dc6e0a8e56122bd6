// The page's test harness: a static server on 127.0.0.1 for the test build
// of the page (build/web-test: the player's page with window.knoopspelTest,
// src/web/test_hooks.js) and the files beside the player's page (build/web),
// a headless Chromium on it, and ways to read the page's screen.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const Root = path.resolve(__dirname, '../..');
// The player's page, and the same page built with the tests' hooks.
const PlayerPage = process.env.KNOOPSPEL_PLAYER_PAGE || path.join(Root, 'build/web/knoopspel.html');
const PageFile = process.env.KNOOPSPEL_PAGE || path.join(Root, 'build/web-test/knoopspel.html');
const ChromiumPath = process.env.KNOOPSPEL_CHROMIUM || '/usr/bin/chromium';
const RenderTitle = process.env.KNOOPSPEL_RENDER_TITLE || path.join(Root, 'build/debug/tests/web/render_title');
const DailyPairs = process.env.KNOOPSPEL_DAILY_PAIRS || path.join(Root, 'build/debug/tests/web/daily_pairs');

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Serves the page (or another `page`) at / (with any query), and the files
// that the web build lists in FILES from `folder` (beside the player's page
// for the test build's), on a free port.
function startServer(page = PageFile, folder = page === PageFile ? path.dirname(PlayerPage) : path.dirname(page)) {
  const listed = path.join(folder, 'FILES');
  const files = fs.existsSync(listed) ? fs.readFileSync(listed, 'utf8').split('\n').filter(Boolean) : [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = url.pathname === '/' ? path.basename(page) : url.pathname.slice(1);
    const file = name === path.basename(page) ? page : files.includes(name) ? path.join(folder, name) : null;
    if (file) {
      response.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
      response.end(fs.readFileSync(file));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function launch() {
  return chromium.launch({ executablePath: ChromiumPath, headless: true, args: ['--no-sandbox'] });
}

// Opens the page and waits for the complete title screen; `init` (one
// script or several) runs in the page before its own scripts.
async function openTitle(browser, server, query = '', init = null) {
  const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
  for (const script of [init].flat()) if (script) await page.addInitScript(script);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.problems = problems;
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  return page;
}

// The native puzzles of `dates` (YYYY-MM-DD): for each, its ten pairs as
// [prefix, common part, suffix].
function nativePuzzles(dates) {
  const lines = execFileSync(DailyPairs, dates, { encoding: 'utf8' }).trim().split('\n');
  return Object.fromEntries(lines.map((line) => {
    const [date, ...parts] = line.split('\t');
    const pairs = [];
    for (let i = 0; i < parts.length; i += 3) pairs.push(parts.slice(i, i + 3));
    return [date, pairs];
  }));
}

// The puzzles of the first `days` days from the first puzzle's, by date.
function puzzlesFromTheStart(days = 1000) {
  const first = Date.UTC(2027, 0, 1);
  return nativePuzzles(Array.from({ length: days }, (_, i) => new Date(first + i * 86400000).toISOString().slice(0, 10)));
}

// The page's clock set to `when` (local time), running on from there: the
// daily puzzle (?daily) then deals that date's pairs.
function clockAt(when) {
  return `(() => {
    const RealDate = Date, offset = new RealDate(${JSON.stringify(when)}).getTime() - RealDate.now();
    Date = class extends RealDate {
      constructor(...given) { if (given.length === 0) super(RealDate.now() + offset); else super(...given); }
      static now() { return RealDate.now() + offset; }
    };
  })()`;
}

function screen(page) {
  return page.evaluate(() => ({
    rows: window.knoopspelTest.rows,
    colours: window.knoopspelTest.colours,
    cursor: window.knoopspelTest.cursor,
    ended: window.knoopspelTest.ended,
  }));
}

// Returns once the program has looked for keys, found none and waits for
// the next: it has finished drawing and dropping early keys.
async function settle(page) {
  await page.waitForFunction(() => window.knoopspelTest.waitingForKey, null, { polling: 5 });
}

// Rows count from 0 here, as the array does. Returns when the program waits
// for keys on that screen; with `during` at once, for a key during a pause.
async function waitForRow(page, row, pattern, { timeout = 15000, during = false } = {}) {
  const source = pattern.source;
  try {
    await page.waitForFunction(
      ([r, s]) => window.knoopspelTest && window.knoopspelTest.rows.length === 25 &&
                  new RegExp(s).test(window.knoopspelTest.rows[r]),
      [row, source], { timeout, polling: 20 });
  } catch (error) {
    const shown = await page.evaluate(() => window.knoopspelTest ? window.knoopspelTest.rows.join('\n') : '(no screen)');
    throw new Error(`row ${row} never matched /${source}/; the screen:\n${shown}\n${error.message}`);
  }
  if (!during) await settle(page);
}

async function waitFor(page, test, argument, what, { timeout = 15000, during = false } = {}) {
  try {
    await page.waitForFunction(test, argument, { timeout, polling: 20 });
  } catch (error) {
    const shown = await page.evaluate(() => window.knoopspelTest.rows.join('\n'));
    throw new Error(`${what} never happened; the screen:\n${shown}\n${error.message}`);
  }
  if (!during) await settle(page);
}

// The word table the page was built with: [prefix, common part, suffix] each.
async function wordTable(page) {
  return (await page.evaluate(() => window.knoopspelTest.words)).trim().split('\n').map((l) => l.split('\t'));
}

// The shared part of the pair on the screen, from the word table: the
// prefix before the dots on row 9, the suffix after them on row 11.
function commonPart(rows, words) {
  const inner = (row) => rows[row].slice(22, 57).trim();
  const prefix = inner(8).replace(/\.+$/, '');
  const dots = /\.+/.exec(inner(8))[0].length;
  const suffix = inner(10).replace(/^\.+/, '');
  const match = words.find((w) => w[0] === prefix && w[2] === suffix && w[1].length === dots);
  if (!match) throw new Error(`no word of the table fits ${prefix}${'.'.repeat(dots)} / ${suffix}`);
  return match[1];
}

const pairNumber = (rows) => Number(rows[20].slice(15, 21).trim());
const elapsedTime = (rows) => Number(rows[20].slice(70, 76).trim());

// Waits until the answer field of pair `pair` takes keys: its cursor is
// shown on row 17 and no message stands in the slot.
async function waitForField(page, pair) {
  await waitFor(page, (n) => {
    const t = window.knoopspelTest;
    return t.cursor && t.cursor.visible && t.cursor.row === 17 && Number(t.rows[20].slice(15, 21).trim()) === n &&
           !/GOED|FOUT/.test(t.rows[19]);
  }, pair, `the answer field of pair ${pair}`);
}

// From the title through the menu's "1" to the first pair's answer field.
async function toFirstAnswerField(page) {
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await press(page, '1');
  await waitForField(page, 1);
}

async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key, { delay: 10 });
}

// The title screen as the native renderer draws it: its rows and its
// 640 x 400 RGBA pixels.
function nativeTitle(mono) {
  const image = path.join(os.tmpdir(), `knoopspel-title-${process.pid}-${mono ? 'mono' : 'colour'}.rgba`);
  const rows = execFileSync(RenderTitle, mono ? ['--mono', image] : [image], { encoding: 'utf8' });
  const bytes = fs.readFileSync(image);
  fs.unlinkSync(image);
  return { rows: rows.split('\n').slice(0, 25), bytes };
}

// axe-core's checks, run on the page as it stands.
async function expectNoViolations(page, what) {
  const axe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axe });
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations.map((v) => ({
    id: v.id, help: v.help, nodes: v.nodes.map((n) => n.target.join(' ')),
  })));
  assert.deepEqual(violations, [], what);
}

// The canvas's pixels as R, G, B, A bytes.
async function canvasBytes(page) {
  const values = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(text);
  });
  return Buffer.from(values, 'base64');
}

// Watches the keys handed to the game through pressKey, by name: each key
// with its modifiers and the number the console took it as (0 for none),
// in window.pressed.
async function watchKeys(page) {
  await page.evaluate(() => {
    const original = KnoopspelPage.pressKey;
    window.pressed = [];
    KnoopspelPage.pressKey = (...given) => {
      const code = original(...given);
      window.pressed.push([given, code]);
      return code;
    };
  });
}

// Every change of the time on row 21, with the moment it was presented, in
// window.clockSteps.
async function watchClock(page) {
  await page.evaluate(() => {
    const hook = window.knoopspelTest;
    let shown = hook.rows[20];
    window.clockSteps = [];
    setInterval(() => {
      if (hook.rows[20] === shown) return;
      shown = hook.rows[20];
      window.clockSteps.push([hook.presentedAt, Number(shown.slice(70, 76).trim())]);
    }, 2);
  });
}

module.exports = {
  Root, PageFile, PlayerPage, ChromiumPath, startServer, launch, openTitle, screen, settle, waitForRow, waitFor,
  canvasBytes, wordTable,
  commonPart, pairNumber, elapsedTime, waitForField, press, nativeTitle, expectNoViolations, watchKeys, watchClock,
  toFirstAnswerField, nativePuzzles, puzzlesFromTheStart, clockAt,
};
