// The page on a phone: Chromium's mobile emulation (touch, device pixel
// ratio 3) in portrait and in landscape. A whole game played by taps, the
// key strip and the phone's own keyboard as Android and iOS send it; the
// strip's place; no browser gestures; the screen in device pixels; the web
// app offline. Run by tests/web/run (part of ./test).
'use strict';
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { test, before, after } = require('node:test');
const {
  Root, PageFile, PlayerPage, startServer, launch, screen, waitForRow, waitFor, nativeTitle, wordTable, commonPart,
  waitForField,
  expectNoViolations, watchKeys,
} = require('./page.js');

const Portrait = { width: 390, height: 844 };
const Landscape = { width: 844, height: 390 };
const StripKeys = [
  ['Escape', 'Esc'], ['F1', 'F1'], ['Insert', 'Ins'], ['Delete', 'Del'], ['Home', 'Home'], ['End', 'End'],
  ['ArrowLeft', '←'], ['ArrowRight', '→'], ['Backspace', '⌫'], ['Enter', 'Enter'],
];

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const address = (where) => `http://127.0.0.1:${where.address().port}/`;

// A phone of the given size; its page opened at `url`, waiting at the title.
const phoneContext = (viewport) => browser.newContext({ viewport, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });

async function openPhone(viewport, url = address(server)) {
  const context = await phoneContext(viewport);
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(url);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  const cdp = await context.newCDPSession(page);
  return { context, page, cdp };
}

const box = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
}, selector);

// A tap on screen row `screenRow` (1-25, as the screen counts), `offset`
// rows below its middle.
async function tapRow(page, screenRow, offset = 0) {
  const b = await box(page, '#screen');
  await page.touchscreen.tap(b.x + b.width / 2, b.y + (screenRow - 0.5 + offset) * b.height / 25);
}

async function tapStrip(page, ...keys) {
  for (const key of keys) {
    const b = await box(page, `#strip [data-key="${key}"]`);
    await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
  }
}

async function openKeyboard(page) {
  const b = await box(page, '#keyboard');
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
  await waitFor(page, () => document.activeElement === document.getElementById('typing'), null, 'the field in focus',
                { during: true });
}

// The phone's own keyboard as Android's send it: keydown "Unidentified"
// (229) and the text in beforeinput/input, letter by letter or as a word
// composed and committed.
const Android = {
  async key(cdp, action) {
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
    await action();
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
  },
  async letters(cdp, text) {
    for (const letter of text) await Android.key(cdp, () => cdp.send('Input.insertText', { text: letter }));
  },
  // Each step of `steps` is what the word being composed shows then.
  async compose(cdp, ...steps) {
    for (const shown of steps) {
      await Android.key(cdp, () => cdp.send('Input.imeSetComposition',
                                            { text: shown, selectionStart: shown.length, selectionEnd: shown.length }));
    }
    await cdp.send('Input.insertText', { text: steps[steps.length - 1] });
  },
  async word(cdp, text) {
    await Android.compose(cdp, ...Array.from(text, (_, i) => text.slice(0, i + 1)));
  },
  async enter(cdp) {
    await Android.key(cdp, () => cdp.send('Input.insertText', { text: '\n' }));
  },
  // Backspace in an empty field: only beforeinput tells of it.
  async backspace(page, cdp) {
    await Android.key(cdp, () => page.evaluate(() => document.getElementById('typing').dispatchEvent(
      new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true, cancelable: true }))));
  },
};

// As iOS sends it: the letter in keydown; and an input event that reports
// the same letter again.
const IOS = {
  async letters(page, text) {
    await page.keyboard.type(text);
  },
  async lettersTwice(cdp, text) {
    for (const letter of text) {
      const upper = letter.toUpperCase();
      const key = { key: letter, code: `Key${upper}`, windowsVirtualKeyCode: upper.charCodeAt(0) };
      await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
      await cdp.send('Input.insertText', { text: letter });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    }
  },
};

