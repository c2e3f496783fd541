/*
 * Finds the per-user data folder from the environment: homeFolder and XDG_CONFIG_HOME give two
 * candidate folders, writeProbe tries to create a test file under each, and locateAppDataFolder
 * keeps the first candidate unless only the second accepts. The probe clears whatever stands in
 * its way with removeTree and removeNonDirectory, which look at symbolic links themselves rather
 * than at their targets.
 */
#include "core/settings/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "core/util/make_writable.h"

namespace fs = std::filesystem;

namespace core {

namespace {

fs::path homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  // HOME is used only when absolute; otherwise the password entry of the real user id is read, and
  // an empty path results when neither gives an absolute folder.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// Deletes whatever non-directory stands at `p` (a file, a link, a socket...).
void removeNonDirectory(const fs::path& p) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(p, ec);
  if (ec || !fs::exists(st) || fs::is_directory(st)) return;
  makeWritable(p);
  fs::remove(p, ec);
}

}  // namespace

AppDataCandidates appDataCandidates() {
  AppDataCandidates c;
  fs::path home = homeFolder();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    c.first = xdg;
  } else if (!home.empty()) {
    c.first = home / ".config";
  }
  if (!home.empty()) c.second = home / ".local" / "share";
  return c;
}

void removeTree(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return;
  makeWritable(dir);
  // Entries are gathered before any is removed, so the directory is not changed while it is being
  // iterated; an iteration error ends the gathering early.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(it->path());
  }
  for (const fs::path& entry : entries) {
    if (fs::is_directory(fs::symlink_status(entry, ec))) {
      removeTree(entry);
    } else {
      removeNonDirectory(entry);
    }
  }
  fs::remove(dir, ec);
}

bool writeProbe(const fs::path& testFile) {
  // An empty candidate makes a relative path such as TivranoRepeater/test, which is refused here,
  // so an empty candidate never wins.
  if (testFile.empty() || !testFile.is_absolute()) return false;
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(testFile, ec))) {
    removeTree(testFile);
  } else {
    removeNonDirectory(testFile);
  }
  const fs::path folder = testFile.parent_path();
  if (!fs::is_directory(folder, ec)) removeNonDirectory(folder);
  fs::create_directories(folder, ec);
  std::FILE* f = std::fopen(testFile.c_str(), "w");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

fs::path locateAppDataFolder() {
  const AppDataCandidates c = appDataCandidates();
  fs::path chosen = c.first;
  if (!writeProbe(c.first / kDataFolderName / "test") &&
      writeProbe(c.second / kDataFolderName / "test")) {
    chosen = c.second;
  }
  std::error_code ec;
  // Needed when neither probe succeeded and the first candidate is kept; a successful probe has
  // already created the folders otherwise.
  if (!chosen.empty() && !fs::is_directory(chosen, ec)) {
    removeNonDirectory(chosen);
    fs::create_directory(chosen, ec);
  }
  return chosen;
}

fs::path locateDataFolder() {
  fs::path app = locateAppDataFolder();
  if (app.empty()) return {};
  return app / kDataFolderName;
}

}  // namespace core
