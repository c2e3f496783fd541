#pragma once
// The per-user data folder that holds options.ini and the offset files.
//
// The folder is found anew by every caller (nothing is cached): two candidate
// application-data folders are tried with a write probe, and the first that
// accepts the test file "<candidate>/TivranoRepeater/test" wins. When neither
// accepts it the first candidate is used anyway, so that reads then find
// nothing and writes fail quietly.

#include <filesystem>

namespace core {

// Name of the program's folder inside the application-data folder.
inline constexpr const char* kDataFolderName = "TivranoRepeater";

struct AppDataCandidates {
  std::filesystem::path first;   // $XDG_CONFIG_HOME, or ~/.config when unset
  std::filesystem::path second;  // ~/.local/share
};

// Reads the environment now (HOME, XDG_CONFIG_HOME). A relative or empty
// XDG_CONFIG_HOME is ignored. A candidate is empty when no home folder can be
// found; an empty candidate never accepts the test file.
AppDataCandidates appDataCandidates();

// Removes `dir` and everything below it. Symbolic links are removed, never
// followed; read-only entries are made writable first. Failures are ignored.
void removeTree(const std::filesystem::path& dir);

// Makes `testFile` an empty regular file: a directory of that name is removed
// with its contents, a file is deleted, a file standing where its folder is
// expected is deleted, the folders along the path are created. Returns whether
// the file could be created.
bool writeProbe(const std::filesystem::path& testFile);

// Runs the probe on the candidates in order and returns the chosen
// application-data folder (without the TivranoRepeater part). When the chosen
// path is not a directory, a file of that name is deleted and the directory is
// created (one level).
std::filesystem::path locateAppDataFolder();

// locateAppDataFolder() / "TivranoRepeater".
std::filesystem::path locateDataFolder();

}  // namespace core