// Android's keydown before its text names no key ("Unidentified"); the
// console takes nothing from it.
const keysPressed = (page) => page.evaluate(() => window.pressed.map(([[key]]) => key)
  .filter((key) => key !== 'Unidentified'));
const forgetKeys = (page) => page.evaluate(() => { window.pressed.length = 0; });

test('a whole game on a phone: taps, the strip and the phone\'s keyboard as Android and iOS send it',
     { timeout: 240000 }, async () => {
  const { context, page, cdp } = await openPhone(Portrait);
  const words = await wordTable(page);
  const audio = () => page.evaluate(() => window.knoopspelTest.audioState());
  assert.equal(await audio(), 'none');
  await tapRow(page, 20);
  await waitForRow(page, 16, /Maak Uw keuze/);
  assert.notEqual(await audio(), 'none', 'the first tap allows the sound');
  // A key the menu does not know beeps, and the beep is heard.
  await tapStrip(page, 'F1');
  await waitFor(page, () => window.knoopspelTest.tonesSounded >= 1, null, 'the beep');
  // Closer to "1." than to "2.", a little below the line's middle.
  await tapRow(page, 12, 0.4);
  await openKeyboard(page);
  const answerOf = async (pair) => {
    await waitForField(page, pair);
    return commonPart((await screen(page)).rows, words).toLowerCase();
  };
  const right = async (pair, answer) => {
    await waitForRow(page, 19, /GOED!/, { during: true });
    const rows = (await screen(page)).rows;
    assert.equal(rows[8].includes(answer.toUpperCase()), true, `pair ${pair}: ${answer} in the word`);
  };

  // 1: a wrong first letter, typed as one composed word; mended with Home,
  // Ins, the right letter, Del, End and the last letter again.
  let answer = await answerOf(1);
  const n = answer.length;
  const wrong = (answer[0] === 'x' ? 'y' : 'x') + answer.slice(1);
  await Android.word(cdp, wrong);
  await Android.enter(cdp);
  await waitForRow(page, 19, /FOUT!/, { during: true });
  await waitForField(page, 1);
  await tapStrip(page, 'Home', 'Insert');
  await Android.letters(cdp, answer[0]);
  await tapStrip(page, 'Delete', 'End');
  await Android.letters(cdp, answer[n - 1]);
  await tapStrip(page, 'Enter');
  await right(1, answer);

  // 2: F1 from the strip shows the answer.
  answer = await answerOf(2);
  await tapStrip(page, 'F1');
  await waitFor(page, (a) => window.knoopspelTest.rows[16].includes(a), answer.toUpperCase(), 'the revealed answer',
                { during: true });

  // 3: iOS letters, a wrong first letter put right after the strip's ←
  // back to it; the keyboard's Enter.
  answer = await answerOf(3);
  await IOS.letters(page, (answer[0] === 'q' ? 'x' : 'q') + answer.slice(1));
  for (let i = 1; i < answer.length; ++i) await tapStrip(page, 'ArrowLeft');
  await IOS.letters(page, answer[0]);
  await page.keyboard.press('Enter');
  await right(3, answer);

  // 4: iOS letters that an input event reports a second time.
  answer = await answerOf(4);
  await IOS.lettersTwice(cdp, answer);
  await tapStrip(page, 'Enter');
  await right(4, answer);

  // 5: Android letters; a wrong one taken back by the keyboard's
  // backspace, another by the strip's; → and ← move.
  answer = await answerOf(5);
  await Android.letters(cdp, 'q');
  await Android.backspace(page, cdp);
  await Android.letters(cdp, 'z');
  await tapStrip(page, 'Backspace', 'ArrowRight', 'ArrowLeft');
  await Android.letters(cdp, answer);
  await Android.enter(cdp);
  await right(5, answer);

  // 6: a composed word whose first letter the player changes while
  // composing.
  answer = await answerOf(6);
  await Android.compose(cdp, answer[0] === 'q' ? 'x' : 'q', ...Array.from(answer, (_, i) => answer.slice(0, i + 1)));
  await Android.enter(cdp);
  await right(6, answer);

  for (let pair = 7; pair <= 10; ++pair) {
    answer = await answerOf(pair);
    await Android.word(cdp, answer);
    await tapStrip(page, 'Enter');
    await right(pair, answer);
  }

  // The end prompt wants ESC: the strip's.
  await waitForRow(page, 24, /Druk op ESCAPE/);
  await tapStrip(page, 'Escape');
  await waitForRow(page, 16, /Maak Uw keuze/);

  // A second game ends with ESC during the pause after a right answer.
  await tapRow(page, 12);
  answer = await answerOf(1);
  await Android.word(cdp, answer);
  await Android.enter(cdp);
  await waitForRow(page, 19, /GOED!/, { during: true });
  await tapStrip(page, 'Escape');
  await waitForRow(page, 16, /Maak Uw keuze/);

  // "9" by a tap ends the program; a tap starts it again.
  await tapRow(page, 14);
  await waitFor(page, () => window.knoopspelTest.ended, null, 'the end of the program', { during: true });
  assert.equal(await page.isVisible('#ended'), true);
  await tapRow(page, 12);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  await tapRow(page, 1);
  await waitForRow(page, 16, /Maak Uw keuze/);
  assert.equal(await page.evaluate(() => document.getElementById('typing').value), '', 'nothing left in the field');
  assert.equal(await page.evaluate(() => window.knoopspelTest.canvasDiffersFromWhole()), null);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the phone\'s keyboard types the keys a desktop keyboard does', { timeout: 60000 }, async () => {
  const { context, page, cdp } = await openPhone(Portrait, `${address(server)}?silent`);
  await tapRow(page, 1);
  await waitForRow(page, 16, /Maak Uw keuze/);
  await openKeyboard(page);
  const field = await page.evaluate(() => {
    const t = document.getElementById('typing');
    return ['autocomplete', 'autocorrect', 'autocapitalize', 'spellcheck'].map((a) => t.getAttribute(a));
  });
  assert.deepEqual(field, ['off', 'off', 'off', 'false'], 'no completion, correction, capitals or suggestions');
  await watchKeys(page);
  const cases = [
    ['Android, letter by letter', () => Android.letters(cdp, 'agent'), [...'agent']],
    ['Android, one composed word', () => Android.word(cdp, 'agent'), [...'agent']],
    ['Android, a word changed while composed', () => Android.compose(cdp, 'a', 'ag', 'agx', 'ag', 'age', 'agent'),
     ['a', 'g', 'x', 'Backspace', 'e', 'n', 't']],
    ['Android, backspace and enter', async () => { await Android.backspace(page, cdp); await Android.enter(cdp); },
     ['Backspace', 'Enter']],
    ['iOS, letters in keydown', () => IOS.letters(page, 'agent'), [...'agent']],
    ['iOS, letters reported twice', () => IOS.lettersTwice(cdp, 'agent'), [...'agent']],
    ['iOS, backspace and enter', () => page.keyboard.press('Backspace').then(() => page.keyboard.press('Enter')),
     ['Backspace', 'Enter']],
  ];
  for (const [what, type, expected] of cases) {
    await forgetKeys(page);
    await type();
    assert.deepEqual(await keysPressed(page), expected, what);
    const untaken = await page.evaluate(() => window.pressed.filter(([[key], code]) => key !== 'Unidentified' && code === 0));
    assert.deepEqual(untaken, [], `${what}: every key taken`);
    assert.equal(await page.evaluate(() => document.getElementById('typing').value), '', `${what}: the field is empty`);
  }
  // The strip's keys leave the phone's keyboard open.
  await tapStrip(page, 'ArrowLeft');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  assert.deepEqual(page.problems, []);
  await context.close();
});

// The strip's keys, their places and sizes; the screen's box.
async function layout(page) {
  return page.evaluate(() => {
    const rect = (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    };
    const keys = Array.from(document.querySelectorAll('#strip button'), (b) => ({
      key: b.dataset.key || b.id, label: b.textContent, visible: b.offsetParent !== null, ...rect(b),
    }));
    return {
      screen: rect(document.getElementById('screen')), strip: rect(document.getElementById('strip')), keys,
      width: innerWidth, height: innerHeight,
    };
  });
}

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

for (const [name, viewport] of [['portrait', Portrait], ['landscape', Landscape]]) {
  test(`${name}: the strip's keys are 44 px or more, labelled as the PC keys, never cover the screen, pass axe-core`,
       { timeout: 60000 }, async () => {
    const { context, page } = await openPhone(viewport);
    await expectNoViolations(page, 'the title with the strip');
    const { screen: shown, strip, keys, width, height } = await layout(page);
    assert.deepEqual(keys.map((k) => [k.key, k.label]), [...StripKeys, ['keyboard', '⌨']]);
    for (const k of keys) {
      assert.equal(k.visible && k.width >= 44 && k.height >= 44, true, `${k.key}: ${k.width} x ${k.height}`);
      assert.equal(overlaps(k, shown), false, `${k.key} covers the screen`);
      const inside = k.x >= 0 && k.y >= 0 && k.x + k.width <= width && k.y + k.height <= height;
      assert.equal(inside, true, `${k.key} is off the page`);
    }
    // Portrait fills the width, landscape the height above the strip.
    if (viewport === Portrait) {
      assert.equal(Math.abs(shown.width - width) < 1, true, `${shown.width} of ${width} wide`);
    } else {
      assert.equal(shown.y < 1 && strip.y - shown.height < 1, true, `${shown.y}..${shown.y + shown.height}, ${strip.y}`);
    }
    await context.close();
  });
}

test('no strip without touch', { timeout: 60000 }, async () => {
  const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
  await page.goto(address(server));
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  assert.equal(await page.isVisible('#strip'), false);
  assert.equal(await page.isVisible('#keyboard'), false);
  await page.close();
});

test('a held strip key repeats like a keyboard\'s, and stops when let go', { timeout: 60000 }, async () => {
  const { context, page, cdp } = await openPhone(Landscape, `${address(server)}?silent`);
  await tapRow(page, 1);
  await waitForRow(page, 16, /Maak Uw keuze/);
  await tapRow(page, 12);
  await waitForField(page, 1);
  const width = /\.+/.exec((await screen(page)).rows[16])[0].length;  // the field, all dots
  const start = (await screen(page)).cursor.column;
  await watchKeys(page);
  const presses = () => page.evaluate(() => window.pressed.length);
  const key = await box(page, '#strip [data-key="ArrowRight"]');
  const point = { x: key.x + key.width / 2, y: key.y + key.height / 2 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await waitFor(page, () => window.pressed.length >= 4, null, 'three repeats while the key is held',
                { during: true });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const [released, releasedAt] = await page.evaluate(() => [window.pressed.length, performance.now()]);
  // Longer than a repeat's delay and interval, on the page's clock.
  await waitFor(page, (t) => performance.now() >= t + 600, releasedAt, 'the time of two more repeats',
                { during: true });
  assert.equal(await presses(), released, 'no repeat after the key is let go');
  assert.deepEqual(new Set(await keysPressed(page)), new Set(['ArrowRight']));
  // The cursor went as far right as the presses and the field allow.
  await waitFor(page, (c) => window.knoopspelTest.cursor.column === c, start + Math.min(released, width - 1),
                'the cursor at the end of its moves', { during: true });
  assert.equal(await page.evaluate(() => document.querySelectorAll('#strip .held').length), 0);
  await context.close();
});

// A tap presses a numbered line within 22 CSS px of its middle (a finger's
// reach; rows on a portrait phone are 10 px high), and is a tap while the
// finger moves no more than 10 px: the cases either side of each, on the
// menu ("1." on row 12, "2." on row 13; nothing numbered above them).
test('a tap reaches a numbered line 22 px away and may move 10 px', { timeout: 60000 }, async () => {
  const { context, page, cdp } = await openPhone(Portrait, `${address(server)}?silent`);
  await tapRow(page, 1);
  await waitForRow(page, 16, /Maak Uw keuze/);
  await watchKeys(page);
  const b = await box(page, '#screen');
  const middle = (row) => b.y + (row - 0.5) * b.height / 25;
  const x = b.x + b.width / 2;
  const cases = [
    ['21 px above "1."', middle(12) - 21, 0, '1'], ['23 px above "1."', middle(12) - 23, 0, null],
    ['on "2.", moving 9 px', middle(13), 9, '2'], ['on "2.", moving 11 px', middle(13), 11, null],
    ['on "1.", moving 9 px up', middle(12), [0, -9], '1'],
  ];
  for (const [what, y, move, expected] of cases) {
    const [dx, dy] = Array.isArray(move) ? move : [move, 0];
    await forgetKeys(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    for (const part of dx || dy ? [0.5, 1] : []) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
                                                   touchPoints: [{ x: x + dx * part, y: y + dy * part }] });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    assert.deepEqual(await keysPressed(page), expected ? [expected] : [], what);
    if (!expected) continue;
    await waitFor(page, () => !/Maak Uw keuze/.test(window.knoopspelTest.rows[16]), null, `${what}: off the menu`);
    await tapStrip(page, 'Escape');
    await waitForRow(page, 16, /Maak Uw keuze/);
  }
  assert.deepEqual(page.problems, []);
  await context.close();
});

// On the page's clock, stopped and stepped by the test (Playwright's fake
// clock): the key at the press, its first repeat 500 ms later, the next
// ones 92 ms apart, and none once it is let go.
test('a held strip key repeats 500 ms after the press, then every 92 ms, as a PC keyboard does',
     { timeout: 60000 }, async () => {
  const context = await phoneContext(Landscape);
  await context.clock.install();
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(`${address(server)}?silent`);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  const cdp = await context.newCDPSession(page);
  await watchKeys(page);
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  const key = await box(page, '#strip [data-key="Home"]');
  const presses = async () => (await keysPressed(page)).length;
  const touch = (type) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: key.x + key.width / 2, y: key.y + key.height / 2 }],
  });
  await touch('touchStart');
  const seen = [['pressed', await presses()]];
  for (const [ms, what] of [[499, '499 ms'], [1, '500 ms'], [91, '591 ms'], [1, '592 ms'], [92, '684 ms']]) {
    await page.clock.runFor(ms);
    seen.push([what, await presses()]);
  }
  await touch('touchEnd');
  await page.clock.runFor(2000);
  seen.push(['let go 2 s', await presses()]);
  assert.deepEqual(seen, [['pressed', 1], ['499 ms', 1], ['500 ms', 2], ['591 ms', 2], ['592 ms', 3], ['684 ms', 4],
                          ['let go 2 s', 4]]);
  assert.deepEqual(new Set(await keysPressed(page)), new Set(['Home']));
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('double taps, a pinch and swipes neither scroll nor zoom the page', { timeout: 60000 }, async () => {
  const { context, page, cdp } = await openPhone(Portrait, `${address(server)}?silent`);
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  for (let i = 0; i < 2; ++i) {
    await page.touchscreen.tap(200, 400);
    await page.touchscreen.tap(200, 400);
  }
  const pinch = (d) => [{ x: 195 - d, y: 400 }, { x: 195 + d, y: 400 }];
  await touch('touchStart', pinch(20));
  for (let d = 30; d <= 160; d += 10) await touch('touchMove', pinch(d));
  await touch('touchEnd', []);
  for (const [from, to] of [[700, 100], [100, 700], [300, 800]]) {
    await touch('touchStart', [{ x: 195, y: from }]);
    for (let i = 1; i <= 12; ++i) await touch('touchMove', [{ x: 195, y: from + (to - from) * i / 12 }]);
    await touch('touchEnd', []);
  }
  const view = await page.evaluate(() => ({
    scrollY: window.scrollY, scale: window.visualViewport.scale, selected: window.getSelection().toString(),
  }));
  assert.deepEqual(view, { scrollY: 0, scale: 1, selected: '' });
  await context.close();
});

