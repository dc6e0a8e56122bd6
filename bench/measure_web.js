// The page's timings in headless Chromium, beside its floor's (a page that
// draws the same title with putImageData, bench/floor_page.html); then in
// Chromium, Firefox and WebKit (tests/web/engines.js) the frame that shows
// the title and the answer field idle, each beside the floor in the same
// engine; run by bench/measure-web.
//   node bench/measure_web.js --floor FLOOR_PAGE TITLE.RGBA [--seconds N] [--frames | --phases | --idle]
// --frames measures the title's frame alone, --phases where the time to it
// goes in each engine, --idle the answer field in every engine alone.
// N is the idle stretch, 5 s unless told; the idle figures beside the floor
// are the medians of nine such stretches, the navigation's of 15 loads each:
// on a shared machine single figures move by a tenth and more.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const web = require(path.join(__dirname, '../tests/web/page.js'));
const engines = require(path.join(__dirname, '../tests/web/engines.js'));

const argumentAfter = (name, offset = 1) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + offset] : undefined;
};
const IdleSeconds = Number(argumentAfter('--seconds') || 5);
const FloorPage = argumentAfter('--floor');
const TitleImage = argumentAfter('--floor', 2);
const Loads = 15;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function row(what, ours, floor, format, goal = '', ratio = floor > 0 ? ours / floor : NaN) {
  ratio = Number.isNaN(ratio) ? '-' : `${ratio.toFixed(2)}x`;
  console.log(`  ${what.padEnd(56)} ${format(ours).padEnd(14)} ${format(floor).padEnd(14)} ${ratio.padEnd(7)} ${goal}`);
}

function header() {
  console.log(`  ${'the page beside its floor'.padEnd(56)} ${'knoopspel'.padEnd(14)} ${'floor'.padEnd(14)} ` +
              `${'ratio'.padEnd(7)} goal`);
}

// The share of one core the page's main thread uses while `during` runs.
async function mainThreadBusy(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const start = await busy();
  const wallStart = Date.now();
  return async () => {
    const used = (await busy()) - start;
    await session.detach();
    return (100 * used) / ((Date.now() - wallStart) / 1000);
  };
}

// Idle CPU of each page over the same stretch.
async function idleCpu(pages, seconds) {
  const finishes = await Promise.all(pages.map(mainThreadBusy));
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return Promise.all(finishes.map((finish) => finish()));
}

// Idle CPU of the page beside the floor's, over `rounds` stretches at the
// same time: the median of each, and the median of the rounds' ratios (a
// load the machine carries during one round weighs on both pages alike).
const IdleRounds = 9;
async function idleBeside(pages, seconds) {
  const ours = [], floors = [], ratios = [];
  for (let round = 0; round < IdleRounds; ++round) {
    const [page, floor] = await idleCpu(pages, seconds);
    ours.push(page);
    floors.push(floor);
    ratios.push(page / floor);
  }
  return [median(ours), median(floors), median(ratios)];
}

// The player's page (build/web, without the tests' hooks) opened at its
// title, through `newPage`: the moment of its last putImageData there (the first draw, and on a
// phone the canvas fitted to the device's pixels in the same task), as the
// page's clock tells it; nothing is drawn on the still title after it.
const watchPuts = () => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...given) {
    put.apply(this, given);
    window.lastPutAt = performance.now();
  };
};
async function playerTitleAt(newPage, server, query = '', prepare = async () => {}) {
  const page = await newPage();
  await prepare(page);
  await page.addInitScript(watchPuts);
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await page.waitForFunction(() => window.lastPutAt !== undefined && document.readyState === 'complete', null,
                             { polling: 20 });
  return { page, drawnAt: await page.evaluate(() => window.lastPutAt) };
}

async function openFloor(browser, server) {
  const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.floorDrawnAt !== undefined, null, { polling: 5 });
  return page;
}

