#pragma once
#include <string>
#include <vector>

namespace knoopspel {

// Marks an English text for the translation catalogue (po/knoopspel.pot);
// it is translated where it is printed.
constexpr const char* Translatable(const char* english) { return english; }

// Where the game is shown: chosen by the options, or left to ChooseFrontEnd.
enum class FrontEnd { Automatic, Terminal, Window };

struct CommandLine {
  enum class Action { Play, Help, Version, Usage };
  Action action = Action::Play;
  bool mono = false;
  bool silent = false;
  FrontEnd frontEnd = FrontEnd::Automatic;
  bool crtAspect = false;  // the window in the 4:3 shape of a CRT
  bool daily = false;      // the puzzle of the day instead of pairs by chance
  // With Action::Usage: what was wrong, in English, `%s` standing for
  // `argument` (translated where it is printed).
  std::string problem;
  std::string argument;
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
// The lines under --version's "knoopspel 1.0.0": what the program is,
// its copyright and licence.
extern const char* const VersionText;

}  // namespace knoopspel
