// The real program on a pseudo-terminal of its own, its screen read back
// through libvterm the way a terminal would show it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "pty_terminal.h"
#include "session_checks.h"
#include "support/sound_recording.h"

namespace knoopspel::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* TooSmallMessage = "Venster te klein: minstens 80 x 25";

Launch Program(std::vector<std::string> arguments = {"--silent"}) {
  Launch launch;
  launch.binary = ProgramBinary();
  launch.arguments = std::move(arguments);
  return launch;
}

// The program with its sound going to SDL's disk driver, into `file`.
Launch RecordingSound(const testing::TemporaryFile& file) {
  Launch launch = Program({});
  launch.environment["SDL_AUDIODRIVER"] = "disk";
  launch.environment["SDL_DISKAUDIOFILE"] = file.Path().string();
  launch.captureStderr = true;
  return launch;
}

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The shade line with `shade` at the odd columns 1-79 (or the even ones).
std::string ShadeLine(const std::string& shade, bool oddColumns) {
  std::string line;
  for (int column = 1; column <= 79; ++column) line += (column % 2 == 1) == oddColumns ? shade : " ";
  return line;
}

struct Glyphs {
  std::string topLeft, horizontal, topRight, vertical, shade;
};
const Glyphs Unicode{"╔", "═", "╗", "║", "▓"};

std::string BoxText(const Glyphs& g, int leftBlanks, const std::string& text) {
  return g.vertical + std::string(leftBlanks, ' ') + text + std::string(49 - leftBlanks - text.size(), ' ') +
         g.vertical;
}

bool ShowsTitle(const PtyTerminal& t, const Glyphs& g = Unicode) {
  return t.Text(2, 1, 80) == ShadeLine(g.shade, true) + " " &&
         t.Text(8, 15, 51) == g.topLeft + Repeat(g.horizontal, 49) + g.topRight &&
         t.Text(10, 15, 51) == BoxText(g, 20, "KNOOP-SPEL") &&
         t.Text(15, 15, 51) == BoxText(g, 10, "Druk op een willekeurige toets") &&
         t.Text(23, 1, 79) == ShadeLine(g.shade, true);
}

bool ShowsMenu(const PtyTerminal& t) {
  return t.Text(9, 35, 9) == "HOOFDMENU" && t.Text(12, 30, 19) == "1. Knoopspel spelen" &&
         t.Text(14, 30, 18) == "9. Einde programma" && t.Text(17, 33, 13) == "Maak Uw keuze";
}

bool ShowsInstructions(const PtyTerminal& t) {
  return t.Text(6, 5, 11) == "INSTRUKTIES" && t.Text(19, 5, 48) == "U kunt het spel tussentijds afbreken met ESCAPE." &&
         t.Text(24, 2, 25) == "Esc. Terug naar hoofdmenu";
}

TEST(TerminalSession, TitleMenuInstructionsAndBackEndWithTheTerminalAsItWas) {
  PtyTerminal terminal(Program());
  WAIT_FOR(terminal, ShowsTitle(terminal));
  EXPECT_TRUE(terminal.AlternateScreen());
  EXPECT_FALSE(terminal.CursorVisible());
  const ScreenCell boxCorner = terminal.Cell(10, 15);
  EXPECT_EQ(boxCorner.foreground.index, 15) << "white";
  EXPECT_EQ(boxCorner.background.index, 1) << "red";

  SETTLE(terminal);
  terminal.Send("x");
  WAIT_FOR(terminal, ShowsMenu(terminal));
  EXPECT_EQ(terminal.Text(2, 1, 79), ShadeLine("▓", true)) << "the title's shade rows stay";

  SETTLE(terminal);
  terminal.Send("2");
  WAIT_FOR(terminal, ShowsInstructions(terminal));

  SETTLE(terminal);
  terminal.Send("\x1b");  // alone: the menu comes back once the ESC delay is over
  WAIT_FOR(terminal, ShowsMenu(terminal));
  EXPECT_EQ(terminal.Text(6, 5, 11), "           ");
  EXPECT_FALSE(terminal.CursorVisible());

  SETTLE(terminal);
  terminal.Send("9");
  const std::optional<int> status = terminal.WaitForExit(Patience);
  ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "exited with 0") << terminal.ScreenText();
  ExpectTerminalRestored(terminal);
}