// The first paint with content, the title, as the browser times it.
async function firstPaint(page) {
  const paint = await page.waitForFunction(() => {
    const entry = performance.getEntriesByName('first-contentful-paint')[0];
    return entry && entry.startTime;
  }, null, { polling: 5 });
  return paint.jsonValue();
}

async function toAnswerField(page) {
  await page.keyboard.press('Space');
  await web.waitForRow(page, 16, /Maak Uw keuze/);
  await page.keyboard.press('1');
  await web.waitFor(page, () => window.knoopspelTest.cursor.visible && window.knoopspelTest.cursor.row === 17,
                    null, 'the answer field');
}

async function canvasIsTheTitle(page) {
  return Buffer.compare(await web.canvasBytes(page), fs.readFileSync(TitleImage)) === 0;
}

// The page on a phone (390 x 844 CSS px, touch, device pixel ratio 3) with
// its CPU slowed down four times through the DevTools protocol: navigation
// to the complete title; and tap to changed pixels, from the event that
// presses the key (a tap on the menu line "2." presses at its pointerup, the
// strip's ESC at its pointerdown) to the putImageData that showed the
// instructions or the menu again.
async function phoneFigures(browser, server, playerServer) {
  const url = `http://127.0.0.1:${server.address().port}/?silent`;
  const phone = () => browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
                                          deviceScaleFactor: 3 });
  const slowDown = async (page) => {
    const session = await page.context().newCDPSession(page);
    await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  };
  const openSlowPhone = async () => {
    const context = await phone();
    const page = await context.newPage();
    await slowDown(page);
    await page.goto(url);
    await web.waitForRow(page, 14, /Druk op een willekeurige toets/);
    return { context, page };
  };
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    const context = await phone();
    loads.push((await playerTitleAt(() => context.newPage(), playerServer, '?silent', slowDown)).drawnAt);
    await context.close();
  }
  console.log(`phone, CPU / 4: navigation to the complete title: median ${median(loads).toFixed(0)} ms ` +
              `(of ${loads.map((v) => v.toFixed(0)).join(', ')})`);

  const { context, page } = await openSlowPhone();
  const [screen, escape] = await page.evaluate(() => ['#screen', '#strip [data-key="Escape"]'].map((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }));
  const tapLine = (row) => page.touchscreen.tap(screen.x + screen.width / 2,
                                                screen.y + (row - 0.5) * screen.height / 25);
  await tapLine(1);
  await web.waitForRow(page, 16, /Maak Uw keuze/);
  await page.evaluate(() => {
    window.pressedAt = {};
    for (const type of ['pointerdown', 'pointerup'])
      window.addEventListener(type, (e) => { window.pressedAt[type] = e.timeStamp; }, true);
  });
  const toLine = [], toStrip = [];
  for (let i = 0; i < 10; ++i) {
    await tapLine(13);
    await web.waitForRow(page, 5, /INSTRUKTIES/);
    toLine.push(await page.evaluate(() => window.knoopspelTest.drawnAt - window.pressedAt.pointerup));
    await page.touchscreen.tap(escape.x + escape.width / 2, escape.y + escape.height / 2);
    await web.waitForRow(page, 16, /Maak Uw keuze/);
    toStrip.push(await page.evaluate(() => window.knoopspelTest.drawnAt - window.pressedAt.pointerdown));
  }
  const figures = (values) => `median ${median(values).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms`;
  console.log(`phone, CPU / 4: tap to changed pixels: the menu line "2." ${figures(toLine)}; ` +
              `the strip's ESC ${figures(toStrip)}`);
  await context.close();
}

