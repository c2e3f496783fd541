/*
 * Looks up a named executable first beside the program, then in each folder of a colon-separated
 * list in order. It also reports whether both companion programs can be found.
 */
#include "core/shell/companion_programs.h"

#include <unistd.h>

#include <cstdlib>

namespace core {

namespace {

bool isExecutableFile(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  // Only a regular file that access() reports executable counts; a folder of that name is passed
  // over.
  return ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path findCompanionProgram(std::string_view name,
                                           const std::filesystem::path& programDir,
                                           std::string_view pathList) {
  if (name.empty()) return {};
  if (!programDir.empty()) {
    auto beside = programDir / std::string(name);
    if (isExecutableFile(beside)) return beside;
  }
  std::size_t start = 0;
  // Using <= visits the entry after the last colon and an empty list once. For example, "/a::/b"
  // visits "/a", "", "/b", and the empty entry is skipped.
  while (start <= pathList.size()) {
    std::size_t end = pathList.find(':', start);
    if (end == std::string_view::npos) end = pathList.size();
    std::string_view dir = pathList.substr(start, end - start);
    if (!dir.empty()) {
      auto candidate = std::filesystem::path(std::string(dir)) / std::string(name);
      if (isExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::filesystem::path findCompanionProgram(std::string_view name,
                                           const std::filesystem::path& programDir) {
  // An unset PATH becomes an empty list, so only programDir is searched.
  const char* path = std::getenv("PATH");
  return findCompanionProgram(name, programDir, path ? std::string_view(path) : std::string_view());
}

int checkRequiredFiles(const std::filesystem::path& programDir, std::string_view pathList) {
  for (const char* name : {kRepairProgramName, kSplitProgramName}) {
    // Stops at the first program not found.
    if (findCompanionProgram(name, programDir, pathList).empty()) return 0;
  }
  return 1;
}

}  // namespace core
