#include "game/answer_field.h"

#include "console/keys.h"
#include "game/game_colours.h"
#include "game/game_screen.h"

namespace knoopspel {

namespace {

// One call's editing state. The insertion point p counts cells from 1.
class Field {
 public:
  Field(Console& console, GameClock& clock, int row, int column, int width, std::string& text, int exitKeyMask)
      : console_(console), clock_(clock), row_(row), column_(column), width_(width), text_(text),
        exitKeyMask_(exitKeyMask) {}

  int Run() {
    PadText();
    Draw();
    ShowInsertionPoint();
    int code = 0;
    bool finished = false;
    while (!finished) {
      changed_ = false;
      code = NextKeyCode();
      finished = Act(code);
      if (changed_) {
        PadText();
        Draw();
      }
      ShowInsertionPoint();
    }
    PadText();
    return code;
  }

 private:
  // Polls the keyboard, running the clock step before every look.
  int NextKeyCode() {
    for (;;) {
      const long long before = clock_.TotalTime;
      clock_.AdvanceClock();
      if (clock_.TotalTime != before) {
        SetColours(console_, ReverseColours);
        ShowInsertionPoint();
      }
      if (const Key key = console_.ReadKey(); !key.IsNone()) return UpperCased(key).Number();
    }
  }

  // Letters a-z become A-Z. An extended key keeps its scan code: shifting
  // it would turn Ctrl+Left into Del, Alt+F4 into Left and so on.
  static Key UpperCased(Key key) {
    if (!key.IsCharacter() || key.Code() < 'a' || key.Code() > 'z') return key;
    return Key::Character(static_cast<std::uint8_t>(key.Code() - 'a' + 'A'));
  }

  // Returns true for a key that ends the input.
  bool Act(int code) {
    switch (code) {
      case keys::Enter.Number():
      case keys::Escape.Number(): return true;
      case keys::Insert.Number(): insert_ = !insert_; return false;
      case keys::Home.Number(): p_ = 1; return false;
      case keys::End.Number(): MoveToEnd(); return false;
      case keys::CtrlY.Number():
        text_.assign(1, ' ');
        p_ = 1;
        changed_ = true;
        return false;
      case keys::Delete.Number():
        text_.erase(p_ - 1, 1);
        changed_ = true;
        return false;
      case keys::Backspace.Number():
        if (p_ > 1) {
          text_.erase(p_ - 2, 1);
          --p_;
          changed_ = true;
        }
        return false;
      case keys::Left.Number():
        if (p_ > 1) --p_;
        return false;
      case keys::Right.Number():
        if (p_ < width_) ++p_;
        return false;
      case keys::Up.Number():
      case keys::Down.Number(): return (exitKeyMask_ & ExitOnUpDown) != 0;
      case keys::PageUp.Number():
      case keys::PageDown.Number(): return (exitKeyMask_ & ExitOnPageUpDown) != 0;
      case keys::Tab.Number():
      case keys::ShiftTab.Number(): return (exitKeyMask_ & ExitOnTab) != 0;
      default: break;
    }
    if (code >= 32) {
      Put(static_cast<char>(code));
      return false;
    }
    if (code <= keys::F1.Number() && code >= keys::F10.Number())
      return (exitKeyMask_ & (1 << (keys::F1.Number() - code))) != 0;  // bit 0 for F1 ... 9 for F10
    return false;
  }

  void Put(char character) {
    if (insert_) {
      text_.insert(text_.begin() + (p_ - 1), character);
      text_.resize(width_);
    } else {
      text_[p_ - 1] = character;
    }
    if (p_ < width_) ++p_;
    changed_ = true;
  }

  // Just after the last non-blank character, or on the last cell when that
  // one is not blank, or on cell 1 when all cells are blank.
  void MoveToEnd() {
    p_ = width_;
    while (p_ > 0 && text_[p_ - 1] == ' ') --p_;
    if (p_ < width_) ++p_;
  }

  void PadText() {
    if (static_cast<int>(text_.size()) < width_) text_.resize(width_, ' ');
  }

  void Draw() {
    console_.PositionCursor(row_, column_, false);
    console_.WriteText(text_);
    console_.EndLine();
  }

  void ShowInsertionPoint() { console_.PositionCursor(row_, column_ + p_ - 1, true); }

  Console& console_;
  GameClock& clock_;
  const int row_;
  const int column_;
  const int width_;
  std::string& text_;
  const int exitKeyMask_;
  int p_ = 1;
  bool insert_ = false;
  bool changed_ = false;
};

}  // namespace

void EnterAnswer(Console& console, GameClock& clock, int row, int column, int width, std::string& text, int& exitKey,
                 int exitKeyMask) {
  exitKey = Field(console, clock, row, column, width, text, exitKeyMask).Run();
}

void AskAnswer(Console& console, GameClock& clock, std::string& text, int row, int column, int width, int& exitKey) {
  SetColours(console, ReverseColours);
  EnterAnswer(console, clock, row, column, width, text, exitKey, ExitOnF1);
}

}  // namespace knoopspel