// The screen reader's share in the answer field, with the accessibility
// tree built as when a screen reader runs: idle CPU with the announcements
// on, off (F9), and with the page told of no present at all, in turns; and
// the reader's own work for one clock second (the time row read, its item
// rewritten, the change looked at), timed over many runs of it.
async function readerIdleCpu(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('Accessibility.enable');
  const states = { on: [], off: [], 'no reader': [] };
  const perSecond = { on: 0, off: 0 };
  const secondsWork = () => page.evaluate(() => {
    const reader = window.knoopspelReader;
    const timeRow = reader.cells.findIndex((row) => /Tijd/.test(row || ''));
    const kept = reader.cells[timeRow];
    const runs = 2000;
    const start = performance.now();
    for (let i = 0; i < runs; ++i) {
      reader.cells[timeRow] = kept.replace(/[0-9](?=[^0-9]*$)/, (d) => (d === '0' ? '1' : '0'));
      reader.rowsPresented(1 << (timeRow - 1));
    }
    return ((performance.now() - start) * 1000) / runs;
  });
  for (let round = 0; round < 5; ++round) {
    states.on.push((await idleCpu([page], IdleSeconds))[0]);
    if (round === 0) perSecond.on = await secondsWork();
    await page.keyboard.press('F9');
    states.off.push((await idleCpu([page], IdleSeconds))[0]);
    if (round === 0) perSecond.off = await secondsWork();
    await page.evaluate(() => {
      const reader = window.knoopspelReader;
      [reader.kept, reader.rowsPresented] = [reader.rowsPresented, () => {}];
    });
    states['no reader'].push((await idleCpu([page], IdleSeconds))[0]);
    await page.evaluate(() => { window.knoopspelReader.rowsPresented = window.knoopspelReader.kept; });
    await page.keyboard.press('F9');
  }
  await session.detach();
  const figures = Object.entries(states).map(([state, values]) => `${state} ${median(values).toFixed(2)} %`);
  console.log(`CPU idle in the answer field with a screen reader, median of 5: ${figures.join(', ')} of a core`);
  console.log(`the reader's work for one clock second: ${perSecond.on.toFixed(1)} µs with the announcements on, ` +
              `${perSecond.off.toFixed(1)} µs off (${((perSecond.on - perSecond.off) / 1e4).toFixed(4)} % of a core more)`);
}

// Put first into the player's page and the floor's, in every engine: the
// moment of the title's draw (the last putImageData before the next
// animation frame: on a phone the canvas fitted to the device's pixels in
// the same task) and of the frame that shows it, the first animation frame
// after the draw: its start, and its end, the first task after it (a
// message posted from it or a timer set from it, whichever comes first),
// once the frame's style, layout and paint are done, and before any timer
// the page sets in the same frame (this animation frame callback comes
// first). Each on the page's clock, from the navigation's start.
const FrameWatch = `(() => {
  const title = window.benchTitle = { drawnAt: 0, frameAt: 0, shownAt: 0 };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    put.apply(this, arguments);
    if (title.frameAt) return;
    const first = !title.drawnAt;
    title.drawnAt = performance.now();
    if (first) requestAnimationFrame(() => {
      title.frameAt = performance.now();
      const shown = () => { title.shownAt = title.shownAt || performance.now(); };
      const channel = new MessageChannel();
      channel.port1.onmessage = shown;
      channel.port2.postMessage(0);
      setTimeout(shown);
    });
  };
})();`;

// A folder with the player's page (as player.html: the engines' server
// gives the tests' page for knoopspel.html) and the floor's, served with
// the frame watch put first into both, and removed when the server stops.
// The page's service worker is left out, so that each load is a first
// visit's, in WebKit's one window too.
async function frameServer() {
  const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'knoopspel-frames-'));
  fs.copyFileSync(web.PlayerPage, path.join(folder, 'player.html'));
  fs.copyFileSync(FloorPage, path.join(folder, 'floor.html'));
  const server = await engines.startServer(folder);
  server.init = FrameWatch;
  const stop = server.stop;
  server.stop = async () => {
    await stop();
    fs.rmSync(folder, { recursive: true, force: true });
  };
  return server;
}

