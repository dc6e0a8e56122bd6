// The browser version in headless Chromium: its pixels against the native
// renderer's, a whole game played with real key presses, its tones and its
// keys. Run by tests/web/run (part of ./test).
'use strict';
const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const {
  startServer, launch, openTitle, screen, settle, waitForRow, waitFor, canvasBytes, wordTable, commonPart, waitForField,
  press, elapsedTime, nativeTitle, watchKeys, watchClock, toFirstAnswerField,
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

function firstDifference(a, b) {
  for (let i = 0; i < Math.min(a.length, b.length); ++i) {
    if (a[i] !== b[i]) {
      const pixel = Math.floor(i / 4);
      return `pixel (${pixel % 640}, ${Math.floor(pixel / 640)}) byte ${i % 4}: page ${a[i]}, renderer ${b[i]}`;
    }
  }
  return a.length === b.length ? null : `sizes ${a.length} and ${b.length}`;
}

for (const mono of [false, true]) {
  test(`the title's pixels are the native renderer's (${mono ? '?mono' : 'colour'})`, async () => {
    const page = await openTitle(browser, server, mono ? '?mono' : '');
    const native = nativeTitle(mono);
    const shown = await screen(page);
    assert.deepEqual(shown.rows, native.rows);
    const bytes = await canvasBytes(page);
    assert.equal(bytes.length, 640 * 400 * 4);
    assert.equal(firstDifference(bytes, native.bytes), null);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
}

test('a whole game played with real keys, ESC at a pause, "9" and the restart', { timeout: 180000 }, async () => {
  const page = await openTitle(browser, server);
  const words = await wordTable(page);
  assert.equal(words.length > 100, true);

  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await press(page, '1');

  let backspaced = false;
  for (let pair = 1; pair <= 10; ++pair) {
    await waitForField(page, pair);
    const rows = (await screen(page)).rows;
    const answer = commonPart(rows, words);
    const n = answer.length;
    if (pair === 1) {
      // A wrong answer, then Ctrl+Y and the right one in lower case.
      await page.keyboard.type('q'.repeat(n));
      await press(page, 'Enter');
      await waitForRow(page, 19, /FOUT!/, { during: true });
      await expectWholePicture(page, 'FOUT!');
      await waitForField(page, pair);
      await press(page, 'Control+KeyY');
      await page.keyboard.type(answer.toLowerCase());
      await press(page, 'Enter');
    } else if (pair === 2) {
      // F1 shows the answer and costs 50 seconds.
      const before = elapsedTime(rows);
      await press(page, 'F1');
      await waitFor(page, (a) => window.knoopspelTest.rows[16].includes(a), answer.toUpperCase(),
                    'the revealed answer', { during: true });
      await expectWholePicture(page, 'the revealed answer');
      await waitFor(page, (t) => Number(window.knoopspelTest.rows[20].slice(70, 76).trim()) >= t, before + 50,
                    'the 50 seconds added', { during: true });
      continue;
    } else if (pair === 3) {
      // A wrong first letter put right after Home; End and Enter.
      await page.keyboard.type((answer[0] === 'X' ? 'Y' : 'X') + answer.slice(1));
      await press(page, 'Home');
      await page.keyboard.type(answer[0]);
      await press(page, 'End', 'Enter');
    } else if (pair === 4) {
      // Insert pushes the last letter out, Delete pulls the rest back, End
      // goes after them for the last letter again.
      await page.keyboard.type(answer);
      await press(page, 'Home', 'Insert');
      await page.keyboard.type('Z');
      await press(page, 'ArrowLeft', 'Delete', 'End');
      await page.keyboard.type(answer[n - 1]);
      await press(page, 'Enter');
    } else if (pair >= 5 && n > 2 && !backspaced) {
      // A wrong letter taken back with Backspace; Right and Left move: in
      // the first field from pair 5 on of three letters or more. (In a field
      // of two the Q fills it, the cursor stays on it and Backspace takes the
      // letter before it: a two-letter word is typed plainly.)
      backspaced = true;
      await page.keyboard.type(answer[0] + 'Q');
      await press(page, 'Backspace', 'ArrowRight', 'ArrowLeft');
      await page.keyboard.type(answer.slice(1));
      await press(page, 'Enter');
    } else {
      await page.keyboard.type(answer);
      await press(page, 'Enter');
    }
    await waitForRow(page, 19, /GOED!/, { during: true });
    await expectWholePicture(page, `pair ${pair}: GOED!`);
    const done = (await screen(page)).rows;
    assert.equal(done[8].includes(answer) && done[10].includes(answer), true, `pair ${pair}: ${answer} in both words`);
  }

  // The end prompt blinks and wants ESC; other keys beep.
  await waitForRow(page, 24, /Druk op ESCAPE/);
  const prompt = await screen(page);
  assert.equal(prompt.colours[(24 * 80 + 34) * 2] >= 16, true, 'the prompt blinks');
  await expectWholePicture(page, 'the blinking end prompt', 12);
  const tonesBefore = await page.evaluate(() => window.knoopspelTest.tonesHanded);
  await press(page, 'x');
  await waitFor(page, (n) => window.knoopspelTest.tonesHanded > n, tonesBefore, 'the beep at the end prompt');
  await press(page, 'Escape');
  await waitForRow(page, 16, /Maak Uw keuze/);

  // The clock clicked through the game, and the tones reached the audio.
  const audio = await page.evaluate(() => ({
    state: window.knoopspelTest.audioState(), tones: window.knoopspelTest.tones,
    sounded: window.knoopspelTest.tonesSounded,
  }));
  assert.notEqual(audio.state, 'none');
  assert.equal(audio.tones.filter(([f, t]) => f === 250 && Math.abs(t - 0.2) < 1e-6).length >= 50, true);
  assert.equal(audio.sounded > 50, true);

  // A second game ends with ESC during the pause after a right answer.
  await press(page, '1');
  await waitForField(page, 1);
  await page.keyboard.type(commonPart((await screen(page)).rows, words));
  await press(page, 'Enter');
  await waitForRow(page, 19, /GOED!/, { during: true });
  await press(page, 'Escape');
  await waitForRow(page, 16, /Maak Uw keuze/);

  // "9" clears to light grey on black; a key starts the program again.
  await press(page, '9');
  await waitFor(page, () => window.knoopspelTest.ended, null, 'the end of the program', { during: true });
  const end = await screen(page);
  assert.equal(end.rows.every((r) => r.trim() === ''), true);
  assert.equal(end.colours.every((c, i) => c === (i % 2 === 0 ? 7 : 0)), true);
  const pixels = await canvasBytes(page);
  assert.equal(pixels.every((b, i) => b === (i % 4 === 3 ? 255 : 0)), true, 'a black screen');
  assert.equal(await page.isVisible('#ended'), true);
  await press(page, 'Enter');
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  // The key that started it again is not the title's too: the title waits.
  assert.match((await screen(page)).rows[14], /Druk op een willekeurige toets/);
  assert.equal(await page.isVisible('#ended'), false);

  // The clicks and the beep again: after the program's second start, a click
  // restarts too.
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await press(page, '9');
  await waitFor(page, () => window.knoopspelTest.ended, null, 'the second end', { during: true });
  await page.click('#screen');
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  assert.match((await screen(page)).rows[14], /Druk op een willekeurige toets/);
  assert.deepEqual(page.problems, []);
  await page.close();
});

// A background tab runs its timers late and seldom. The game's time is read
// from the date, so a main thread held up for 3.5 s (no timer, no key, no
// frame can run) leaves its seconds in step with the real ones: the first
// look afterwards sees that the second has changed and adds one, as any
// jump of the elapsed time does, and the seconds after it come at the same
// moments of the real second as before. A clock that counted wake-ups would
// fall 3.5 s behind and step half a second out of phase.
test('the game clock keeps real time through a page that could not run', { timeout: 60000 }, async () => {
  const page = await openTitle(browser, server, '?silent');
  await toFirstAnswerField(page);
  await watchClock(page);
  await waitFor(page, () => window.clockSteps.length >= 1, null, 'a second on the clock', { during: true });
  const [heldFrom, heldUntil] = await page.evaluate(() => {
    const from = performance.now();
    const until = Date.now() + 3500;
    while (Date.now() < until) {
      // Busy: the page's main thread does nothing else.
    }
    return [from, performance.now()];
  });
  await waitFor(page, (t) => window.clockSteps.filter(([at]) => at > t).length >= 4, heldUntil,
                'four seconds on the clock after the pause', { during: true, timeout: 10000 });
  const steps = await page.evaluate(() => window.clockSteps);
  const before = steps.filter(([at]) => at <= heldFrom);
  const after = steps.filter(([at]) => at > heldUntil).slice(0, 4);
  assert.equal(before.length >= 1 && before.length + after.length <= steps.length, true, JSON.stringify(steps));
  const [lastAt, lastTime] = before[before.length - 1];
  assert.deepEqual(after.map(([, time]) => time), [1, 2, 3, 4].map((k) => lastTime + k), 'one second a step');
  assert.equal(after[0][0] - heldUntil < 700, true, `the first step ${after[0][0] - heldUntil} ms after the pause`);
  // The moment in the real second (against the last step before the pause)
  // at which the later steps came; ticks of 55 ms and a busy machine delay a
  // step a little.
  const offPhase = after.slice(1).map(([at]) => {
    const phase = (((at - lastAt) % 1000) + 1000) % 1000;
    return Math.min(phase, 1000 - phase);
  });
  assert.equal(Math.min(...offPhase) < 200, true, `steps ${offPhase.map(Math.round).join(', ')} ms out of phase`);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the first key allows the audio; the menu beeps at 100 Hz for 2 ticks', async () => {
  const page = await openTitle(browser, server);
  assert.equal(await page.evaluate(() => window.knoopspelTest.audioState()), 'none');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  assert.notEqual(await page.evaluate(() => window.knoopspelTest.audioState()), 'none');
  await press(page, 'x');
  await waitFor(page, () => window.knoopspelTest.tonesSounded >= 1, null, 'the beep');
  assert.deepEqual((await page.evaluate(() => window.knoopspelTest.tones)).map(([f, t]) => [f, Math.round(t * 1e6) / 1e6]),
                   [[100, 2]]);
  await page.close();
});

// Listens in on what the page sends to the loudspeaker: each audio context
// the page makes gets a recorder on its audio thread (an AudioWorklet), and
// every node that connects to the destination feeds it too. The recorder
// hands over every render quantum in order, so that a busy main thread loses
// none of them; window.recorded keeps them from the first that is not silent.
// window.recorded.ready once the recorder listens.
function recordAudio() {
  const connect = AudioNode.prototype.connect;
  const Context = window.AudioContext;
  const processor = `registerProcessor('recorder', class extends AudioWorkletProcessor {
    process(inputs) {
      const channel = inputs[0][0];
      this.port.postMessage(channel ? channel.slice() : new Float32Array(128));
      return true;
    }
  });`;
  window.AudioContext = class extends Context {
    constructor(...options) {
      super(...options);
      const recorded = window.recorded = { rate: this.sampleRate, blocks: [], ready: false };
      this.tap = this.createGain();
      const module = URL.createObjectURL(new Blob([processor], { type: 'text/javascript' }));
      this.audioWorklet.addModule(module).then(() => {
        const recorder = new AudioWorkletNode(this, 'recorder');
        recorder.port.onmessage = ({ data }) => {
          if (recorded.blocks.length > 0 || data.some((x) => Math.abs(x) > 1e-4)) recorded.blocks.push(Array.from(data));
        };
        connect.call(this.tap, recorder);
        connect.call(recorder, this.destination);
        recorded.ready = true;
      });
    }
  };
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode && this.context.tap) connect.call(this, this.context.tap);
    return result;
  };
  // The sounds recorded whole: each followed by 5 ms of silence.
  window.recordedSounds = () => {
    const pause = Math.round(0.005 * window.recorded.rate);
    let sounds = 0, inSound = false, quiet = 0;
    for (const block of window.recorded.blocks) {
      for (const x of block) {
        if (Math.abs(x) > 0.01) {
          inSound = true;
          quiet = 0;
        } else if (inSound && ++quiet >= pause) {
          inSound = false;
          ++sounds;
        }
      }
    }
    return sounds;
  };
}

// The first sound in the recording: where it starts and ends (at the first
// silence of 5 ms, so that a clock click a little later is not counted), its
// longest silence in between, its peak, and its frequency from the crossings
// of zero.
async function recordedSound(page) {
  const { rate, blocks } = await page.evaluate(() => window.recorded);
  assert.equal(blocks.length > 0, true, 'nothing was heard');
  const samples = blocks.flat();
  const loud = (x) => Math.abs(x) > 0.01;
  const first = samples.findIndex(loud);
  const pause = Math.round(0.005 * rate);
  let last = first;
  for (let i = first, quietRun = 0; i < samples.length && quietRun < pause; ++i) {
    if (loud(samples[i])) {
      last = i;
      quietRun = 0;
    } else {
      ++quietRun;
    }
  }
  // A crossing is a loud sample of the other sign than the loud one before
  // it: a sample near zero on the way, as the wave's phase may put one
  // there, neither counts nor hides one. The frequency is taken from the
  // first crossing to the last, whole half waves, wherever the sound began
  // in its wave.
  let gap = 0, quiet = 0, crossings = 0, peak = 0, sign = Math.sign(samples[first]);
  let firstCrossing = -1, lastCrossing = -1;
  for (let i = first; i <= last; ++i) {
    const x = samples[i];
    quiet = loud(x) ? 0 : quiet + 1;
    gap = Math.max(gap, quiet);
    peak = Math.max(peak, Math.abs(x));
    if (loud(x) && Math.sign(x) !== sign) {
      ++crossings;
      sign = Math.sign(x);
      if (firstCrossing < 0) firstCrossing = i;
      lastCrossing = i;
    }
  }
  const halfWavesPerSecond = crossings > 1 ? (crossings - 1) / ((lastCrossing - firstCrossing) / rate) : 0;
  // The longest run below half the peak, away from the fades at its ends.
  let dip = 0;
  for (let i = first + Math.round(0.002 * rate), low = 0; i <= last - Math.round(0.002 * rate); ++i) {
    low = Math.abs(samples[i]) < peak / 2 ? low + 1 : 0;
    dip = Math.max(dip, low);
  }
  const seconds = (last - first + 1) / rate;
  // The loudest sample in its first and its last half millisecond.
  const edge = Math.round(0.0005 * rate);
  const loudest = (from, to) => Math.max(...samples.slice(from, to).map(Math.abs));
  const edges = [loudest(first, first + edge), loudest(last + 1 - edge, last + 1)];
  return { seconds, gap: gap / rate, dip: dip / rate, peak, frequency: halfWavesPerSecond / 2, edges };
}

test('the loudspeaker gets the beep and the tune of a right answer as square waves', { timeout: 60000 }, async () => {
  const page = await (async () => {
    const p = await browser.newPage();
    await p.addInitScript(recordAudio);
    p.problems = [];
    await p.goto(`http://127.0.0.1:${server.address().port}/`);
    await waitForRow(p, 14, /Druk op een willekeurige toets/);
    return p;
  })();
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await waitFor(page, () => window.recorded && window.recorded.ready, null, 'the recorder listening');
  await press(page, 'x');
  // The page's main thread busy while the beep sounds: what the audio was
  // given plays whole all the same.
  await waitFor(page, () => window.knoopspelTest.tonesSounded >= 1, null, 'the beep scheduled', { during: true });
  await page.evaluate(() => {
    const end = performance.now() + 300;
    while (performance.now() < end);
  });
  await waitFor(page, () => window.recordedSounds() >= 1, null, 'the beep recorded', { during: true });
  // The beep: 100 Hz for 2 ticks at the synthesiser's level.
  const beep = await recordedSound(page);
  assert.equal(Math.abs(beep.seconds - 2 / 18.2065) < 0.01, true, `the beep lasts ${beep.seconds} s`);
  assert.equal(Math.abs(beep.frequency - 100) < 3, true, `the beep is at ${beep.frequency} Hz`);
  // A square wave passes half its peak within a sample or two.
  assert.equal(beep.dip < 0.0002, true, `${beep.dip} s below half the peak inside the beep`);
  // The synthesiser's peak is 7500 / 32768 (0.229); the browser's square
  // wave is band-limited, and its samples reach 0.21 to that.
  assert.equal(beep.peak > 0.2 && beep.peak < 0.235, true, `the beep peaks at ${beep.peak}`);
  // It fades in and out over 1.5 ms (no click at either end): half a
  // millisecond from each end it is not at a third of its peak yet.
  assert.equal(beep.edges.every((x) => x < 0.4 * beep.peak), true, `the beep's ends reach ${beep.edges}`);

  // " GOED! ": five tones of 2 ticks in one run, without a gap between them.
  const words = await wordTable(page);
  await press(page, '1');
  await waitForField(page, 1);
  const answer = commonPart((await screen(page)).rows, words);
  await page.keyboard.type(answer);
  // Enter once the click of a second on the clock has been recorded: the
  // next click comes well after the tune, not a few milliseconds after its
  // end.
  const [shown, sounds] = await page.evaluate(() => [window.knoopspelTest.rows[20], window.recordedSounds()]);
  await waitFor(page, (t) => window.knoopspelTest.rows[20] !== t, shown, 'a second on the clock', { during: true });
  await waitFor(page, (n) => window.recordedSounds() > n, sounds, 'its click recorded', { during: true });
  await page.evaluate(() => { window.recorded.blocks = []; });
  await press(page, 'Enter');
  await waitForRow(page, 19, /GOED!/, { during: true });
  await waitFor(page, () => window.recordedSounds() >= 1, null, 'the tune recorded', { during: true });
  const tune = await recordedSound(page);
  assert.equal(Math.abs(tune.seconds - 10 / 18.2065) < 0.02, true, `the tune lasts ${tune.seconds} s`);
  assert.equal(tune.gap < 0.002, true, `a silence of ${tune.gap} s inside the tune`);
  // One wave from tone to tone: no fade out and in between them.
  assert.equal(tune.dip < 0.0002, true, `${tune.dip} s below half the peak inside the tune`);
  await page.close();
});

test('?silent hands no tone to the audio', async () => {
  const page = await openTitle(browser, server, '?silent');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await press(page, 'x', 'x');
  // Both keys taken (each one beeps at the menu), the program waits again.
  await settle(page);
  assert.equal(await page.evaluate(() => window.knoopspelTest.tonesHanded), 0);
  assert.equal(await page.evaluate(() => window.knoopspelTest.audioState()), 'none');
  await page.close();
});

test('the browser does not act on F1, Backspace, arrows, Tab and ESC', async () => {
  const page = await openTitle(browser, server);
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await page.evaluate(() => {
    window.seenKeys = [];
    window.addEventListener('keydown', (e) => window.seenKeys.push([e.code, e.defaultPrevented]));
  });
  const keys = ['F1', 'Backspace', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Tab', 'Shift+Tab', 'Escape', 'Space'];
  await press(page, ...keys);
  const seen = (await page.evaluate(() => window.seenKeys)).filter(([code]) => !code.startsWith('Shift'));
  assert.equal(seen.length, keys.length);
  for (const [code, prevented] of seen) assert.equal(prevented, true, code);
  // Each is a key the menu does not know, and beeps.
  await waitFor(page, (n) => window.knoopspelTest.tonesHanded >= n, keys.length, 'a beep for every key');
  await page.close();
});

// The browser's own keys for reloading, full screen, its tools, the address
// and zoom reach it (a listener of the test's keeps it from acting on them);
// a game key with Ctrl stays the game's.
test('the browser keeps F5, F11, F12, Ctrl+R, Ctrl+L and its zoom keys; Ctrl+Y is the game\'s', async () => {
  const page = await openTitle(browser, server, '?silent');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await page.evaluate(() => {
    window.seenKeys = [];
    window.addEventListener('keydown', (e) => {
      if (!/^(Control|Shift)$/.test(e.key)) window.seenKeys.push([e.code, e.defaultPrevented]);
      e.preventDefault();
    });
  });
  const cases = [
    ['F5', false], ['F11', false], ['F12', false], ['Control+KeyR', false], ['Control+KeyL', false],
    ['Control+Digit0', false], ['Control+Minus', false], ['Control+Equal', false], ['Control+KeyY', true],
  ];
  await press(page, ...cases.map(([key]) => key));
  const seen = await page.evaluate(() => window.seenKeys);
  assert.deepEqual(seen.map(([code, prevented], i) => [cases[i][0], code, prevented]),
                   cases.map(([key, prevented]) => [key, key.replace(/^Control\+/, ''), prevented]));
  await page.close();
});

// A click of the mouse's main button on a numbered line presses its
// number; the other buttons press nothing.
test('a left click on "2." at the menu presses 2; a right or a middle click nothing', async () => {
  const page = await openTitle(browser, server, '?silent');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await watchKeys(page);
  const { x, y, width, height } = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect()
    .toJSON());
  const [atX, atY] = [x + width / 2, y + (13 - 0.5) * height / 25];
  const pressed = () => page.evaluate(() => window.pressed.map(([[key]]) => key));
  for (const button of ['right', 'middle']) {
    await page.mouse.click(atX, atY, { button });
    assert.deepEqual(await pressed(), [], `a ${button} click`);
  }
  await page.mouse.click(atX, atY);
  assert.deepEqual(await pressed(), ['2']);
  await waitForRow(page, 5, /INSTRUKTIES/);
  await page.close();
});

// A desktop tab: the largest whole scale of the screen that fits, and
// below 1 as large as fits, in the tab's device pixels; again at each resize.
test('a desktop tab shows the screen at the largest whole scale that fits, or smaller as large as fits', async () => {
  const page = await openTitle(browser, server, '?silent');
  const cases = [
    [[1300, 820], [1280, 800], [640, 400]], [[1279, 820], [640, 400], [640, 400]],
    [[1300, 800], [1280, 800], [640, 400]], [[1300, 799], [640, 400], [640, 400]],
    [[2600, 1700], [2560, 1600], [640, 400]], [[500, 420], [500, 312], [500, 312]],
  ];
  for (const [[width, height], box, store] of cases) {
    await page.setViewportSize({ width, height });
    const what = `the screen in a tab of ${width} x ${height}`;
    await waitFor(page, ([w, h]) => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return Math.abs(r.width - w) < 0.01 && Math.abs(r.height - h) < 0.01;
    }, box, `${what} at ${box.join(' x ')}`, { during: true, timeout: 5000 });
    assert.deepEqual(await page.evaluate(() => [document.getElementById('screen').width,
                                                document.getElementById('screen').height]), store, what);
    assert.equal(await page.evaluate(() => window.knoopspelTest.canvasDiffersFromWhole()), null, what);
  }
  await page.close();
});

