// The page in Chromium, Firefox and WebKit: each test runs in every engine
// (tests/web/engines.js), one browser each for the file. Run by
// tests/web/run.
'use strict';
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Engines, WebFolder, startServer, launchEngines, closeEngines, decodePng } = require('./engines');

let started = null;
const engines = () => started || (started = launchEngines());
const engine = async (name) => (await engines()).find((e) => e.name === name);
after(closeEngines);

// Rows count from 0 here, as knoopspelTest.rows does.
const Title = [14, /Druk op een willekeurige toets/.source];
const Menu = [16, /Maak Uw keuze/.source];
const Instructions = [5, /INSTRUKTIES/.source];

// Waits until the screen shows `row` (row, pattern) and the program waits
// for a key.
function shows(page, [row, pattern], timeout = 15000) {
  return page.waitFor(([r, p]) => {
    const t = window.knoopspelTest;
    return !!t && t.rows.length === 25 && new RegExp(p).test(t.rows[r]) && t.waitingForKey;
  }, [row, pattern], `row ${row} showing /${pattern}/`, timeout);
}

async function openTitle(browser, url, options) {
  const page = await browser.open(url, options);
  await shows(page, Title);
  return page;
}

// A folder with the build's files (those build/web/FILES lists) and no
// index.html: its server lists the folder at the folder's address.
function listingFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'knoopspel-listing-'));
  for (const name of fs.readFileSync(path.join(WebFolder, 'FILES'), 'utf8').split('\n').filter(Boolean))
    if (name !== 'index.html') fs.copyFileSync(path.join(WebFolder, name), path.join(folder, name));
  return folder;
}

// Once the worker controls the page and keeps the page itself.
function kept(page) {
  return page.waitFor(async () => !!navigator.serviceWorker.controller &&
                                  !!(await caches.match('knoopspel.html', { cacheName: 'knoopspel' })),
                      null, 'the worker keeping the page');
}

for (const name of Engines) {
  test(`${name}: offline after a visit to a folder that lists itself, the page is the game`, async () => {
    const server = await startServer(listingFolder());
    const page = await openTitle(await engine(name), server.url('knoopspel.html'));
    await kept(page);
    await page.goto(server.url(''));
    await page.waitFor(() => /Directory listing/.test(document.title), null, 'the listing');
    server.mode = 'down';
    await page.goto(server.url('knoopspel.html'));
    await shows(page, Title);
    await page.goto(server.url(''));
    await shows(page, Title);
    assert.deepEqual(await page.problems(), []);
    await page.close();
    await server.stop();
  });

  for (const mode of ['error', 'stall']) {
    test(`${name}: a server that answers ${mode === 'error' ? '503' : 'nothing'} gives the kept page`, async () => {
      const server = await startServer();
      const page = await openTitle(await engine(name), server.url('knoopspel.html'));
      await kept(page);
      server.mode = mode;
      // The kept page comes within a few seconds (the browser's own
      // patience with a stalled server is half a minute or more).
      const asked = Date.now();
      await page.goto(server.url('knoopspel.html?mono'));
      await shows(page, Title, Math.max(15000 - (Date.now() - asked), 500));
      assert.deepEqual(await page.problems(), []);
      await page.close();
      await server.stop();
    });
  }
}

// The web zip holds what `cmake --install` puts in a folder of its own.
function installedFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'knoopspel-zip-'));
  execFileSync('cmake', ['--install', WebFolder, '--prefix', folder], { stdio: 'ignore' });
  return folder;
}

