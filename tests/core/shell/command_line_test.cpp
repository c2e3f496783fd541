// The command line: which action wins, which argument is the file, and what
// is refused.
#include "core/shell/command_line.h"

#include <gtest/gtest.h>

namespace {

using core::CommandLine;
using Action = CommandLine::Action;

// Each case gives the arguments after the program name and the action and file expected; a file is
// taken only when the action is Run.
TEST(CommandLine, ActionAndFileForEachArgumentList) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string file;
  };
  const Case cases[] = {
      {{}, Action::Run, ""},
      {{"lesson 1.mp3"}, Action::Run, "lesson 1.mp3"},
      {{"/home/u/听力/第一课.mp3"}, Action::Run, "/home/u/听力/第一课.mp3"},
      {{"--help"}, Action::Help, ""},
      {{"-h"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      {{"-v"}, Action::Version, ""},
      // Help and version print whatever else is there, help first.
      {{"a.mp3", "--version", "--help"}, Action::Help, ""},
      {{"--bogus", "--version"}, Action::Version, ""},
      {{"a.mp3", "b.mp3", "-v"}, Action::Version, ""},
      // After "--" a dash starts a name, not an option.
      {{"--", "-x.mp3"}, Action::Run, "-x.mp3"},
      {{"--", "--help"}, Action::Run, "--help"},
      {{"-"}, Action::Run, "-"},
      {{"--bogus"}, Action::BadUsage, ""},
      {{"-platform", "offscreen"}, Action::BadUsage, ""},
      {{"a.mp3", "b.mp3"}, Action::BadUsage, ""},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    // Shows the bracketed arguments with any failure, so empty arguments and spaces stay visible.
    SCOPED_TRACE(joined);
    const CommandLine got = core::parseCommandLine(c.args);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.file, c.file);
    // problem holds text exactly when the action is BadUsage.
    EXPECT_EQ(got.problem.empty(), c.action != Action::BadUsage) << got.problem;
  }
}

// Only the first unknown option is named; the later -x is not mentioned.
TEST(CommandLine, BadUsageNamesTheFirstUnknownOption) {
  EXPECT_EQ(core::parseCommandLine({"--bogus", "-x"}).problem, "unknown option '--bogus'");
}

TEST(CommandLine, TextsNameTheProgramAndItsVersion) {
  EXPECT_EQ(core::versionText(), "tivrano-repeater 2.0.5\n");
  const std::string usage = core::usageText();
  // rfind from position 0 can only match at the start, so this checks that the usage text begins
  // with that line.
  EXPECT_EQ(usage.rfind("Usage: tivrano-repeater [FILE.mp3]\n", 0), 0u) << usage;
  EXPECT_NE(usage.find("--version"), std::string::npos);
}

}  // namespace
