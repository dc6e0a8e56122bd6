// knoopspel: the program's entry point.
#include <langinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "console/system_clock.h"
#include "game/game_flow.h"
#include "shell/command_line.h"
#include "shell/main_flow.h"
#include "shell/messages.h"
#include "sound/open_speaker.h"
#include "terminal/terminal_console.h"
#include "window/window_console.h"

namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

// The window's display went away: the one line, and the end, from within
// the window system's own handler.
[[noreturn]] void DisplayGone() {
  knoopspel::Report("the display went away");
  std::_Exit(1);
}

// The daily puzzle's line to share, on standard output once the screen is
// the terminal's again; ASCII where the locale cannot show the dash and the
// times sign.
void PrintShareLine(std::string line) {
  if (std::string(nl_langinfo(CODESET)) != "UTF-8") {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\u2014", "-"}, {"\u00d7", "x"}})
      for (auto at = line.find(from); at != std::string::npos; at = line.find(from)) line.replace(at, from.size(), to);
  }
  std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace knoopspel;
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case CommandLine::Action::Usage:
      std::fprintf(stderr, "knoopspel: %s; %s\n", Filled(Translate(command.problem.c_str()), command.argument).c_str(),
                   Translate(UsageLine));
      return 2;
    case CommandLine::Action::Help: std::fputs(Translate(HelpText), stdout); return FinishOutput();
    case CommandLine::Action::Version:
      std::printf("knoopspel %s\n%s", KNOOPSPEL_VERSION, Translate(VersionText));
      return FinishOutput();
    case CommandLine::Action::Play: break;
  }

  // The one place that chooses the front end.
  const FrontEnd frontEnd = ChooseFrontEnd(command.frontEnd, isatty(STDIN_FILENO) && isatty(STDOUT_FILENO),
                                           Set("DISPLAY") || Set("WAYLAND_DISPLAY"));
  if (frontEnd == FrontEnd::Automatic) {
    Report(NoFrontEndProblem);
    return 1;
  }
  const auto openSpeaker = [&] { return OpenSpeaker(command.silent); };
  std::string shareLine;
  DailyPuzzle daily{LocalDate, [&](const std::string& line) {
                      if (!line.empty()) shareLine = line;
                    }};
  auto play = [&](Console& console) {
    try {
      RunProgram(console, command.daily ? &daily : nullptr);
    } catch (const ProgramInterrupted& interrupted) {
      return interrupted.signal;
    }
    return 0;
  };
  int endingSignal = 0;
  try {
    if (frontEnd == FrontEnd::Window) {
      WindowConsole console(WindowOptions{command.mono, command.crtAspect, DisplayGone}, openSpeaker);
      endingSignal = play(console);
    } else {
      TerminalConsole console(TerminalOptions{command.mono}, openSpeaker);
      endingSignal = play(console);
    }
  } catch (const TerminalUnavailable& problem) {
    // The console is gone by now: the terminal is as it was.
    Report(problem.what(), problem.detail);
    return 1;
  } catch (const WindowUnavailable& problem) {
    Report(problem.what(), problem.detail);
    return 1;
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "knoopspel: %s\n", problem.what());
    return 1;
  }
  if (!shareLine.empty()) PrintShareLine(shareLine);
  if (endingSignal != 0) {
    // End the way the signal would have, now that the terminal is restored,
    // unless the program was started with the signal ignored.
    struct sigaction current {};
    sigaction(endingSignal, nullptr, &current);
    if (current.sa_handler != SIG_IGN) {
      std::signal(endingSignal, SIG_DFL);
      std::raise(endingSignal);
      // Still here: the signal was blocked by whoever started the program.
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, endingSignal);
      pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    }
    return 128 + endingSignal;
  }
  return 0;
}