for (const name of Engines) {
  test(`${name}: the installed folder's own address opens the game, in the worker's scope and the app's`, async () => {
    const folder = installedFolder();
    assert.equal(fs.existsSync(path.join(folder, 'index.html')), true, 'an index.html');
    const server = await startServer(folder);
    const page = await openTitle(await engine(name), server.url(''));
    await kept(page);
    const where = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const manifestUrl = new URL('knoopspel.webmanifest', location.href).href;
      const manifest = await (await fetch(manifestUrl)).json();
      const start = new URL(manifest.start_url, manifestUrl).href;
      const startPage = await fetch(start);
      return { scope: registration.scope, appScope: new URL(manifest.scope, manifestUrl).href, start,
               startType: startPage.headers.get('Content-Type'), startStatus: startPage.status };
    });
    assert.equal(where.scope, server.url(''), 'the worker serves the folder');
    assert.equal(where.appScope, server.url(''), 'the app is the folder');
    assert.equal(where.start.startsWith(server.url('')), true, `the app starts in its folder: ${where.start}`);
    assert.deepEqual([where.startStatus, where.startType.split(';')[0]], [200, 'text/html'], 'the app starts at a page');
    server.mode = 'down';
    await page.goto(server.url(''));
    await shows(page, Title);
    assert.deepEqual(await page.problems(), []);
    await page.close();
    await server.stop();
  });
}

// The canvas's size on the page (CSS pixels) in a tab of `width` x `height`.
const fits = [[1280, 800, 1280, 800], [1279, 800, 640, 400], [1280, 799, 640, 400], [1920, 1200, 1920, 1200],
              [1000, 700, 640, 400], [600, 400, 600, 375]];
for (const name of Engines) {
  test(`${name}: the screen takes the largest whole factor that fits the tab`, async (t) => {
    const server = await startServer();
    const browser = await engine(name);
    for (const [width, height, shownWidth, shownHeight] of fits) {
      const page = await openTitle(browser, server.url('knoopspel.html?silent'), { width, height });
      const [inner, shown] = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return [[innerWidth, innerHeight], [box.width, box.height]];
      });
      if (inner[0] !== width || inner[1] !== height) {
        t.diagnostic(`${name}: the tab is ${inner.join(' x ')} where ${width} x ${height} was asked; not checked`);
      } else {
        assert.deepEqual(shown, [shownWidth, shownHeight], `in ${width} x ${height}`);
      }
      await page.close();
    }
    await server.stop();
  });
}

// The page in touch mode in every engine (a phone says it has touch
// points), the strip's keys and the phone keyboard's field with it.
const TouchPoints = `Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { get: () => 5 });`;

// Each key handed to the game through pressKey, in window.pressed.
const watchKeys = (page) => page.evaluate(() => {
  const original = KnoopspelPage.pressKey;
  window.pressed = [];
  KnoopspelPage.pressKey = (...given) => {
    window.pressed.push(given[0]);
    return original(...given);
  };
});

async function middleOf(page, selector) {
  return page.evaluate((s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  }, selector);
}

for (const name of Engines) {
  test(`${name}: a held strip key repeats until its own finger lifts`, async (t) => {
    const browser = await engine(name);
    if (!browser.can.liftOneOfTwo) {
      t.diagnostic(`${name}: cannot lift one finger of two here (${browser.can.touch ? 'CDP lifts all at once'
                                                                         : 'no touch input in its driver'}); not run`);
      return;
    }
    const server = await startServer();
    server.init = TouchPoints;
    const page = await openTitle(browser, server.url('knoopspel.html?silent'), { width: 740, height: 360, touch: true });
    await page.keys(['Space']);
    await shows(page, Menu);
    await page.keys(['1']);
    await page.waitFor(() => window.knoopspelTest.cursor.row === 17, null, 'the answer field');
    await watchKeys(page);
    const home = await middleOf(page, '#strip [data-key="Home"]');
    const end = await middleOf(page, '#strip [data-key="End"]');
    const ends = () => page.evaluate(() => window.pressed.filter((k) => k === 'End').length);
    // One finger holds Home, a second holds End (which repeats now), the
    // first lifts: End repeats on.
    await page.touch([{ down: 1, ...home }, { pause: 100 }, { down: 2, ...end }, { pause: 100 }, { up: 1 }]);
    const before = await ends();
    await page.waitFor((n) => window.pressed.filter((k) => k === 'End').length >= n + 3, before,
                       'End repeating after the other finger lifted', 5000);
    await page.touch([{ up: 2 }]);
    const stopped = await ends();
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 600)));
    assert.equal(await ends(), stopped, 'End stops with its own finger');
    assert.deepEqual(await page.problems(), []);
    await page.close();
    await server.stop();
  });

  // The phone's keyboard corrects a word the player typed ("agnet" to
  // "agent") with a replacement of the word, as Android's and iOS's
  // keyboards send it: the game gets the keys that mend its letters.
  test(`${name}: a replacement from the phone's keyboard replaces the word typed`, async () => {
    const server = await startServer();
    server.init = TouchPoints;
    const page = await openTitle(await engine(name), server.url('knoopspel.html?silent'), { width: 740, height: 360 });
    await page.keys(['Space']);
    await shows(page, Menu);
    await page.evaluate(() => document.getElementById('typing').focus());
    await watchKeys(page);
    await page.keys([...'agnet']);
    await page.waitFor(() => window.pressed.length === 5, null, 'the five letters');
    await page.evaluate(() => {
      const field = document.getElementById('typing');
      const replacement = { inputType: 'insertReplacementText', data: 'agent', bubbles: true, cancelable: true };
      if (!field.dispatchEvent(new InputEvent('beforeinput', replacement))) return;
      field.value = 'agent';  // what the browser does where the page lets it
      field.dispatchEvent(new InputEvent('input', { ...replacement, cancelable: false }));
    });
    assert.deepEqual(await page.evaluate(() => window.pressed),
                     [...'agnet', 'Backspace', 'Backspace', 'Backspace', ...'ent']);
    assert.equal(await page.evaluate(() => document.getElementById('typing').value), '', 'the field is empty again');
    assert.deepEqual(await page.problems(), []);
    await page.close();
    await server.stop();
  });
}