async function loadTimes(engine, url, options, prepare) {
  const page = await engine.open(null, options);
  try {
    if (prepare) await prepare(page);
    await page.goto(url);
    return await page.waitFor(() => window.benchTitle && window.benchTitle.shownAt && window.benchTitle, null,
                              'the title\'s frame');
  } finally {
    await page.close();
  }
}

// The page and the floor loaded in turn, `loads` times each: the medians
// of the draw, the frame's start and its end, and the median of the ratios
// of each pair of loads (a load the machine carries meanwhile weighs on
// both alike).
async function framesBeside(engine, server, { page, floor, options, prepare, loads = Loads }) {
  const pages = [], floors = [];
  for (let i = 0; i < loads; ++i) {
    pages.push(await loadTimes(engine, server.url(page), options, prepare));
    floors.push(await loadTimes(engine, server.url(floor), options, prepare));
  }
  return Object.fromEntries(['drawnAt', 'frameAt', 'shownAt'].map((moment) => [moment, [
    median(pages.map((f) => f[moment])), median(floors.map((f) => f[moment])),
    median(pages.map((f, i) => f[moment] / floors[i][moment]))]]));
}

// Where the time to the title's frame goes, in every engine: besides the
// frame watch, the moments at which the page's parser reached its head,
// the loader began to unpack the program, the program stood unpacked, the
// WebAssembly was compiled (from the start of the compile, which comes once
// the runtime's script has been compiled and has set the page up) and
// instantiated, and the program handed its first screen to the page; for
// the floor the moment it began to decode its picture's data. Each on the
// page's clock, from the navigation's start; a step the page does not take
// is left out.
const PhaseWatch = `(() => {
  const phases = window.benchPhases = { head: performance.now() };
  const mark = (name) => { if (phases[name] === undefined) phases[name] = performance.now(); };
  const Unpack = window.DecompressionStream;
  if (Unpack) window.DecompressionStream = function (format) { mark('unpacking'); return new Unpack(format); };
  const decode = window.atob;
  window.atob = function (text) { mark('decoding'); return decode(text); };
  Object.defineProperty(window, 'knoopspelProgram', { configurable: true, set(program) {
    mark('unpacked');
    Object.defineProperty(window, 'knoopspelProgram', { value: program, writable: true, configurable: true });
  } });
  const Module = WebAssembly.Module, Instance = WebAssembly.Instance;
  WebAssembly.Module = function (bytes) { mark('compiling'); const made = new Module(bytes); mark('compiled'); return made; };
  WebAssembly.Module.prototype = Module.prototype;
  WebAssembly.Instance = function (module, imports) { const made = new Instance(module, imports); mark('instantiated'); return made; };
  WebAssembly.Instance.prototype = Instance.prototype;
  let page;
  Object.defineProperty(window, 'KnoopspelPage', { configurable: true, get: () => page, set(value) {
    page = value;
    const show = page.show;
    page.show = function () { mark('handed'); return show.apply(this, arguments); };
  } });
})();`;
const Phases = [
  ['head', 'the parser at the head'], ['decoding', 'decoding the picture'], ['unpacking', 'unpacking the program'],
  ['unpacked', 'the program unpacked'], ['compiling', 'the runtime set up, compiling'], ['compiled', 'compiled'],
  ['instantiated', 'instantiated'], ['handed', 'the first screen handed to the page'], ['drawnAt', 'drawn (put)'],
  ['frameAt', 'its frame starts'], ['shownAt', 'its frame ends'],
];

async function phaseTimes(engine, url) {
  const page = await engine.open(null);
  try {
    await page.goto(url);
    return await page.waitFor(() => window.benchTitle && window.benchTitle.shownAt &&
                                     Object.assign({}, window.benchPhases, window.benchTitle), null, 'the title\'s frame');
  } finally {
    await page.close();
  }
}