// ESCDELAY asks for a delay of eleven days: the program waits a second at
// most, and a lone ESC still takes the instructions back to the menu.
TEST(TerminalSession, AnEscDelayOfDaysIsCappedAtASecond) {
  Launch launch = Program();
  launch.environment["ESCDELAY"] = "999999999";
  PtyTerminal terminal(launch);
  WAIT_FOR(terminal, ShowsTitle(terminal));
  SETTLE(terminal);
  terminal.Send("x");
  WAIT_FOR(terminal, ShowsMenu(terminal));
  SETTLE(terminal);
  terminal.Send("2");
  WAIT_FOR(terminal, ShowsInstructions(terminal));
  SETTLE(terminal);
  terminal.Send("\x1b");
  WAIT_FOR(terminal, ShowsMenu(terminal));
  SETTLE(terminal);
  terminal.Send("9");
  const std::optional<int> status = terminal.WaitForExit(Patience);
  ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "exited with 0");
}

// How the title screen shows its colours on each kind of terminal.
struct ColourCase {
  const char* name;
  std::string term;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  int shadeColour;  // palette index of the light green shade row; -1: the terminal's own
  bool shadeBold;
  int boxForeground, boxBackground;
  bool boxBold, boxReverse;
  int highestColour;  // no cell uses a palette entry above this; -1: no cell has a colour
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class TitleColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TitleColours, MatchTheTerminal) {
  const ColourCase& c = GetParam();
  Launch launch = Program(c.arguments);
  launch.environment["TERM"] = c.term;
  for (const auto& [name, value] : c.environment) launch.environment[name] = value;
  PtyTerminal terminal(launch);
  WAIT_FOR(terminal, ShowsTitle(terminal));

  const ScreenCell shade = terminal.Cell(2, 1);
  EXPECT_EQ(shade.foreground.index, c.shadeColour);
  EXPECT_EQ(shade.bold, c.shadeBold);
  for (int column : {15, 36, 65}) {
    const ScreenCell box = terminal.Cell(10, column);
    EXPECT_EQ(box.foreground.index, c.boxForeground) << "column " << column;
    EXPECT_EQ(box.background.index, c.boxBackground) << "column " << column;
    EXPECT_EQ(box.bold, c.boxBold) << "column " << column;
    EXPECT_EQ(box.reverse, c.boxReverse) << "column " << column;
  }
  for (int row = 1; row <= terminal.Rows(); ++row) {
    for (int column = 1; column <= terminal.Columns(); ++column) {
      const ScreenCell cell = terminal.Cell(row, column);
      ASSERT_LE(cell.foreground.index, c.highestColour) << "row " << row << ", column " << column;
      ASSERT_LE(cell.background.index, c.highestColour) << "row " << row << ", column " << column;
      if (c.highestColour < 0) {
        ASSERT_TRUE(cell.foreground.isDefault && cell.background.isDefault) << "row " << row << ", column " << column;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TitleColours,
    ::testing::Values(
        ColourCase{"SixteenColours", "xterm-256color", {"--silent"}, {}, 10, false, 15, 1, false, false, 15},
        ColourCase{"EightColoursShowBrightAsBold", "xterm", {"--silent"}, {}, 2, true, 7, 1, true, false, 7},
        ColourCase{"MonoOption", "xterm-256color", {"--silent", "--mono"}, {}, -1, true, -1, -1, false, true, -1},
        ColourCase{
            "NoColorSet", "xterm-256color", {"--silent"}, {{"NO_COLOR", "1"}}, -1, true, -1, -1, false, true, -1}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct LocaleCase {
  const char* name;
  std::string locale;
  Glyphs glyphs;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class TitleGlyphs : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(TitleGlyphs, FollowTheLocale) {
  const LocaleCase& c = GetParam();
  Launch launch = Program();
  launch.environment["LANG"] = launch.environment["LC_ALL"] = c.locale;
  PtyTerminal terminal(launch);
  WAIT_FOR(terminal, ShowsTitle(terminal, c.glyphs));
  if (c.glyphs.shade.size() == 1) {
    for (int row = 1; row <= terminal.Rows(); ++row) {
      const std::string text = terminal.RowText(row);
      for (unsigned char byte : text) ASSERT_TRUE(byte >= 32 && byte < 127) << "row " << row << ": " << text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, TitleGlyphs,
                         ::testing::Values(LocaleCase{"Utf8", "C.UTF-8", Unicode},
                                           LocaleCase{"PlainC", "C", Glyphs{"+", "=", "+", "|", "#"}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(TerminalSession, SmallWindowShowsACentredMessageUntilItIsLargeEnough) {
  Launch launch = Program();
  launch.rows = 20;
  launch.columns = 60;
  PtyTerminal terminal(launch);
  int messageRow = 0;
  WAIT_FOR(terminal, [&] {
    for (int row = 1; row <= 20; ++row)
      if (terminal.RowText(row).find(TooSmallMessage) != std::string::npos) messageRow = row;
    return messageRow != 0;
  }());
  SETTLE(terminal);
  const std::string line = terminal.RowText(messageRow);
  const int left = static_cast<int>(line.find(TooSmallMessage));
  const int right = 60 - left - static_cast<int>(std::strlen(TooSmallMessage));
  EXPECT_LE(std::abs(left - right), 1) << line;
  EXPECT_LE(std::abs(messageRow - 10), 1);
  for (int row = 1; row <= 20; ++row) {
    if (row == messageRow) continue;
    EXPECT_EQ(terminal.RowText(row), std::string(60, ' ')) << "row " << row;
  }

  terminal.Resize(25, 80);
  WAIT_FOR(terminal, ShowsTitle(terminal));
  EXPECT_EQ(terminal.ScreenText().find("Venster"), std::string::npos) << terminal.ScreenText();
}

// On a larger terminal the 80 x 25 screen stands in the middle, with blank
// rows above and below it and blank columns beside it.
TEST(TerminalSession, ALargerTerminalShowsTheScreenCentred) {
  Launch launch = Program();
  launch.rows = 31;
  launch.columns = 100;
  PtyTerminal terminal(launch);
  const int top = 3, left = 10;  // (31 - 25) / 2, (100 - 80) / 2
  const Glyphs& g = Unicode;
  WAIT_FOR(terminal, terminal.Text(top + 10, left + 15, 51) == BoxText(g, 20, "KNOOP-SPEL"));
  SETTLE(terminal);
  EXPECT_EQ(terminal.Text(top + 8, left + 15, 51), g.topLeft + Repeat(g.horizontal, 49) + g.topRight);
  EXPECT_EQ(terminal.Text(top + 2, left + 1, 80), ShadeLine(g.shade, true) + " ");
  for (int row : {1, top, top + 26, 31}) EXPECT_EQ(terminal.RowText(row), std::string(100, ' ')) << "row " << row;
  EXPECT_EQ(terminal.Text(top + 2, 1, left), std::string(left, ' '));
  EXPECT_EQ(terminal.Text(top + 2, left + 81, 100 - left - 80), std::string(100 - left - 80, ' '));
}

// Ways of ending the program from outside, in the places where it waits.
struct EndingCase {
  const char* name;
  const char* keysToGetThere;  // from the title screen
  bool (*arrived)(const PtyTerminal&);
  bool bySignal;  // else by typing Ctrl+C
  int signal;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, IsPromptAndRestoresTheTerminal) {
  const EndingCase& c = GetParam();
  PtyTerminal terminal(Program());
  GoTo(terminal, c.keysToGetThere, c.arrived);
  if (c.bySignal) {
    terminal.Signal(c.signal);
  } else {
    terminal.Send(c.signal == SIGQUIT ? "\x1c" : "\x03");
  }
  const std::optional<int> status = terminal.WaitForExit(2000ms);
  ASSERT_TRUE(status.has_value()) << "still running\n" << terminal.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "killed by signal " + std::to_string(c.signal));
  ExpectTerminalRestored(terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Ending,
    ::testing::Values(EndingCase{"SigtermAtTheTitle", "", AtTitle, true, SIGTERM},
                      EndingCase{"CtrlCInTheMenu", " ", ShowsMenu, false, SIGINT},
                      EndingCase{"SigtermInTheAnswerField", " 1", ShowsAnswerField, true, SIGTERM},
                      EndingCase{"CtrlCInTheAnswerField", " 1", ShowsAnswerField, false, SIGINT},
                      EndingCase{"SighupInTheMenu", " ", ShowsMenu, true, SIGHUP},
                      EndingCase{"SigquitInTheInstructions", " 2", ShowsInstructions, true, SIGQUIT},
                      EndingCase{"SigusrOneInTheMenu", " ", ShowsMenu, true, SIGUSR1},
                      EndingCase{"SigpipeAtTheTitle", "", AtTitle, true, SIGPIPE},
                      EndingCase{"SigalrmInTheAnswerField", " 1", ShowsAnswerField, true, SIGALRM},
                      EndingCase{"SigxcpuInTheInstructions", " 2", ShowsInstructions, true, SIGXCPU},
                      EndingCase{"SigtrapInTheMenu", " ", ShowsMenu, true, SIGTRAP},
                      EndingCase{"CtrlBackslashInTheMenu", " ", ShowsMenu, false, SIGQUIT},
                      EndingCase{"CrashInTheAnswerField", " 1", ShowsAnswerField, true, SIGSEGV},
                      EndingCase{"AbortInTheMenu", " ", ShowsMenu, true, SIGABRT}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

enum class DefaultAction { Ends, Stops, LeavesRunning };

// What a signal's default action does to a process, seen in a child that
// sends it to itself.
DefaultAction DefaultActionOf(int signalNumber) {
  const pid_t child = fork();
  if (child == 0) {
    signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    const rlimit noCoreFiles{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFiles);
    raise(signalNumber);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return DefaultAction::Stops;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber ? DefaultAction::Ends : DefaultAction::LeavesRunning;
}

// Every signal number up to SIGRTMAX, except the few between the classic
// signals and SIGRTMIN that the C library keeps for itself.
std::vector<int> SignalNumbers() {
  std::vector<int> numbers;
  for (int number = 1; number <= SIGRTMAX; ++number)
    if (number <= SIGSYS || number >= SIGRTMIN) numbers.push_back(number);
  return numbers;
}

class EverySignal : public ::testing::TestWithParam<int> {};

// A signal whose default action ends a process ends the program the same
// way, with the terminal restored first; one that a process ignores by
// default leaves the game going.
TEST_P(EverySignal, EndsTheProgramOnlyAsItsDefaultWouldAndRestoresTheTerminal) {
  const int signalNumber = GetParam();
  if (signalNumber == SIGKILL) GTEST_SKIP() << "SIGKILL cannot be caught";
  const DefaultAction action = DefaultActionOf(signalNumber);
  if (action == DefaultAction::Stops) GTEST_SKIP() << "a stop: the suspend tests cover it";
  PtyTerminal terminal(Program());
  WAIT_FOR(terminal, ShowsTitle(terminal));
  SETTLE(terminal);
  terminal.Signal(signalNumber);
  if (action == DefaultAction::Ends) {
    const std::optional<int> status = terminal.WaitForExit(Patience);
    ASSERT_TRUE(status.has_value()) << "still running\n" << terminal.ScreenText();
    EXPECT_EQ(DescribeStatus(*status), "killed by signal " + std::to_string(signalNumber));
    ExpectTerminalRestored(terminal);
  } else {
    SETTLE(terminal);
    terminal.Send("x");
    WAIT_FOR(terminal, ShowsMenu(terminal));
  }
}

INSTANTIATE_TEST_SUITE_P(Numbers, EverySignal, ::testing::ValuesIn(SignalNumbers()),
                         [](const auto& caseInfo) { return "Signal" + std::to_string(caseInfo.param); });

// Ctrl+Z under a shell with job control: the shell gets its screen back
// with the terminal restored, and "fg" brings the whole menu back.
TEST(TerminalSession, CtrlZSuspendsWithTheTerminalRestoredAndRedrawsOnResume) {
  Launch launch;
  launch.binary = "/bin/bash";
  launch.arguments = {"--norc", "--noprofile", "-i"};
  launch.environment["PS1"] = "prompt$ ";
  PtyTerminal shell(launch);
  WAIT_FOR(shell, shell.ScreenText().find("prompt$") != std::string::npos);
  SETTLE(shell);
  const termios shellSettings = shell.Settings();
  shell.Send(ProgramBinary() + " --silent\r");
  GoTo(shell, " ", ShowsMenu);

  shell.Send("\x1a");
  WAIT_FOR(shell, !shell.AlternateScreen() && shell.ScreenText().find("Stopped") != std::string::npos);
  SETTLE(shell);
  EXPECT_TRUE(shell.CursorVisible());
  EXPECT_EQ(SettingsDifference(shellSettings, shell.Settings()), "");

  shell.Send("fg\r");
  WAIT_FOR(shell, shell.AlternateScreen() && ShowsMenu(shell) && shell.Text(23, 1, 1) == "▓");
  EXPECT_FALSE(shell.CursorVisible());
  SETTLE(shell);
  shell.Send("9");
  WAIT_FOR(shell, !shell.AlternateScreen());
  SETTLE(shell);
  shell.Send("echo ended $?\r");
  WAIT_FOR(shell, shell.ScreenText().find("ended 0") != std::string::npos);
  SETTLE(shell);
  EXPECT_EQ(SettingsDifference(shellSettings, shell.Settings()), "");
  shell.Send("exit\r");
  EXPECT_TRUE(shell.WaitForExit(Patience).has_value());
}

// A program that ends before it shows anything: how it ended, what it
// wrote to standard error, and what it did to the terminal.
struct EarlyEnd {
  std::string status;
  std::string errors;
  std::vector<std::string> errorLines;
  std::size_t bytesShown = 0;
  std::string settingsChanged;
};

EarlyEnd RunToItsEnd(Launch launch) {
  launch.captureStderr = true;
  PtyTerminal terminal(launch);
  const std::optional<int> status = terminal.WaitForExit(Patience);
  EarlyEnd end;
  end.status = status ? DescribeStatus(*status) : "still running";
  end.errors = terminal.StderrText();
  std::istringstream in(end.errors);
  for (std::string line; std::getline(in, line);) end.errorLines.push_back(line);
  end.bytesShown = terminal.BytesReceived();
  end.settingsChanged = SettingsDifference(terminal.SettingsAtStart(), terminal.Settings());
  return end;
}

TEST(TerminalSession, UnknownOptionExitsWithUsageAndLeavesTheScreenAlone) {
  const EarlyEnd end = RunToItsEnd(Program({"--silent", "--colour"}));
  EXPECT_EQ(end.status, "exited with 2");
  ASSERT_EQ(end.errorLines.size(), 1u) << end.errors;
  EXPECT_NE(end.errorLines[0].find("usage: knoopspel "), std::string::npos) << end.errors;
  EXPECT_NE(end.errorLines[0].find("'--colour'"), std::string::npos) << end.errors;
  EXPECT_EQ(end.bytesShown, 0u);
}

TEST(TerminalSession, InputThatIsNoTerminalEndsWithOneLineOfExplanation) {
  Launch launch = Program();
  launch.stdinIsTerminal = false;
  const EarlyEnd end = RunToItsEnd(launch);
  EXPECT_EQ(end.status, "exited with 1");
  ASSERT_EQ(end.errorLines.size(), 1u) << end.errors;
  EXPECT_TRUE(end.errorLines[0].starts_with("knoopspel: ")) << end.errors;
  EXPECT_EQ(end.bytesShown, 0u);
  EXPECT_EQ(end.settingsChanged, "");
}

TEST(TerminalSession, UnknownSequencesInTheMenuBeepOnceEachAndTypeNothing) {
  const testing::TemporaryFile soundFile("knoopspel-e2e");
  Launch launch = RecordingSound(soundFile);
  std::optional<int> status;
  std::string errors;
  {
    PtyTerminal terminal(launch);
    WAIT_FOR(terminal, ShowsTitle(terminal));
    SETTLE(terminal);
    terminal.Send(" ");
    WAIT_FOR(terminal, ShowsMenu(terminal));
    SETTLE(terminal);
    // Ctrl+Alt+Shift+Right, the start of a bracketed paste, and one that
    // names no key: each is one key, none of them a "1", "2" or "9".
    const std::vector<std::string> sequences = {"\x1b[1;8C", "\x1b[200~", "\x1b[9;9~"};
    for (const std::string& sequence : sequences) terminal.Send(sequence);
    ASSERT_TRUE(terminal.WaitForQuiet(200ms, Patience));
    ASSERT_TRUE(terminal.Running());
    EXPECT_TRUE(ShowsMenu(terminal)) << terminal.ScreenText();
    EXPECT_EQ(terminal.Bells(), 0) << "the beep is the speaker's, not the terminal's";
    terminal.Send("9");
    status = terminal.WaitForExit(Patience);
    ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
    errors = terminal.StderrText();
  }
  EXPECT_EQ(DescribeStatus(*status), "exited with 0") << errors;
  const std::vector<std::int16_t> samples = testing::ReadRecording(soundFile.Path());
  const auto sounding = std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
  const double beepSeconds = 2 / ticks::PerSecond;
  EXPECT_NEAR(double(sounding) / testing::RecordingRate, 3 * beepSeconds, beepSeconds / 4)
      << samples.size() << " samples recorded";
}

// With SDL's disk driver standing in for the sound card, a wrong key in the
// main menu reaches the "device" as the 100 Hz beep of two clock ticks.
TEST(TerminalSession, AWrongMenuKeyBeepsAtOneHundredHertzForTwoTicks) {
  const testing::TemporaryFile soundFile("knoopspel-beep");
  std::optional<int> status;
  std::string errors;
  {
    PtyTerminal terminal(RecordingSound(soundFile));
    WAIT_FOR(terminal, ShowsTitle(terminal));
    SETTLE(terminal);
    terminal.Send(" ");
    WAIT_FOR(terminal, ShowsMenu(terminal));
    SETTLE(terminal);
    terminal.Send("x");
    SETTLE(terminal);
    terminal.Send("9");
    status = terminal.WaitForExit(Patience);
    ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
    errors = terminal.StderrText();
  }
  EXPECT_EQ(DescribeStatus(*status), "exited with 0") << errors;
  const testing::Sound beep = testing::FindSound(testing::ReadRecording(soundFile.Path()));
  EXPECT_NEAR(beep.frequency, 100, 1);
  EXPECT_NEAR(beep.Seconds(), 2 / ticks::PerSecond, 0.002);
}

// The screen stays where it is for `length`, while the program reads on.
void ExpectStays(PtyTerminal& terminal, bool (*shown)(const PtyTerminal&), milliseconds length) {
  const Clock::time_point end = Clock::now() + length;
  while (Clock::now() < end) {
    terminal.Pump(10ms);
    ASSERT_TRUE(shown(terminal)) << terminal.ScreenText();
  }
}

void EndFromTheMenu(PtyTerminal& terminal) {
  SETTLE(terminal);
  terminal.Send("9");
  const std::optional<int> status = terminal.WaitForExit(Patience);
  ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "exited with 0");
}

// A stop from outside (kill -STOP, a debugger, a process manager) gives
// the program no chance to give the terminal back. Meanwhile the shell puts
// its own settings back and writes on the screen; on SIGCONT the program
// takes the terminal again, as after Ctrl+Z: its settings, its screen.
TEST(TerminalSignals, AStopFromOutsideThenContinueTakesTheTerminalBack) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " ", ShowsMenu);
  const termios programSettings = terminal.Settings();
  terminal.Signal(SIGSTOP);
  WAIT_FOR(terminal, terminal.Stopped());
  terminal.SetSettings(terminal.SettingsAtStart());
  terminal.WriteAsAnotherProgram("\x1b[H\x1b[2J\r\n[1]+  Stopped    knoopspel\r\nprompt$ ");
  WAIT_FOR(terminal, terminal.RowText(3).find("prompt$") != std::string::npos);

  terminal.Signal(SIGCONT);
  WAIT_FOR(terminal, ShowsMenu(terminal) && terminal.RowText(3).find("prompt$") == std::string::npos);
  EXPECT_EQ(SettingsDifference(programSettings, terminal.Settings()), "");
  EndFromTheMenu(terminal);
  ExpectTerminalRestored(terminal);
}

TEST(TerminalKeys, ASequenceSplitOverTwoWritesIsOneKey) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " 2", ShowsInstructions);
  for (const char* rest : {"[B", "OA", "[1;5C"}) {
    terminal.Send("\x1b");
    usleep(5000);
    terminal.Send(rest);
  }
  ExpectStays(terminal, ShowsInstructions, 400ms);
  terminal.Send("\x1b");
  WAIT_FOR(terminal, ShowsMenu(terminal));
  EndFromTheMenu(terminal);
}

// Every key beeps at the instructions, so a held arrow key soon fills the
// tone queue and the program falls behind the terminal: its reads then cut
// the sequences anywhere, and none of them may become an ESC.
TEST(TerminalKeys, AHeldKeyBehindAFullToneQueueLeavesTheScreenWhereItIs) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " 2", ShowsInstructions);
  for (int burst = 0; burst < 40; ++burst) {
    terminal.Send(Repeat("\x1b[B", 30));
    terminal.Pump(25ms);
  }
  ExpectStays(terminal, ShowsInstructions, 1000ms);
}

TEST(TerminalKeys, AFloodOfKeysIsAnsweredAgainWithinSeconds) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " 2", ShowsInstructions);
  std::string paste;
  for (int i = 0; paste.size() < 4096; ++i) paste += "de kat krabt de krullen van de trap " + std::to_string(i) + "\r";
  terminal.Send(paste);
  const Clock::time_point pasted = Clock::now();
  bool back = false;
  while (!back && Clock::now() - pasted < 8s) {
    terminal.Send("\x1b");
    back = terminal.WaitUntil([&] { return ShowsMenu(terminal); }, 500ms);
  }
  EXPECT_TRUE(back) << "still deaf 8 s after the paste\n" << terminal.ScreenText();
}

// One write of fifteen wrong keys and "9": the keyboard buffer, full, loses
// its oldest key for the "9", which ends the program.
TEST(TerminalKeys, TheLastKeyOfABurstGetsIntoAFullBuffer) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " ", ShowsMenu);
  terminal.Send(std::string(KeyBufferPlaces, 'x') + "9");
  const std::optional<int> status = terminal.WaitForExit(Patience);
  ASSERT_TRUE(status.has_value()) << terminal.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "exited with 0");
}

TEST(TerminalKeys, CtrlAEndsTheTitle) {
  PtyTerminal terminal(Program());
  GoTo(terminal, "", AtTitle);
  terminal.Send("\x01");
  WAIT_FOR(terminal, ShowsMenu(terminal));
}

// LF is Ctrl+J, which the field ignores; only CR is Enter.
TEST(TerminalKeys, CtrlJInTheAnswerFieldIsNoEnter) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " 1", ShowsAnswerField);
  const std::string field = terminal.RowText(17);
  terminal.Send("\n");
  ExpectStays(terminal, ShowsAnswerField, 500ms);
  EXPECT_EQ(terminal.RowText(17), field);
  EXPECT_EQ(terminal.ScreenText().find("FOUT"), std::string::npos) << terminal.ScreenText();
  const int column = terminal.CursorColumn();
  terminal.Send("q");
  WAIT_FOR(terminal, terminal.Text(17, column, 1) == "Q");
}

