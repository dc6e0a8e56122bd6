// The page for screen readers in headless Chromium: the rows in the
// accessibility tree (read through the DevTools protocol), what the live
// region says through a whole game, the reader's keys, and axe-core's
// checks. Run by tests/web/run (part of ./test).
'use strict';
const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const {
  startServer, launch, openTitle, screen, settle, waitForRow, waitFor, wordTable, commonPart, elapsedTime, waitForField,
  press, expectNoViolations, toFirstAnswerField, puzzlesFromTheStart, clockAt,
} = require('./page.js');

const DutchCounts = { 1: 'één', 2: 'twee', 3: 'drie', 4: 'vier', 5: 'vijf', 6: 'zes', 7: 'zeven', 8: 'acht', 9: 'negen', 10: 'tien' };
const letters = (n) => (n === 1 ? 'één letter' : `${DutchCounts[n]} letters`);
const dutch = (n) => DutchCounts[n];

let server, browser;
before(async () => { [server, browser] = await Promise.all([startServer(), launch()]); });
after(async () => Promise.all([browser && browser.close(), server && server.close()]));

// Runs in the page before its scripts: keeps every announcement added to
// the live region, in order, with its moment.
function recordAnnouncements() {
  window.announced = [];
  window.mostAnnouncements = 0;  // in the page at once
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.target.id !== 'announcements') continue;
      window.mostAnnouncements = Math.max(window.mostAnnouncements, record.target.childNodes.length);
      for (const node of record.addedNodes) {
        window.announced.push({ text: node.textContent.replace(/\u00a0$/, ''), raw: node.textContent, at: performance.now() });
      }
    }
  }).observe(document, { childList: true, subtree: true });
}

const announced = (page) => page.evaluate(() => window.announced.map((a) => a.text));
const phrases = (text) => text.split('; ');

// Presses a key and returns the announcements it brings by the time the
// program waits for keys again; with `movingOn` (the game goes on to what
// is told next) the first one, at once.
async function pressAndHearAll(page, key, { movingOn = false } = {}) {
  const count = (await announced(page)).length;
  await press(page, key);
  await waitFor(page, (n) => window.announced.length > n, count, `an announcement after ${key}`, { during: true });
  if (movingOn) return [(await announced(page))[count]];
  await settle(page);
  return (await announced(page)).slice(count);
}

// The one announcement a key brings.
async function pressAndHear(page, key, options = {}) {
  const said = await pressAndHearAll(page, key, options);
  if (!options.movingOn) assert.equal(said.length, 1, `one announcement after ${key}: ${JSON.stringify(said)}`);
  return said[0];
}

// Types letters into the field: each shows in the field, and none is told
// by the page (the screen reader echoes the key itself).
async function typeUntold(page, text) {
  for (const c of text) {
    const count = (await announced(page)).length;
    const shown = (await screen(page)).rows[16].split(c.toUpperCase()).length;
    await press(page, c);
    await waitFor(page, ([s, n]) => window.knoopspelTest.rows[16].split(s).length > n, [c.toUpperCase(), shown],
                  `${c} in the field`);
    assert.deepEqual((await announced(page)).slice(count), [], `nothing told for ${c}`);
  }
}

// The rows of the accessibility tree's list "Het scherm", each as its text.
async function treeRows(page) {
  const session = await page.context().newCDPSession(page);
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const role = (n) => n.role && n.role.value;
  const list = nodes.find((n) => role(n) === 'list' && n.name && n.name.value === 'Het scherm');
  assert.ok(list && !list.ignored, 'the list of rows is in the tree');
  const text = (n) => (role(n) === 'StaticText' ? n.name.value : (n.childIds || []).map((id) => text(byId.get(id))).join(''));
  const canvas = nodes.find((n) => role(n) === 'application' || role(n) === 'canvas');
  const field = nodes.find((n) => role(n) === 'textbox' && !n.ignored);
  return { rows: list.childIds.map((id) => byId.get(id)).filter((n) => role(n) === 'listitem').map(text), canvas, field };
}

