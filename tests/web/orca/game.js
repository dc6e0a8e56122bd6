// A whole game played through Orca, as a blind player plays it: the page in
// a real browser (Chromium or Firefox) on the desktop that tests/web/orca/
// session starts, real key presses (xdotool), and what Orca speaks read from
// its debug log (its "SPEECH OUTPUT:" lines). No Orca command is pressed.
//   tests/web/orca/session node tests/web/orca/game.js chromium|firefox
// KNOOPSPEL_ORCA_TRANSCRIPT names a file for all that Orca said.
'use strict';
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const Root = path.resolve(__dirname, '../../..');
const PageFile = process.env.KNOOPSPEL_PAGE || path.join(Root, 'build/web/knoopspel.html');
const Session = process.env.KNOOPSPEL_SESSION;
const OrcaLog = process.env.KNOOPSPEL_ORCA_LOG;
const Wait = 20000;  // ms for anything Orca is to say
const Idle = 5000;   // ms of silence while the player thinks

const Numbers = ['nul', 'één', 'twee', 'drie', 'vier', 'vijf', 'zes', 'zeven', 'acht', 'negen', 'tien', 'elf',
                 'twaalf', 'dertien', 'veertien', 'vijftien'];
const letters = (n) => (n === 1 ? 'één letter' : `${Numbers[n]} letters`);

// The built-in word table: prefix, common part and suffix, row by row.
function wordTable() {
  const text = fs.readFileSync(path.join(Root, 'src/words/word_list.inc'), 'utf8').replace(/\/\/.*$/gm, '');
  const words = Array.from(text.matchAll(/"([^"]*)"/g), (m) => m[1]);
  const table = [];
  for (let i = 0; i + 2 < words.length; i += 3) table.push(words.slice(i, i + 3));
  return table;
}