async function titlePhases() {
  const server = await frameServer();
  server.init = `${PhaseWatch}\n${FrameWatch}`;
  try {
    for (const engine of await engines.launchEngines()) {
      const loads = { 'knoopspel': [], 'floor': [] };
      for (let i = 0; i < Loads; ++i) {
        loads.knoopspel.push(await phaseTimes(engine, server.url('player.html')));
        loads.floor.push(await phaseTimes(engine, server.url('floor.html')));
      }
      console.log(`  ${engine.name}, median of ${Loads}, ms from the navigation's start (the step from the one before):`);
      for (const [name, times] of Object.entries(loads)) {
        const known = Phases.filter(([phase]) => times.every((load) => load[phase] !== undefined));
        const figures = known.map(([phase, what], i) => {
          const step = i === 0 ? '' : ` (+${median(times.map((load) => load[phase] - load[known[i - 1][0]])).toFixed(1)})`;
          return `${what} ${median(times.map((load) => load[phase])).toFixed(1)}${step}`;
        });
        console.log(`    ${name}: ${figures.join(', ')}`);
      }
    }
  } finally {
    await engines.closeEngines();
    await server.stop();
  }
}

// The title's frame in every engine (KNOOPSPEL_ENGINES, all three unless
// told), each beside the floor in the same engine: a desktop tab of 1300 x
// 820; and in Chromium the phone (390 x 844 CSS px, touch, device pixel
// ratio 3, the CPU slowed down four times) beside the floor that draws in
// device pixels.
async function titleFrames() {
  const server = await frameServer();
  const ms = (value) => `${value.toFixed(1)} ms`;
  try {
    for (const engine of await engines.launchEngines()) {
      const rows = (name, figures, goal) => {
        row(`${name}: the title drawn`, ...figures.drawnAt.slice(0, 2), ms, '', figures.drawnAt[2]);
        row(`${name}: its frame starts`, ...figures.frameAt.slice(0, 2), ms, '', figures.frameAt[2]);
        row(`${name}: the frame that shows it`, ...figures.shownAt.slice(0, 2), ms, goal, figures.shownAt[2]);
      };
      rows(`${engine.name}, median of ${Loads}`,
           await framesBeside(engine, server, { page: 'player.html', floor: 'floor.html' }), '<= 1.1');
      if (engine.name !== 'chromium') continue;
      const phone = { width: 390, height: 844, deviceScale: 3, touch: true };
      const slowDown = async (opened) => {
        const session = await opened.context.newCDPSession(opened.page);
        await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      };
      rows(`phone, CPU / 4, median of ${Loads}`,
           await framesBeside(engine, server, { page: 'player.html?silent', floor: 'floor.html?device', options: phone,
                                                prepare: slowDown }), '<= 1.2');
    }
  } finally {
    await engines.closeEngines();
    await server.stop();
  }
}

// The CPU time (s) of the processes of the engine `name` started by this
// bench: the browser (or its driver) among this process's children, and
// every process below it. Read from /proc, the same way in every engine.
const Roots = { chromium: /chrom/, firefox: /firefox/, webkit: /WebKitWebDriv/ };
function engineCpuSeconds(name) {
  const processes = fs.readdirSync('/proc').filter((entry) => /^[0-9]+$/.test(entry)).map((pid) => {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      return { pid: Number(pid), parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]),
               command: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) };
    } catch {
      return null;  // ended meanwhile
    }
  }).filter(Boolean);
  const tree = new Set(processes.filter((p) => p.parent === process.pid && Roots[name].test(p.command)).map((p) => p.pid));
  for (let grown = true; grown;) {
    grown = false;
    for (const p of processes) if (!tree.has(p.pid) && tree.has(p.parent)) grown = tree.add(p.pid);
  }
  const ticks = processes.filter((p) => tree.has(p.pid)).reduce((sum, p) => sum + p.ticks, 0);
  return ticks / 100;  // USER_HZ
}

async function engineIdle(engine, seconds) {
  const before = engineCpuSeconds(engine.name);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return (100 * (engineCpuSeconds(engine.name) - before)) / seconds;
}

