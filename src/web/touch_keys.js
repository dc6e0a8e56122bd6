// The page on phones and tablets, and the screen's fit in every tab: the
// key strip, the phone's own keyboard (on a desktop the same field holds the
// keyboard's focus for screen readers), taps on the screen, the canvas drawn
// in device pixels, no browser gestures in the way, and the manifest and
// worker that let the game be installed and start offline. Every key goes
// to the game through KnoopspelPage.pressKey, as the desktop keyboard's do.
mergeInto(LibraryManager.library, {
  $TouchPage: {
    RepeatDelay: 500,    // ms before a held key repeats, and between repeats: a PC keyboard's
    RepeatInterval: 92,  // 500 ms and 10.9 a second
    TapSlop: 10,         // CSS px a finger may move in a tap
    TapReach: 22,        // CSS px from a tap to the middle of the numbered line it presses
    isTouch: false,
    scaled: false,       // the canvas holds device pixels, not the 640 x 400 image
    device: 0,           // where the device pixels are in the heap
    pixels: 0,           // where the image shown last is in the heap
    deviceView: null,    // the device pixels as image data
    tap: null,           // the pointer that may become a tap: id, x, y
    held: null,          // the strip key being held: button, timer
    sent: '',            // what the phone keyboard's field holds and the game has had
    composing: false,
    keptKey: '',         // a character the page took from a keydown in the field
    word: '',            // the word last typed on the phone's keyboard, as the game has it

    setUp: function() {
      var touch = TouchPage;
      touch.isTouch = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
      window.addEventListener('pointerdown', touch.onPointerDown, true);
      window.addEventListener('pointerup', touch.onPointerUp, true);
      window.addEventListener('resize', touch.fit);
      touch.typing = document.getElementById('typing');
      if (touch.isTouch) touch.setUpTouch();
      else touch.setUpDesktop();
    },

    setUpTouch: function() {
      var touch = TouchPage;
      document.documentElement.classList.add('touch');
      KnoopspelPage.notice.textContent = 'Druk op een toets of tik om opnieuw te beginnen';
      touch.strip = document.getElementById('strip');
      touch.strip.hidden = false;
      var prevent = function(event) {
        event.preventDefault();
      };
      // No zoom, scrolling, pull-to-refresh, selection or callout; and a tap
      // moves no focus, so the phone's keyboard stays open.
      document.addEventListener('touchstart', prevent, { passive: false });
      document.addEventListener('touchmove', prevent, { passive: false });
      ['gesturestart', 'gesturechange', 'dblclick', 'contextmenu', 'selectstart'].forEach(function(name) {
        document.addEventListener(name, prevent);
      });
      Array.prototype.forEach.call(touch.strip.querySelectorAll('[data-key]'), function(button) {
        button.addEventListener('pointerdown', function(event) {
          touch.hold(button, event);
        });
        ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function(name) {
          button.addEventListener(name, touch.release);
        });
      });
      var keyboard = document.getElementById('keyboard');
      keyboard.addEventListener('touchend', touch.toggleKeyboard);
      keyboard.addEventListener('click', touch.toggleKeyboard);
      var typing = touch.typing;
      typing.addEventListener('keydown', touch.onTypingKeyDown);
      typing.addEventListener('keyup', function() {
        touch.keptKey = '';
      });
      typing.addEventListener('beforeinput', touch.onBeforeInput);
      typing.addEventListener('input', touch.onInput);
      typing.addEventListener('compositionstart', function() {
        touch.composing = true;
      });
      typing.addEventListener('compositionend', touch.endComposition);
      typing.addEventListener('blur', touch.endComposition);
      if (window.visualViewport) {
        window.visualViewport.addEventListener('resize', touch.fit);
        window.visualViewport.addEventListener('scroll', touch.fit);
      }
    },

    // On a desktop the keyboard's focus rests on the same field, out of
    // sight: screen readers pass the keys of a text field on to the page.
    // A click on the screen leaves it there; nothing is typed in it.
    setUpDesktop: function() {
      var typing = TouchPage.typing;
      typing.tabIndex = 0;
      KnoopspelPage.canvas.addEventListener('mousedown', function(event) {
        event.preventDefault();
        TouchPage.focusKeys();
      });
      typing.addEventListener('input', TouchPage.showNoCaret);
      typing.addEventListener('focus', TouchPage.showNoCaret);
      TouchPage.focusKeys();
    },

    // A focused empty field blinks its caret twice a second, and the browser
    // paints each blink, idle or not; an invisible character held selected
    // shows none.
    showNoCaret: function() {
      var typing = TouchPage.typing;
      typing.value = '\u200b';
      typing.select();
    },

    // Where the keys go from the start: the field on a desktop; a phone's
    // keyboard opens only when the player asks for it.
    focusKeys: function() {
      if (!TouchPage.isTouch) TouchPage.typing.focus({ preventScroll: true });
    },

    // The web app's manifest and the worker that keeps the files for
    // offline starts, where the page comes from a web server; a page opened
    // from disk plays on its own.
    offerApp: function() {
      if (!/^https?:$/.test(window.location.protocol)) return;
      // Once the page has loaded: the first screen needs none of it.
      var offer = function() {
        [['manifest', 'knoopspel.webmanifest'], ['apple-touch-icon', 'knoopspel-192.png']].forEach(function(link) {
          var element = document.createElement('link');
          element.rel = link[0];
          element.href = link[1];
          document.head.appendChild(element);
        });
        if ('serviceWorker' in navigator) navigator.serviceWorker.register('knoopspel-worker.js').catch(function() {});
      };
      if (document.readyState === 'complete') offer();
      else window.addEventListener('load', offer);
    },

    // A strip key: pressed at once, repeated while held by the finger (or
    // the mouse) that pressed it; a key pressed meanwhile repeats instead,
    // as on a PC.
    hold: function(button, event) {
      var touch = TouchPage;
      event.preventDefault();
      touch.release();
      if (event.pointerType === 'mouse') button.setPointerCapture(event.pointerId);
      var key = button.dataset.key;
      var repeat = function() {
        KnoopspelPage.pressKey(key, false, false, false);
        touch.held.timer = setTimeout(repeat, touch.RepeatInterval);
      };
      button.classList.add('held');
      touch.held = { button: button, pointer: event.pointerId, timer: setTimeout(repeat, touch.RepeatDelay) };
      KnoopspelPage.pressKey(key, false, false, false);
    },

    // Ends the repeat; for a pointer's `event`, only when that pointer holds
    // the key.
    release: function(event) {
      var held = TouchPage.held;
      if (!held || (event && event.pointerId !== held.pointer)) return;
      clearTimeout(held.timer);
      held.button.classList.remove('held');
      TouchPage.held = null;
    },

    toggleKeyboard: function(event) {
      var typing = TouchPage.typing;
      event.preventDefault();
      if (document.activeElement === typing) {
        typing.blur();
      } else {
        typing.focus({ preventScroll: true });
      }
    },

    // iOS keyboards send the letter in keydown, where the page takes it; an
    // input event that reports the same letter afterwards is not a second one.
    onTypingKeyDown: function(event) {
      var touch = TouchPage;
      touch.keptKey = event.defaultPrevented && Array.from(event.key).length === 1 ? event.key : '';
      if (event.defaultPrevented) touch.noteKey(event.key);
    },

    // Follows the word being typed: its letters, until a space or any
    // other key.
    noteKey: function(key) {
      var touch = TouchPage;
      if (key === 'Backspace') touch.word = Array.from(touch.word).slice(0, -1).join('');
      else if (Array.from(key).length === 1 && /\S/.test(key)) touch.word += key;
      else touch.word = '';
    },

    // Hands the game the keys that turn `had` into `shows` (both arrays of
    // characters): backspaces to where they differ, then the rest.
    mend: function(had, shows) {
      var same = 0;
      while (same < had.length && same < shows.length && had[same] === shows[same]) ++same;
      var keys = [];
      for (var i = had.length; i > same; --i) keys.push('Backspace');
      for (var j = same; j < shows.length; ++j) keys.push(shows[j] === '\n' ? 'Enter' : shows[j]);
      keys.forEach(function(key) {
        TouchPage.noteKey(key);
        KnoopspelPage.pressKey(key, false, false, false);
      });
    },

    // The keyboard's backspace in an empty field changes nothing there, so
    // no input event would tell of it.
    onBeforeInput: function(event) {
      var touch = TouchPage;
      if (event.inputType === 'deleteContentBackward' && touch.typing.value === '' && touch.sent === '') {
        event.preventDefault();
        touch.mend([' '], []);
      }
      // A correction replaces the word last typed, which the field, emptied
      // after each letter, no longer holds.
      if (event.inputType === 'insertReplacementText' && !touch.composing && touch.typing.value === '') {
        event.preventDefault();
        var text = event.data !== null && event.data !== undefined ? event.data
                   : event.dataTransfer ? event.dataTransfer.getData('text/plain') : '';
        touch.mend(Array.from(touch.word), Array.from(text));
      }
    },

    onInput: function(event) {
      var touch = TouchPage;
      if (touch.keptKey && event.inputType === 'insertText' && event.data === touch.keptKey)
        touch.sent = touch.typing.value;
      touch.keptKey = '';
      touch.typed();
    },

    endComposition: function() {
      TouchPage.composing = false;
      TouchPage.typed();
    },

    // Android keyboards put their text in the field, a word being composed
    // and changed as the player types; the game gets the keys that turn
    // what it had into what the field shows. Outside a composition the
    // field is emptied again.
    typed: function() {
      var touch = TouchPage;
      touch.mend(Array.from(touch.sent), Array.from(touch.typing.value));
      touch.sent = touch.typing.value;
      if (!touch.composing) {
        touch.typing.value = '';
        touch.sent = '';
      }
    },

    // The audio may start at a mouse's press and at the end of a touch,
    // where the browser takes the page's first step as the player's.
    onPointerDown: function(event) {
      var touch = TouchPage;
      if (event.pointerType === 'mouse') KnoopspelPage.startAudio();
      var onStrip = touch.strip && touch.strip.contains(event.target);
      // A second finger makes it a gesture.
      touch.tap = null;
      if (onStrip || !event.isPrimary || event.button !== 0) return;
      touch.tap = { id: event.pointerId, x: event.clientX, y: event.clientY };
    },

    onPointerUp: function(event) {
      var touch = TouchPage, tap = touch.tap;
      KnoopspelPage.startAudio();
      if (!tap || tap.id !== event.pointerId) return;
      touch.tap = null;
      if (Math.abs(event.clientX - tap.x) > touch.TapSlop || Math.abs(event.clientY - tap.y) > touch.TapSlop) return;
      if (KnoopspelPage.ended) {
        KnoopspelPage.restart();
        return;
      }
      var key = touch.keyForTap(event.clientY);
      if (key) KnoopspelPage.pressKey(key, false, false, false);
    },

    // A tap near a numbered line ("1. ...") presses its number, the nearest
    // such line where two are in reach; on a screen that asks for any key, a
    // tap is a key. The rows in reach are read nearest first, so a tap on a
    // numbered line reads that line alone.
    keyForTap: function(y) {
      var touch = TouchPage;
      var box = KnoopspelPage.canvas.getBoundingClientRect();
      var rowHeight = box.height / 25;
      var reach = Math.max(rowHeight / 2, touch.TapReach);
      var near = [];
      for (var row = 1; row <= 25; ++row) {
        var distance = Math.abs(box.top + (row - 0.5) * rowHeight - y);
        if (distance <= reach) near.push({ row: row, distance: distance });
      }
      near.sort(function(a, b) { return a.distance - b.distance || a.row - b.row; });
      for (var i = 0; i < near.length; ++i) {
        var number = /^\s*([0-9])\./.exec(touch.rowText(near[i].row));
        if (number) return number[1];
      }
      for (var any = 1; any <= 25; ++any)
        if (/willekeurige toets/.test(touch.rowText(any))) return ' ';
      return null;
    },

    rowText: function(row) {
      var text = Module['_knoopspel_row_text'](row);
      return text ? UTF8ToString(text) : '';
    },

    // The room for the screen: the visible part of the page above the
    // strip on touch screens (it shrinks when the phone's keyboard opens).
    touchRoom: function() {
      var touch = TouchPage;
      var view = window.visualViewport ||
                 { offsetLeft: 0, offsetTop: 0, width: window.innerWidth, height: window.innerHeight };
      var strip = touch.strip;
      strip.style.left = view.offsetLeft + 'px';
      strip.style.width = view.width + 'px';
      var stripHeight = strip.offsetHeight;
      strip.style.top = (view.offsetTop + view.height - stripHeight) + 'px';
      touch.typing.style.left = view.offsetLeft + 'px';
      touch.typing.style.top = view.offsetTop + 'px';
      return { left: view.offsetLeft, top: view.offsetTop, width: view.width, height: view.height - stripHeight };
    },

    // A phone's screen fills the width in portrait and the height above the
    // strip in landscape; a desktop tab gets the largest whole scale that
    // fits (a smaller one below 1). Where the scale in device pixels is
    // whole, the canvas holds the 640 x 400 image and is scaled as a whole;
    // elsewhere it holds device pixels, drawn by the device image
    // (device_canvas.cpp). True when it drew the canvas again.
    fit: function() {
      var touch = TouchPage, page = KnoopspelPage, canvas = page.canvas;
      var ratio = window.devicePixelRatio || 1;
      var room = touch.isTouch ? touch.touchRoom() : null, scale;
      if (room) {
        scale = Math.min(room.width / page.ImageWidth, room.height / page.ImageHeight);
      } else {
        var fits = Math.min(window.innerWidth / page.ImageWidth, window.innerHeight / page.ImageHeight);
        scale = fits >= 1 ? Math.floor(fits) : Math.max(fits, 0.25);
      }
      var deviceScale = scale * ratio;
      var whole = Math.abs(deviceScale - Math.round(deviceScale)) < 1e-6;
      // At a whole device pixel ratio the canvas is a whole number of CSS
      // pixels: Chromium (under its device scale emulation at least) sizes
      // the canvas's layer in whole CSS pixels, and would show a canvas a
      // fraction larger one device row or column short, dropped in the
      // middle of the picture.
      var step = Math.abs(ratio - Math.round(ratio)) < 1e-6 ? Math.round(ratio) : 1;
      var steps = function(pixels, round) { return step * round(pixels / step + 1e-6); };
      var width = whole ? page.ImageWidth : steps(page.ImageWidth * deviceScale, Math.floor);
      var height = whole ? page.ImageHeight
                         : Math.min(steps(width * page.ImageHeight / page.ImageWidth, Math.round),
                                    steps(page.ImageHeight * deviceScale, Math.floor));
      var cssWidth = whole ? page.ImageWidth * scale : width / ratio;
      var cssHeight = whole ? page.ImageHeight * scale : height / ratio;
      canvas.style.width = cssWidth + 'px';
      canvas.style.height = cssHeight + 'px';
      if (room) {
        // At whole CSS pixels, where the browser puts it anyway (a whole
        // number of device pixels at the usual ratios).
        canvas.style.left = Math.round(room.left + (room.width - cssWidth) / 2) + 'px';
        canvas.style.top = Math.round(room.top + (room.height - cssHeight) / 2) + 'px';
      }
      if (canvas.width === width && canvas.height === height && touch.scaled === !whole) return false;
      canvas.width = width;
      canvas.height = height;
      touch.scaled = !whole;
      touch.device = 0;
      if (touch.pixels) touch.put(touch.pixels, 0, 0, page.ImageWidth, page.ImageHeight);
      return touch.pixels !== 0;
    },

    // Shows the rectangle (in image pixels) of the image at `pixels` (RGBA
    // bytes, the whole image; page.image is a view of it) on the canvas.
    put: function(pixels, x, y, width, height) {
      var touch = TouchPage, page = KnoopspelPage, canvas = page.canvas;
      touch.pixels = pixels;
      if (!touch.scaled) {
        page.context2d.putImageData(page.image, 0, 0, x, y, width, height);
        return;
      }
      // Made here, where the program runs: the page is set up before it.
      if (!touch.device) touch.device = Module['_knoopspel_device_image'](canvas.width, canvas.height);
      var drawn = Module['_knoopspel_device_draw'](pixels, x, y, width, height) >> 2;
      touch.deviceView = page.heapImage(touch.deviceView, touch.device, canvas.width, canvas.height);
      page.context2d.putImageData(touch.deviceView, 0, 0, HEAP32[drawn], HEAP32[drawn + 1], HEAP32[drawn + 2],
                                  HEAP32[drawn + 3]);
    }
  }
});
