// The page's side of the web console: the canvas, the keyboard, the tones
// and the clock. The C++ console calls the functions below; waits return
// through Asyncify, so the game's blocking loops yield to the browser.
mergeInto(LibraryManager.library, {
  $KnoopspelPage__deps: ['$TouchPage'],
  $KnoopspelPage__postset: 'KnoopspelPage.setUp();',
  $KnoopspelPage: {
    ImageWidth: 640,
    ImageHeight: 400,
    ToneGain: 7500 / 32768,  // the synthesiser's peak, about 23 % of full scale
    RampSeconds: 66 / 44100,
    AudioLead: 0.03,        // seconds between scheduling a run and its first sound
    keys: [],
    wakeUp: null,
    restartWanted: false,
    ended: false,
    options: { mono: false, silent: false },
    audio: null,
    run: null,              // the oscillator run now scheduled
    test: null,

    setUp: function() {
      var page = KnoopspelPage;
      var query = new URLSearchParams(window.location.search);
      page.options.mono = query.has('mono');
      page.options.silent = query.has('silent');
      page.canvas = document.getElementById('screen');
      page.context2d = page.canvas.getContext('2d');
      page.image = page.context2d.createImageData(page.ImageWidth, page.ImageHeight);
      page.notice = document.getElementById('ended');
      page.test = {
        rows: [], colours: null, cursor: null, presents: 0,
        tonesHanded: 0, tonesSounded: 0, waitingForKey: false, keysSeen: [], tones: [], words: '', drawn: 0, pixelsPut: 0, lastPut: [],
        ended: false, audioState: function() { return page.audio ? page.audio.state : 'none'; },
        // The first pixel where the canvas differs from the console's cells
        // drawn whole (and scaled as the canvas shows them), as text, or null.
        canvasDiffersFromWhole: function() {
          var whole = Module['_knoopspel_whole_image']();
          if (!whole) return 'no console';
          var expected = TouchPage.asShown(HEAPU8.subarray(whole, whole + page.ImageWidth * page.ImageHeight * 4));
          var width = page.canvas.width;
          var shown = page.context2d.getImageData(0, 0, width, page.canvas.height).data;
          for (var i = 0; i < expected.length; ++i) {
            if (shown[i] !== expected[i]) {
              var pixel = i >> 2;
              return 'pixel (' + pixel % width + ', ' + Math.floor(pixel / width) + ') byte ' +
                     (i & 3) + ': canvas ' + shown[i] + ', whole ' + expected[i];
            }
          }
          return null;
        }
      };
      window.knoopspelTest = page.test;
      window.addEventListener('keydown', page.onKeyDown, true);
      TouchPage.setUp();
    },

    startAudio: function() {
      var page = KnoopspelPage;
      if (page.options.silent) return;
      try {
        if (!page.audio) page.audio = new (window.AudioContext || window.webkitAudioContext)();
        if (page.audio.state === 'suspended') page.audio.resume();
      } catch (problem) {
        page.audio = null;
      }
    },

    // The PC key of a keydown, as the number the console reads: a Unicode
    // character below 0x110000, or 0x200000 + scan code for an extended key.
    // null for keys the game has no use for.
    keyCode: function(event) {
      var Ext = 0x200000;
      var shift = event.shiftKey, ctrl = event.ctrlKey, alt = event.altKey;
      var altGr = ctrl && alt;  // AltGr arrives as Ctrl+Alt on some systems
      var moved = {
        ArrowLeft: [75, 75, 115, 155], ArrowRight: [77, 77, 116, 157],
        ArrowUp: [72, 72, 141, 152], ArrowDown: [80, 80, 145, 160],
        Home: [71, 71, 119, 151], End: [79, 79, 117, 159],
        PageUp: [73, 73, 132, 153], PageDown: [81, 81, 118, 161],
        Insert: [82, 82, 146, 162], Delete: [83, 83, 147, 163]
      };
      var numpad = {
        Numpad4: 'ArrowLeft', Numpad6: 'ArrowRight', Numpad8: 'ArrowUp', Numpad2: 'ArrowDown',
        Numpad7: 'Home', Numpad1: 'End', Numpad9: 'PageUp', Numpad3: 'PageDown',
        Numpad0: 'Insert', NumpadDecimal: 'Delete'
      };
      var column = alt && !altGr ? 3 : ctrl && !altGr ? 2 : shift ? 1 : 0;
      var code = event.code;
      // A number pad key without Num Lock names its movement in event.key.
      if (numpad[code] && event.key === numpad[code]) code = numpad[code];
      if (moved[code]) return Ext + moved[code][column];
      var f = /^F([0-9]{1,2})$/.exec(code);
      if (f) {
        var n = +f[1];
        if (n >= 1 && n <= 10) return Ext + [59, 84, 94, 104][column] + n - 1;
        if (n === 11 || n === 12) return Ext + [133, 135, 137, 139][column] + n - 11;
        return null;
      }
      if (code === 'Tab') return column === 0 ? 9 : Ext + [9, 15, 148, 165][column];
      if (code === 'Enter' || code === 'NumpadEnter') return 13;
      if (code === 'Backspace') return 8;
      if (code === 'Escape') return 27;
      if (alt && !altGr) {
        var m = /^Key([A-Z])$/.exec(code);
        if (m) {
          var rows = ['QWERTYUIOP', 'ASDFGHJKL', 'ZXCVBNM'], starts = [16, 30, 44];
          for (var r = 0; r < 3; ++r) {
            var at = rows[r].indexOf(m[1]);
            if (at >= 0) return Ext + starts[r] + at;
          }
        }
        var d = /^Digit([0-9])$/.exec(code);
        if (d) return Ext + (d[1] === '0' ? 129 : 119 + +d[1]);
        if (code === 'Minus') return Ext + 130;
        if (code === 'Equal') return Ext + 131;
        return null;
      }
      if (ctrl && !altGr) {
        var c = /^Key([A-Z])$/.exec(code);
        return c ? c[1].charCodeAt(0) - 64 : null;
      }
      // Characters, whatever the keyboard layout: one code point in event.key.
      var key = event.key;
      if (key && key.length > 0 && key.length <= 2) {
        var point = key.codePointAt(0);
        if (String.fromCodePoint(point) === key && point >= 32) return point;
      }
      return null;
    },

    onKeyDown: function(event) {
      var page = KnoopspelPage;
      page.startAudio();
      if (event.isComposing) return;
      var code = page.keyCode(event);
      // The browser keeps its own keys for reloading, full screen and its tools.
      var browsers = /^F(5|11|12)$/.test(event.code) || ((event.ctrlKey || event.metaKey) && !event.altKey &&
                     /^Key[RWTNLQ]$|^Digit|^Minus$|^Equal$/.test(event.code) && !event.shiftKey);
      if (code !== null && !browsers) event.preventDefault();
      page.takeKey(code, event.key);
    },

    // The one way for a key into the game from the page: a KeyboardEvent.key
    // value ("a", "7", "F1", "Enter", "ArrowLeft", ...) and its modifiers.
    pressKey: function(key, shift, ctrl, alt) {
      var page = KnoopspelPage;
      var code = /^[a-z]$/i.test(key) ? 'Key' + key.toUpperCase() : /^[0-9]$/.test(key) ? 'Digit' + key : key;
      page.startAudio();
      page.takeKey(page.keyCode({ key: key, code: code, shiftKey: !!shift, ctrlKey: !!ctrl, altKey: !!alt }), key);
    },

    takeKey: function(code, key) {
      var page = KnoopspelPage;
      if (page.ended) {
        if (code !== null || key === ' ') page.restart();
        return;
      }
      if (code === null) return;
      page.test.keysSeen.push(code);
      page.keys.push(code);
      page.wake();
    },

    restart: function() {
      var page = KnoopspelPage;
      page.restartWanted = true;
      page.wake();
    },

    wake: function() {
      var wakeUp = KnoopspelPage.wakeUp;
      if (wakeUp) {
        KnoopspelPage.wakeUp = null;
        wakeUp();
      }
    },

    // Plays one tone from perf time `start` to `end` (ms); `continues` when
    // it follows the tone before it without a gap, so the run's wave and its
    // schedule carry on from that tone.
    tone: function(frequency, start, end, continues) {
      var page = KnoopspelPage;
      page.test.tonesHanded++;
      page.test.tones.push([frequency, (end - start) / 1000 * 18.2065]);
      if (page.test.tones.length > 200) page.test.tones.shift();
      var audio = page.audio;
      if (!audio || audio.state !== 'running') {
        page.run = null;
        return;
      }
      var run = page.run;
      if (!continues || !run) {
        var oscillator = audio.createOscillator();
        var gain = audio.createGain();
        oscillator.type = 'square';
        gain.gain.setValueAtTime(0, 0);
        oscillator.connect(gain);
        gain.connect(audio.destination);
        run = page.run = {
          oscillator: oscillator, gain: gain, audible: false, end: 0,
          offset: audio.currentTime + page.AudioLead - start / 1000
        };
        oscillator.start(start / 1000 + run.offset);
      }
      var from = start / 1000 + run.offset, to = end / 1000 + run.offset;
      var param = run.gain.gain, ramp = page.RampSeconds, peak = page.ToneGain;
      var audible = frequency <= audio.sampleRate / 2;
      // Take back the fade that would have ended the run with the tone before.
      if (continues && run.end > 0) {
        param.cancelScheduledValues(run.end - ramp);
        param.setValueAtTime(run.audible ? peak : 0, run.end - ramp);
      }
      // The sound fades in and out only where it meets silence.
      if (audible) {
        run.oscillator.frequency.setValueAtTime(frequency, from);
        var fadeIn = !run.audible;
        if (fadeIn) {
          param.setValueAtTime(0, from);
          param.linearRampToValueAtTime(peak, from + ramp);
        }
        var hold = Math.max(to - ramp, fadeIn ? from + ramp : from);
        param.setValueAtTime(peak, hold);
        param.linearRampToValueAtTime(0, Math.max(to, hold));
      } else {
        if (run.audible) {
          param.setValueAtTime(peak, from);
          param.linearRampToValueAtTime(0, from + ramp);
        }
        param.setValueAtTime(0, Math.max(to, run.audible ? from + ramp : from));
      }
      run.audible = audible;
      run.end = to;
      run.oscillator.stop(to + 0.01);
      if (audible) page.test.tonesSounded++;
    }
  },

  knoopspel_options__deps: ['$KnoopspelPage'],
  knoopspel_options: function() {
    return (KnoopspelPage.options.mono ? 1 : 0) | (KnoopspelPage.options.silent ? 2 : 0);
  },

  // Puts `count` rectangles (x, y, width, height in pixels, four ints each
  // at `rectangles`) of the 640 x 400 frame (RGBA bytes) on the canvas; the
  // rest of the canvas already shows the frame.
  knoopspel_show__deps: ['$KnoopspelPage'],
  knoopspel_show: function(pixels, rectangles, count) {
    var page = KnoopspelPage;
    var rowBytes = page.ImageWidth * 4;
    var put = [];
    for (var i = 0; i < count; ++i) {
      var at = (rectangles >> 2) + 4 * i;
      var x = HEAP32[at], y = HEAP32[at + 1], width = HEAP32[at + 2], height = HEAP32[at + 3];
      var from = pixels + y * rowBytes;
      page.image.data.set(HEAPU8.subarray(from, from + height * rowBytes), y * rowBytes);
      TouchPage.put(pixels, x, y, width, height);
      put.push([x, y, width, height]);
      page.test.pixelsPut += width * height;
    }
    page.test.drawn++;
    page.test.drawnAt = performance.now();
    page.test.lastPut = put;
  },

  // The presented cells for the tests: rows as text, attributes, cursor.
  knoopspel_publish__deps: ['$KnoopspelPage'],
  knoopspel_publish: function(text, attributes, cursorRow, cursorColumn, cursorVisible) {
    var test = KnoopspelPage.test;
    test.rows = UTF8ToString(text).split('\n');
    test.colours = Array.from(HEAPU8.subarray(attributes, attributes + 80 * 25 * 2));
    test.cursor = { row: cursorRow, column: cursorColumn, visible: !!cursorVisible };
    test.presents++;
    test.presentedAt = performance.now();
  },

  knoopspel_publish_words__deps: ['$KnoopspelPage'],
  knoopspel_publish_words: function(text) {
    KnoopspelPage.test.words = UTF8ToString(text);
  },

  // The next key typed, or -1.
  knoopspel_next_key__deps: ['$KnoopspelPage'],
  knoopspel_next_key: function() {
    var keys = KnoopspelPage.keys;
    return keys.length ? keys.shift() : -1;
  },

  // Waits `ms` milliseconds (for ever when negative), or less when
  // `wakeOnKey` and a key comes.
  knoopspel_wait__deps: ['$KnoopspelPage'],
  knoopspel_wait: function(ms, wakeOnKey) {
    return Asyncify.handleSleep(function(wakeUp) {
      var page = KnoopspelPage;
      if (wakeOnKey && page.keys.length) {
        wakeUp();
        return;
      }
      var done = false;
      var finish = function() {
        if (done) return;
        done = true;
        page.test.waitingForKey = false;
        if (page.wakeUp === finish) page.wakeUp = null;
        if (timer !== null) clearTimeout(timer);
        wakeUp();
      };
      // A negative time waits for a key alone.
      var timer = ms >= 0 ? setTimeout(finish, ms) : null;
      if (wakeOnKey) {
        page.wakeUp = finish;
        page.test.waitingForKey = true;
      }
    });
  },

  // Seconds since local midnight, read from the date each time.
  knoopspel_clock: function() {
    var now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
  },

  knoopspel_tone__deps: ['$KnoopspelPage'],
  knoopspel_tone: function(frequency, start, end, continues) {
    KnoopspelPage.tone(frequency, start, end, continues);
  },

  // The program has ended: offer to start again and wait for a key or a click.
  knoopspel_await_restart__deps: ['$KnoopspelPage'],
  knoopspel_await_restart: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var page = KnoopspelPage;
      page.ended = true;
      page.test.ended = true;
      page.restartWanted = false;
      page.keys.length = 0;
      page.notice.hidden = false;
      page.wakeUp = function() {
        if (!page.restartWanted) return;
        page.ended = false;
        page.test.ended = false;
        page.notice.hidden = true;
        page.keys.length = 0;
        wakeUp();
      };
    });
  }
});