test('the screen refits into what the phone\'s keyboard leaves visible', { timeout: 60000 }, async () => {
  const context = await phoneContext(Portrait);
  // A visual viewport that the test shrinks as an opening keyboard does.
  await context.addInitScript(() => {
    const view = new EventTarget();
    Object.assign(view, { offsetLeft: 0, offsetTop: 0, pageLeft: 0, pageTop: 0, width: 390, height: 844, scale: 1 });
    Object.defineProperty(window, 'visualViewport', { value: view, configurable: true });
  });
  const page = await context.newPage();
  await page.goto(address(server));
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  for (const [width, height] of [[390, 470], [390, 330]]) {
    await page.evaluate(([w, h]) => {
      Object.assign(window.visualViewport, { width: w, height: h });
      window.visualViewport.dispatchEvent(new Event('resize'));
    }, [width, height]);
    const { screen: shown, strip } = await layout(page);
    const [stripTop, stripBottom] = [strip.y, strip.y + strip.height];
    assert.equal(Math.abs(stripBottom - height) < 1, true, `the strip ends at ${stripBottom} of ${height}`);
    assert.equal(shown.y >= 0 && shown.y + shown.height <= stripTop && shown.width <= width, true,
                 `the screen at ${JSON.stringify(shown)} above ${stripTop}`);
    assert.equal(Math.abs(shown.width / shown.height - 1.6) < 0.01, true, 'the shape kept');
    // Filled: the room's width or its height above the strip.
    assert.equal(width - shown.width < 1 || stripTop - shown.height < 1, true, JSON.stringify(shown));
  }
  await context.close();
});

