#pragma once
// Finding the companion programs (the MP3 repair and splitting programs) that
// the program runs as separate processes.

#include <filesystem>
#include <string>
#include <string_view>

namespace core {

inline constexpr const char* kRepairProgramName = "mp3val";
inline constexpr const char* kSplitProgramName = "mp3splt";

// The executable regular file `name` in `programDir` if there is one, else the
// first executable regular file of that name in the folders of `pathList`
// (colon-separated as in PATH; empty entries are skipped, never taken as the
// current folder). Empty when none is found.
std::filesystem::path findCompanionProgram(std::string_view name,
                                           const std::filesystem::path& programDir,
                                           std::string_view pathList);

// As above with the PATH of this process.
std::filesystem::path findCompanionProgram(std::string_view name,
                                           const std::filesystem::path& programDir);

// 1 when both companion programs are found, else 0.
int checkRequiredFiles(const std::filesystem::path& programDir, std::string_view pathList);

}  // namespace core