// The answer field idle in every engine beside the floor's: the CPU of the
// engine's processes (all of them, the browser's own included) while the
// game (silent, as the floor is) waits in the answer field, then while the
// floor's clock and cursor run, one page open at a time, in turns.
async function answerFieldIdle() {
  const server = await engines.startServer();
  const floorServer = await frameServer();
  const percent = (value) => `${value.toFixed(2)} %`;
  const rounds = 5;
  try {
    for (const engine of await engines.launchEngines()) {
      const ours = [], floors = [];
      for (let round = 0; round < rounds; ++round) {
        const page = await engine.open(server.url('knoopspel.html?silent'));
        const rows = (row, pattern) => page.waitFor(([r, p]) => window.knoopspelTest && window.knoopspelTest.waitingForKey &&
                                                    new RegExp(p).test(window.knoopspelTest.rows[r]), [row, pattern], `row ${row}`);
        await rows(14, 'Druk op een willekeurige toets');
        await page.keys(['Space']);
        await rows(16, 'Maak Uw keuze');
        await page.keys(['1']);
        await page.waitFor(() => window.knoopspelTest.cursor.visible && window.knoopspelTest.cursor.row === 17, null,
                           'the answer field');
        ours.push(await engineIdle(engine, IdleSeconds));
        await page.close();
        const floor = await engine.open(floorServer.url('floor.html'));
        await floor.waitFor(() => window.floorDrawnAt !== undefined, null, 'the floor');
        await floor.keys(['Space']);
        floors.push(await engineIdle(engine, IdleSeconds));
        await floor.close();
      }
      row(`${engine.name}: answer field idle, all its processes, median of ${rounds} x ${IdleSeconds} s`,
          median(ours), median(floors), percent, '<= 1.2', median(ours.map((v, i) => v / floors[i])));
    }
  } finally {
    await engines.closeEngines();
    await server.stop();
    await floorServer.stop();
  }
}