// A PNG as Chromium writes its screenshots (8 bits, RGB or RGBA, not
// interlaced), as RGBA bytes.
function decodePng(file) {
  let at = 8, width = 0, height = 0, channels = 0;
  const compressed = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at), type = file.toString('ascii', at + 4, at + 8);
    const data = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [data.readUInt32BE(0), data.readUInt32BE(4)];
      assert.equal(data[8] === 8 && data[12] === 0 && (data[9] === 2 || data[9] === 6), true, 'a PNG of 8-bit RGB(A)');
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      compressed.push(data);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const lines = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? lines[y * stride + x - channels] : 0;
      const up = y > 0 ? lines[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? lines[(y - 1) * stride + x - channels] : 0;
      const guess = left + up - corner;
      const near = [left, up, corner].map((v) => Math.abs(guess - v));
      const paeth = near[0] <= near[1] && near[0] <= near[2] ? left : near[1] <= near[2] ? up : corner;
      lines[y * stride + x] = value + [0, left, up, (left + up) >> 1, paeth][filter];
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let i = 0; i < width * height; ++i) lines.copy(rgba, i * 4, i * channels, i * channels + 3);
  return { width, height, rgba };
}

// An image reduced to its distinct runs: each run of equal rows kept once,
// then each run of equal columns. A picture scaled by repeating its rows and
// columns, however unevenly, reduces to what the picture itself does.
function reduced({ width, height, pixel }) {
  const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
  const rows = [];
  for (let y = 0; y < height; ++y) {
    const row = Array.from({ length: width }, (_, x) => pixel(x, y));
    if (rows.length === 0 || !same(rows[rows.length - 1], row)) rows.push(row);
  }
  const columns = [];
  for (let x = 0; x < width; ++x) {
    const column = rows.map((row) => row[x]);
    if (columns.length === 0 || !same(columns[columns.length - 1], column)) columns.push(column);
  }
  return columns;
}

