#pragma once
// A fixture that points HOME and XDG_CONFIG_HOME at a fresh temporary folder,
// so that the stores never touch the real home folder, and restores both.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace store_test {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeAll(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                             static_cast<std::streamsize>(bytes.size()));
}

// ASCII text as UTF-16LE bytes with the byte-order mark FF FE.
inline std::string utf16File(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

class StoreSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    saveEnv("HOME", savedHome_);
    saveEnv("XDG_CONFIG_HOME", savedXdg_);
    root_ = fs::temp_directory_path() /
            ("store_test_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    clearTree(root_);
    home_ = root_ / "home";
    fs::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
    setConfigHome(home_ / "config");
  }

  void TearDown() override {
    clearTree(root_);
    restoreEnv("HOME", savedHome_);
    restoreEnv("XDG_CONFIG_HOME", savedXdg_);
  }

  void setConfigHome(const fs::path& p) {
    configHome_ = p;
    setenv("XDG_CONFIG_HOME", p.c_str(), 1);
  }

  // The data folder under the first candidate, where writes land normally.
  fs::path dataFolder() const { return configHome_ / "TivranoRepeater"; }
  fs::path optionsPath() const { return dataFolder() / "options.ini"; }

  fs::path root_, home_, configHome_;

 private:
  static void saveEnv(const char* name, std::optional<std::string>& slot) {
    const char* v = std::getenv(name);
    if (v != nullptr) slot = v;
  }
  static void restoreEnv(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Removes a tree even where a test left folders read-only.
  static void clearTree(const fs::path& p) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(p, ec))) return;
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory() && !it->is_symlink()) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      }
    }
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(p, ec);
  }

  std::optional<std::string> savedHome_, savedXdg_;
};

}  // namespace store_test
