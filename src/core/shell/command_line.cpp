/*
 * Turns the argument list into one CommandLine action and builds the help and version texts around
 * the build's version string. One pass collects flags, the first unknown option and the file
 * arguments. The action is then chosen by priority: help, version, unknown option, more than one
 * file, else Run.
 */
#include "core/shell/command_line.h"

#ifndef TIVRANO_VERSION
#error "TIVRANO_VERSION must be defined by the build"
#endif

namespace core {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  bool help = false, version = false, optionsEnded = false;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    // Empty arguments, arguments not starting with '-', and "-" alone are file names; after "--"
    // every argument is.
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      files.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version" || a == "-v") {
      version = true;
    } else if (result.problem.empty()) {
      result.problem = "unknown option '" + a + "'";
    }
  }
  if (help) {
    result.action = CommandLine::Action::Help;
  } else if (version) {
    result.action = CommandLine::Action::Version;
  } else if (!result.problem.empty()) {
    result.action = CommandLine::Action::BadUsage;
  } else if (files.size() > 1) {
    result.action = CommandLine::Action::BadUsage;
    result.problem = "only one file can be opened at a time";
  } else if (files.size() == 1) {
    result.file = files.front();
  }
  // A problem found alongside help or version is dropped, so "-x -h" gives Help with an empty
  // problem.
  if (result.action != CommandLine::Action::BadUsage) result.problem.clear();
  return result;
}

// The version comes from a macro the build must define; the #error above stops compilation without
// it.
std::string usageText() {
  return std::string("Usage: ") + kProgramName +
         " [FILE.mp3]\n"
         "Tivrano英语复读机 " TIVRANO_VERSION
         " - hear a recording sentence by sentence, repeat each sentence,\n"
         "record your own reading and compare.\n"
         "\n"
         "FILE.mp3 is opened at start, with the subtitle file of the same name\n"
         "(FILE.lrc) beside it.\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "  -v, --version  print the version and exit\n";
}

std::string versionText() { return std::string(kProgramName) + " " TIVRANO_VERSION "\n"; }

}  // namespace core