// The runs of device pixels along a line where `lit` holds, as [start, end).
function runs(length, lit) {
  const found = [];
  for (let i = 0; i < length; ++i) {
    if (!lit(i)) continue;
    if (found.length > 0 && found[found.length - 1][1] === i) found[found.length - 1][1] = i + 1;
    else found.push([i, i + 1]);
  }
  return found;
}

for (const [name, viewport] of [['portrait', Portrait], ['landscape', Landscape]]) {
  test(`${name}: the title in device pixels, every cell as wide as the others within one, glyphs as the renderer's`,
       { timeout: 60000 }, async () => {
    const { context, page } = await openPhone(viewport);
    const native = nativeTitle(false).bytes;
    const geometry = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const r = canvas.getBoundingClientRect();
      return {
        x: r.left * 3, y: r.top * 3, width: r.width * 3, height: r.height * 3, store: [canvas.width, canvas.height],
      };
    });
    assert.deepEqual(geometry.store, [Math.round(geometry.width), Math.round(geometry.height)],
                     'backing store = CSS size × 3');
    const shot = decodePng(await page.screenshot({ scale: 'device' }));
    const [left, top, width, height] = [geometry.x, geometry.y, geometry.width, geometry.height].map(Math.round);
    const at = (x, y) => shot.rgba.readUInt32BE(((top + y) * shot.width + left + x) * 4);
    const black = 0x000000ff;

    // Rows 2 and 3 hold "▓" in the odd and in the even columns: their runs
    // are the cells of columns 1-79, abutting.
    const band = (screenRow) => Array.from({ length: Math.round(height / 50) },
                                           (_, i) => Math.round((screenRow - 0.75) * height / 25) + i);
    const litIn = (rowsOfBand) => (x) => rowsOfBand.some((y) => at(x, y) !== black);
    const odd = runs(width, litIn(band(2))), even = runs(width, litIn(band(3)));
    assert.equal(odd.length, 40);
    assert.equal(even.length, 39);
    const cells = [];
    for (let c = 0; c < 79; ++c) cells.push(c % 2 === 0 ? odd[c / 2] : even[(c - 1) / 2]);
    for (let c = 1; c < 79; ++c) assert.equal(cells[c][0], cells[c - 1][1], `column ${c + 1} starts where ${c} ends`);
    assert.equal(cells[0][0], 0);
    const widths = [...cells.map(([a, b]) => b - a), width - cells[78][1]];
    assert.equal(Math.max(...widths) - Math.min(...widths) <= 1, true, `cell widths ${[...new Set(widths)]}`);

    // Rows 2-4 and 21-23 each have a colour of their own: the heights of
    // rows 2, 3, 21 and 22.
    const nativeColour = (screenRow, column) => {
      for (let y = (screenRow - 1) * 16; y < screenRow * 16; ++y) {
        for (let x = (column - 1) * 8; x < column * 8; ++x) {
          const v = native.readUInt32BE((y * 640 + x) * 4);
          if (v !== black) return v;
        }
      }
      return black;
    };
    const colourRuns = (screenRow, column) => {
      const x = Math.round((cells[column - 1][0] + cells[column - 1][1]) / 2);
      const colour = nativeColour(screenRow, column);
      return runs(height, (y) => at(x, y) === colour);
    };
    // The glyph "▓" starts on the same line of each cell.
    const starts = [[2, 1], [3, 2], [4, 1], [21, 1], [22, 2], [23, 1]].map(([r, c]) => colourRuns(r, c)[0][0]);
    const heights = [starts[1] - starts[0], starts[2] - starts[1], starts[4] - starts[3], starts[5] - starts[4]];
    assert.equal(Math.max(...heights) - Math.min(...heights) <= 1 &&
                 heights.every((h) => Math.abs(h - height / 25) <= 1), true, `row heights ${heights}`);

    // The picture, its repeated rows and columns taken once, is the renderer's.
    const shown = reduced({ width, height, pixel: at });
    const drawn = reduced({ width: 640, height: 400, pixel: (x, y) => native.readUInt32BE((y * 640 + x) * 4) });
    assert.equal(shown.length, drawn.length, 'as many distinct columns');
    for (let x = 0; x < drawn.length; ++x) assert.deepEqual(shown[x], drawn[x], `distinct column ${x}`);
    assert.equal(await page.evaluate(() => window.knoopspelTest.canvasDiffersFromWhole()), null);
    await context.close();
  });
}

