// The page for screen readers. The presented rows stand as text in a
// visually hidden list, which a screen reader reads with its reading keys
// while the canvas keeps the keyboard focus; a polite live region says what
// each present changed. All of it comes from the rows and a few rules:
// - box and shade characters are spoken as nothing, and three blanks or more
//   part the texts of a row;
// - dots before a colon lead to a label's value and are spoken as nothing;
//   a run of two dots or more is the number of letters it stands for
//   ("vier letters"); in the field where the cursor waits, every dot is;
// - a change in nothing but a row's digits is a counter ticking: silent;
// - the row of the visible cursor is the answer field: its changes are
//   echoed as the letter typed or the letter taken away;
// - blinking text calls for the player: the labelled values come with it.
// The reader's own keys never reach the game: F2 reads the field, F4 the
// labelled values, F8 the whole screen; F9 switches the announcements off
// and on (on at every visit). Switched off, no change is looked at.
mergeInto(LibraryManager.library, {
  $KnoopspelReader__postset: 'KnoopspelReader.setUp();',
  $KnoopspelReader: {
    Rows: 25,
    Columns: 80,
    KeptAnnouncements: 5,  // the live region's newest; older ones go
    LongLine: 50,          // a row this long that ends in a word runs on into the next
    announcing: true,
    cells: [],             // each row as last presented, rows 1-25
    items: [],             // the list's items, rows 1-25
    region: null,

    setUp: function() {
      var reader = KnoopspelReader;
      reader.region = document.getElementById('announcements');
      // The console starts blank, and so do the rows.
      var blank = ' '.repeat(reader.Columns);
      for (var row = 1; row <= reader.Rows; ++row) reader.cells[row] = blank;
      window.knoopspelReader = reader;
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

    // After a present: the rows in `mask` (bit row - 1) have new text.
    rowsPresented: function(mask) {
      var reader = KnoopspelReader;
      if (!reader.items.length) reader.makeItems();
      var fieldRow = reader.fieldRow();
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
          if (echo) phrases.push({ row: change.row, text: echo, line: '' });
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

    // What an edit of the field did: the letter typed, the letter taken
    // away, or the field emptied; the field read whole when it is none of
    // these, unless nothing but dots stand in it (a fresh field).
    echo: function(before, after) {
      var reader = KnoopspelReader;
      var first = 0, last = after.length - 1;
      while (first <= last && before[first] === after[first]) ++first;
      if (first > last || before.length !== after.length) return '';
      while (before[last] === after[last]) --last;
      var was = before.slice(first, last + 1), now = after.slice(first, last + 1);
      var field = reader.speakRow(after, true);
      if (!field.length) return 'leeg';
      if (was.length === 1) return now.trim() ? reader.character(now) : reader.character(was) + ' weg';
      if (now.slice(1) === was.slice(0, -1)) return reader.character(now[0]);
      if (was.slice(1) === now.slice(0, -1) && !now.slice(-1).trim()) return reader.character(was[0]) + ' weg';
      return /^[.\s\u2500-\u259f]*$/.test(after) ? '' : field.join('; ');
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
      var region = KnoopspelReader.region;
      if (!text) return;
      var item = document.createElement('div');
      item.textContent = text;
      region.appendChild(item);
      while (region.childNodes.length > KnoopspelReader.KeptAnnouncements) region.removeChild(region.firstChild);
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
      reader.say(reader.join(reader.rowPhrases(row, true)) || 'leeg');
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
      while (reader.region.firstChild) reader.region.removeChild(reader.region.firstChild);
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