// The browser's program and its arguments, on a profile of the session's
// own; a second start with the same profile hands its address to the first.
function browserCommand(which) {
  const profile = path.join(Session, which);
  fs.mkdirSync(profile, { recursive: true });
  if (which === 'chromium') {
    const args = ['--force-renderer-accessibility', `--user-data-dir=${profile}`, '--no-first-run',
                  '--no-default-browser-check', '--disable-features=Translate', '--password-store=basic',
                  '--disable-gpu', '--window-position=0,0', '--window-size=1300,850'];
    if (process.getuid() === 0) args.unshift('--no-sandbox');
    return [process.env.KNOOPSPEL_CHROMIUM || 'chromium', args];
  }
  // A fresh profile that asks nothing and opens nothing but the page.
  fs.writeFileSync(path.join(profile, 'user.js'), [
    ['browser.shell.checkDefaultBrowser', false], ['datareporting.policy.dataSubmissionEnabled', false],
    ['browser.aboutwelcome.enabled', false], ['startup.homepage_welcome_url', ''],
    ['browser.startup.homepage_override.mstone', 'ignore'], ['toolkit.telemetry.reportingpolicy.firstRun', false],
    ['app.update.disabledForTesting', true], ['browser.translations.automaticallyPopup', false],
    ['browser.startup.page', 0], ['browser.newtabpage.enabled', false],
  ].map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`).join(''));
  return [process.env.KNOOPSPEL_FIREFOX || 'firefox-esr', ['--profile', profile]];
}

function startBrowser(which, url) {
  const [program, args] = browserCommand(which);
  const log = fs.openSync(path.join(Session, `${which}.log`), 'w');
  return spawn(program, [...args, url], { stdio: ['ignore', log, log] });
}

// Opens `url` in the browser that runs, as a link from another program does.
function openInBrowser(which, url) {
  const [program, args] = browserCommand(which);
  const log = fs.openSync(path.join(Session, `${which}-open.log`), 'w');
  execFileSync(program, [...args, url], { stdio: ['ignore', log, log], timeout: Wait });
}

// What Orca has spoken, one utterance an item, key echoes without their
// trailing blank.
function spoken() {
  const said = [];
  for (const line of fs.readFileSync(OrcaLog, 'utf8').split('\n')) {
    const m = /^[\d:.]+ - SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?\{.*\}$/.exec(line);
    if (m) said.push(m[1].replace(/\u00a0/g, ' ').trim());
  }
  return said;
}

const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

class Listener {
  constructor() {
    this.heard = 0;  // utterances already looked at
  }

  // Waits until Orca has said something that `test` accepts, past what was
  // heard before; returns it, and what came before it since then.
  async hear(test, what) {
    const deadline = Date.now() + Wait;
    for (;;) {
      const said = spoken();
      for (let i = this.heard; i < said.length; ++i) {
        if (typeof test === 'string' ? said[i] === test : test.test(said[i])) {
          const between = said.slice(this.heard, i);
          this.heard = i + 1;
          return { text: said[i], between };
        }
      }
      if (Date.now() > deadline) {
        throw new Error(`Orca never said ${what}; it said since:\n  ${said.slice(this.heard).join('\n  ')}`);
      }
      await sleep(50);
    }
  }

  since() {
    return spoken().slice(this.heard);
  }
}

function key(name) {
  execFileSync('xdotool', ['key', name]);
}

// Types `text` and reads the field back with F2: each letter is said once,
// by Orca's echo of its key, and nothing else comes before F2's answer
// (what the page says comes in the order it is said).
async function typeEachSaidOnce(ear, text, field) {
  const from = ear.heard;
  for (const c of text) {
    key(c);
    await ear.hear(c, `the echo of ${c}`);
  }
  key('F2');
  await ear.hear(field, `the field ${field} on F2`);
  assert.deepEqual(spoken().slice(from, ear.heard), [...text, 'F2', field], 'each letter said once');
}

// Orca's own commands, which the page's keys must never turn into.
const ReaderCommands = /^(Wrapping to|No more|Browse mode$)|heading level|^Entering |^leaving /;

async function play(which) {
  const words = wordTable();
  const ear = new Listener();
  // The page opens in a browser that is up, as from a link: Orca drops what
  // a window says before it has taken that window as the active one.
  const browser = startBrowser(which, 'about:blank');
  const ended = new Promise((resolve) => { browser.on('exit', resolve); });
  try {
    await ear.hear(/(Mozilla Firefox|Chromium) frame/, 'the browser\'s window');
    openInBrowser(which, `file://${PageFile}?silent`);
    // At load: the field with its name and the reader's keys, in focus mode,
    // and the title.
    await ear.hear(/^KNOOP-SPEL, een taalpuzzel entry\b/, 'the field of the game');
    await ear.hear(/^Elke toets gaat naar het spel\. F2 .*Control\+V doet wat Ins doet/, 'the reader\'s keys');
    await ear.hear('Focus mode', 'focus mode');
    await ear.hear('KNOOP-SPEL; Versie 1; Een taalpuzzel; Druk op een willekeurige toets', 'the title');

    key('space');
    await ear.hear(/^KNOOPSPEL; Zoek het gedeelde woord! HOOFDMENU; 1\. Knoopspel spelen; 2\. Instrukties; 9\. /,
                   'the menu');
    key('2');
    await ear.hear(/INSTRUKTIES.*Esc\. Terug naar hoofdmenu$/, 'the instructions');
    key('Escape');
    await ear.hear(/HOOFDMENU; 1\. Knoopspel spelen/, 'the menu again');
    key('1');

    let final = 0;
    for (let pair = 1; pair <= 10; ++pair) {
      const told = await ear.hear(/[A-Z]+, [a-zé]+ letters?; [a-zé]+ letters?, [A-Z]+/, `pair ${pair}`);
      const m = /([A-Z]+), ([a-zé]+) letters?; \2 letters?, ([A-Z]+)/.exec(told.text);
      assert.ok(m, `pair ${pair} told with its letter counts: ${told.text}`);
      const n = Numbers.indexOf(m[2]);
      const entry = words.find((w) => w[0] === m[1] && w[2] === m[3] && w[1].length === n);
      assert.ok(entry, `no word of the table fits ${m[1]} / ${m[3]} with ${n} letters`);
      const answer = entry[1];
      if (pair === 1) {
        // A wrong answer, each letter echoed once; " FOUT! " each time.
        // Orca drops a live region's text still queued when the next key
        // comes; F2 after each letter leaves time for an echo of the page's.
        for (let i = 1; i <= n; ++i) {
          await typeEachSaidOnce(ear, 'q', i < n ? `${'Q'.repeat(i)}, ${letters(n - i)}` : 'Q'.repeat(n));
        }
        key('Return');
        await ear.hear('FOUT!', 'the first FOUT!');
        await ear.hear(`cursor op één van ${Numbers[n]}, Q`, 'the cursor back at the start');
        key('Return');
        await ear.hear('FOUT!', 'the second FOUT!');
        await ear.hear(`cursor op één van ${Numbers[n]}, Q`, 'the cursor back at the start again');
        key('F2');
        await ear.hear('Q'.repeat(n), 'the field on F2');
        key('F2');
        await ear.hear('Q'.repeat(n), 'the field on F2 again');
        key('End');
        await ear.hear(`cursor op ${Numbers[n]} van ${Numbers[n]}, Q`, 'the cursor after End');
        key('Home');
        await ear.hear(`cursor op één van ${Numbers[n]}, Q`, 'the cursor after Home');
        // Ins is Orca's own key: Ctrl+V stands in for it, twice (insert, and
        // overwrite again), each time telling where the cursor is.
        for (let twice = 0; twice < 2; ++twice) {
          key('ctrl+v');
          await ear.hear(`cursor op één van ${Numbers[n]}, Q`, 'the cursor after Ctrl+V');
        }
        key('ctrl+y');
        await ear.hear(`leeg, ${letters(n)}`, 'the field emptied');
        key('F2');
        await ear.hear(letters(n), 'the empty field on F2');
      }
      if (pair === 2) {
        key('F1');
        const revealed = await ear.hear(new RegExp(`^${m[1]}${answer}; ${answer}${m[3]}; ${answer}$`),
                                        'the revealed word');
        assert.deepEqual(revealed.between.filter((s) => s !== 'F1'), [], 'nothing else said at F1');
        continue;
      }
      if (pair === 3) {
        // While the player thinks and the clock runs, nothing is said.
        await sleep(Idle);
        assert.deepEqual(ear.since(), [], 'nothing said in five seconds of thinking');
      }
      await typeEachSaidOnce(ear, answer.toLowerCase(), answer);
      key('Return');
      const right = await ear.hear(/GOED!$/, `GOED! at pair ${pair}`);
      assert.equal(right.text, `${m[1]}${answer}; ${answer}${m[3]}; GOED!`);
      if (pair === 10) final = right;
    }
    assert.ok(final);
    const end = await ear.hear(/^Druk op ESCAPE; Woord: 10; Tijd: \d+$/, 'the final time');
    assert.ok(Number(/\d+$/.exec(end.text)[0]) >= 50, `the time holds F1's 50 seconds: ${end.text}`);

    // Nor while the end prompt blinks.
    await sleep(Idle);
    assert.deepEqual(ear.since(), [], 'nothing said in five idle seconds');
    const all = spoken();
    assert.deepEqual(all.filter((s) => ReaderCommands.test(s)), [], 'a key taken as a command of the reader');
    assert.equal(all.filter((s) => /^KNOOP-SPEL; Versie 1/.test(s)).length, 1, 'the title said once');
    assert.equal(all.filter((s) => /^Elke toets gaat/.test(s)).length, 1, 'the reader\'s keys said once');
    console.log(`${which}: Orca said ${all.length} utterances, from the title to "${end.text}"`);
  } finally {
    const transcript = process.env.KNOOPSPEL_ORCA_TRANSCRIPT;
    if (transcript) fs.writeFileSync(transcript, spoken().join('\n') + '\n');
    browser.kill('SIGTERM');
    await Promise.race([ended, sleep(5000)]);
  }
}

play(process.argv[2]).catch((error) => {
  console.error(`knoopspel: the game through Orca in ${process.argv[2]}: ${error.stack || error}`);
  process.exit(1);
});