bool ShowsBlankScreenAtTheTop(const PtyTerminal& t) {
  for (int row = 1; row <= t.Rows(); ++row)
    if (t.RowText(row) != std::string(t.Columns(), ' ')) return false;
  return t.CursorRow() == 1 && t.CursorColumn() == 1;
}

class WithoutAlternateScreen : public ::testing::TestWithParam<const char*> {};

// Wrong keys queue beeps, so the cleared screen must be there while they drain.
TEST_P(WithoutAlternateScreen, TheProgramEndsOnAClearedScreen) {
  Launch launch = Program();
  launch.environment["TERM"] = GetParam();
  PtyTerminal terminal(launch);
  GoTo(terminal, " ", ShowsMenu);
  ASSERT_FALSE(terminal.AlternateScreen());
  terminal.Send("xxxxxxxxxxxx9");
  WAIT_FOR(terminal, ShowsBlankScreenAtTheTop(terminal));
  EXPECT_TRUE(terminal.Running()) << "the beeps should still be playing";
  const std::optional<int> status = terminal.WaitForExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(DescribeStatus(*status), "exited with 0");
  EXPECT_TRUE(ShowsBlankScreenAtTheTop(terminal)) << terminal.ScreenText();
  EXPECT_TRUE(terminal.CursorVisible());
  const ScreenCell cell = terminal.Cell(12, 40);
  EXPECT_FALSE(cell.bold || cell.blink || cell.reverse);
}

