// The page's test harness: a static server for build/web on 127.0.0.1, a
// headless Chromium on it, and ways to read the page's screen.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const Root = path.resolve(__dirname, '../..');
const PageFile = process.env.KNOOPSPEL_PAGE || path.join(Root, 'build/web/knoopspel.html');
const ChromiumPath = process.env.KNOOPSPEL_CHROMIUM || '/usr/bin/chromium';

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Serves the page at / (with any query), and the files beside it that the
// web build lists in FILES, on a free port.
function startServer() {
  const folder = path.dirname(PageFile);
  const listed = path.join(folder, 'FILES');
  const files = fs.existsSync(listed) ? fs.readFileSync(listed, 'utf8').split('\n').filter(Boolean) : [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = url.pathname === '/' ? path.basename(PageFile) : url.pathname.slice(1);
    const file = name === path.basename(PageFile) ? PageFile : files.includes(name) ? path.join(folder, name) : null;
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

// Opens the page and waits for the complete title screen.
async function openTitle(browser, server, query = '') {
  const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.problems = problems;
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  return page;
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

module.exports = { Root, PageFile, ChromiumPath, startServer, launch, openTitle, screen, settle, waitForRow, waitFor, canvasBytes };
