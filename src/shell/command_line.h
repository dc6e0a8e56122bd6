#pragma once
#include <string>
#include <vector>

namespace knoopspel {

// Where the game is shown: chosen by the options, or left to ChooseFrontEnd.
enum class FrontEnd { Automatic, Terminal, Window };

struct CommandLine {
  enum class Action { Play, Help, Version, Usage };
  Action action = Action::Play;
  bool mono = false;
  bool silent = false;
  FrontEnd frontEnd = FrontEnd::Automatic;
  bool crtAspect = false;  // the window in the 4:3 shape of a CRT
  std::string problem;     // with Action::Usage: what was wrong
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The front end to start: the one asked for, else the terminal when standard
// input and output are one, else the window when there is a display;
// Automatic when there is neither.
FrontEnd ChooseFrontEnd(FrontEnd asked, bool onTerminal, bool displayPresent);

// The line for stderr when ChooseFrontEnd finds nothing to show the game on.
extern const char* const NoFrontEndProblem;

extern const char* const UsageLine;
extern const char* const HelpText;

}  // namespace knoopspel
