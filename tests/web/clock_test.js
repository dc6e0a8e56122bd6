// The page's clock and its audio in time: a hidden tab's game stands still,
// and the audio runs only around its tones. Run by tests/web/run.
'use strict';
const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const {
  startServer, launch, waitForRow, waitFor, commonPart, waitForField, press, watchClock, toFirstAnswerField,
} = require('./page.js');

let server, browser;
before(async () => { [server, browser] = await Promise.all([startServer(), launch()]); });
after(async () => { await browser?.close(); server?.close(); });

// A tab the test can hide, as the browser does when the player switches to
// another: document.hidden and a visibilitychange event, and timers that a
// hidden tab runs late, all of them together at the next of its rare
// wake-ups (a real browser wakes such a tab once a minute; here every 1.5 s).
function hideableTab() {
  const wakeEvery = 1500;
  window.tab = {
    hidden: false,
    changedAt: 0,
    // The wake-ups the tab has gone through since it was hidden.
    wakeUpsSinceHidden: () => Math.floor(performance.now() / wakeEvery) - Math.floor(window.tab.changedAt / wakeEvery),
  };
  Object.defineProperty(document, 'hidden', { get: () => window.tab.hidden });
  Object.defineProperty(document, 'visibilityState', { get: () => (window.tab.hidden ? 'hidden' : 'visible') });
  const setTimeoutAsItWas = window.setTimeout;
  window.setTimeout = function (callback, delay, ...rest) {
    if (!window.tab.hidden) return setTimeoutAsItWas(callback, delay, ...rest);
    const due = performance.now() + (Number(delay) || 0);
    const wakeUp = Math.ceil(due / wakeEvery) * wakeEvery;
    return setTimeoutAsItWas(callback, wakeUp - performance.now(), ...rest);
  };
  window.showTab = (hidden) => {
    window.tab.hidden = hidden;
    window.tab.changedAt = performance.now();
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

async function openHideable(query) {
  const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
  await page.addInitScript(hideableTab);
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  return page;
}

const words = async (page) =>
  (await page.evaluate(() => window.knoopspelTest.words)).trim().split('\n').map((l) => l.split('\t'));

// Where the game waits with its clock running: the answer field, and the
// pause after a right answer (its 2.5 s of " GOED! ").
const places = {
  'the answer field': async () => {},
  'the pause after a right answer': async (page) => {
    await page.keyboard.type(commonPart(await page.evaluate(() => window.knoopspelTest.rows), await words(page)));
    await press(page, 'Enter');
    await waitForRow(page, 19, /GOED!/, { during: true });
  },
};

for (const [place, goThere] of Object.entries(places)) {
  test(`a hidden page's clock stands still in ${place}, and goes on when shown`, { timeout: 60000 }, async () => {
    const page = await openHideable('?silent');
    await toFirstAnswerField(page);
    await watchClock(page);
    await waitFor(page, () => window.clockSteps.length >= 1, null, 'a second on the clock', { during: true });
    await goThere(page);

    const shownBefore = await page.evaluate(() => {
      window.showTab(true);
      return Number(window.knoopspelTest.rows[20].slice(70, 76).trim());
    });
    await waitFor(page, () => window.tab.wakeUpsSinceHidden() >= 3, null, 'three wake-ups of the hidden tab',
                  { during: true, timeout: 15000 });
    const hiddenAt = await page.evaluate(() => window.tab.changedAt);
    const shownAt = await page.evaluate(() => {
      window.showTab(false);
      return window.tab.changedAt;
    });
    await waitFor(page, (t) => window.clockSteps.filter(([at]) => at > t).length >= 3, shownAt,
                  'three seconds on the clock after the page is shown', { during: true, timeout: 10000 });

    const steps = await page.evaluate(() => window.clockSteps);
    const whileHidden = steps.filter(([at]) => at > hiddenAt && at <= shownAt);
    assert.deepEqual(whileHidden, [], 'the clock moved while the page was hidden');
    // As after any time nobody looked: the first look adds one second, and
    // the clock goes on a second at a time.
    const afterwards = steps.filter(([at]) => at > shownAt).slice(0, 3);
    assert.deepEqual(afterwards.map(([, time]) => time), [1, 2, 3].map((k) => shownBefore + k));
    assert.equal(afterwards[0][0] - shownAt < 700, true, `the first second ${afterwards[0][0] - shownAt} ms after`);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
}

// Listens in on the audio: each oscillator's start in audio time, with the
// pairing of the audio's clock and the page's that the page read last
// before it (the output's stamp, or the current time as it is heard), and
// each change of the audio's state.
function watchAudio() {
  window.runs = [];
  window.audioStates = [];
  let reads = 0;
  const stampOf = AudioContext.prototype.getOutputTimestamp;
  AudioContext.prototype.getOutputTimestamp = function () {
    const stamp = stampOf.call(this);
    this.stampRead = { contextTime: stamp.contextTime, performanceTime: stamp.performanceTime, read: ++reads };
    return stamp;
  };
  const current = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime');
  Object.defineProperty(BaseAudioContext.prototype, 'currentTime', {
    configurable: true,
    get() {
      const time = current.get.call(this);
      const latency = this.baseLatency + this.outputLatency;
      this.timeRead = { contextTime: time - latency, performanceTime: performance.now(), read: ++reads };
      return time;
    },
  });
  const start = AudioScheduledSourceNode.prototype.start;
  AudioScheduledSourceNode.prototype.start = function (when) {
    const context = this.context;
    const stamp = context.stampRead, time = context.timeRead;
    const pairing = time && (!stamp || time.read > stamp.read) ? time : stamp;
    window.runs.push({ when, pairing, latency: (context.baseLatency + context.outputLatency) * 1000,
                       suspendedAt: context.suspendedAt || 0,
                       soonest: current.get.call(context) + 128 / context.sampleRate });
    return start.call(this, when);
  };
  const Audio = window.AudioContext;
  window.AudioContext = class extends Audio {
    constructor(...options) {
      super(...options);
      this.addEventListener('statechange', () => {
        window.audioStates.push([this.state, performance.now()]);
        if (this.state === 'suspended') this.suspendedAt = performance.now();
      });
    }
  };
}

test('the audio runs only around the clock\'s clicks, and each is heard a fixed time after it was handed',
     { timeout: 60000 }, async () => {
  const page = await browser.newPage();
  await page.addInitScript(watchAudio);
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  await toFirstAnswerField(page);
  // Each click a run of its own: as many runs as clicks once the fifth has
  // started, and never more.
  await waitFor(page, () => {
    const clicks = window.knoopspelTest.tones.filter(([frequency]) => frequency === 250);
    return window.runs.length >= 5 && window.runs.length === clicks.length;
  }, null, 'five clicks, each a run of its own', { during: true, timeout: 15000 });

  const { runs, clicks, states } = await page.evaluate(() => ({
    runs: window.runs,
    clicks: window.knoopspelTest.tones.filter(([frequency]) => frequency === 250),  // [frequency, ticks, perf ms]
    states: window.audioStates,
  }));
  assert.equal(runs.length, clicks.length, 'each click a run of its own');
  // Where the audio clock's start of each click is heard on the page's
  // clock, through the pairing the page had then: 30 ms after the click's
  // start in the program's schedule, plus what the output takes, whatever
  // the audio was doing before.
  // Where the audio took longer than that to run again, the click starts
  // at the next render quantum instead: late, but whole.
  const late = runs.map(({ when, pairing, latency }, i) =>
    pairing.performanceTime + (when - pairing.contextTime) * 1000 - clicks[i][2] - (30 + latency));
  const onTime = runs.map(({ when, soonest }, i) => Math.abs(late[i]) < 0.1 ||
                                                   (late[i] > 0 && Math.abs(when - soonest) < 1e-6));
  assert.equal(onTime.every(Boolean), true, `heard ${late.map((ms) => ms.toFixed(3))} ms late`);
  // A pairing made while the audio ran since it last rested: its clock
  // stands still while it is suspended, so an older one is off by the rest.
  for (const { pairing, suspendedAt } of runs)
    assert.equal(pairing.performanceTime > suspendedAt, true, `a pairing at ${pairing.performanceTime} ms`);
  // The audio rests between the clicks: it is suspended after each one's
  // start in the schedule and running again for the next.
  for (let i = 1; i < clicks.length; ++i) {
    const between = states.filter(([, at]) => at > clicks[i - 1][2] && at < clicks[i][2]).map(([state]) => state);
    assert.equal(between.includes('suspended'), true, `the audio between clicks ${i} and ${i + 1}: ${between}`);
  }
  assert.deepEqual(page.problems, []);
  await page.close();
});

// The page's clocks faked and stepped by the test (Playwright's clock: the
// date, performance.now and the timers): a page at the title with the
// clock stopped `past` ms after a second of the date; keys pressed on it,
// the clock run on `by` ms at a time until `until` holds for the shown time
// on row 21 (null off the answer field), at most `longest` ms.
async function stoppedClockPage(past) {
  const context = await browser.newContext({ viewport: { width: 1300, height: 820 } });
  await context.clock.install({ time: new Date(2027, 0, 4, 12, 0, 0, 0) });
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/?silent`);
  await waitForRow(page, 14, /Druk op een willekeurige toets/);
  const now = () => page.evaluate(() => Date.now());
  await page.clock.pauseAt(Math.ceil((await now()) / 1000) * 1000 + 1000 + past);
  const shownTime = () => page.evaluate(() => {
    const t = window.knoopspelTest;
    return t.cursor.visible && t.cursor.row === 17 ? Number(t.rows[20].slice(70, 76).trim()) : null;
  });
  // The moments (fake ms) at which the time on row 21 changed, with it.
  const runUntil = async (until, by, longest = 10000) => {
    const steps = [];
    let shown = await shownTime();
    for (const end = (await now()) + longest; !until(shown, steps) && (await now()) < end;) {
      await page.clock.runFor(by);
      const time = await shownTime();
      if (time !== shown) steps.push([await now(), time]);
      shown = time;
    }
    return steps;
  };
  // Space at the title, then 1 once the menu waits for it: the menu drops
  // the keys typed before it was drawn.
  const startGame = async () => {
    await press(page, 'Space');
    await waitForRow(page, 16, /Maak Uw keuze/);
    await press(page, '1');
  };
  return { context, page, now, shownTime, runUntil, startGame };
}

// The game counts the time since its start rounded to whole seconds: its
// first second shows half a second after the start, then one each second,
// to within one of the clock's ticks (55 ms), wherever in a second of the
// date it starts (here 0.2 s past one).
test('the game\'s seconds show half a second after its start and then one a second', { timeout: 60000 },
     async () => {
  const { context, page, now, runUntil, startGame } = await stoppedClockPage(200);
  const startedAt = await now();
  await startGame();
  await runUntil((shown) => shown !== null, 1);
  const fieldAt = await now();
  assert.equal(fieldAt - startedAt < 100, true, `the field ${fieldAt - startedAt} ms after the keys`);
  const steps = await runUntil((shown) => shown >= 3, 5);
  assert.deepEqual(steps.map(([, time]) => time), [1, 2, 3]);
  const seconds = steps.map(([at]) => at - fieldAt);
  seconds.forEach((ms, i) => assert.equal(Math.abs(ms - (1000 * i + 500)) <= 60, true, `seconds at ${seconds} ms`));
  assert.deepEqual(page.problems, []);
  await context.close();
});

// A page that could not run for 3.5 s (as a laptop's closed lid leaves it:
// the date moves on, each due timer runs once afterwards): the first look
// adds one second, and the seconds after it come at the same moments of the
// date's second as before.
test('the game clock keeps the date\'s time through 3.5 s in which the page could not run', { timeout: 60000 },
     async () => {
  const { context, page, shownTime, runUntil, startGame } = await stoppedClockPage(300);
  await startGame();
  await runUntil((shown) => shown !== null, 1);
  const before = await runUntil((shown) => shown >= 2, 5);
  await page.clock.fastForward(3500);
  assert.equal(await shownTime(), 3, 'one second added at the first look');
  const after = await runUntil((shown, steps) => steps.length >= 3, 5);
  assert.deepEqual(after.map(([, time]) => time), [4, 5, 6], 'one second a step');
  const phases = [...before, ...after].map(([at]) => at % 1000);
  assert.equal(Math.max(...phases) - Math.min(...phases) <= 60, true, `steps at ${phases} ms into a second`);
  assert.deepEqual(page.problems, []);
  await context.close();
});
