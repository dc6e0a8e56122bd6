// knoopspel: the program's entry point.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/main_flow.h"
#include "sound/open_speaker.h"
#include "terminal/terminal_console.h"

int main(int argc, char** argv) {
  using namespace knoopspel;
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case CommandLine::Action::Usage:
      std::fprintf(stderr, "knoopspel: %s; %s\n", command.problem.c_str(), UsageLine);
      return 2;
    case CommandLine::Action::Help: std::fputs(HelpText, stdout); return 0;
    case CommandLine::Action::Version: std::printf("knoopspel %s\n", KNOOPSPEL_VERSION); return 0;
    case CommandLine::Action::Play: break;
  }

  int endingSignal = 0;
  try {
    // The one place that chooses the front end.
    TerminalConsole console(TerminalOptions{command.mono}, [&] { return OpenSpeaker(command.silent); });
    try {
      RunProgram(console);
    } catch (const ProgramInterrupted& interrupted) {
      endingSignal = interrupted.signal;
    }
  } catch (const TerminalUnavailable& problem) {
    std::fprintf(stderr, "knoopspel: %s\n", problem.what());
    return 1;
  }
  if (endingSignal != 0) {
    // End the way the signal would have, now that the terminal is restored.
    std::signal(endingSignal, SIG_DFL);
    std::raise(endingSignal);
  }
  return 0;
}