async function main() {
  if (!FloorPage || !TitleImage) {
    console.error('usage: node bench/measure_web.js --floor FLOOR_PAGE TITLE.RGBA [--seconds N] [--frames | --phases | --idle]');
    process.exit(2);
  }
  if (process.argv.includes('--frames')) {
    header();
    return titleFrames();
  }
  if (process.argv.includes('--phases')) return titlePhases();
  if (process.argv.includes('--idle')) {
    header();
    return answerFieldIdle();
  }
  const sizes = [web.PlayerPage, FloorPage].map((file) => {
    const bytes = fs.readFileSync(file);
    return { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
  const server = await web.startServer();
  const playerServer = await web.startServer(web.PlayerPage);
  const floorServer = await web.startServer(FloorPage);
  const browser = await web.launch();
  try {
    header();
    const bytes = (value) => `${value} B`;
    row('size of the page, raw', sizes[0].raw, sizes[1].raw, bytes, '<= 101,123 B');
    row('size of the page, gzip -9', sizes[0].gzip, sizes[1].gzip, bytes, '<= 44,834 B');

    // Navigation to the complete title: the moment of the draw that showed
    // it, the game and the floor in turn; and to the first paint, the frame
    // that shows it (the page's layout and the browser's frame included).
    const loads = [];
    const floorLoads = [];
    const paints = [];
    const floorPaints = [];
    let samePixels = true;
    for (let i = 0; i < Loads; ++i) {
      const { page, drawnAt } = await playerTitleAt(() => browser.newPage({ viewport: { width: 1300, height: 820 } }),
                                                    playerServer);
      loads.push(drawnAt);
      paints.push(await firstPaint(page));
      samePixels = samePixels && await canvasIsTheTitle(page);
      await page.close();
      const floor = await openFloor(browser, floorServer);
      floorLoads.push(await floor.evaluate(() => window.floorDrawnAt));
      floorPaints.push(await firstPaint(floor));
      samePixels = samePixels && await canvasIsTheTitle(floor);
      await floor.close();
    }
    const ms = (value) => `${value.toFixed(1)} ms`;
    row(`navigation to the complete title, median of ${Loads}`, median(loads), median(floorLoads), ms, '<= 1.3');
    row(`navigation to the first paint, median of ${Loads}`, median(paints), median(floorPaints), ms);
    console.log(`  both titles are the renderer's image, pixel for pixel: ${samePixels ? 'yes' : 'NO'}`);

    // Idle beside the floor, which makes no sound: the game silent, as the
    // same visible work; then the answer field with its sound on, a click
    // each second, for which the audio is resumed and suspended again.
    const page = await web.openTitle(browser, server, '?silent');
    const floor = await openFloor(browser, floorServer);
    const percent = (value) => `${value.toFixed(2)} %`;
    const idleRow = (what, [ours, floors, ratio], goal) =>
      row(`main thread idle ${what}, ${IdleRounds} x ${IdleSeconds} s`, ours, floors, percent, goal, ratio);
    idleRow('at the title', await idleBeside([page, floor], IdleSeconds));
    await toAnswerField(page);
    await floor.keyboard.press('Space');
    idleRow('in the answer field', await idleBeside([page, floor], IdleSeconds), '<= 1.2');
    const sounding = await web.openTitle(browser, server);
    await toAnswerField(sounding);
    idleRow('in the answer field with sound', await idleBeside([sounding, floor], IdleSeconds));
    await sounding.close();
    await floor.close();
    await readerIdleCpu(page);

    // Key press to changed pixels: from the keydown's time stamp to the
    // putImageData that showed the typed letter, and to the next frame.
    await page.evaluate(() => {
      window.keyAt = 0;
      window.addEventListener('keydown', (e) => { window.keyAt = e.timeStamp; });
    });
    const drawn = [];
    const framed = [];
    for (let i = 0; i < 20; ++i) {
      const before = await page.evaluate(() => window.knoopspelTest.rows[16]);
      await page.keyboard.press(i % 2 ? 'Backspace' : 'A');
      await page.waitForFunction((b) => window.knoopspelTest.rows[16] !== b, before, { polling: 5 });
      const [toDraw, toFrame] = await page.evaluate(() => new Promise((resolve) => {
        const drawAt = window.knoopspelTest.drawnAt;
        requestAnimationFrame(() => resolve([drawAt - window.keyAt, performance.now() - window.keyAt]));
      }));
      drawn.push(toDraw);
      framed.push(toFrame);
      await page.waitForTimeout(60);
    }
    console.log(`  key press to changed pixels: median ${median(drawn).toFixed(1)} ms to putImageData, ` +
                `max ${Math.max(...drawn).toFixed(1)} ms; ${median(framed).toFixed(1)} ms to the next frame`);

    // The end prompt: answer every pair by F1.
    for (let pair = 1; pair <= 10; ++pair) {
      await web.waitFor(page, (n) => window.knoopspelTest.cursor.visible && window.knoopspelTest.cursor.row === 17 &&
                                     Number(window.knoopspelTest.rows[20].slice(15, 21).trim()) === n,
                        pair, `pair ${pair}`, { timeout: 30000 });
      await page.keyboard.press('F1');
    }
    await web.waitForRow(page, 24, /Druk op ESCAPE/, { timeout: 30000 });
    const [endCpu] = await idleCpu([page], IdleSeconds);
    console.log(`  main thread idle at the end prompt, ${IdleSeconds} s: ${endCpu.toFixed(2)} % of a core`);
    await page.close();

    await phoneFigures(browser, server, playerServer);
  } finally {
    await browser.close();
    server.close();
    playerServer.close();
    floorServer.close();
  }
  console.log('the frame that shows the title, each engine beside the floor in the same engine ' +
              '(the ratio the median of the pairs of loads\')');
  await titleFrames();
  console.log('the answer field idle in every engine');
  await answerFieldIdle();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
