// The page in every browser engine, behind one small interface: Chromium
// through playwright-core, Firefox ESR through WebDriver BiDi
// (puppeteer-core), WebKitGTK through WebKitWebDriver (MiniBrowser on an
// X server of its own). A test opens a page, presses real keys, touches,
// evaluates and takes screenshots the same way in each; what an engine
// cannot do here it says in `can`, and the test says so and runs the rest.
// Also the test server the engines share: the build's files, a folder that
// lists itself, an error answer, a stalled answer or no network at all.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const path = require('node:path');

const Root = path.resolve(__dirname, '../..');
const WebFolder = process.env.KNOOPSPEL_WEB || path.join(Root, 'build/web');
// The page itself is the tests' build of it (the player's page with the
// tests' hooks); the files beside it are the player's.
const TestPage = process.env.KNOOPSPEL_PAGE || path.join(Root, 'build/web-test/knoopspel.html');
const Engines = (process.env.KNOOPSPEL_ENGINES || 'chromium,firefox,webkit').split(',').filter(Boolean);
const ChromiumPath = process.env.KNOOPSPEL_CHROMIUM || '/usr/bin/chromium';
const FirefoxPath = process.env.KNOOPSPEL_FIREFOX || '/usr/bin/firefox-esr';
const WebKitDriverPath = process.env.KNOOPSPEL_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MiniBrowserPath = process.env.KNOOPSPEL_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// What every page gets before its own scripts: its uncaught errors and
// unhandled rejections kept in window.pageProblems, in every engine alike.
const ProblemRecorder = `window.pageProblems = [];
addEventListener('error', (e) => pageProblems.push(String(e.message)));
addEventListener('unhandledrejection', (e) => pageProblems.push(String(e.reason)));`;