// The page names each key as the browser does and hands it, with Shift,
// Ctrl and Alt, to the console's key table through pressKey; what comes back
// is the key the console took, as its signed number (0 for none).
test('keydown hands each key by its name and modifiers to the console, which takes the PC key', async () => {
  const cases = [
    ['KeyA', ['a', false, false, false]], ['Shift+KeyA', ['A', true, false, false]], ['é', ['é', false, false, false]],
    ['Enter', ['Enter', false, false, false]], ['NumpadEnter', ['Enter', false, false, false]],
    ['Backspace', ['Backspace', false, false, false]], ['Tab', ['Tab', false, false, false]],
    ['Escape', ['Escape', false, false, false]], ['Control+KeyY', ['y', false, true, false]],
    ['F1', ['F1', false, false, false]], ['Shift+F1', ['F1', true, false, false]],
    ['Control+F2', ['F2', false, true, false]], ['Alt+F3', ['F3', false, false, true]],
    ['ArrowLeft', ['ArrowLeft', false, false, false]], ['Control+ArrowLeft', ['ArrowLeft', false, true, false]],
    ['Alt+ArrowUp', ['ArrowUp', false, false, true]], ['Home', ['Home', false, false, false]],
    ['Control+End', ['End', false, true, false]], ['PageUp', ['PageUp', false, false, false]],
    ['Insert', ['Insert', false, false, false]], ['Control+Delete', ['Delete', false, true, false]],
    ['Shift+Tab', ['Tab', true, false, false]], ['Alt+KeyQ', ['q', false, false, true]],
    ['Alt+Digit1', ['1', false, false, true]], ['Alt+Minus', ['-', false, false, true]],
  ];
  const page = await openTitle(browser, server, '?silent');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await watchKeys(page);
  // é as a French keyboard types it: the key of the 2, no Shift.
  const session = await page.context().newCDPSession(page);
  for (const [key] of cases) {
    if (key !== 'é') {
      await press(page, key);
      continue;
    }
    for (const type of ['keyDown', 'keyUp'])
      await session.send('Input.dispatchKeyEvent', { type, key, code: 'Digit2', text: type === 'keyDown' ? key : undefined });
  }
  const pressed = (await page.evaluate(() => window.pressed)).filter(([[key]]) => !/^(Shift|Control|Alt)$/.test(key));
  assert.deepEqual(pressed.map(([given], i) => [cases[i] ? cases[i][0] : '?', given]), cases);
  assert.deepEqual(pressed.filter(([, code]) => code === 0), [], 'every key taken');
  // The console took the PC's keys: F1, é in code page 437, Alt+Q.
  assert.deepEqual([9, 2, 22].map((i) => pressed[i][1]), [-59, 130, -16]);
  await page.close();
});