INSTANTIATE_TEST_SUITE_P(Terminals, WithoutAlternateScreen, ::testing::Values("linux", "vt100", "vt220"),
                         [](const auto& name) { return std::string(name.param); });

// Repaints pile up in a terminal that does not read until its buffer is
// full and the program's writes wait; SIGTERM still ends it at once.
TEST(TerminalSignals, SigtermEndsTheProgramWhileTheTerminalDoesNotRead) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " ", ShowsMenu);
  for (int i = 0; i < 60; ++i) {
    terminal.Resize(i % 2 == 0 ? 26 : 25, 80);
    usleep(10000);
  }
  const std::size_t before = terminal.BytesReceived();
  terminal.Signal(SIGTERM);
  const Clock::time_point sent = Clock::now();
  const std::optional<int> status = terminal.WaitForExitUnread(3000ms);
  ASSERT_TRUE(status.has_value()) << "still waiting for the terminal";
  EXPECT_LT(Clock::now() - sent, 1500ms);
  EXPECT_EQ(DescribeStatus(*status), "killed by signal 15");
  EXPECT_EQ(terminal.BytesReceived(), before);
  terminal.Resize(25, 80);
  while (terminal.Pump(100ms)) {
  }
  ExpectTerminalRestored(terminal);
}

TEST(TerminalSignals, AHangupWithSighupBlockedEndsWithAFailure) {
  Launch launch = Program();
  launch.blockedSignals = {SIGHUP};
  PtyTerminal terminal(launch);
  GoTo(terminal, " ", ShowsMenu);
  terminal.Hangup();
  const std::optional<int> status = terminal.WaitForExitUnread(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(DescribeStatus(*status), "exited with 0");
}

TEST(TerminalSignals, AnIgnoredHangupSignalStaysIgnored) {
  Launch launch = Program();
  launch.ignoredSignals = {SIGHUP};
  PtyTerminal terminal(launch);
  GoTo(terminal, " ", ShowsMenu);
  terminal.Signal(SIGHUP);
  ExpectStays(terminal, ShowsMenu, 300ms);
  EndFromTheMenu(terminal);
}

TEST(TerminalKeys, AMegabyteStringIsReadAwayAndTheKeyAfterItActedOn) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " ", ShowsMenu);
  const Clock::time_point start = Clock::now();
  terminal.Send("\x1b]0;" + std::string(1 << 20, 'x') + "\x07" + "2");
  WAIT_FOR(terminal, ShowsInstructions(terminal));
  EXPECT_LT(Clock::now() - start, 2s);
}

