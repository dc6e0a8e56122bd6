// The page's side of the web console: the canvas, the keyboard, the tones
// and the clock. The C++ console calls the functions below; waits return
// through Asyncify, so the game's blocking loops yield to the browser.
// KnoopspelPage's own functions call each other through the object, where
// the test build of the page (test_hooks.js) watches some of them.
mergeInto(LibraryManager.library, {
  $KnoopspelPage__postset: 'KnoopspelPage.decodeProgram(); KnoopspelPage.setUp();',
  $KnoopspelPage__deps: ['$KnoopspelReader', '$TouchPage', '$KnoopspelShare'],
  $KnoopspelPage: {
    ImageWidth: 640,
    ImageHeight: 400,
    ToneGain: 7500 / 32768,  // the synthesiser's peak, about 23 % of full scale
    RampSeconds: 66 / 44100,
    AudioLead: 0.03,        // seconds a tone is heard after it is handed, besides the output's latency
    AudioRest: 50,          // ms after the last tone's end at which the audio is suspended
    StampTries: 10,         // milliseconds a tone waits at most for the audio's output stamp
    wakeUp: null,
    whenShown: null,        // a wait that ended while the page was hidden
    restartWanted: false,
    drawn: false,           // the program has shown its first screen
    waking: false,          // a wake for the keys just pressed is on its way
    waker: null,            // the channel whose message brings that wake
    ended: false,
    options: { mono: false, silent: false, daily: false },
    audio: null,
    run: null,              // the oscillator run now scheduled
    resting: null,          // the timer that suspends the audio once no tone is left
    audioUntil: 0,          // perf ms at which the last tone handed to the audio ends
    pending: [],            // tones handed, not yet scheduled on the audio
    resumedAt: 0,           // perf ms at which the audio was last asked to run
    late: 0,                // seconds the tones sound late since the audio last ran again
    suspended: false,       // asked to suspend (it may still be running a moment)

    // The program's bytes, unpacked by the page's loader (page_loader.js).
    decodeProgram: function() {
      wasmBinary = window.knoopspelProgram;
    },

    setUp: function() {
      var page = KnoopspelPage;
      document.documentElement.classList.add('starting');
      var query = new URLSearchParams(window.location.search);
      page.options.mono = query.has('mono');
      page.options.silent = query.has('silent');
      page.options.daily = query.has('daily');
      KnoopspelShare.setUp(page.options.daily);
      page.canvas = document.getElementById('screen');
      // Without alpha the canvas starts opaque black, as a blank screen shows.
      page.context2d = page.canvas.getContext('2d', { alpha: false });
      page.image = null;
      page.notice = document.getElementById('ended');
      window.addEventListener('keydown', page.onKeyDown, true);
      document.addEventListener('visibilitychange', page.onVisibilityChange);
      TouchPage.setUp();
    },

    // Image data over the `width` x `height` RGBA pixels at `at` in the
    // program's memory: `kept` while it still is that, else a new view (the
    // memory's buffer is a new one once it has grown).
    heapImage: function(kept, at, width, height) {
      if (kept && kept.data.buffer === HEAPU8.buffer && kept.data.byteOffset === at && kept.width === width &&
          kept.height === height) return kept;
      return new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, width * height * 4), width, height);
    },

    // Whatever asks for the page's layout waits until the program draws its
    // first screen. The canvas's fit in the tab comes just before that draw,
    // so that the screen is drawn once, in the canvas's final size (a
    // phone's device pixels); the page's text (the link, the lists for
    // screen readers, the key strip's labels), whose first layout loads and
    // shapes fonts, the keyboard's focus and the web app's files come a
    // frame after it, once the screen is seen.
    firstDrawn: function() {
      requestAnimationFrame(function() {
        setTimeout(KnoopspelPage.showText);
      });
    },

    showText: function() {
      document.documentElement.classList.remove('starting');
      KnoopspelShare.place();
      TouchPage.focusKeys();
      KnoopspelReader.showText();
      TouchPage.offerApp();
    },

    // While the page is hidden the game stands still, as a program does that
    // a terminal has stopped: a wait that ends then is held until the page
    // is shown again, so the game clock counts no time the player could not
    // see (and gains no second for each late wake-up of a throttled tab).
    onVisibilityChange: function() {
      var page = KnoopspelPage;
      if (document.hidden || !page.whenShown) return;
      var held = page.whenShown;
      page.whenShown = null;
      held();
    },

    // The first key or click allows the audio; from then on it runs only
    // while tones are queued.
    startAudio: function() {
      var page = KnoopspelPage;
      if (page.options.silent || page.audio) return;
      try {
        page.audio = new (window.AudioContext || window.webkitAudioContext)();
      } catch (problem) {
        page.audio = null;
        return;
      }
      page.restAfter(performance.now());
    },

    // Suspends the audio once the tones handed so far, the last ending at
    // perf time `end` (ms), have sounded, unless more come meanwhile.
    restAfter: function(end) {
      var page = KnoopspelPage;
      page.audioUntil = Math.max(page.audioUntil, end);
      if (page.resting !== null) clearTimeout(page.resting);
      var heardUntil = page.audioUntil + (page.AudioLead + page.outputLatency()) * 1000;
      var delay = heardUntil + page.AudioRest - performance.now();
      page.resting = setTimeout(function() {
        page.resting = null;
        if (performance.now() < page.audioUntil || page.pending.length || page.suspended) return;
        // The last run's end on the audio's own clock, which the page's
        // clock only estimates: the audio rests once it has played it.
        var left = page.run ? (page.run.end - page.audio.currentTime) * 1000 : 0;
        if (left > 0) {
          page.restAfter(performance.now() + left);
          return;
        }
        page.run = null;
        page.late = 0;
        page.suspended = true;
        page.audio.suspend();
      }, Math.ceil(Math.max(delay, 0)));
    },

    // The one way for a key into the game, for the keyboard and for
    // anything else on the page that types: `key` as KeyboardEvent.key
    // names it, the modifiers as booleans. The console's key table makes it
    // a PC key; its signed number comes back (a character's code, minus a
    // scan code), 0 for a key the game has no use for. The key goes into the
    // keyboard buffer at once and the game wakes in a task of its own, so
    // that keys that come together reach it together, as a terminal's do
    // (a full buffer loses its oldest keys). After the program's end any
    // key of the game starts it again.
    pressKey: function(key, shift, ctrl, alt) {
      var page = KnoopspelPage;
      var stack = stackSave();
      var code = Module['_knoopspel_press_key'](allocateUTF8OnStack(String(key)), shift ? 1 : 0, ctrl ? 1 : 0,
                                                alt ? 1 : 0);
      stackRestore(stack);
      if (code !== 0) {
        KnoopspelReader.keyHanded(String(key));
        if (page.ended) page.restart();
        else page.wakeSoon();
      }
      return code;
    },

    onKeyDown: function(event) {
      var page = KnoopspelPage;
      if (KnoopspelReader.takeKey(event)) return;  // the screen reader's own keys
      if (KnoopspelShare.takeKey(event)) return;   // the line to share's button
      page.startAudio();
      if (event.isComposing) return;
      var code = page.isSecondInsert(event) ? page.pressKey('Insert', false, false, false)
                                            : page.pressKey(event.key, event.shiftKey, event.ctrlKey, event.altKey);
      // The browser keeps its own keys for reloading, full screen and its
      // tools; nothing is typed into the keyboard's field on a desktop.
      var browsers = /^F(5|11|12)$/.test(event.code) || ((event.ctrlKey || event.metaKey) && !event.altKey &&
                     /^Key[RWTNLQ]$|^Digit|^Minus$|^Equal$/.test(event.code) && !event.shiftKey);
      var typed = !TouchPage.isTouch && Array.from(event.key).length === 1;
      if (!browsers && (code !== 0 || typed)) event.preventDefault();
    },

    // Ctrl+V is a second Ins, as in old PC editors: screen readers keep Ins
    // as their own modifier key.
    isSecondInsert: function(event) {
      return event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey && event.code === 'KeyV';
    },

    restart: function() {
      var page = KnoopspelPage;
      page.restartWanted = true;
      page.wake();
    },

    wakeSoon: function() {
      var page = KnoopspelPage;
      if (page.waking || !page.wakeUp) return;
      page.waking = true;
      // A task of its own, from a message: no timer, so no clamping of
      // nested timers and nothing a paused clock holds back.
      if (!page.waker) {
        page.waker = new MessageChannel();
        page.waker.port1.onmessage = function() {
          page.waking = false;
          page.wake();
        };
      }
      page.waker.port2.postMessage(0);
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
    // schedule carry on from that tone. A suspended audio is resumed first,
    // and each tone is scheduled once the audio can tell when it is heard,
    // at the moment it would have had if the audio had run all along.
    tone: function(frequency, start, end, continues) {
      var page = KnoopspelPage;
      var audio = page.audio;
      if (!audio || audio.state === 'closed') return;
      page.restAfter(end);
      page.pending.push([frequency, start, end, continues]);
      if (page.pending.length > 1) return;  // on its way already
      if (audio.state === 'running' && !page.suspended) {
        page.flush(page.StampTries);
        return;
      }
      page.run = null;
      page.suspended = false;
      page.resumedAt = performance.now();
      audio.resume().then(function() {
        page.flush(page.StampTries);
      }, function() {
        page.pending = [];
      });
    },

    // Schedules the pending tones, once the audio has paired its output with
    // the page's clock since it last resumed; until then it looks again
    // every millisecond, `tries` times at most.
    flush: function(tries) {
      var page = KnoopspelPage;
      if (!page.outputStamp() && tries > 0) {
        setTimeout(function() { page.flush(tries - 1); }, 1);
        return;
      }
      var pending = page.pending;
      page.pending = [];
      for (var i = 0; i < pending.length; ++i) page.play.apply(null, pending[i]);
      page.restAfter(page.audioUntil);
    },

    // The audio's latest pairing of a moment of its output with the page's
    // clock, or null when it has none since it last resumed.
    outputStamp: function() {
      var page = KnoopspelPage;
      var stamp = page.audio.getOutputTimestamp ? page.audio.getOutputTimestamp() : null;
      var fresh = stamp && stamp.performanceTime > 0 && stamp.performanceTime >= page.resumedAt &&
                  stamp.performanceTime <= performance.now();
      return fresh ? stamp : null;
    },

    // The audio time that is heard at perf time `ms`, from the output's
    // stamp (the audio's current time moves in steps of several
    // milliseconds), else from its current time and what it says it renders
    // ahead.
    audioTimeAt: function(ms) {
      var page = KnoopspelPage;
      var stamp = page.outputStamp();
      if (stamp) return stamp.contextTime + (ms - stamp.performanceTime) / 1000;
      return page.audio.currentTime - page.outputLatency() + (ms - performance.now()) / 1000;
    },

    outputLatency: function() {
      var audio = KnoopspelPage.audio;
      return (audio.baseLatency || 0) + (audio.outputLatency || 0);
    },

    // Schedules a tone on the running audio.
    play: function(frequency, start, end, continues) {
      var page = KnoopspelPage;
      var audio = page.audio;
      var run = page.run;
      if (!continues || !run) {
        var oscillator = audio.createOscillator();
        var gain = audio.createGain();
        oscillator.type = 'square';
        gain.gain.setValueAtTime(0, 0);
        oscillator.connect(gain);
        gain.connect(audio.destination);
        // Each tone is heard the same time after it was handed, whether the
        // audio ran or had to resume first; where the audio took longer to
        // run again than that, the tone starts at once, and the tones after
        // it as late, so that none is cut or lost.
        var soonest = audio.currentTime + 128 / audio.sampleRate;  // the next render quantum
        var offset = page.audioTimeAt(0) + page.AudioLead + page.outputLatency();
        page.late = Math.max(page.late, soonest - (start / 1000 + offset));
        run = page.run = { oscillator: oscillator, gain: gain, audible: false, end: 0, offset: offset + page.late };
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
      page.audioUntil = Math.max(page.audioUntil, end + page.late * 1000);
    },

    // Puts `count` rectangles (x, y, width, height in pixels, four ints each
    // at `rectangles`) of the 640 x 400 frame (RGBA bytes) on the canvas; the
    // rest of the canvas already shows the frame.
    show: function(pixels, rectangles, count) {
      var page = KnoopspelPage;
      // The frame is seen where the program keeps it, nothing copied.
      page.image = page.heapImage(page.image, pixels, page.ImageWidth, page.ImageHeight);
      if (!page.drawn) TouchPage.fit();
      for (var i = 0; i < count; ++i) {
        var at = (rectangles >> 2) + 4 * i;
        TouchPage.put(pixels, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
      }
      if (!page.drawn) {
        page.drawn = true;
        page.firstDrawn();
      }
    }
  },

  knoopspel_options__deps: ['$KnoopspelPage'],
  knoopspel_options: function() {
    var options = KnoopspelPage.options;
    return (options.mono ? 1 : 0) | (options.silent ? 2 : 0) | (options.daily ? 4 : 0);
  },

  // The local calendar date, as year * 10000 + month * 100 + day.
  knoopspel_today: function() {
    var now = new Date();
    return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
  },

  // The daily puzzle's line to share, below the screen while the end prompt
  // stands; an empty line takes it away.
  knoopspel_share_line__deps: ['$KnoopspelShare'],
  knoopspel_share_line: function(line) {
    KnoopspelShare.offer(UTF8ToString(line));
  },

  knoopspel_show__deps: ['$KnoopspelPage'],
  knoopspel_show: function(pixels, rectangles, count) {
    KnoopspelPage.show(pixels, rectangles, count);
  },

  // Waits `ms` milliseconds (for ever when negative), or less when
  // `wakeOnKey` and a key comes. Meanwhile a blink that turns in `blinkMs`
  // (none when negative) is drawn by the program's knoopspel_blink, which
  // names the next turn: the waiting program is not woken for it.
  knoopspel_wait__deps: ['$KnoopspelPage'],
  knoopspel_wait: function(ms, wakeOnKey, blinkMs) {
    return Asyncify.handleSleep(function(wakeUp) {
      var page = KnoopspelPage;
      var done = false;
      var blinkTimer = null;
      var finish = function() {
        if (done) return;
        done = true;
        if (page.wakeUp === finish) page.wakeUp = null;
        if (page.whenShown === finish) page.whenShown = null;
        if (timer !== null) clearTimeout(timer);
        if (blinkTimer !== null) clearTimeout(blinkTimer);
        wakeUp();
      };
      var timeUp = function() {
        timer = null;
        if (document.hidden) page.whenShown = finish;
        else finish();
      };
      var blink = function() {
        var next = Module['_knoopspel_blink']();
        blinkTimer = next >= 0 ? setTimeout(blink, next) : null;
      };
      // A negative time waits for a key alone.
      var timer = ms >= 0 ? setTimeout(timeUp, ms) : null;
      if (blinkMs >= 0) blinkTimer = setTimeout(blink, blinkMs);
      if (wakeOnKey) {
        page.wakeUp = finish;
        KnoopspelReader.lookAtCursor();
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
      page.restartWanted = false;
      page.notice.hidden = false;
      KnoopspelReader.offer(page.notice.textContent);
      page.wakeUp = function() {
        if (!page.restartWanted) return;
        page.ended = false;
        page.notice.hidden = true;
        wakeUp();
      };
    });
  }
});