// A keydown that an input method sends while it composes (a desktop's
// dead keys or its Chinese, Japanese or Korean input) is the composition's,
// not the game's; the key it ends with comes as a key of its own.
test('a keydown while an input method composes is not handed to the game', async () => {
  const page = await openTitle(browser, server, '?silent');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await watchKeys(page);
  const pressed = await page.evaluate(() => {
    for (const isComposing of [true, false])
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', code: 'KeyA', isComposing, cancelable: true }));
    return window.pressed.map(([[key]]) => key);
  });
  assert.deepEqual(pressed, ['a']);
  await page.close();
});

// Keys that come while the program pauses for a full tone queue go straight
// into the keyboard buffer, and a full buffer loses its oldest key: the ESC
// pressed last after a burst of wrong keys is the one that counts.
test('an ESC pressed after a burst of 100 keys at the instructions is acted on', async () => {
  const page = await openTitle(browser, server, '?silent');
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await press(page, 'Digit2');
  await waitForRow(page, 5, /INSTRUKTIES/);
  for (let i = 0; i < 100; ++i) await page.keyboard.press('x');
  await page.keyboard.press('Escape');
  await waitForRow(page, 16, /Maak Uw keuze/, { timeout: 10000 });
  assert.deepEqual(page.problems, []);
  await page.close();
});