TEST(TerminalSession, AnOverlongTermIsQuotedShort) {
  Launch launch = Program();
  launch.environment["TERM"] = std::string(5000, 'q');
  const EarlyEnd end = RunToItsEnd(launch);
  EXPECT_EQ(end.status, "exited with 1");
  EXPECT_LT(end.errors.size(), 200u) << end.errors;
  EXPECT_NE(end.errors.find("'qqqq"), std::string::npos) << end.errors;
}

// The line about an unknown terminal type in the language of the messages:
// Dutch where LANGUAGE asks for it (C.UTF-8 is not "C", so LANGUAGE counts),
// English otherwise.
TEST(TerminalSession, AnUnknownTermIsNamedInTheLanguageOfTheMessages) {
  const std::pair<std::string, std::string> cases[] = {
      {"",
       "knoopspel: unknown terminal type 'no-such-terminal' (set TERM to your terminal, for example xterm-256color)"},
      {"nl",
       "knoopspel: onbekend terminaltype 'no-such-terminal' (zet TERM op het type van je terminal, bijvoorbeeld "
       "xterm-256color)"},
  };
  for (const auto& [language, expected] : cases) {
    Launch launch = Program();
    launch.environment["TERM"] = "no-such-terminal";
    if (!language.empty()) launch.environment["LANGUAGE"] = language;
    const EarlyEnd end = RunToItsEnd(launch);
    EXPECT_EQ(end.status, "exited with 1") << language;
    EXPECT_EQ(end.errorLines, std::vector<std::string>{expected}) << language;
    EXPECT_EQ(end.bytesShown, 0u) << language;
  }
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int number = 3; fields >> field && number <= 15; ++number)
    if (number >= 14) ticks += std::stoll(field);
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// Only catches a loop that spins; bench/measure holds the real figure.
TEST(TerminalSession, AnIdleAnswerFieldDoesNotSpin) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " 1", ShowsAnswerField);
  const double before = CpuSeconds(terminal.Pid());
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < 3s) terminal.Pump(50ms);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_LT((CpuSeconds(terminal.Pid()) - before) / seconds, 0.10);
}

