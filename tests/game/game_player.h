#pragma once
// A scripted player for whole games on the virtual console. Each time the
// game waits for a key and none is on its way, the player looks at the
// screen (what it sees is kept as a GameView) and schedules its next keys.
#include <functional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/mono_display.h"
#include "game/game_flow.h"
#include "game/watched_console.h"
#include "support/key_text.h"
#include "support/screen_text.h"
#include "words/word_table.h"

namespace knoopspel::testing {

inline constexpr Key EnterKey = keys::Enter;
inline constexpr Key EscKey = keys::Escape;
inline constexpr Key CtrlYKey = keys::CtrlY;

inline std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The table row whose words the word box shows, with dots or complete; 0
// when it shows none.
inline int ShownCombination(const WordTable& words, const CellScreen& screen) {
  const std::string upper = Trimmed(RowUtf8(screen, 9, 23, 57));
  const std::string lower = Trimmed(RowUtf8(screen, 11, 23, 57));
  for (int row = 1; row <= words.ComboCount; ++row) {
    const auto& [prefix, common, suffix] = words.cells[row];
    if (upper.size() != prefix.size() + common.size() || lower.size() != common.size() + suffix.size()) continue;
    if (upper.compare(0, prefix.size(), prefix) != 0 || lower.compare(common.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string middle = upper.substr(prefix.size());
    if (lower.compare(0, common.size(), middle) == 0 && (middle == common || middle == std::string(common.size(), '.')))
      return row;
  }
  return 0;
}

struct GameView {
  double at;            // virtual seconds since the console started
  bool endPrompt;       // "Druk op ESCAPE" on row 25
  int pairNumber;       // row 21, columns 16-20
  long long totalTime;  // row 21, columns 71-75
  int combo;            // the table row in the word box
  std::string common;   // its common part
  int wordColumn;       // where its dots start, as the word box shows them
  std::string field;    // row 17 from wordColumn, one cell per letter (code page 437)
};

class GamePlayer {
 public:
  using Move = std::function<void(GamePlayer&, const GameView&)>;

  explicit GamePlayer(double clockAtStart = 10 * 3600.0, bool mono = false) : console(clockAtStart, mono) {
    LoadWords(words);
    console.SetIdleLimit(60);
  }

  // Plays one game (with `daily`, the puzzle of its date); `move` decides
  // the keys at every look.
  void Play(const Move& move, const DailyPuzzle* daily = nullptr) {
    console.onReadKey = [this, move](WatchedConsole& c) {
      if (c.PendingKeys() != 0) return;
      views.push_back(Look());
      move(*this, views.back());
    };
    SetDisplayKind(console);
    PlayGame(console, words, daily);
    console.onReadKey = nullptr;
  }

  GameView Look() const {
    const CellScreen& screen = console.Screen();
    GameView view{};
    view.at = console.Elapsed();
    view.endPrompt = RowUtf8(screen, 25, 34, 47) == "Druk op ESCAPE";
    view.pairNumber = std::stoi(RowUtf8(screen, 21, 16, 20));
    view.totalTime = ShownTime();
    view.combo = ShownCombination(words, screen);
    if (view.combo != 0) {
      view.common = words.cells[view.combo][CommonColumn];
      // Inside the box row 11 holds only letters, dots and blanks.
      view.wordColumn = 23 + static_cast<int>(RowUtf8(screen, 11, 23, 57).find_first_not_of(' '));
      view.field = screen.RowText(17).substr(view.wordColumn - 1, view.common.size());
    }
    return view;
  }

  long long ShownTime() const { return std::stoll(Trimmed(RowUtf8(console.Screen(), 21, 71, 80))); }

  // Keys, each `gap` seconds after the one before, the first after `delay`.
  void Press(const std::vector<Key>& keys, double delay = 0.3, double gap = 0.05) {
    for (const Key key : keys) {
      console.PressKeyAfter(key, delay);
      delay = gap;
    }
  }
  void Type(const std::string& text, double delay = 0.3, double gap = 0.05) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(CharKey(c));
    Press(keys, delay, gap);
  }
  // The common part in lower case, then Enter.
  void AnswerRight(const GameView& view) {
    Type(LowerCase(view.common));
    Press({EnterKey}, 0.05);
  }

  WatchedConsole console;
  WordTable words;
  std::vector<GameView> views;
};

}  // namespace knoopspel::testing
