/*
 * Checks what ParseCommandLine makes of argument lists that leave out the program's name: a table
 * covers the action and two flags, and separate tests cover the daily puzzle and the error text.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace knoopspel {
namespace {

TEST(CommandLine, Table) {
  using A = CommandLine::Action;
  struct Case {
    std::vector<std::string> arguments;
    A action;
    // Options before --version keep their effect and later ones have none, as the last row shows;
    // a Usage row expects both false, even after --mono.
    bool mono, silent;
  };
  const Case cases[] = {
      {{}, A::Play, false, false},
      {{"--mono"}, A::Play, true, false},
      {{"--silent", "--mono"}, A::Play, true, true},
      {{"--help"}, A::Help, false, false},
      {{"-h"}, A::Help, false, false},
      {{"--version"}, A::Version, false, false},
      {{"--colour"}, A::Usage, false, false},
      {{"9"}, A::Usage, false, false},
      {{"--mono", "extra"}, A::Usage, false, false},
      // The first of --help and --version is done, whatever follows it.
      {{"--help", "--colour"}, A::Help, false, false},
      {{"--version", "--help"}, A::Version, false, false},
      {{"--mono", "--version", "--silent"}, A::Version, true, false},
  };
  for (const Case& c : cases) {
    const CommandLine parsed = ParseCommandLine(c.arguments);
    // A failed EXPECT_EQ doesn't end the loop, so the printed arguments tell which row failed.
    EXPECT_EQ(parsed.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.mono, c.mono) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.silent, c.silent) << ::testing::PrintToString(c.arguments);
  }
}

TEST(CommandLine, DailyAsksForThePuzzleOfTheDay) {
  // Rules out a parser that sets daily unasked.
  EXPECT_FALSE(ParseCommandLine({"--mono"}).daily);
  const CommandLine parsed = ParseCommandLine({"--daily", "--window"});
  EXPECT_EQ(parsed.action, CommandLine::Action::Play);
  EXPECT_TRUE(parsed.daily);
  EXPECT_EQ(parsed.frontEnd, FrontEnd::Window);
}

TEST(CommandLine, AnUnknownOptionIsNamed) {
  const CommandLine parsed = ParseCommandLine({"--mono", "--fast", "--colour"});
  // The %s stays unfilled, with the word for it in argument; of two unknown options the first is
  // reported.
  EXPECT_EQ(parsed.problem, "unknown option '%s'");
  EXPECT_EQ(parsed.argument, "--fast");
}

}  // namespace
}  // namespace knoopspel