// A row of cells as the tree holds it where it has no dots: box and shade
// characters left out, blanks run together.
const plainRow = (cells) => cells.replace(/[\u2500-\u259f]/g, ' ').replace(/\s+/g, ' ').trim();

// The tree's rows against the cells (`special` rows as given), read while
// the clock stands still between two looks at the cells.
async function expectTreeRows(page, what, special = () => ({})) {
  let tree, cells;
  for (let look = 0; look < 5; ++look) {
    const before = (await screen(page)).rows.join('\n');
    tree = await treeRows(page);
    cells = (await screen(page)).rows;
    if (cells.join('\n') === before) break;
  }
  assert.equal(tree.rows.length, 25, what);
  const rows = special(cells);
  const expected = cells.map((row, i) => (i + 1 in rows ? rows[i + 1] : plainRow(row)));
  assert.deepEqual(tree.rows, expected, what);
  assert.ok(tree.field && tree.field.name.value === 'KNOOP-SPEL, een taalpuzzel', 'the field is named');
  assert.match(tree.field.description.value, /F2.*F4.*F8.*F9.*Control\+V doet wat Ins doet.*Orca\+A.*9/,
               'the field tells the reader\'s keys, the second Ins, how to read the rows and how to stop');
  assert.equal(tree.canvas, undefined, 'the canvas is a picture only');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', `${what}: the field keeps the focus`);
  // Nothing typed in it, and no caret that blinks (and is painted) while
  // the player thinks: an invisible character stands selected.
  assert.deepEqual(await page.evaluate(() => {
    const field = document.getElementById('typing');
    return [field.value, field.selectionStart, field.selectionEnd];
  }), ['\u200b', 0, 1], `${what}: the field as it was`);
}

test('the accessibility tree holds the 25 rows of the title, the menu, the instructions and the game', async () => {
  const page = await openTitle(browser, server, '?silent');
  await expectTreeRows(page, 'the title');
  // A click on the screen is a key, and the field keeps the focus.
  await page.click('#screen');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await expectTreeRows(page, 'the menu');
  await press(page, '2');
  await waitForRow(page, 5, /INSTRUKTIES/);
  await expectTreeRows(page, 'the instructions');
  assert.equal((await treeRows(page)).rows[23], 'Esc. Terug naar hoofdmenu');
  await press(page, 'Escape');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await expectTreeRows(page, 'the menu again');

  // The game: dots as letter counts, the counters' leaders as nothing.
  await press(page, '1');
  await waitForField(page, 1);
  const cells = (await screen(page)).rows;
  const answer = commonPart(cells, await wordTable(page));
  const n = answer.length;
  const [prefix, suffix] = [cells[8].replace(/[.\u2500-\u259f]/g, '').trim(), cells[10].replace(/[.\u2500-\u259f]/g, '').trim()];
  const gameRows = (field) => (shown) => ({
    9: `${prefix}, ${letters(n)}`, 11: `${letters(n)}, ${suffix}`, 17: field, 21: `Woord: 1 Tijd: ${elapsedTime(shown)}`,
  });
  await expectTreeRows(page, 'the game', gameRows(letters(n)));
  await press(page, answer[0], answer[1]);
  await settle(page);
  await expectTreeRows(page, 'the field with two letters', gameRows(n === 2 ? answer : `${answer.slice(0, 2)}, ${letters(n - 2)}`));
  assert.deepEqual(page.problems, []);
  await page.close();
});

// Rows as the screen holds them, padded to 80 characters.
const row80 = (text) => text.padEnd(80, ' ');

