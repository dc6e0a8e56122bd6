// A whole game on the real program and a pseudo-terminal: each pair read
// from the screen, its answer looked up in the word table and typed as a
// terminal sends keys, including a wrong answer mended with editing keys
// that arrive as escape sequences, and one word revealed with F1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/daily_puzzle.h"
#include "pty_terminal.h"
#include "session_checks.h"
#include "words/word_table.h"

namespace knoopspel::e2e {
namespace {

using namespace std::chrono_literals;

// The reveal's pause and its fifty seconds added one by one take about six.
constexpr milliseconds RevealPatience = 12000ms;

constexpr int PairsPerGame = 10;
constexpr int PrefixRow = 9;
constexpr int SuffixRow = 11;
constexpr int MessageRow = 20;
constexpr int MessageColumn = 37;
constexpr int PromptRow = 25;
constexpr int PromptColumn = 34;
const std::string Prompt = "Druk op ESCAPE";

// The keys as xterm sends them.
const std::string Enter = "\r";
const std::string Escape = "\x1b";
const std::string F1 = "\x1bOP";
const std::string Left = "\x1b[D";
const std::string Home = "\x1b[H";
const std::string Insert = "\x1b[2~";
const std::string Delete = "\x1b[3~";
const std::string End = "\x1bOF";

Launch Program() {
  Launch launch;
  launch.binary = ProgramBinary();
  launch.arguments = {"--silent"};
  return launch;
}

std::optional<long long> ShownPairNumber(const PtyTerminal& t) { return NumberAt(t, CounterRow, PairNumberColumn); }

std::string Message(const PtyTerminal& t) { return t.Text(MessageRow, MessageColumn, 7); }

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A pair as the word box shows it: the prefix before the dots on row 9, the
// dots before the suffix on row 11, the dots of both starting at `column`.
struct ShownPair {
  int combo = 0;  // its row in the word table
  std::string common;
  int column = 0;
};

// Every combination whose prefix, dots and suffix stand in the word box.
std::vector<ShownPair> MatchingPairs(const WordTable& words, const PtyTerminal& t) {
  std::vector<ShownPair> found;
  for (int combo = 1; combo <= words.ComboCount; ++combo) {
    const auto& row = words.cells[combo];
    const std::string& prefix = row[PrefixColumn];
    const std::string& common = row[CommonColumn];
    const std::string& suffix = row[SuffixColumn];
    const int length = static_cast<int>(common.size());
    const int column = 41 - (length + 1) / 2;
    const std::string dots(common.size(), '.');
    if (t.Text(PrefixRow, column - static_cast<int>(prefix.size()), static_cast<int>(prefix.size()) + length) ==
            prefix + dots &&
        t.Text(SuffixRow, column, length + static_cast<int>(suffix.size())) == dots + suffix)
      found.push_back({combo, common, column});
  }
  return found;
}

class WholeGame : public ::testing::Test {
 protected:
  explicit WholeGame(const Launch& launch = Program()) : terminal_(launch) {}
  void SetUp() override { LoadWords(words_); }

  // Thrown when the screen never shows what the game waits for: the rest
  // of the game cannot be played.
  struct GaveUp {};

  // Waits for `condition`, failing with the screen when it never comes.
  template <typename Condition>
  void WaitFor(const Condition& condition, const std::string& what, milliseconds patience = Patience) {
    if (terminal_.WaitUntil(condition, patience)) return;
    ADD_FAILURE() << "waiting for " << what << "\n" << terminal_.ScreenText();
    throw GaveUp{};
  }
  void SettleDown() {
    if (terminal_.WaitForQuiet(Settle, Patience)) return;
    ADD_FAILURE() << "the program never stops writing\n" << terminal_.ScreenText();
    throw GaveUp{};
  }
  void Press(const std::string& bytes) {
    SettleDown();
    terminal_.Send(bytes);
  }