// The console's tone queue holds 32 tones, as the PC's does: a key that
// beeps while 32 are still to sound waits until the first of them ends.
test('a burst of 40 keys that beep: no tone is handed while 32 are still to sound', { timeout: 60000 }, async () => {
  const page = await openTitle(browser, server);
  await press(page, 'Space');
  await waitForRow(page, 16, /Maak Uw keuze/);
  await press(page, 'Digit2');
  await waitForRow(page, 5, /INSTRUKTIES/);
  const before = await page.evaluate(() => window.knoopspelTest.tonesHanded);
  // A key each task, as fast as they come: the first 32 beeps fill the
  // queue, the keyboard's buffer (15 places) holds the rest meanwhile. (Keys
  // that all come in one task are taken as the keyboard's buffer takes them:
  // the oldest lost once it is full.)
  await page.evaluate(async () => {
    for (let i = 0; i < 40; ++i) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', code: 'KeyX' }));
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  });
  await waitFor(page, (n) => window.knoopspelTest.tonesHanded >= n + 40, before, 'forty beeps', { timeout: 30000 });
  const tones = (await page.evaluate(() => window.knoopspelTest.tones)).slice(-40);
  // How many handed before each were still to sound when it was handed.
  const queued = tones.map(([, , , , handedAt], i) => tones.slice(0, i).filter(([, , , end]) => end > handedAt).length);
  assert.equal(Math.max(...queued), 31, `tones queued at each: ${queued}`);
  await page.close();
});