test('the spoken rules: dots, leaders, box and shade, Dutch counts, and the field\'s edits', async () => {
  const page = await openTitle(browser, server, '?silent');
  const speakCases = [
    ['║        DIEREN....            ║', false, ['DIEREN, vier letters']],
    ['║           ....MAN            ║', false, ['vier letters, MAN']],
    ['    Woord.....:     1 ╚═══╗             ╔═══╝   Tijd......:  123', false, ['Woord: 1', 'Tijd: 123']],
    ['▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓', false, []],
    ['╔═════════╗ ▒▒▒▒▒ ░░░ ╚═╝', false, []],
    ['KNOOPSPEL' + ' '.repeat(46) + 'Zoek het gedeelde woord!', false, ['KNOOPSPEL', 'Zoek het gedeelde woord!']],
    ['       1. Knoopspel spelen', false, ['1. Knoopspel spelen']],
    ['   ║▒▒▒▒▒▒▒ GOED! ▒▒▒▒▒▒▒║', false, ['GOED!']],
    ['A.G..', true, ['A, één letter, G, twee letters']],
    ['A.G..', false, ['A.G, twee letters']],
    ['.'.repeat(11), false, ['elf letters']],
    ['.'.repeat(21), false, ['eenentwintig letters']],
    ['.'.repeat(22), false, ['tweeëntwintig letters']],
    ['.'.repeat(23), false, ['drieëntwintig letters']],
    ['.'.repeat(40), false, ['veertig letters']],
    ['.'.repeat(79), false, ['negenenzeventig letters']],
  ];
  const spoken = await page.evaluate((cases) => cases.map(([text, field]) => window.knoopspelReader.speakRow(text, field)),
                                     speakCases.map(([text, field]) => [row80(text), field]));
  assert.deepEqual(spoken.map((s, i) => [speakCases[i][0], s]), speakCases.map(([text, , expected]) => [text, expected]));

  // The field before and after one key, and what is echoed: a character
  // typed is not (the screen reader echoes its key).
  const field = (text) => row80(`                    ╚═══╗        ${text}`);
  const Field = { row: 17, column: 34, width: 5 };
  const echoCases = [
    ['.....', 'A....', ''],          // typed over a dot
    ['A....', 'AG...', ''],
    ['AGNT.', 'AGENT', ''],          // inserted
    ['AGENT', 'AENT ', 'G weg'],     // Backspace
    ['AGENT', 'GENT ', 'A weg'],     // Del on the first letter
    ['AGENT', 'AGEN ', 'T weg'],     // Del on the last letter
    ['A    ', '     ', 'A weg'],     // Backspace on the only letter
    ['.....', '.... ', 'punt weg'],
    ['AGENT', 'AGE.T', ''],          // a dot typed
    ['AGENT', '     ', 'leeg, vijf letters'],  // Ctrl+Y
    ['AGENT', '.....', ''],          // a fresh field is not read
    ['QQQQQ', 'AGENT', 'AGENT'],     // anything else: the field read whole
    ['QQQQQ', 'AG   ', 'AG, drie letters'],
    ['AGENT', 'AGENT', ''],
  ];
  const echoes = await page.evaluate(([cases, at]) => {
    window.knoopspelReader.field = at;
    return cases.map(([was, now]) => window.knoopspelReader.echo(was, now));
  }, [echoCases.map(([was, now]) => [field(was), field(now)]), Field]);
  assert.deepEqual(echoes.map((e, i) => [echoCases[i][0], echoCases[i][1], e]), echoCases);

  // The field as F2 tells it: the letters, then the letters still missing,
  // dots and blanks alike; and where the cursor stands.
  const fieldCases = [
    ['.....', 'vijf letters', 1, 'cursor op één van vijf, leeg'],
    ['Q    ', 'Q, vier letters', 2, 'cursor op twee van vijf, leeg'],
    ['Q.G  ', 'Q, één letter, G, twee letters', 3, 'cursor op drie van vijf, G'],
    ['     ', 'vijf letters', 1, 'cursor op één van vijf, leeg'],
    ['AGENT', 'AGENT', 5, 'cursor op vijf van vijf, T'],
  ];
  const told = await page.evaluate(([cases, at]) => cases.map(([text, place]) => {
    const reader = window.knoopspelReader;
    reader.field = at;
    reader.cells[at.row] = text;
    reader.place = at.row * 256 + at.column + place - 1;
    return [reader.fieldText(text), reader.cursorText()];
  }), [fieldCases.map(([text, , place]) => [field(text), place]), Field]);
  assert.deepEqual(told.map((t, i) => [fieldCases[i][0], ...t]), fieldCases.map(([text, f, , c]) => [text, f, c]));
  await page.close();
});

