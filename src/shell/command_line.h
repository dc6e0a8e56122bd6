#pragma once
#include <string>
#include <vector>

namespace knoopspel {

struct CommandLine {
  enum class Action { Play, Help, Version, Usage };
  Action action = Action::Play;
  bool mono = false;
  bool silent = false;
  std::string problem;  // with Action::Usage: what was wrong
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

extern const char* const UsageLine;
extern const char* const HelpText;

}  // namespace knoopspel
