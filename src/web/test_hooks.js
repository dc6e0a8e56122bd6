// What the page's tests look at, in the test build of the page alone
// (knoopspel_web_test); the player's page has none of it. It watches the
// page's own functions from outside, wrapping them, and reads the screen's
// cells from the console only when a test asks: window.knoopspelTest.
mergeInto(LibraryManager.library, {
  $KnoopspelTestHooks__deps: ['$KnoopspelPage', '$TouchPage', '$KnoopspelReader'],
  $KnoopspelTestHooks__postset: 'KnoopspelTestHooks.setUp();',
  $KnoopspelTestHooks: {
    KeptShows: 500,  // the latest draws kept in `shows`
    KeptTones: 200,  // the latest tones kept in `tones`

    setUp: function() {
      var hooks = KnoopspelTestHooks, page = KnoopspelPage, reader = KnoopspelReader;
      var exported = function(name) {
        var f = Module['_knoopspel_' + name];
        return typeof f === 'function' ? f : null;
      };
      var rows = function() {
        var rowText = exported('row_text'), text = [];
        for (var row = 1; rowText && row <= 25; ++row) text.push(UTF8ToString(rowText(row)));
        return text;
      };
      var test = window.knoopspelTest = {
        get rows() { return rows(); },
        get colours() {
          var colours = exported('screen_colours'), at = colours && colours();
          return at ? Array.from(HEAPU8.subarray(at, at + 80 * 25 * 2)) : null;
        },
        // Where the cursor shows; row and column 0 while it is hidden.
        get cursor() {
          var cursor = exported('cursor'), place = cursor ? cursor() : 0;
          return { row: place >> 8, column: place & 255, visible: place !== 0 };
        },
        get words() {
          var words = exported('words');
          return words ? UTF8ToString(words()) : '';
        },
        // The program waits for a key (and meanwhile for nothing else).
        get waitingForKey() { return page.wakeUp !== null && !page.waking && !page.ended; },
        get ended() { return page.ended; },
        audioState: function() { return page.audio ? page.audio.state : 'none'; },
        // Tones handed to the page: [frequency, ticks, start and end in perf
        // ms, perf ms when handed].
        tonesHanded: 0, tones: [],
        // Tones scheduled on the audio that can be heard.
        tonesSounded: 0,
        // Draws: how many, the pixels they put, the perf ms of the last; the
        // latest draws as { at, rectangles: [[x, y, width, height], ...] }
        // in image pixels.
        drawn: 0, pixelsPut: 0, drawnAt: 0, shows: [],
        // Perf ms of the last present that changed the rows' text.
        presentedAt: 0,
        canvasDiffersFromWhole: hooks.canvasDiffersFromWhole
      };

      var tone = page.tone;
      page.tone = function(frequency, start, end, continues) {
        test.tonesHanded++;
        test.tones.push([frequency, (end - start) / 1000 * 18.2065, start, end, performance.now()]);
        if (test.tones.length > hooks.KeptTones) test.tones.shift();
        return tone(frequency, start, end, continues);
      };
      var play = page.play;
      page.play = function(frequency, start, end, continues) {
        play(frequency, start, end, continues);
        if (frequency <= page.audio.sampleRate / 2) test.tonesSounded++;
      };
      var show = page.show;
      page.show = function(pixels, rectangles, count) {
        show(pixels, rectangles, count);
        var now = performance.now(), put = [];
        for (var i = 0; i < count; ++i) {
          var at = (rectangles >> 2) + 4 * i;
          put.push([HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]]);
          test.pixelsPut += HEAP32[at + 2] * HEAP32[at + 3];
        }
        test.drawn++;
        test.drawnAt = now;
        test.shows.push({ at: now, rectangles: put });
        if (test.shows.length > hooks.KeptShows) test.shows.shift();
      };
      // The console tells the screen reader of each present that changed
      // the rows' text, after drawing it.
      var rowsPresented = reader.rowsPresented;
      reader.rowsPresented = function(mask) {
        test.presentedAt = performance.now();
        return rowsPresented.call(reader, mask);
      };
    },

    // The first pixel where the canvas differs from the console's cells
    // drawn whole (and scaled as the canvas shows them), as text, or null.
    canvasDiffersFromWhole: function() {
      var page = KnoopspelPage, canvas = page.canvas;
      var whole = Module['_knoopspel_whole_image']();
      if (!whole) return 'no console';
      var expected = KnoopspelTestHooks.asShown(HEAPU8.subarray(whole, whole + page.ImageWidth * page.ImageHeight * 4));
      var width = canvas.width;
      var shown = page.context2d.getImageData(0, 0, width, canvas.height).data;
      for (var i = 0; i < expected.length; ++i) {
        if (shown[i] !== expected[i]) {
          var pixel = i >> 2;
          return 'pixel (' + pixel % width + ', ' + Math.floor(pixel / width) + ') byte ' + (i & 3) + ': canvas ' +
                 shown[i] + ', whole ' + expected[i];
        }
      }
      return null;
    },

    // A whole image (RGBA bytes in the heap) as the canvas shows it.
    asShown: function(image) {
      var touch = TouchPage, page = KnoopspelPage, canvas = page.canvas;
      if (!touch.scaled || !touch.device) return image;
      Module['_knoopspel_device_draw'](image.byteOffset, 0, 0, page.ImageWidth, page.ImageHeight);
      return HEAPU8.slice(touch.device, touch.device + canvas.width * canvas.height * 4);
    }
  },

  // What the link is told to include (a name without a dollar, which the
  // build's shell would take for a variable); it brings the hooks in.
  knoopspel_test_hooks__deps: ['$KnoopspelTestHooks'],
  knoopspel_test_hooks: function() {}
});