// The date whose first pair has the shortest answer the puzzles deal, and
// its pairs: the field's edits then empty it on every run.
function shortestFirstAnswer() {
  const puzzles = puzzlesFromTheStart();
  const shortest = Math.min(...Object.values(puzzles).flat().map(([, common]) => common.length));
  const date = Object.keys(puzzles).find((d) => puzzles[d][0][1].length === shortest);
  assert.ok(date, `no first pair with ${shortest} letters`);
  return { date, pairs: puzzles[date] };
}

test('a whole game told through the live region, with axe-core\'s checks on the way', { timeout: 180000 }, async () => {
  const pinned = shortestFirstAnswer();
  const page = await openTitle(browser, server, '?silent&daily', [recordAnnouncements, clockAt(`${pinned.date}T12:00:00`)]);
  const words = await wordTable(page);
  await waitFor(page, () => window.announced.length > 0, null, 'the title announced');
  assert.deepEqual(await announced(page), ['KNOOP-SPEL; Versie 1; Een taalpuzzel; Druk op een willekeurige toets']);
  await expectNoViolations(page, 'the title');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await expectNoViolations(page, 'the menu');
  await press(page, '1');

  const asked = [];  // announcements that answer the reader's keys
  const pairs = [];
  for (let pair = 1; pair <= 10; ++pair) {
    await waitForField(page, pair);
    const cells = (await screen(page)).rows;
    const answer = commonPart(cells, words);
    const n = answer.length;
    const prefix = cells[8].replace(/[.\u2500-\u259f]/g, '').trim();
    const suffix = cells[10].replace(/[.\u2500-\u259f]/g, '').trim();
    pairs.push({ told: `${prefix}, ${letters(n)}; ${letters(n)}, ${suffix}`, answer, whole: [prefix + answer, answer + suffix] });
    if (pair === 1) {
      assert.equal(answer, pinned.pairs[0][1], `the first answer of ${pinned.date}`);
      await expectNoViolations(page, 'the game');
      // A wrong answer, no letter told by the page; " FOUT! " and the cursor
      // back at the start, each time; the field read back, twice alike.
      const cursorAt = (p, under = 'Q') => `cursor op ${dutch(p)} van ${dutch(n)}, ${under}`;
      await typeUntold(page, 'q'.repeat(n));
      for (let wrong = 0; wrong < 2; ++wrong) {
        assert.deepEqual(await pressAndHearAll(page, 'Enter'), ['FOUT!', cursorAt(1)]);
        await waitForField(page, pair);
      }
      for (let again = 0; again < 2; ++again) {
        asked.push(await pressAndHear(page, 'F2'));
        assert.equal(asked[asked.length - 1], 'Q'.repeat(n));
      }
      const raw = await page.evaluate(() => window.announced.slice(-2).map((a) => a.raw));
      assert.notEqual(raw[0], raw[1], 'two equal announcements differ in the page, or readers drop the second');
      // Each key that moves the cursor tells where it stands.
      const moves = [['End', n], ['ArrowLeft', n - 1], ['Home', 1], ['ArrowRight', 2], ['Insert', 2],
                     ['Control+KeyV', 2]];
      for (const [key, p] of moves) assert.equal(await pressAndHear(page, key), cursorAt(p), key);
      assert.equal(await pressAndHear(page, 'Delete'), `Q weg; ${cursorAt(2, n > 2 ? 'Q' : 'leeg')}`);
      asked.push(await pressAndHear(page, 'F2'));
      assert.equal(asked[asked.length - 1], `${'Q'.repeat(n - 1)}, één letter`, 'the blank Del leaves is counted');
      // Two letters at least for Ctrl+Y, as a two-letter answer leaves one
      // after Del: the field's count is told, not the one letter gone.
      await typeUntold(page, 'x');
      assert.equal(await pressAndHear(page, 'Control+KeyY'), `leeg, ${letters(n)}`);
      asked.push(await pressAndHear(page, 'F2'));
      assert.equal(asked[asked.length - 1], letters(n));
      // Backspace after one letter, and in the full field, where the cursor
      // stays on the last cell: the letter before that goes.
      await typeUntold(page, answer[0].toLowerCase());
      assert.equal(await pressAndHear(page, 'Backspace'), `${answer[0]} weg`);
      await typeUntold(page, answer.toLowerCase());
      assert.equal(await pressAndHear(page, 'Backspace'), `${answer[n - 2]} weg`);
      asked.push(await pressAndHear(page, 'F2'));
      assert.equal(asked[asked.length - 1], `${answer.slice(0, n - 2)}${answer[n - 1]}, één letter`);
      // The cursor stands where the letter went: the answer's last two
      // letters, typed over the one left and the blank, make it whole.
      await typeUntold(page, answer.slice(n - 2));
    } else if (pair === 2) {
      // F1: the revealed word, then 50 silent seconds on the clock.
      const said = await pressAndHear(page, 'F1', { movingOn: true });
      assert.deepEqual(phrases(said), [...pairs[1].whole, answer]);
      continue;
    } else if (pair === 3) {
      // The time on F4, and a quiet field while the clock runs.
      const before = elapsedTime((await screen(page)).rows);
      asked.push(await pressAndHear(page, 'F4'));
      const time = elapsedTime((await screen(page)).rows);
      const said = /^Woord: 3; Tijd: (\d+)$/.exec(asked[asked.length - 1]);
      assert.ok(said && Number(said[1]) >= before && Number(said[1]) <= time, asked[asked.length - 1]);
      const count = (await announced(page)).length;
      await waitFor(page, (t) => Number(window.knoopspelTest.rows[20].slice(70, 76).trim()) >= t + 2, time,
                    'two seconds on the clock', { during: true });
      assert.equal((await announced(page)).length, count, 'nothing said while the clock ticks');
      await typeUntold(page, answer);
    } else {
      await typeUntold(page, answer);
    }
    const said = await pressAndHear(page, 'Enter', { movingOn: true });
    assert.deepEqual(phrases(said), [...pairs[pair - 1].whole, 'GOED!'], `pair ${pair}`);
  }

  // The end prompt with the final time; it is not said again.
  await waitForRow(page, 24, /Druk op ESCAPE/);
  await waitFor(page, () => /Druk op ESCAPE/.test(window.announced[window.announced.length - 1].text), null,
                'the end prompt announced');
  const final = elapsedTime((await screen(page)).rows);
  const all = await announced(page);
  assert.equal(all[all.length - 1], `Druk op ESCAPE; Woord: 10; Tijd: ${final}`);
  await expectNoViolations(page, 'the end prompt');
  await page.waitForTimeout(500);
  assert.equal((await announced(page)).length, all.length, 'the blinking prompt is said once');

  // Each pair told once, with its letter counts, and nothing told twice;
  // no dots, box or shade characters ever spoken.
  for (const { told } of pairs) assert.equal(all.filter((a) => a.includes(told)).length, 1, told);
  assert.match(all[2], /^KNOOPSPEL; .*; Woord: 1; Tijd: 0$/, 'the game screen');
  const told = all.filter((a, i) => i > 0 && !/ weg|^leeg|^cursor op |^FOUT!$/.test(a) && !asked.includes(a));
  assert.deepEqual(told.filter((a, i) => told.indexOf(a) !== i), [], 'an announcement repeated');
  assert.deepEqual(all.filter((a) => /\.\.|[\u2500-\u259f]/.test(a)), []);
  assert.equal(all.filter((a) => /Tijd/.test(a)).length, 3, 'the time said at the start, on F4 and at the end only');
  assert.equal(await page.evaluate(() => window.mostAnnouncements), 1, 'one announcement in the page at a time');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('with the announcements off the live region stays empty through a game', { timeout: 120000 }, async () => {
  const page = await openTitle(browser, server, '?silent', recordAnnouncements);
  const words = await wordTable(page);
  await waitFor(page, () => window.announced.length === 1, null, 'the title announced');
  assert.equal(await pressAndHear(page, 'F9'), 'Meldingen uit');
  const region = () => page.evaluate(() => Array.from(document.getElementById('announcements').children,
                                                        (e) => e.textContent.replace(/\u00a0$/, '')));
  assert.deepEqual(await region(), ['Meldingen uit']);
  await page.evaluate(() => { window.announced.length = 0; });
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await press(page, '1');
  for (let pair = 1; pair <= 10; ++pair) {
    await waitForField(page, pair);
    const answer = commonPart((await screen(page)).rows, words);
    await press(page, ...answer.slice(0, -1), 'F2', 'F4', 'F8', answer.slice(-1), 'Enter');
    await waitForRow(page, 19, /GOED!/, { during: true });
  }
  await waitForRow(page, 24, /Druk op ESCAPE/);
  assert.deepEqual(await announced(page), []);
  // "Meldingen uit" leaves the page too: no announcement stands in it as its text.
  await waitFor(page, () => document.getElementById('announcements').childNodes.length === 0, null,
                'the announcement taken away');
  // The rows stay in the tree all the same; switched on, the reader speaks.
  assert.equal((await treeRows(page)).rows[24], 'Druk op ESCAPE');
  assert.equal(await pressAndHear(page, 'F9'), 'Meldingen aan');
  assert.match(await pressAndHear(page, 'F4'), /^Woord: 10; Tijd: \d+$/);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the reader\'s keys stay with the page: the title waits, the menu does not beep; the end and the start again told', async () => {
  const page = await openTitle(browser, server, '', recordAnnouncements);
  const ReaderKeys = ['F2', 'F4', 'F8', 'F9', 'F9'];
  await press(page, ...ReaderKeys);
  await settle(page);
  assert.match((await screen(page)).rows[14], /Druk op een willekeurige toets/);
  const screenText = await pressAndHear(page, 'F8');
  assert.equal(screenText, 'KNOOP-SPEL; Versie 1; Een taalpuzzel; Druk op een willekeurige toets');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  const tones = await page.evaluate(() => window.knoopspelTest.tonesHanded);
  await page.evaluate(() => {
    const original = KnoopspelPage.pressKey;
    window.pressed = [];
    KnoopspelPage.pressKey = (key, ...modifiers) => {
      window.pressed.push(key);
      return original(key, ...modifiers);
    };
  });
  await press(page, ...ReaderKeys);
  await settle(page);
  assert.equal(await page.evaluate(() => window.knoopspelTest.tonesHanded), tones, 'no beep');
  assert.deepEqual(await page.evaluate(() => window.pressed), [], 'no key for the game');
  // F2 with no field reads the screen; with Shift it is the game's key again.
  assert.match(await pressAndHear(page, 'F2'), /^KNOOPSPEL; Zoek het gedeelde woord! HOOFDMENU; 1\. Knoopspel spelen;/);
  await press(page, 'Shift+F2');
  await waitFor(page, (n) => window.knoopspelTest.tonesHanded > n, tones, 'the beep at Shift+F2');

  // After "9" the page's offer to start again is told, and then the title.
  assert.equal(await pressAndHear(page, '9', { movingOn: true }), 'Druk op een toets of klik om opnieuw te beginnen');
  assert.equal(await pressAndHear(page, 'Enter', { movingOn: true }), screenText);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('Ctrl+V is the game\'s Ins, for readers that keep Ins: a letter typed after it is inserted', async () => {
  const page = await openTitle(browser, server, '?silent');
  await toFirstAnswerField(page);
  const field = async () => (await screen(page)).rows[16].replace(/[\u2500-\u259f]/g, ' ').trim();
  // A field of three cells at least (its dots), so that a letter inserted
  // before two typed ones keeps both in it; F1 goes on to the next pair.
  for (let pair = 1; (await field()).length < 3; ++pair) {
    await press(page, 'F1');
    await waitForField(page, pair + 1);
  }
  await press(page, 'a', 'b', 'Home', 'Control+KeyV', 'c');
  await waitFor(page, () => /C/.test(window.knoopspelTest.rows[16]), null, 'C in the field');
  assert.match(await field(), /^CAB/);
  await press(page, 'Control+KeyV', 'd');
  await waitFor(page, () => /D/.test(window.knoopspelTest.rows[16]), null, 'D in the field');
  assert.match(await field(), /^CDB/, 'the second Ctrl+V overwrites again');
  assert.deepEqual(page.problems, []);
  await page.close();
});