// The audio listened in on: resume() answers `delay` ms late, as an output
// that is slow to wake does (a Bluetooth headset); every tone's start (its
// frequency set at a moment of the audio's clock, beside that clock's time
// then), every stop, and the clock's time at each suspend, in order, in
// window.audioLog.
const SlowAudio = (delay) => `(() => {
  const log = window.audioLog = [];
  const proto = AudioContext.prototype;
  const resume = proto.resume, suspend = proto.suspend, create = proto.createOscillator;
  proto.resume = function() {
    return new Promise((resolve) => setTimeout(resolve, ${delay})).then(() => resume.call(this));
  };
  proto.suspend = function() {
    log.push({ suspend: this.currentTime });
    return suspend.call(this);
  };
  proto.createOscillator = function() {
    const oscillator = create.call(this), audio = this;
    const set = oscillator.frequency.setValueAtTime.bind(oscillator.frequency);
    const stop = oscillator.stop.bind(oscillator);
    oscillator.frequency.setValueAtTime = (value, time) => {
      log.push({ tone: value, at: time, now: audio.currentTime });
      return set(value, time);
    };
    oscillator.stop = (time) => {
      log.push({ stop: time });
      return stop(time);
    };
    return oscillator;
  };
})();`;

// Whether the engine's audio runs here at all: Firefox with no sound
// server never resumes it (the game plays on, silently).
async function audioRuns(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const audio = new AudioContext();
    const timer = setTimeout(() => resolve(false), 3000);
    audio.resume().then(() => {
      clearTimeout(timer);
      resolve(audio.state === 'running');
      audio.close();
    }, () => resolve(false));
  }));
}

for (const name of Engines) {
  for (const [delay, presses] of [[300, 8], [1200, 4]]) {
    test(`${name}: every tone is heard when the audio takes ${delay} ms to run again`, async (t) => {
      const server = await startServer();
      server.init = SlowAudio(delay);
      const page = await openTitle(await engine(name), server.url('knoopspel.html'));
      await page.keys(['Space']);
      await shows(page, Menu);
      if (!(await audioRuns(page))) {
        t.diagnostic(`${name}: the audio never runs here (no sound server); the game plays on silently`);
        await page.keys(['x', '2']);
        await shows(page, Instructions);
        assert.deepEqual(await page.problems(), []);
        await page.close();
        await server.stop();
        return;
      }
      // Each wrong key beeps once, the audio resting between the beeps.
      for (let i = 1; i <= presses; ++i) {
        await page.keys(['x']);
        await page.waitFor((n) => {
          const tones = window.audioLog.filter((e) => 'tone' in e).length;
          const last = window.audioLog[window.audioLog.length - 1];
          return tones === n && 'suspend' in last;
        }, i, `beep ${i} scheduled and the audio resting again`, 10000);
      }
      const log = await page.evaluate(() => window.audioLog);
      let lastStop = 0;
      for (const entry of log) {
        if ('tone' in entry) {
          assert.equal(entry.tone, 100, 'the beep');
          assert.equal(entry.at >= entry.now, true, `a tone at ${entry.at} s scheduled at ${entry.now} s: in the past`);
        }
        if ('stop' in entry) lastStop = Math.max(lastStop, entry.stop);
        if ('suspend' in entry)
          assert.equal(entry.suspend >= lastStop - 0.011, true, `suspended at ${entry.suspend} s, a tone ends at ${lastStop} s`);
      }
      assert.deepEqual(await page.problems(), []);
      await page.close();
      await server.stop();
    });
  }
}