// The canvas against the console's cells drawn whole, now and after each of
// the next `moments` - 1 draws (a blink turns every 114 ms).
async function expectWholePicture(page, what, moments = 1) {
  for (let i = 0; i < moments; ++i) {
    if (i > 0) {
      await waitFor(page, (n) => window.knoopspelTest.drawn > n, await page.evaluate(() => window.knoopspelTest.drawn),
                    `a draw after ${what}`, { during: true });
    }
    assert.equal(await page.evaluate(() => window.knoopspelTest.canvasDiffersFromWhole()), null, what);
  }
}

// The draws through one second of the game's clock: after the draw that
// showed a step of the time on row 21, up to the one that showed the next,
// as { at, rectangles: [[x, y, width, height], ...] }.
async function drawsThroughASecond(page) {
  await watchClock(page);
  await waitFor(page, () => window.clockSteps.length >= 2, null, 'two seconds on the clock', { during: true });
  return page.evaluate(() => {
    const [[from], [to]] = window.clockSteps;
    return window.knoopspelTest.shows.filter(({ at }) => at > from && at <= to);
  });
}

for (const query of ['', '?mono']) {
  test(`blinks and edits put only the cells that changed; the canvas stays the whole picture${query}`, async () => {
    const page = await openTitle(browser, server, `?silent${query ? '&mono' : ''}`);
    await expectWholePicture(page, 'the title');
    await press(page, 'Space');
    await waitForRow(page, 16, /Maak Uw keuze/);
    await expectWholePicture(page, 'the menu');
    await press(page, '2');
    await waitForRow(page, 5, /INSTRUKTIES/);
    await expectWholePicture(page, 'the instructions');
    await press(page, 'Escape');
    await waitForRow(page, 16, /Maak Uw keuze/);
    await expectWholePicture(page, 'the menu again');
    await press(page, '1');
    await waitForField(page, 1);
    await expectWholePicture(page, 'the answer field', 25);

    // A second of blinking cursor and a clock step: the cursor's cell for a
    // blink, the time's cells on row 21 for the step.
    const { row, column } = (await screen(page)).cursor;
    const draws = await drawsThroughASecond(page);
    const cursorCell = [(column - 1) * 8, (row - 1) * 16, 8, 16];
    const timeCells = (r) => r[0] >= 70 * 8 && r[0] + r[2] <= 76 * 8 && r[1] === 20 * 16 && r[3] === 16;
    for (const { rectangles } of draws) {
      for (const r of rectangles)
        assert.equal(timeCells(r) || r.join() === cursorCell.join(), true, `${r} put in a second`);
    }
    assert.equal(draws.length >= 5, true, `${draws.length} draws in a second`);
    assert.equal(draws.some(({ rectangles }) => rectangles.some(timeCells)), true, 'the time drawn');

    // Each edit of the field, and the blinks after it.
    for (const key of ['K', 'N', 'Backspace', 'Home', 'Insert', 'Z', 'ArrowRight', 'Delete', 'End', 'Control+KeyY']) {
      await press(page, key);
      await settle(page);
      await expectWholePicture(page, `after ${key}`, 3);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });
}

test('the page draws only when the cells change or a blink turns', async () => {
  const page = await openTitle(browser, server);
  const drawn = () => page.evaluate(() => window.knoopspelTest.drawn);
  const start = await drawn();
  assert.equal(start, 1, 'the black screens before the title put nothing on the black canvas');
  await waitFor(page, (t) => performance.now() >= t + 1000, await page.evaluate(() => window.knoopspelTest.drawnAt),
                'a second of the title', { during: true });
  assert.equal(await drawn(), start, 'the still title is drawn once');

  await toFirstAnswerField(page);
  const blinks = (await drawsThroughASecond(page)).length;
  // The cursor turns every 8 frames of 70 Hz (about 9 a second), the clock once.
  assert.equal(blinks >= 5 && blinks <= 20, true, `${blinks} frames in a second`);
  await page.close();
});
