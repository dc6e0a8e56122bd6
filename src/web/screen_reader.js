// The page for screen readers. The presented rows stand as text in a
// visually hidden list, which a screen reader reads with its reading keys;
// the keyboard focus rests on a visually hidden text field (touch_keys.js),
// which puts every reader in its focus or forms mode and hands its keys to
// the game; a polite live region says what each present changed. All of it
// comes from the rows and a few rules:
// - box and shade characters are spoken as nothing, and three blanks or more
//   part the texts of a row;
// - dots before a colon lead to a label's value and are spoken as nothing;
//   a run of two dots or more is the number of letters it stands for
//   ("vier letters"); in the answer field every dot and blank is;
// - a change in nothing but a row's digits is a counter ticking: silent;
// - the row of the visible cursor is the answer field, as wide as the dots
//   it showed when it came fresh: a letter typed there is not told (the
//   reader echoes the key itself), a letter taken away is, and after a key
//   that moves the cursor, or when the game moves it, where it now stands;
// - blinking text calls for the player: the labelled values come with it.
// The reader's own keys never reach the game: F2 reads the field, F4 the
// labelled values, F8 the whole screen; F9 switches the announcements off
// and on (on at every visit). Switched off, no change is looked at.
// Each announcement replaces the one before and is taken away again soon,
// so that the page's text is the screen, not what was said; every other one
// ends in a no-break space, as readers drop a text equal to the last one.
mergeInto(LibraryManager.library, {
  $KnoopspelReader__postset: 'KnoopspelReader.setUp();',
  $KnoopspelReader: {
    Rows: 25,
    Columns: 80,
    KeptFor: 5000,         // ms an announcement stays in the page
    CursorKeys: ['Home', 'End', 'ArrowLeft', 'ArrowRight', 'Delete', 'Insert'],
    LongLine: 50,          // a row this long that ends in a word runs on into the next
    announcing: true,
    cells: [],             // each row as last presented, rows 1-25
    items: [],             // the list's items, rows 1-25
    region: null,
    ready: false,          // the page has loaded: readers hear live regions only then
    waiting: [],           // what was to be said before the page had loaded
    cleared: null,         // the timer that takes the announcement away
    alternate: false,      // this announcement ends in a no-break space
    field: null,           // the answer field: row, column, width
    place: 0,              // the cursor's place at the last look (row * 256 + column), 0 hidden
    lastKey: null,         // the key handed to the game since the last look
    cursorLeft: false,     // the cursor was hidden at a present since the last look
    fieldEcho: '',         // an edit of the field told with the cursor's place
    shown: false,          // the first screen has been seen
    held: 0,               // the rows presented before it

    setUp: function() {
      var reader = KnoopspelReader;
      reader.region = document.getElementById('announcements');
      // The console starts blank, and so do the rows.
      var blank = ' '.repeat(reader.Columns);
      for (var row = 1; row <= reader.Rows; ++row) reader.cells[row] = blank;
      window.knoopspelReader = reader;
      var loaded = function() {
        reader.ready = true;
        reader.waiting.splice(0).forEach(reader.say);
      };
      if (document.readyState === 'complete') loaded();
      else window.addEventListener('load', loaded);
    },

    // The list's items, made when the first text is presented: nothing on
    // the page waits for them before the first screen is drawn.
    makeItems: function() {
      var reader = KnoopspelReader;
      var list = document.getElementById('rows');
      for (var row = 1; row <= reader.Rows; ++row) {
        // Each item's one text node is rewritten in place.
        reader.items[row] = list.appendChild(document.createElement('li'));
        reader.items[row].appendChild(document.createTextNode(''));
      }
    },

    // After a present: the rows in `mask` (bit row - 1) have new text. The
    // rows presented before the first screen was seen are read once it has
    // been (showText), when the page's text is laid out.
    rowsPresented: function(mask) {
      var reader = KnoopspelReader;
      if (reader.shown) reader.readRows(mask);
      else reader.held |= mask;
    },

    showText: function() {
      var reader = KnoopspelReader;
      reader.shown = true;
      reader.readRows(reader.held);
    },

    readRows: function(mask) {
      var reader = KnoopspelReader;
      if (!reader.items.length) reader.makeItems();
      var fieldRow = reader.fieldRow();
      if (!fieldRow) reader.cursorLeft = true;
      var changes = [];
      for (var row = 1; row <= reader.Rows; ++row) {
        if (!(mask & (1 << (row - 1)))) continue;
        var text = UTF8ToString(Module['_knoopspel_row_text'](row));
        var before = reader.cells[row];
        if (text === before) continue;
        reader.cells[row] = text;
        reader.items[row].firstChild.data = reader.speakRow(text, row === fieldRow).join(' ');
        if (reader.announcing) changes.push({ row: row, before: before, text: text });
      }
      if (changes.length) reader.announce(changes, fieldRow);
    },

    fieldRow: function() {
      return Module['_knoopspel_cursor']() >> 8;
    },

    announce: function(changes, fieldRow) {
      var reader = KnoopspelReader;
      var phrases = [];
      var calls = false;
      changes.forEach(function(change) {
        if (change.row === fieldRow) {
          var echo = reader.echo(change.before, change.text);
          if (echo && reader.CursorKeys.indexOf(reader.lastKey) >= 0) reader.fieldEcho = echo;
          else if (echo) phrases.push({ row: change.row, text: echo, line: '' });
        } else if (!reader.onlyDigitsChanged(change.before, change.text)) {
          var spoken = reader.rowPhrases(change.row, false);
          if (spoken.length && Module['_knoopspel_row_blinks'](change.row)) calls = true;
          phrases = phrases.concat(spoken);
        }
      });
      if (calls) {
        var shown = phrases.map(function(phrase) { return phrase.row; });
        phrases = phrases.concat(reader.labelledPhrases().filter(function(phrase) {
          return shown.indexOf(phrase.row) < 0;
        }));
      }
      reader.say(reader.join(phrases));
    },

    // The texts of a row as spoken: see the rules at the top.
    speakRow: function(text, field) {
      var reader = KnoopspelReader;
      var plain = text.replace(/[\u2500-\u259f]/g, ' ').replace(/\.{2,}:\s*/g, ': ');
      var texts = [];
      plain.split(/\s{3,}/).forEach(function(part) {
        var words = [];
        part.split(field ? /(\.+)/ : /(\.{2,})/).forEach(function(bit, i) {
          if (i % 2) {
            words.push(reader.letters(bit.length));
          } else {
            bit = bit.replace(/\s+/g, ' ').trim();
            if (bit) words.push(bit);
          }
        });
        if (words.length) texts.push(words.join(', '));
      });
      return texts;
    },

    letters: function(count) {
      return count === 1 ? 'één letter' : KnoopspelReader.dutchNumber(count) + ' letters';
    },

    dutchNumber: function(n) {
      var ones = ['nul', 'één', 'twee', 'drie', 'vier', 'vijf', 'zes', 'zeven', 'acht', 'negen', 'tien', 'elf',
                  'twaalf', 'dertien', 'veertien', 'vijftien', 'zestien', 'zeventien', 'achttien', 'negentien'];
      var tens = ['', '', 'twintig', 'dertig', 'veertig', 'vijftig', 'zestig', 'zeventig', 'tachtig', 'negentig'];
      if (n < 20) return ones[n];
      if (n >= 100) return String(n);
      var unit = n % 10;
      if (unit === 0) return tens[n / 10];
      var first = unit === 1 ? 'een' : ones[unit];
      return first + (/e$/.test(first) ? 'ën' : 'en') + tens[Math.floor(n / 10)];
    },

    onlyDigitsChanged: function(before, after) {
      if (before.length !== after.length) return false;
      for (var i = 0; i < after.length; ++i) {
        if (before[i] !== after[i] && !(/[0-9 ]/.test(before[i]) && /[0-9 ]/.test(after[i]))) return false;
      }
      return true;
    },

    // What an edit of the field did: nothing for a character typed (the
    // reader has echoed its key), the letter taken away, or the field
    // emptied; the field read whole when it is none of these, unless nothing
    // but dots stand in it (a fresh field).
    echo: function(before, after) {
      var reader = KnoopspelReader;
      var first = 0, last = after.length - 1;
      while (first <= last && before[first] === after[first]) ++first;
      if (first > last || before.length !== after.length) return '';
      while (before[last] === after[last]) --last;
      var was = before.slice(first, last + 1), now = after.slice(first, last + 1);
      if (was.length === 1) return now.trim() ? '' : reader.character(was) + ' weg';
      if (now.slice(1) === was.slice(0, -1)) return '';
      if (was.slice(1) === now.slice(0, -1) && !now.slice(-1).trim()) return reader.character(was[0]) + ' weg';
      if (/^[.\s\u2500-\u259f]*$/.test(after)) {
        if (/\./.test(after)) return '';
        var missing = reader.fieldText(after);
        return missing ? 'leeg, ' + missing : 'leeg';
      }
      return reader.fieldText(after);
    },

    // The answer field in `text` (its row) as spoken: the letters typed and
    // the letters still missing, dots and blanks alike.
    fieldText: function(text) {
      var reader = KnoopspelReader, field = reader.field;
      if (!field) return reader.speakRow(text, true).join('; ');
      var cells = text.slice(field.column - 1, field.column - 1 + field.width).replace(/ /g, '.');
      return reader.speakRow(cells, true).join(', ');
    },

    // Where the cursor stands in the field, and what is under it.
    cursorText: function() {
      var reader = KnoopspelReader, field = reader.field, place = reader.place;
      var at = (place & 255) - field.column;
      var under = reader.cells[field.row][(place & 255) - 1];
      return 'cursor op ' + reader.dutchNumber(at + 1) + ' van ' + reader.dutchNumber(field.width) + ', ' +
             (/[.\s]/.test(under) ? 'leeg' : under);
    },

    // Once the program waits for a key again: the cursor's place after a
    // key that moves it, or after the game moved it by itself (back to the
    // start after " FOUT! "). A fresh field (dots under the cursor, to the
    // end of their run) tells the field's width.
    lookAtCursor: function() {
      var reader = KnoopspelReader;
      var key = reader.lastKey, was = reader.place, left = reader.cursorLeft;
      var place = Module['_knoopspel_cursor']();
      if (!key && place === was && !left) return;
      reader.lastKey = null;
      reader.place = place;
      reader.cursorLeft = false;
      var echo = reader.fieldEcho;
      reader.fieldEcho = '';
      if (!place) return;
      var row = place >> 8, column = place & 255, text = reader.cells[row];
      var dots = /^\.+/.exec(text.slice(column - 1));
      if (dots && /^[\s\u2500-\u259f]*$/.test(text.slice(0, column - 1) + text.slice(column - 1 + dots[0].length))) {
        reader.field = { row: row, column: column, width: dots[0].length };
        return;
      }
      var field = reader.field;
      if (!reader.announcing || !field || field.row !== row) return;
      // A character or Backspace moves the cursor as the reader expects.
      var expected = key && (Array.from(key).length === 1 || key === 'Backspace');
      var moved = reader.CursorKeys.indexOf(key) >= 0 || (!expected && (place !== was || left));
      if (moved) reader.say(echo ? echo + '; ' + reader.cursorText() : reader.cursorText());
    },

    // A key handed to the game; looked at with the cursor.
    keyHanded: function(key) {
      KnoopspelReader.lastKey = key;
    },

    character: function(c) {
      return c === '.' ? 'punt' : c.trim() ? c : 'spatie';
    },

    // A row's texts as phrases to join; the last one remembers its row's
    // whole text, so that a long line runs on into the next.
    rowPhrases: function(row, field) {
      var texts = KnoopspelReader.speakRow(KnoopspelReader.cells[row], field);
      var line = texts.join(' ');
      return texts.map(function(text, i) {
        return { row: row, text: text, line: i === texts.length - 1 ? line : '' };
      });
    },

    // Phrases part with "; ", or with a blank after punctuation and where a
    // long line runs on into the row below it.
    join: function(phrases) {
      var LongLine = KnoopspelReader.LongLine;
      var spoken = '';
      phrases.forEach(function(phrase, i) {
        if (i > 0) {
          var before = phrases[i - 1];
          var runsOn = before.line.length >= LongLine && /\w$/.test(before.line) && phrase.row === before.row + 1;
          spoken += /[.!?:;,]$/.test(spoken) || runsOn ? ' ' : '; ';
        }
        spoken += phrase.text;
      });
      return spoken;
    },

    // The rows that hold a label with its value ("....:").
    labelledPhrases: function() {
      var reader = KnoopspelReader;
      var phrases = [];
      for (var row = 1; row <= reader.Rows; ++row) {
        if (/\.{2,}:/.test(reader.cells[row])) phrases = phrases.concat(reader.rowPhrases(row, false));
      }
      return phrases;
    },

    screenPhrases: function() {
      var reader = KnoopspelReader;
      var fieldRow = reader.fieldRow();
      var phrases = [];
      for (var row = 1; row <= reader.Rows; ++row) phrases = phrases.concat(reader.rowPhrases(row, row === fieldRow));
      return phrases;
    },

    say: function(text) {
      var reader = KnoopspelReader, region = reader.region;
      if (!text) return;
      if (!reader.ready) {
        reader.waiting.push(text);
        return;
      }
      reader.alternate = !reader.alternate;
      var item = document.createElement('div');
      item.textContent = reader.alternate ? text : text + '\u00a0';
      while (region.firstChild) region.removeChild(region.firstChild);
      region.appendChild(item);
      if (reader.cleared !== null) clearTimeout(reader.cleared);
      reader.cleared = setTimeout(function() {
        reader.cleared = null;
        if (item.parentNode === region) region.removeChild(item);
      }, reader.KeptFor);
    },

    // The reader's keys, taken before the game sees them; true when taken.
    takeKey: function(event) {
      var reader = KnoopspelReader;
      if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return false;
      var actions = { F2: reader.readField, F4: reader.readLabelled, F8: reader.readScreen, F9: reader.switchOver };
      var action = actions[event.key];
      if (!action) return false;
      event.preventDefault();
      if (reader.announcing || action === reader.switchOver) action();
      return true;
    },

    readField: function() {
      var reader = KnoopspelReader;
      var row = reader.fieldRow();
      if (!row) {
        reader.readScreen();
        return;
      }
      if (reader.field && reader.field.row === row) reader.say(reader.fieldText(reader.cells[row]));
      else reader.say(reader.join(reader.rowPhrases(row, true)) || 'leeg');
    },

    readLabelled: function() {
      var reader = KnoopspelReader;
      reader.say(reader.join(reader.labelledPhrases()) || 'Geen tellers op het scherm');
    },

    readScreen: function() {
      var reader = KnoopspelReader;
      reader.say(reader.join(reader.screenPhrases()) || 'Het scherm is leeg');
    },

    switchOver: function() {
      var reader = KnoopspelReader;
      reader.announcing = !reader.announcing;
      reader.say(reader.announcing ? 'Meldingen aan' : 'Meldingen uit');
    },

    // The program has ended and the page offers to start it again.
    offer: function(text) {
      if (KnoopspelReader.announcing) KnoopspelReader.say(text);
    }
  },

  knoopspel_rows_presented__deps: ['$KnoopspelReader'],
  knoopspel_rows_presented: function(mask) {
    KnoopspelReader.rowsPresented(mask);
  }
});