// A burst of wrong keys and "9" that come together, in one task (as keys
// do that the browser held while the page was busy): the keyboard buffer
// keeps the last fifteen, so fourteen beeps and the end, as in the
// terminal; the tone queue's 32 beeps do not wait first.
for (const name of Engines) {
  test(`${name}: after a burst of 50 wrong keys the "9" comes after fourteen beeps`, async () => {
    const server = await startServer();
    const page = await openTitle(await engine(name), server.url('knoopspel.html'));
    await page.keys(['Space']);
    await shows(page, Menu);
    await page.evaluate(() => {
      window.beeps = 0;
      const tone = KnoopspelPage.tone;
      KnoopspelPage.tone = (...given) => {
        window.beeps++;
        return tone(...given);
      };
      const at = document.activeElement || document.body;
      const key = (k) => at.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
      for (let i = 0; i < 50; ++i) key('x');
      key('9');
    });
    await page.waitFor(() => window.knoopspelTest.ended, null, 'the end after "9"', 15000);
    assert.equal(await page.evaluate(() => window.beeps), 14);
    assert.deepEqual(await page.problems(), []);
    await page.close();
    await server.stop();
  });
}

// The picture on the screen (a screenshot, in device pixels) against the
// canvas's own pixels, red, green and blue (not alpha, which engines read
// back differently): equal where the canvas is.
async function shownAgainstDrawn(page) {
  const drawn = () => page.evaluate(() => {
    const canvas = document.getElementById('screen'), box = canvas.getBoundingClientRect();
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 8192) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 8192));
    return { width: canvas.width, height: canvas.height, x: box.x * devicePixelRatio, y: box.y * devicePixelRatio,
             pixels: btoa(text) };
  });
  for (let attempt = 0; attempt < 5; ++attempt) {
    const before = await drawn();
    const shot = decodePng(await page.screenshot());
    const after = await drawn();
    if (before.pixels !== after.pixels) continue;  // a blink turned meanwhile
    const expected = Buffer.from(before.pixels, 'base64');
    const left = Math.round(before.x), top = Math.round(before.y);
    let differ = 0, first = null;
    for (let y = 0; y < before.height; ++y) {
      for (let x = 0; x < before.width; ++x) {
        const i = (y * before.width + x) * 4, j = ((top + y) * shot.width + left + x) * 4;
        if (expected[i] !== shot.rgba[j] || expected[i + 1] !== shot.rgba[j + 1] || expected[i + 2] !== shot.rgba[j + 2]) {
          ++differ;
          first = first || [x, y];
        }
      }
    }
    return { differ, first, size: [before.width, before.height] };
  }
  throw new Error('the screen blinked through every screenshot');
}

for (const name of Engines) {
  test(`${name}: at device scale 3 the pixels shown are the page's, none dropped`, async (t) => {
    const browser = await engine(name);
    if (!browser.can.deviceScale) {
      t.diagnostic(`${name}: no device scale in its driver here; not run`);
      return;
    }
    const server = await startServer();
    server.init = TouchPoints;
    for (const [width, height] of [[393, 851], [390, 844], [740, 360]]) {
      const page = await openTitle(browser, server.url('knoopspel.html?silent'),
                                   { width, height, touch: true, deviceScale: 3 });
      const { differ, first, size } = await shownAgainstDrawn(page);
      assert.equal(differ, 0, `${width} x ${height}: ${differ} device pixels of ${size.join(' x ')} differ, the first at ${first}`);
      await page.close();
    }
    await server.stop();
  });
}

