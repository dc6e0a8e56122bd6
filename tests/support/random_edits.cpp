/*
 * Draws random edits of a text screen and carries them out on a bare CellScreen or on a Console.
 * Next reads the given screen's cursor and colours to choose an edit but leaves the screen as it
 * is. Apply then performs the edit, and both overloads go through one template, so that a screen
 * and a console given the same edit take the same steps.
 */
#include "support/random_edits.h"

#include <algorithm>
#include <array>

namespace knoopspel::testing {

namespace {

// Blanks of every kind (space, 0, 255) most of all, letters, an underline,
// blocks, shades and a box line.
constexpr std::array<std::uint8_t, 16> Glyphs = {' ', ' ', ' ', ' ', 0,    255,  'A',  'k',
                                                 '_', '.', 'Q', ' ', 0xDB, 0xDC, 0xB0, 0xCD};

// These overloads give both targets the same three names, so ApplyTo needs no code of its own for
// either type.
const CellScreen& ScreenOf(const CellScreen& screen) { return screen; }
const CellScreen& ScreenOf(const Console& console) { return console.Screen(); }
void Clear(CellScreen& screen) { screen.Clear(); }
void Clear(Console& console) { console.ClearScreen(); }
void Write(CellScreen& screen, const std::string& text) { screen.Write(text); }
void Write(Console& console, const std::string& text) { console.WriteText(text); }

template <typename Target>
void ApplyTo(const ScreenEdit& edit, Target& target) {
  // Set ahead of the switch, so a Cursor or Clear edit changes the target's current colour too.
  target.SetColour(edit.foreground, edit.background);
  switch (edit.kind) {
    case ScreenEdit::Kind::Write: {
      const CellScreen& screen = ScreenOf(target);
      // Saved before the move, because `screen` refers to the live target. The column is held to
      // the last one, since a cursor past the right edge is no cell to go back to.
      const int row = screen.CursorRow(), column = std::min(screen.CursorColumn(), CellScreen::Columns);
      const bool visible = screen.CursorVisible();
      target.PositionCursor(edit.row, edit.column, false);
      Write(target, edit.text);
      if (edit.cursorBack) target.PositionCursor(row, column, visible);
      break;
    }
    case ScreenEdit::Kind::Recolour: {
      const CellScreen& screen = ScreenOf(target);
      // Held to the row's end: on 80 columns, six characters from column 78 would reach 83, so
      // last is 80 and three cells are recoloured.
      const int last = std::min(CellScreen::Columns, edit.column + static_cast<int>(edit.text.size()) - 1);
      // The glyphs are read before anything is written, and put back unchanged in the new colour.
      // Columns count from 1 and the string from 0, hence the minus 1.
      const std::string glyphs = screen.RowText(edit.row).substr(edit.column - 1, last - edit.column + 1);
      const int row = screen.CursorRow(), column = std::min(screen.CursorColumn(), CellScreen::Columns);
      const bool visible = screen.CursorVisible();
      target.PositionCursor(edit.row, edit.column, false);
      Write(target, glyphs);
      target.PositionCursor(row, column, visible);
      break;
    }
    case ScreenEdit::Kind::Cursor: target.PositionCursor(edit.row, edit.column, edit.cursorVisible); break;
    case ScreenEdit::Kind::Clear: Clear(target); break;
  }
}

}  // namespace

ScreenEdit RandomEdits::Next(const CellScreen& screen) {
  ScreenEdit edit;
  // Of twenty outcomes, eleven write, four recolour, four move the cursor and one clears.
  const int kind = Uniform(1, 20);
  edit.kind = kind <= 11   ? ScreenEdit::Kind::Write
              : kind <= 15 ? ScreenEdit::Kind::Recolour
              : kind <= 19 ? ScreenEdit::Kind::Cursor
                           : ScreenEdit::Kind::Clear;
  const bool atCursor = Uniform(0, 1) == 1;
  edit.row = atCursor ? screen.CursorRow() : Uniform(1, CellScreen::Rows);
  edit.column = atCursor ? std::min(screen.CursorColumn(), CellScreen::Columns) : Uniform(1, CellScreen::Columns);
  // Adding 16 makes the colour blink, one time in four: 7 becomes 23.
  edit.foreground = Uniform(0, 15) + (Uniform(1, 4) == 1 ? 16 : 0);
  // Half the time on the background already there, as the screens write.
  edit.background = Uniform(0, 1) == 1 ? screen.At(edit.row, edit.column).background : Uniform(0, 7);
  edit.cursorVisible = Uniform(1, 3) > 1;
  edit.cursorBack = Uniform(1, 4) > 1;
  // Mostly a few cells; now and then more than a row, which wraps (and at
  // the bottom scrolls).
  const int length = Uniform(1, 8) == 1 ? Uniform(40, 120) : Uniform(1, 6);
  // Seven of the table's sixteen entries are blanks. A Recolour takes no more than the length from
  // this text.
  for (int i = 0; i < length; ++i)
    edit.text += static_cast<char>(Glyphs[static_cast<std::size_t>(Uniform(0, static_cast<int>(Glyphs.size()) - 1))]);
  return edit;
}

void Apply(const ScreenEdit& edit, CellScreen& screen) { ApplyTo(edit, screen); }
void Apply(const ScreenEdit& edit, Console& console) { ApplyTo(edit, console); }

}  // namespace knoopspel::testing