// A static server for a folder (the build's, or an unpacked zip's) on a
// free port of 127.0.0.1. `server.mode` says how it answers: 'files' (the
// folder's files; the folder's own address gives index.html where there is
// one, else a listing, as Python's and Apache's servers do), 'error' (503
// to everything), 'stall' (takes the request and never answers), 'down'
// (drops the connection, as no network does). `server.init` is script put
// first into every page served. `server.served` counts the answers.
function startServer(folder = WebFolder) {
  const server = http.createServer((request, response) => {
    const mode = server.mode;
    if (mode === 'down') return request.socket.destroy();
    if (mode === 'stall') return server.stalled.push(response);
    if (mode === 'error') {
      response.writeHead(503, { 'Content-Type': 'text/html' });
      return response.end('<h1>503 Service Unavailable</h1>');
    }
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname.slice(1));
    const file = name === 'knoopspel.html' ? TestPage : path.join(folder, name === '' ? 'index.html' : name);
    if (name.includes('..') || name.includes('/')) {
      response.writeHead(404);
      return response.end();
    }
    if (name === '' && !fs.existsSync(file)) {
      const items = fs.readdirSync(folder).map((f) => `<li><a href="${f}">${f}</a></li>`).join('');
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      return response.end(`<!doctype html><title>Directory listing for /</title><h1>Directory listing for /</h1><ul>${items}</ul>`);
    }
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      return response.end();
    }
    const type = Types[path.extname(file)] || 'application/octet-stream';
    let body = fs.readFileSync(file);
    if (type.startsWith('text/html')) {
      const head = `<script>${ProblemRecorder}\n${server.init || ''}</script>`;
      body = Buffer.from(body.toString('utf8').replace(/<head>/i, (h) => h + head));
    }
    response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    response.end(body);
  });
  server.mode = 'files';
  server.init = '';
  server.stalled = [];
  server.url = (name = '') => `http://127.0.0.1:${server.address().port}/${name}`;
  server.stop = () => new Promise((resolve) => {
    for (const response of server.stalled) response.destroy();
    server.closeAllConnections();
    server.close(resolve);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// How long a page may take to load, in every engine.
const LoadPatience = 15000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `condition` until it holds, `timeout` ms at most.
async function until(condition, what, timeout = 15000, every = 20) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${timeout} ms`);
    await sleep(every);
  }
}

// A page function with its argument as the source of one expression.
const call = (fn, arg) => `(${fn})(${JSON.stringify(arg === undefined ? null : arg)})`;

// A script the driver had no answer for: WebKitWebDriver got an empty
// reply from the page's web process (on a busy machine, now and then), so
// the script may or may not have run.
const gotNoAnswer = (error) => /Could not parse script result/.test(error.message);

// What each engine does of the page's own calls: a page with evaluate,
// read, keys, touches, screenshot, goto and close.
class Page {
  constructor(engine) {
    this.engine = engine;
  }

  // Evaluates `fn(arg)`, a script that only reads the page: one that got no
  // answer is asked again (it changed nothing), `tries` times at most, and
  // says so each time. A page that is gone fails the next try.
  async read(fn, arg, tries = 3) {
    for (let attempt = 1; ; ++attempt) {
      try {
        return await this.evaluate(fn, arg);
      } catch (error) {
        if (!gotNoAnswer(error) || attempt >= tries) throw error;
        console.warn(`${this.engine.name}: a read of the page got no answer (${error.message}); asking again`);
      }
    }
  }

  async problems() {
    return (await this.read(() => window.pageProblems || [])) || [];
  }

  // Waits until `fn(arg)` in the page (a script that only reads it) is
  // truthy; returns its value.
  async waitFor(fn, arg, what = 'the condition', timeout = 15000) {
    return until(async () => {
      try {
        return await this.read(fn, arg);
      } catch (error) {
        if (/context|navigat|destroyed|detached|reload|stale/i.test(error.message)) return null;  // a page still loading
        throw error;
      }
    }, `${this.engine.name}: ${what}`, timeout);
  }
}

// Chromium: a context of its own for each page, so that its size, scale,
// touch and service worker start afresh.
class ChromiumPage extends Page {
  static async open(engine, url, options) {
    const page = new ChromiumPage(engine);
    page.context = await engine.browser.newContext({
      viewport: { width: options.width, height: options.height }, deviceScaleFactor: options.deviceScale || 1,
      hasTouch: !!options.touch, isMobile: !!options.touch,
    });
    page.page = await page.context.newPage();
    if (url) await page.goto(url);
    return page;
  }

  async goto(url) {
    await this.page.goto(url, { timeout: LoadPatience }).catch((error) => {
      if (!/ERR_ABORTED|interrupted/.test(error.message)) throw error;
    });
  }
  evaluate(fn, arg) {
    return this.page.evaluate(call(fn, arg));
  }
  async keys(names) {
    for (const name of names) await this.page.keyboard.press(name);
  }
  // Touches, each step {down: finger, x, y}, {up: finger} or {pause: ms}.
  // Chromium's touch events through CDP lift every finger at once (a
  // finger left out of a touchMove stays down), so `can.liftOneOfTwo` is
  // false.
  async touch(steps) {
    const session = this.cdp || (this.cdp = await this.context.newCDPSession(this.page));
    const fingers = this.fingers || (this.fingers = new Map());
    const points = () => [...fingers].map(([id, p]) => ({ id, x: p.x, y: p.y }));
    for (const step of steps) {
      if (step.pause) {
        await sleep(step.pause);
      } else if ('down' in step) {
        fingers.set(step.down, { x: step.x, y: step.y });
        await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points() });
      } else {
        fingers.delete(step.up);
        if (fingers.size) throw new Error('chromium: one finger of several cannot be lifted through CDP');
        await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      }
    }
  }
  screenshot() {
    return this.page.screenshot();
  }
  // The browser's tabs and windows this page's context has open.
  async windows() {
    return this.context.pages().length;
  }
  async close() {
    await this.context.close();
  }
}

// Firefox through WebDriver BiDi: a user context of its own for each page.
class FirefoxPage extends Page {
  static async open(engine, url, options) {
    const page = new FirefoxPage(engine);
    page.context = await engine.browser.createBrowserContext();
    page.page = await page.context.newPage();
    await page.page.setViewport({ width: options.width, height: options.height,
                                  deviceScaleFactor: options.deviceScale || 1 });
    if (url) await page.goto(url);
    return page;
  }

  async goto(url) {
    await this.page.goto(url, { timeout: LoadPatience }).catch((error) => {
      if (!/NS_BINDING_ABORTED/.test(error.message)) throw error;
    });
  }
  evaluate(fn, arg) {
    return this.page.evaluate(call(fn, arg));
  }
  async keys(names) {
    for (const name of names) await this.page.keyboard.press(name === 'Space' ? ' ' : name);
  }
  async touch(steps) {
    const fingers = this.fingers || (this.fingers = new Map());
    for (const step of steps) {
      if (step.pause) await sleep(step.pause);
      else if ('down' in step) fingers.set(step.down, await this.page.touchscreen.touchStart(step.x, step.y));
      else await fingers.get(step.up).end();
    }
  }
  screenshot() {
    return this.page.screenshot();
  }
  async windows() {
    return (await this.context.pages()).length;
  }
  async close() {
    await this.context.close();
  }
}

// WebKit's keys as WebDriver codes them.
const WebDriverKeys = {
  Space: ' ', Enter: '\uE007', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004', Delete: '\uE017',
  Insert: '\uE016', Home: '\uE011', End: '\uE010', ArrowLeft: '\uE012', ArrowRight: '\uE014', ArrowUp: '\uE013',
  ArrowDown: '\uE015', F1: '\uE031', F2: '\uE032', F4: '\uE034', F8: '\uE038', F9: '\uE039',
};

// WebKitGTK through WebKitWebDriver: one MiniBrowser window for the file,
// sized for each page (its toolbar taken off) and navigated afresh.
class WebKitPage extends Page {
  static async open(engine, url, options) {
    const page = new WebKitPage(engine);
    await engine.command('POST', '/url', { url: 'about:blank' });
    const [innerWidth, innerHeight] = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
    const rect = await engine.command('GET', '/window/rect');
    await engine.command('POST', '/window/rect', {
      width: options.width + rect.width - innerWidth, height: options.height + rect.height - innerHeight });
    if (url) await page.goto(url);
    return page;
  }

  async goto(url) {
    await this.engine.command('POST', '/url', { url });
  }
  // The value comes back as JSON the page made itself, a plain string to
  // the driver.
  evaluate(fn, arg) {
    return this.engine.command('POST', '/execute/async', {
      script: `const done = arguments[0];
               Promise.resolve().then(() => ${call(fn, arg)})
                 .then((v) => JSON.stringify({ v }), (e) => JSON.stringify({ e: String(e) }))
                 .then(done, (e) => done(JSON.stringify({ e: String(e) })));`,
      args: [],
    }).then((answer) => {
      const result = JSON.parse(answer);
      if ('e' in result) throw new Error(result.e);
      return result.v;
    });
  }
  async keys(names) {
    const actions = [];
    for (const name of names) {
      const value = WebDriverKeys[name] || name;
      actions.push({ type: 'keyDown', value }, { type: 'keyUp', value });
    }
    await this.engine.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }
  async screenshot() {
    return Buffer.from(await this.engine.command('GET', '/screenshot'), 'base64');
  }
  async windows() {
    return (await this.engine.command('GET', '/window/handles')).length;
  }
  async close() {
    await this.engine.command('POST', '/url', { url: 'about:blank' }).catch(() => {});
  }
}

// A sound server of the file's own (PulseAudio with a sink that plays
// into nothing), so that every engine's audio runs as on a desktop; null
// where there is no pulseaudio.
let sound = null;
async function startSoundServer() {
  const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'knoopspel-sound-'));
  const socket = path.join(folder, 'native');
  const server = spawn('pulseaudio', [
    '-n', '--daemonize=no', '--exit-idle-time=-1', '--disable-shm=yes', '--use-pid-file=no',
    '-L', 'module-null-sink sink_name=knoopspel', '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
  ], { stdio: 'ignore', env: { ...process.env, HOME: folder, XDG_RUNTIME_DIR: folder } });
  const ended = new Promise((resolve) => {
    server.on('error', resolve);
    server.on('exit', resolve);
  });
  const ready = await Promise.race([until(() => fs.existsSync(socket), 'the sound server', 10000).catch(() => false),
                                    ended.then(() => false)]);
  if (!ready) {
    server.kill();
    return null;
  }
  return { env: { PULSE_SERVER: `unix:${socket}` }, stop: () => server.kill() };
}
const soundEnv = () => ({ ...process.env, ...(sound ? sound.env : {}) });

// Starts `name`'s browser (or its driver); close() ends what was started.
async function launch(name) {
  if (name === 'chromium') {
    const { chromium } = require('playwright-core');
    const browser = await chromium.launch({ executablePath: ChromiumPath, headless: true, args: ['--no-sandbox'],
                                            env: soundEnv() });
    return {
      name, browser, can: { touch: true, liftOneOfTwo: false, deviceScale: true },
      open: (url, options = {}) => ChromiumPage.open(engineOf(name), url, withSize(options)),
      close: () => browser.close(),
    };
  }
  if (name === 'firefox') {
    const puppeteer = require('puppeteer-core');
    const browser = await puppeteer.launch({
      browser: 'firefox', protocol: 'webDriverBiDi', executablePath: FirefoxPath, headless: true, env: soundEnv(),
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
    });
    return {
      name, browser, can: { touch: true, liftOneOfTwo: true, deviceScale: true },
      open: (url, options = {}) => FirefoxPage.open(engineOf(name), url, withSize(options)),
      close: () => browser.close(),
    };
  }
  if (name === 'webkit') return launchWebKit();
  throw new Error(`no engine ${name}`);
}

const launched = new Map();
const engineOf = (name) => launched.get(name);
const withSize = (options) => ({ width: 1300, height: 820, ...options });

// An X server of its own: the display number it reports on a pipe.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let text = '';
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve({ process: xvfb, display: `:${text.trim()}` });
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}

async function launchWebKit() {
  const xvfb = await startXvfb();
  const port = await freePort();
  const driver = spawn(WebKitDriverPath, [`--port=${port}`], {
    stdio: 'ignore', env: { ...soundEnv(), DISPLAY: xvfb.display, GDK_BACKEND: 'x11' } });
  const base = `http://127.0.0.1:${port}`;
  const request = async (method, url, body) => {
    const response = await fetch(base + url, {
      method, headers: { 'Content-Type': 'application/json' }, body: body ? JSON.stringify(body) : undefined });
    const answer = await response.json();
    if (answer.value && answer.value.error) throw new Error(`WebKitWebDriver ${url}: ${answer.value.message}`);
    return answer.value;
  };
  await until(() => request('GET', '/status').then((s) => s.ready, () => false), 'WebKitWebDriver started', 15000, 50);
  const session = await request('POST', '/session', { capabilities: { alwaysMatch: {
    'webkitgtk:browserOptions': { binary: MiniBrowserPath, args: ['--automation'] },
    timeouts: { script: 30000, pageLoad: LoadPatience },
  } } });
  const engine = {
    name: 'webkit', can: { touch: false, liftOneOfTwo: false, deviceScale: false },
    command: (method, url, body) => request(method, `/session/${session.sessionId}${url}`, body),
    open: (url, options = {}) => WebKitPage.open(engine, url, withSize(options)),
    close: async () => {
      await request('DELETE', `/session/${session.sessionId}`).catch(() => {});
      driver.kill();
      xvfb.process.kill();
    },
  };
  return engine;
}

// Starts each engine the tests run in (KNOOPSPEL_ENGINES, by default all
// three), one browser each for the file; `engines.close()` ends them all.
async function launchEngines() {
  sound = await startSoundServer();
  const engines = [];
  for (const name of Engines) {
    const engine = await launch(name);
    launched.set(name, engine);
    engines.push(engine);
  }
  return engines;
}

async function closeEngines() {
  for (const engine of launched.values()) await engine.close().catch(() => {});
  launched.clear();
  if (sound) sound.stop();
  sound = null;
}

// A screenshot's pixels: { width, height, rgba } from an 8-bit RGB or RGBA
// PNG, as every engine's screenshot is.
function decodePng(png) {
  const zlib = require('node:zlib');
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('an unusual PNG');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? line[i - channels] : 0, up = previous[i], corner = i >= channels ? previous[i - channels] : 0;
      const guess = left + up - corner;
      const near = Math.abs(guess - left) <= Math.abs(guess - up) && Math.abs(guess - left) <= Math.abs(guess - corner) ? left
                 : Math.abs(guess - up) <= Math.abs(guess - corner) ? up : corner;
      line[i] = (line[i] + [0, left, up, (left + up) >> 1, near][filter]) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let c = 0; c < 3; ++c) rgba[(y * width + x) * 4 + c] = line[x * channels + c];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, rgba };
}

module.exports = { Engines, WebFolder, startServer, launchEngines, closeEngines, until, sleep, decodePng };