// A whole game with real keys: the answers from the word table, F1 on the
// first pair (the game's key: no help of the browser's opens), a wrong
// answer, the clock kept past a minute of real time, then ESC after the
// tenth pair and "9".
const { wordTable, commonPart } = require('./page');

async function answerField(page, pair) {
  await page.waitFor((n) => {
    const t = window.knoopspelTest;
    return t.waitingForKey && t.cursor.visible && t.cursor.row === 17 &&
           Number(t.rows[20].slice(15, 21).trim()) === n && !/GOED|FOUT/.test(t.rows[19]);
  }, pair, `the answer field of pair ${pair}`, 20000);
  return page.read(() => window.knoopspelTest.rows);
}

for (const name of Engines) {
  test(`${name}: a whole game with real keys, F1 the game's, the clock past a minute`, { timeout: 120000 }, async () => {
    const server = await startServer();
    const page = await openTitle(await engine(name), server.url('knoopspel.html?silent'));
    const words = await wordTable(page);
    const windows = await page.windows();
    await page.keys(['Space']);
    await shows(page, Menu);
    await page.keys(['1']);
    await answerField(page, 1);
    await page.keys(['F1']);
    let rows = await answerField(page, 2);
    assert.equal(await page.windows(), windows, 'F1 opened no help');
    assert.equal(Number(rows[20].slice(70, 76).trim()) >= 50, true, `F1 adds 50 s: ${rows[20]}`);

    // The clock from here on, looked at every 100 ms: it never goes back,
    // passes a minute (F1's 50 s and the game's own), and counts the
    // seconds the page's own clock runs.
    await page.evaluate(() => {
      const time = () => Number(window.knoopspelTest.rows[20].slice(70, 76).trim());
      const seen = window.clockSeen = [[performance.now(), time()]];
      setInterval(() => {
        if (!window.knoopspelTest.ended && time() !== seen[seen.length - 1][1]) seen.push([performance.now(), time()]);
      }, 100);
    });
    rows = await page.read(() => window.knoopspelTest.rows);
    const answer = commonPart(rows, words).toLowerCase();
    await page.keys([answer[0] === 'q' ? 'x' : 'q', ...answer.slice(1), 'Enter']);
    await page.waitFor(() => /FOUT/.test(window.knoopspelTest.rows[19]), null, 'FOUT');
    for (let pair = 2; pair <= 10; ++pair) {
      rows = await answerField(page, pair);
      await page.keys([...commonPart(rows, words).toLowerCase(), 'Enter']);
      await page.waitFor((n) => /GOED/.test(window.knoopspelTest.rows[19]) ||
                                Number(window.knoopspelTest.rows[20].slice(15, 21).trim()) > n, pair, `GOED for ${pair}`);
    }
    await page.waitFor(() => window.knoopspelTest.waitingForKey && /Druk op ESCAPE/.test(window.knoopspelTest.rows[24]),
                       null, 'the end of the game', 30000);
    const seen = await page.read(() => window.clockSeen);
    const steps = seen.slice(1).map(([, t], i) => t - seen[i][1]);
    assert.deepEqual(steps.filter((step) => step < 1), [], 'the clock never goes back');
    const [[from, first], [to, last]] = [seen[1], seen[seen.length - 1]];
    assert.equal(last > 60, true, `the clock ends at ${last}`);
    assert.equal(Math.abs((to - from) / 1000 - (last - first)) <= 1, true,
                 `${last - first} s counted in ${(to - from) / 1000} s`);
    await page.keys(['Escape']);
    await shows(page, Menu, 20000);
    await page.keys(['9']);
    await page.waitFor(() => window.knoopspelTest.ended, null, 'the end after "9"');
    assert.equal(await page.windows(), windows, 'no window of the browser\'s opened');
    assert.deepEqual(await page.problems(), []);
    await page.close();
    await server.stop();
  });
}