// Fetches from the page's server: status, type and body.
async function get(url) {
  const response = await fetch(url);
  const body = Buffer.from(await response.arrayBuffer());
  return { status: response.status, type: response.headers.get('content-type'), body };
}

const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

test('the manifest parses and names the app; its icons are there at the sizes it declares', { timeout: 60000 },
     async () => {
  const { context, page } = await openPhone(Portrait);
  const link = await page.evaluate(() => document.querySelector('link[rel="manifest"]').href);
  const manifest = JSON.parse((await get(link)).body.toString('utf8'));
  assert.equal(manifest.name, 'KNOOP-SPEL');
  assert.equal(manifest.short_name, 'Knoopspel');
  assert.equal(manifest.lang, 'nl');
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.background_color, '#000000');
  assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
  for (const icon of manifest.icons) {
    const { status, type, body } = await get(new URL(icon.src, link).href);
    assert.equal(status, 200);
    assert.equal(type, icon.type);
    assert.deepEqual(pngSize(body), icon.sizes.split('x').map(Number), icon.src);
  }
  assert.equal((await get(new URL(manifest.start_url, link).href)).status, 200);
  await context.close();
});

test('after one visit the game starts and plays with the network gone', { timeout: 60000 }, async () => {
  const own = await startServer();
  const { context, page, cdp } = await openPhone(Portrait, `${address(own)}?silent`);
  await waitFor(page, () => navigator.serviceWorker.controller !== null, null, 'the service worker', { during: true });
  await context.setOffline(true);
  own.closeAllConnections();
  await new Promise((resolve) => own.close(resolve));
  await page.reload();
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  const words = await wordTable(page);
  await tapRow(page, 1);
  await waitForRow(page, 16, /Maak Uw keuze/);
  await tapRow(page, 12);
  await waitForField(page, 1);
  await openKeyboard(page);
  await Android.word(cdp, commonPart((await screen(page)).rows, words).toLowerCase());
  await tapStrip(page, 'Enter');
  await waitForRow(page, 19, /GOED!/, { during: true });
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the page opened from disk plays on its own, without a worker', { timeout: 60000 }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'knoopspel-page-'));
  const alone = path.join(folder, 'knoopspel.html');
  fs.copyFileSync(PageFile, alone);
  try {
    const { context, page } = await openPhone(Portrait, `file://${alone}`);
    assert.equal(await page.evaluate(() => document.querySelector('link[rel="manifest"]')), null);
    await tapRow(page, 1);
    await waitForRow(page, 16, /Maak Uw keuze/);
    const workers = await page.evaluate(() => navigator.serviceWorker ? navigator.serviceWorker.getRegistrations()
      .then((r) => r.length, () => 0) : 0);
    assert.equal(workers, 0);
    assert.deepEqual(page.problems, []);
    await context.close();
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
});

test('./play --web serves every file of the web build with its type', { timeout: 60000 }, async () => {
  const files = fs.readFileSync(path.join(path.dirname(PlayerPage), 'FILES'), 'utf8').split('\n').filter(Boolean);
  const types = { '.html': /^text\/html/, '.js': /^text\/javascript/, '.webmanifest': /^application\/manifest\+json/,
                  '.png': /^image\/png$/ };
  const serving = spawn(path.join(Root, 'scripts/serve-web'), [String(20000 + (process.pid % 20000))],
                        { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const url = await new Promise((resolve, reject) => {
      let said = '';
      serving.stdout.on('data', (chunk) => {
        said += chunk;
        const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(said);
        if (found) resolve(found[0]);
      });
      serving.on('exit', (code) => reject(new Error(`serve-web ended with ${code}: ${said}`)));
    });
    assert.equal((await get(url)).type.startsWith('text/html'), true, 'the page at /');
    for (const file of files) {
      const { status, type } = await get(url + file);
      assert.equal(status, 200, file);
      assert.match(type, types[path.extname(file)], file);
    }
  } finally {
    serving.kill();
  }
});