  // The answer field of pair `pairNumber` waits with its insertion point on
  // its first cell; returns the pair the word box shows.
  ShownPair WaitForPair(int pairNumber) {
    ShownPair pair;
    WaitFor(
        [&] {
          if (ShownPairNumber(terminal_) != pairNumber || !terminal_.CursorVisible() ||
              terminal_.CursorRow() != FieldRow)
            return false;
          const std::vector<ShownPair> found = MatchingPairs(words_, terminal_);
          if (found.size() != 1 || terminal_.CursorColumn() != found[0].column) return false;
          pair = found[0];
          return true;
        },
        "pair " + std::to_string(pairNumber) + " in its answer field");
    return pair;
  }

  void WaitForCursorAt(int column, const std::string& after) {
    WaitFor([&] { return terminal_.CursorRow() == FieldRow && terminal_.CursorColumn() == column; },
            "the insertion point at column " + std::to_string(column) + " after " + after);
  }

  // Waits for `message` in the message slot and then for the slot to be
  // shaded again; returns how long the message stood there.
  milliseconds WatchMessage(const std::string& message) {
    WaitFor([&] { return Message(terminal_) == message; }, "\"" + message + "\"");
    const Clock::time_point shown = Clock::now();
    WaitFor([&] { return Message(terminal_) == "▒▒▒▒▒▒▒"; }, "the message slot shaded again after \"" + message + "\"");
    return std::chrono::duration_cast<milliseconds>(Clock::now() - shown);
  }

  void AnswerRight(const ShownPair& pair) {
    Press(LowerCase(pair.common) + Enter);
    WaitFor([&] { return terminal_.Text(PrefixRow, pair.column, static_cast<int>(pair.common.size())) == pair.common; },
            "the common part in the words");
    EXPECT_GT(WatchMessage(" GOED! "), 1000ms) << "the pause after a right answer";
  }

  // The game from the title to the end; ASSERT and GaveUp end it early.
  void Play();

