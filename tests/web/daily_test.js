// The puzzle of the day in the page (?daily): the same pairs as the native
// code deals for a date, the line to share below the screen after a
// finished puzzle, none after an abandoned one, and its button.
'use strict';
const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const {
  startServer, launch, openTitle, waitForRow, waitFor, wordTable, commonPart, waitForField, press, elapsedTime,
  nativePuzzles, clockAt,
} = require('./page.js');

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

// The pair the word box shows, as [prefix, common part, suffix].
async function shownPair(page, words) {
  const rows = await page.evaluate(() => window.knoopspelTest.rows);
  const common = commonPart(rows, words);
  return words.find((w) => w[1] === common && rows[8].includes(w[0] + '.'.repeat(common.length)) &&
                           rows[10].includes('.'.repeat(common.length) + w[2]));
}

async function toTheGame(page) {
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await press(page, '1');
  await waitForField(page, 1);
}

const shareLine = (page) => page.evaluate(() => {
  const box = document.getElementById('share');
  return box.hidden ? null : document.getElementById('share-line').textContent;
});

test('each date\'s first pair in the page is the one the native code deals', async () => {
  const dates = ['2027-01-02', '2027-01-03', '2027-01-25', '2027-12-31', '2028-01-01', '2028-02-29'];
  const native = nativePuzzles(dates);
  for (const date of dates) {
    const page = await openTitle(browser, server, '?daily', clockAt(`${date}T12:00:00`));
    const words = await wordTable(page);
    await toTheGame(page);
    assert.deepEqual(await shownPair(page, words), native[date][0], date);
    await page.close();
  }
  assert.notDeepEqual(native['2027-01-02'], native['2027-01-03']);
});

test('a finished daily puzzle shows the native pairs, then its line to share at the end prompt, and a button that copies it or hands it to a share sheet', async () => {
  const context = await browser.newContext({ viewport: { width: 1300, height: 820 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  await page.addInitScript(clockAt('2027-01-02T21:30:00'));
  const origin = `http://127.0.0.1:${server.address().port}`;
  await page.goto(`${origin}/?daily`);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  const words = await wordTable(page);
  const native = nativePuzzles(['2027-01-02'])['2027-01-02'];
  await toTheGame(page);
  for (let pair = 1; pair <= 10; ++pair) {
    await waitForField(page, pair);
    assert.deepEqual(await shownPair(page, words), native[pair - 1], `pair ${pair}`);
    assert.equal(await shareLine(page), null);
    if (pair === 3) {
      await press(page, 'F1');
    } else {
      await page.keyboard.type(native[pair - 1][1].toLowerCase(), { delay: 10 });
      await press(page, 'Enter');
    }
  }
  await waitForRow(page, 24, /Druk op ESCAPE/);
  const time = elapsedTime(await page.evaluate(() => window.knoopspelTest.rows));
  const expected = `KNOOPSPEL 2 januari 2027 \u2014 10 woorden in ${time} seconden, 1 \u00d7 F1 ${origin}/?daily`;
  assert.equal(await shareLine(page), expected);
  // Keys for the game stay the game's; Tab reaches the button, Enter presses it.
  await press(page, 'Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'share-button');
  await press(page, 'Enter');
  await waitFor(page, () => document.getElementById('share-button').textContent === 'Gekopieerd', null, 'the copy');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);
  // Where the device has a share sheet, a click hands the line to it.
  await page.evaluate(() => {
    window.shared = [];
    navigator.share = (data) => { window.shared.push(data); return Promise.resolve(); };
  });
  await page.click('#share-button');
  assert.deepEqual(await page.evaluate(() => window.shared), [{ text: expected }]);
  await page.evaluate(() => document.getElementById('share-button').focus());
  await press(page, 'Escape');
  await waitForRow(page, 16, /Maak Uw keuze/);
  assert.equal(await shareLine(page), null, 'the line goes with the end prompt');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'share-button');
  await context.close();
});

test('an abandoned daily puzzle shows no line; a plain game offers the daily link and draws by chance', async () => {
  const daily = await openTitle(browser, server, '?daily', clockAt('2027-01-02T12:00:00'));
  assert.equal(await daily.evaluate(() => document.getElementById('daily').hidden), true);
  await toTheGame(daily);
  await press(daily, 'Escape');
  await waitForRow(daily, 16, /Maak Uw keuze/);
  assert.equal(await shareLine(daily), null);
  await daily.close();

  const native = nativePuzzles(['2027-01-02'])['2027-01-02'];
  const plain = await openTitle(browser, server, '', clockAt('2027-01-02T12:00:00'));
  const link = await plain.evaluate(() => {
    const a = document.getElementById('daily');
    return { hidden: a.hidden, text: a.textContent, href: a.getAttribute('href') };
  });
  assert.deepEqual(link, { hidden: false, text: 'Puzzel van vandaag', href: '?daily' });
  const words = await wordTable(plain);
  await toTheGame(plain);
  // By chance the first three pairs are the day's one time in thirteen million.
  const drawn = [];
  for (let pair = 1; pair <= 3; ++pair) {
    await waitForField(plain, pair);
    const shown = await shownPair(plain, words);
    drawn.push(shown);
    await plain.keyboard.type(shown[1].toLowerCase(), { delay: 10 });
    await press(plain, 'Enter');
  }
  assert.notDeepEqual(drawn, native.slice(0, 3));
  await plain.close();
});

// The link stands beside the screen, never over it nor over a phone's strip,
// and the screen's place is the same with it as without it.
for (const [name, options] of [
  ['a desktop', { viewport: { width: 1300, height: 820 } }],
  ['a phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ['a phone on its side', { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
]) {
  test(`the daily link covers neither the screen nor the strip on ${name}`, async () => {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await waitForRow(page, 14, /Druk op een willekeurige toets/);
    const places = await page.evaluate(() => {
      const box = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      const link = document.getElementById('daily');
      const strip = document.getElementById('strip');
      const shown = !link.classList.contains('unseen');
      const withLink = box(document.getElementById('screen'));
      link.hidden = true;
      const withoutLink = box(document.getElementById('screen'));
      link.hidden = false;
      return { shown, link: box(link), screen: withLink, withoutLink, strip: strip.hidden ? null : box(strip) };
    });
    const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    assert.deepEqual(places.screen, places.withoutLink);
    if (places.shown) {
      assert.equal(overlaps(places.link, places.screen), false, JSON.stringify(places));
      if (places.strip) assert.equal(overlaps(places.link, places.strip), false, JSON.stringify(places));
    }
    await context.close();
  });
}