// No key typed in the answer field: the wait for keys still ends at each
// new reading of the clock, so the shown time goes up once a second, each
// time with the cursor back at the insertion point.
TEST(TerminalSession, TheClockTicksWhileThePlayerThinks) {
  PtyTerminal terminal(Program());
  GoTo(terminal, " 1", ShowsAnswerField);
  const int column = terminal.CursorColumn();
  const std::optional<long long> started = ShownTime(terminal);
  ASSERT_TRUE(started.has_value()) << terminal.ScreenText();
  // A change of the shown time marks the start of a second.
  WAIT_FOR(terminal, ShownTime(terminal) > started);
  const long long first = *ShownTime(terminal);
  const Clock::time_point firstSeen = Clock::now();
  for (long long time = first + 1; time <= first + 3; ++time) {
    WAIT_FOR(terminal, ShownTime(terminal) >= time);
    WAIT_FOR(terminal,
             terminal.CursorVisible() && terminal.CursorRow() == FieldRow && terminal.CursorColumn() == column);
  }
  const milliseconds threeSeconds = std::chrono::duration_cast<milliseconds>(Clock::now() - firstSeen);
  EXPECT_GT(threeSeconds, 2500ms) << "the clock runs fast";
  EXPECT_LT(threeSeconds, 4500ms) << "the clock runs slow";
}

}  // namespace
}  // namespace knoopspel::e2e
