#pragma once
// The program's command line: an optional lesson to open at start, and the
// two options that print and end the program before any window exists.

#include <string>
#include <string_view>
#include <vector>

namespace core {

// The installed program's file name, also the name of its data folder under
// share/ and of its package.
inline constexpr const char* kProgramName = "tivrano-repeater";

struct CommandLine {
  enum class Action { Run, Help, Version, BadUsage };
  Action action = Action::Run;
  std::string file;     // Run: the MP3 to open at start as given (maybe relative); empty: none
  std::string problem;  // BadUsage: what is wrong, one line
};

// Reads the arguments after the program's name. "--help"/"-h" anywhere wins,
// then "--version"/"-v"; "--" ends the options, so that "--" "-x.mp3" opens a
// file whose name starts with a dash. Any other option, or a second file, is
// BadUsage.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text printed for --help and for --version, each ending in a line break.
std::string usageText();
std::string versionText();

}  // namespace core