  WordTable words_;
  PtyTerminal terminal_;
};

TEST_F(WholeGame, PlayedOnTheTerminalFromTheMenuAndBack) {
  try {
    Play();
  } catch (const GaveUp&) {
    // The failure is reported; the terminal ends with the fixture.
  }
}

void WholeGame::Play() {
  WaitFor([&] { return AtTitle(terminal_); }, "the title");
  Press(" ");
  WaitFor([&] { return AtMenu(terminal_); }, "the menu");
  Press("1");

  // Pair 1: the answer typed right away.
  AnswerRight(WaitForPair(1));

  // Pair 2: a wrong answer, then the same text mended with the editing keys.
  // Its first letter and the one before the last are wrong.
  const ShownPair second = WaitForPair(2);
  const std::string& common = second.common;
  const int length = static_cast<int>(common.size());
  std::string wrong = common;
  wrong[0] = common[0] == 'Q' ? 'X' : 'Q';
  wrong[length - 2] = common[length - 2] == 'Z' ? 'Y' : 'Z';
  Press(LowerCase(wrong) + Enter);
  EXPECT_GT(WatchMessage(" FOUT! "), 1000ms) << "the pause after a wrong answer";
  WaitFor([&] { return terminal_.Text(FieldRow, second.column, length) == wrong && terminal_.CursorVisible(); },
          "the wrong answer back in the field");
  Press(End);  // the text fills the field: the insertion point stops on its last cell
  WaitForCursorAt(second.column + length - 1, "End");
  Press(Left);
  WaitForCursorAt(second.column + length - 2, "Left");
  Press(LowerCase(common.substr(length - 2, 1)));
  WaitFor([&] { return terminal_.Text(FieldRow, second.column + length - 2, 1) == common.substr(length - 2, 1); },
          "the letter before the last mended");
  Press(Home);
  WaitForCursorAt(second.column, "Home");
  Press(Delete);
  WaitFor([&] { return terminal_.Text(FieldRow, second.column, length) == common.substr(1) + " "; },
          "the first letter deleted");
  Press(Insert);
  Press(LowerCase(common.substr(0, 1)));
  WaitFor([&] { return terminal_.Text(FieldRow, second.column, length) == common; }, "the first letter inserted");
  Press(Enter);
  EXPECT_GT(WatchMessage(" GOED! "), 1000ms) << "the pause after the mended answer";

  // Pair 3: revealed with F1, fifty seconds added to the time.
  const ShownPair third = WaitForPair(3);
  Press(F1);
  std::optional<long long> timeAtReveal;
  WaitFor(
      [&] {
        if (terminal_.Text(FieldRow, third.column, static_cast<int>(third.common.size())) != third.common) return false;
        timeAtReveal = ShownTime(terminal_);
        return true;
      },
      "the revealed word in the field");
  ASSERT_TRUE(timeAtReveal.has_value()) << "no time shown\n" << terminal_.ScreenText();
  WaitFor([&] { return ShownTime(terminal_) == *timeAtReveal + 50; }, "the time fifty seconds on", RevealPatience);
  const ShownPair fourth = WaitForPair(4);
  EXPECT_LE(ShownTime(terminal_).value_or(-1), *timeAtReveal + 51) << "only the fifty seconds were added";

  // Pairs 4-10 answered right.
  AnswerRight(fourth);
  for (int pairNumber = 5; pairNumber <= PairsPerGame; ++pairNumber) AnswerRight(WaitForPair(pairNumber));

  // The blinking end prompt; the time stands still; ESC leads to the menu.
  WaitFor([&] { return terminal_.Text(PromptRow, PromptColumn, static_cast<int>(Prompt.size())) == Prompt; },
          "the end prompt");
  for (int column = PromptColumn; column < PromptColumn + static_cast<int>(Prompt.size()); ++column) {
    const ScreenCell cell = terminal_.Cell(PromptRow, column);
    // A space's blinking does not show: it may keep the blank that was there.
    if (cell.text != " ") {
      EXPECT_TRUE(cell.blink) << "column " << column;
    }
    EXPECT_EQ(cell.background.index, 0) << "column " << column;
  }
  const std::optional<long long> finalTime = ShownTime(terminal_);
  ASSERT_TRUE(terminal_.WaitForQuiet(1500ms, Patience)) << "the clock goes on at the prompt\n"
                                                        << terminal_.ScreenText();
  EXPECT_EQ(ShownTime(terminal_), finalTime);

  Press(Escape);  // alone: taken as ESC once the terminal's ESC delay is over
  WaitFor([&] { return AtMenu(terminal_); }, "the menu after the game");
  Press("9");
  const std::optional<int> status = terminal_.WaitForExit(Patience);
  ASSERT_TRUE(status.has_value()) << "still running after 9\n" << terminal_.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "exited with 0");
  ExpectTerminalRestored(terminal_);
}

// The puzzle of the day on a clock that says 2 January 2027 (libfaketime's
// clock for the program alone).
Launch DailyProgram(const std::string& dateAndTime = "2027-01-02 21:30:00") {
  Launch launch = Program();
  launch.arguments.push_back("--daily");
  launch.environment["LD_PRELOAD"] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
  launch.environment["FAKETIME"] = "@" + dateAndTime;
  launch.environment["DONT_FAKE_MONOTONIC"] = "1";
  launch.environment["TZ"] = "UTC";
  // The sanitizers' runtime need not be the first library loaded.
  const char* asan = std::getenv("ASAN_OPTIONS");
  launch.environment["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
  return launch;
}

class DailyGame : public WholeGame {
 protected:
  explicit DailyGame(const Launch& launch = DailyProgram()) : WholeGame(launch) {}

  void StartGame() {
    WaitFor([&] { return AtTitle(terminal_); }, "the title");
    Press(" ");
    WaitFor([&] { return AtMenu(terminal_); }, "the menu");
    Press("1");
  }
  // After "9": what the program left on the terminal, and how it ended.
  std::string LeaveAndReadWhatIsLeft() {
    WaitFor([&] { return AtMenu(terminal_); }, "the menu after the game");
    Press("9");
    const std::optional<int> status = terminal_.WaitForExit(Patience);
    EXPECT_TRUE(status.has_value()) << "still running after 9\n" << terminal_.ScreenText();
    if (status.has_value()) {
      EXPECT_EQ(DescribeStatus(*status), "exited with 0");
    }
    ExpectTerminalRestored(terminal_);
    std::string left = terminal_.RowText(1);
    left.erase(left.find_last_not_of(' ') + 1);
    EXPECT_EQ(terminal_.RowText(2).find_first_not_of(' '), std::string::npos) << terminal_.ScreenText();
    return left;
  }
};

TEST_F(DailyGame, AFinishedPuzzleLeavesItsLineToShareAfterTheProgramEnds) {
  try {
    const std::vector<int> puzzle = DailyCombos({2027, 1, 2}, words_.ComboCount, PairsPerGame);
    StartGame();
    for (int pairNumber = 1; pairNumber <= PairsPerGame; ++pairNumber) {
      const ShownPair pair = WaitForPair(pairNumber);
      EXPECT_EQ(pair.combo, puzzle[pairNumber - 1]) << "pair " << pairNumber;
      if (pairNumber == 2) {
        Press(F1);
        WaitFor([&] { return ShownPairNumber(terminal_) == 3; }, "the third pair after F1", RevealPatience);
      } else {
        AnswerRight(pair);
      }
    }
    WaitFor([&] { return terminal_.Text(PromptRow, PromptColumn, static_cast<int>(Prompt.size())) == Prompt; },
            "the end prompt");
    const std::optional<long long> finalTime = ShownTime(terminal_);
    ASSERT_TRUE(finalTime.has_value());
    Press(Escape);
    const std::string left = LeaveAndReadWhatIsLeft();
    EXPECT_EQ(left,
              "KNOOPSPEL 2 januari 2027 \u2014 10 woorden in " + std::to_string(*finalTime) + " seconden, 1 \u00d7 F1");
  } catch (const GaveUp&) {
  }
}

TEST_F(DailyGame, AnAbandonedPuzzleLeavesNothing) {
  try {
    StartGame();
    WaitForPair(1);
    Press(Escape);
    EXPECT_EQ(LeaveAndReadWhatIsLeft(), "");
  } catch (const GaveUp&) {
  }
}

// Without --daily the pairs are drawn by chance, on the same date too: the
// first three differ from the day's puzzle but for a chance of one in
// thirteen million.
class PlainGameOnTheSameDate : public DailyGame {
 protected:
  PlainGameOnTheSameDate() : DailyGame(WithoutDaily()) {}
  static Launch WithoutDaily() {
    Launch launch = DailyProgram();
    launch.arguments.pop_back();
    return launch;
  }
};

TEST_F(PlainGameOnTheSameDate, DrawsItsPairsByChance) {
  try {
    const std::vector<int> puzzle = DailyCombos({2027, 1, 2}, words_.ComboCount, PairsPerGame);
    StartGame();
    std::vector<int> drawn;
    for (int pairNumber = 1; pairNumber <= 3; ++pairNumber) {
      const ShownPair pair = WaitForPair(pairNumber);
      drawn.push_back(pair.combo);
      if (pairNumber < 3) AnswerRight(pair);
    }
    EXPECT_NE(drawn, std::vector<int>(puzzle.begin(), puzzle.begin() + 3));
    Press(Escape);
    EXPECT_EQ(LeaveAndReadWhatIsLeft(), "");
  } catch (const GaveUp&) {
  }
}

}  // namespace
}  // namespace knoopspel::e2e
