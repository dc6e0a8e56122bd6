/*
 * Turns the program's arguments into a CommandLine, and picks the front end from that and from
 * what the caller found out about the terminal and the display. Nothing is printed or looked up
 * here: problems come back as marked English text with the offending argument apart, and the
 * caller translates and fills them in. The fixed texts are handed out in the same untranslated
 * form.
 */
#include "shell/command_line.h"

namespace knoopspel {

const char* const UsageLine = Translatable(
    "usage: knoopspel [--window | --terminal] [--aspect] [--mono] [--silent] [--daily] [--help] [--version]");

const char* const NoFrontEndProblem = Translatable(
    "no terminal and no display: run it in a terminal, or on a desktop (DISPLAY or WAYLAND_DISPLAY) for its window");

const char* const VersionText = Translatable(
    "A Dutch word puzzle for an 80 x 25 text screen.\n"
    "Copyright (C) 2026-2027 the KNOOPSPEL developers\n"
    "Licence GPLv2+: GNU GPL version 2 or later <https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n");

// The whole English text is the key into the catalogue, so any change here needs the same change
// there, or the help appears in English. The usage line is repeated from UsageLine and has to stay
// in step with it.
const char* const HelpText = Translatable(
    "KNOOPSPEL - find the word two compound words share.\n"
    "\n"
    "usage: knoopspel [--window | --terminal] [--aspect] [--mono] [--silent] [--daily] [--help] [--version]\n"
    "\n"
    "  --window    play in a window of its own, as a PC text screen shows it\n"
    "  --terminal  play in the terminal (the default when started from one)\n"
    "  --aspect    in the window: stretch the screen to the 4:3 shape of a CRT\n"
    "  --mono      show the monochrome display, without colours (also when NO_COLOR is set)\n"
    "  --silent    play no sound\n"
    "  --daily     play the puzzle of the day: the same ten pairs for everyone\n"
    "              on a date; a finished one leaves a line to share\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Keys: any key leaves the title screen; 1 plays, 2 shows the instructions,\n"
    "9 ends. In a game: type the shared part, Enter to answer, F1 to reveal it\n"
    "(50 seconds penalty), ESC to stop. Needs a terminal of at least 80 x 25,\n"
    "or a desktop for the window (Alt+Enter: full screen).\n");

// Expects the arguments without the program's name, which would be an unknown option. An empty
// list gives the defaults: play, with the front end left open.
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
    } else if (argument == "--window" || argument == "--terminal") {
      const FrontEnd chosen = argument == "--window" ? FrontEnd::Window : FrontEnd::Terminal;
      // Repeating the same option is fine: "--window --window" passes, "--window --terminal" is
      // refused.
      if (result.frontEnd != FrontEnd::Automatic && result.frontEnd != chosen) {
        CommandLine usage;
        usage.action = CommandLine::Action::Usage;
        usage.problem = Translatable("--window and --terminal exclude each other");
        return usage;
      }
      result.frontEnd = chosen;
    } else if (argument == "--aspect") {
      result.crtAspect = true;
    } else if (argument == "--daily") {
      result.daily = true;
    } else {
      // A fresh CommandLine, so options read before the wrong one are not carried along.
      CommandLine usage;
      usage.action = CommandLine::Action::Usage;
      usage.problem = Translatable("unknown option '%s'");
      usage.argument = argument;
      return usage;
    }
    // The first help or version option ends the parsing: "--help --nonsense" shows the help, while
    // "--nonsense --help" is a usage error.
    if (result.action != CommandLine::Action::Play) return result;
  }
  return result;
}

// An explicit choice is returned unchecked, so Window can come back without a display; opening it
// then has to report the failure.
FrontEnd ChooseFrontEnd(FrontEnd asked, bool onTerminal, bool displayPresent) {
  if (asked != FrontEnd::Automatic) return asked;
  if (onTerminal) return FrontEnd::Terminal;
  if (displayPresent) return FrontEnd::Window;
  return FrontEnd::Automatic;
}

}  // namespace knoopspel
