#include "shell/command_line.h"

namespace knoopspel {

const char* const UsageLine = "usage: knoopspel [--mono] [--silent] [--help] [--version]";

const char* const HelpText =
    "KNOOPSPEL - find the word two compound words share.\n"
    "\n"
    "usage: knoopspel [--mono] [--silent] [--help] [--version]\n"
    "\n"
    "  --mono      show the monochrome display, without colours (also when NO_COLOR is set)\n"
    "  --silent    play no sound\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Keys: any key leaves the title screen; 1 plays, 2 shows the instructions,\n"
    "9 ends. In a game: type the shared part, Enter to answer, F1 to reveal it\n"
    "(50 seconds penalty), ESC to stop. Needs a terminal of at least 80 x 25.\n";

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      result.action = CommandLine::Action::Help;
    } else if (argument == "--version") {
      result.action = CommandLine::Action::Version;
    } else if (argument == "--mono") {
      result.mono = true;
    } else if (argument == "--silent") {
      result.silent = true;
    } else {
      return CommandLine{CommandLine::Action::Usage, false, false, "unknown option '" + argument + "'"};
    }
    if (result.action != CommandLine::Action::Play) return result;
  }
  return result;
}

}  // namespace knoopspel
