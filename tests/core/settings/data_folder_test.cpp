#include "core/settings/data_folder.h"

#include <gtest/gtest.h>

#include "store_sandbox.h"

namespace {

namespace fs = std::filesystem;
using store_test::readAll;
using store_test::writeAll;

class DataFolderTest : public store_test::StoreSandbox {};

TEST_F(DataFolderTest, CandidatesFollowTheEnvironment) {
  struct Case {
    std::optional<std::string> xdg;  // nullopt: unset
    fs::path first;
  };
  const Case cases[] = {
      {"/elsewhere/cfg", "/elsewhere/cfg"},
      {std::nullopt, home_ / ".config"},
      {"", home_ / ".config"},
      {"relative/cfg", home_ / ".config"},  // only an absolute path counts
  };
  for (const Case& c : cases) {
    if (c.xdg) {
      setenv("XDG_CONFIG_HOME", c.xdg->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    const core::AppDataCandidates got = core::appDataCandidates();
    EXPECT_EQ(got.first, c.first) << c.xdg.value_or("(unset)");
    EXPECT_EQ(got.second, home_ / ".local" / "share");
  }
}

// A candidate refuses the test file when a plain file stands above it, so
// that no folder along its path can be made (this works for root as well).
TEST_F(DataFolderTest, ProbeFallsBackToSecondAndThenToFirst) {
  struct Case {
    bool firstRefuses;
    bool secondRefuses;
    bool expectSecond;
  };
  const Case cases[] = {
      {false, false, false},
      {false, true, false},
      {true, false, true},
      {true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first refuses " << c.firstRefuses << ", second refuses "
                                    << c.secondRefuses);
    fs::remove_all(root_ / "case");
    fs::create_directories(root_ / "case");
    const fs::path blocker = root_ / "case" / "blocker";
    writeAll(blocker, "mine");
    setConfigHome(c.firstRefuses ? blocker / "cfg" : root_ / "case" / "cfg");
    const fs::path home = c.secondRefuses ? blocker / "home" : root_ / "case" / "home";
    setenv("HOME", home.c_str(), 1);

    const fs::path chosen = core::locateAppDataFolder();
    const fs::path first = core::appDataCandidates().first;
    const fs::path second = home / ".local" / "share";
    EXPECT_EQ(chosen, c.expectSecond ? second : first);
    EXPECT_EQ(core::locateDataFolder(), chosen / "TivranoRepeater");
    if (!c.firstRefuses) {
      EXPECT_EQ(fs::file_size(first / "TivranoRepeater" / "test"), 0u);
    }
    if (c.expectSecond) {
      EXPECT_EQ(fs::file_size(second / "TivranoRepeater" / "test"), 0u);
    }
    EXPECT_EQ(readAll(blocker), "mine");  // a file above the store is never touched
  }
}

// Whatever stands where the store expects a folder or the test file is
// replaced by the right kind of entry.
TEST_F(DataFolderTest, ProbeReplacesWrongEntries) {
  const fs::path store = dataFolder();
  const fs::path test = store / "test";

  writeAll(test, "old text");
  EXPECT_TRUE(core::writeProbe(test));
  EXPECT_EQ(fs::file_size(test), 0u);

  // A folder named "test" with nested, read-only contents goes entirely.
  fs::remove(test);
  writeAll(test / "sub" / "deep" / "f", "x");
  writeAll(test / "g", "y");
  fs::permissions(test / "g", fs::perms::owner_read);
  fs::permissions(test / "sub" / "deep", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(core::writeProbe(test));
  EXPECT_TRUE(fs::is_regular_file(test));
  EXPECT_EQ(fs::file_size(test), 0u);

  // A plain file named like the store folder.
  fs::remove_all(store);
  writeAll(store, "not a folder");
  fs::permissions(store, fs::perms::owner_read);
  EXPECT_TRUE(core::writeProbe(test));
  EXPECT_TRUE(fs::is_directory(store));
  EXPECT_TRUE(fs::is_regular_file(test));
}

// A link named "test" is removed as a link; the tree removal never reaches
// into the folder it points at.
TEST_F(DataFolderTest, ProbeNeverFollowsLinks) {
  const fs::path outside = root_ / "outside";
  writeAll(outside / "keep.txt", "precious");
  fs::create_directories(dataFolder());
  fs::create_directory_symlink(outside, dataFolder() / "test");
  EXPECT_TRUE(core::writeProbe(dataFolder() / "test"));
  EXPECT_FALSE(fs::is_symlink(dataFolder() / "test"));
  EXPECT_EQ(readAll(outside / "keep.txt"), "precious");

  fs::create_directories(root_ / "tree");
  fs::create_directory_symlink(outside, root_ / "tree" / "link");
  core::removeTree(root_ / "tree");
  EXPECT_FALSE(fs::exists(root_ / "tree"));
  EXPECT_EQ(readAll(outside / "keep.txt"), "precious");
}

// Nothing is remembered between calls: each one looks at the environment and
// the disk as they are now.
TEST_F(DataFolderTest, EveryCallLocatesAnew) {
  EXPECT_EQ(core::locateDataFolder(), dataFolder());
  fs::remove_all(dataFolder());
  setConfigHome(root_ / "moved");
  EXPECT_EQ(core::locateDataFolder(), root_ / "moved" / "TivranoRepeater");
  EXPECT_TRUE(fs::is_regular_file(root_ / "moved" / "TivranoRepeater" / "test"));
}

}  // namespace
