/*
 * Tests the search for helper programs. findCompanionProgram looks in the program's own folder
 * first, then in each PATH entry in order, and takes the first executable file. It returns an
 * empty path when none qualifies. checkRequiredFiles gives 1 only when both mp3val and mp3splt are
 * found. Each test gets a fresh temporary tree.
 */
#include "core/shell/companion_programs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace core {
namespace {

namespace fs = std::filesystem;

// A scratch tree: prog/ (the program's folder), bin1/, bin2/.
class CompanionProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "companion-XXXXXX").string();
    // mkdtemp writes the unique name over XXXXXX in place, so tmpl then holds the created folder's
    // path.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    for (const char* d : {"prog", "bin1", "bin2"}) fs::create_directories(root / d);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path put(const std::string& rel, bool executable = true) {
    fs::path p = root / rel;
    std::ofstream(p) << "#!/bin/sh\n";
    // Read and write without execute makes a file that the search must skip.
    fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return p;
  }
  std::string pathList(std::initializer_list<const char*> dirs) {
    std::string s;
    for (const char* d : dirs) {
      if (!s.empty()) s += ':';
      // An empty name adds an empty entry, so lists with blank entries can be built.
      s += std::string(d).empty() ? std::string() : (root / d).string();
    }
    return s;
  }

  fs::path root;
};

TEST_F(CompanionProgramsTest, BesideTheProgramComesBeforePath) {
  auto beside = put("prog/mp3val");
  put("bin1/mp3val");
  EXPECT_EQ(findCompanionProgram("mp3val", root / "prog", pathList({"bin1"})), beside);
}

TEST_F(CompanionProgramsTest, PathFoldersInOrderSkippingWhatCannotRun) {
  put("prog/mp3val", false);             // not executable: not taken
  fs::create_directories(root / "bin1/mp3val");  // a folder of that name: not taken
  auto second = put("bin2/mp3val");
  EXPECT_EQ(findCompanionProgram("mp3val", root / "prog", pathList({"bin1", "bin2"})), second);
}

TEST_F(CompanionProgramsTest, EmptyPathEntriesAreNotTheCurrentFolder) {
  auto cwd = fs::current_path();
  fs::current_path(root / "bin1");
  put("bin1/mp3splt");
  // The colons add empty entries, and the only mp3splt sits in the current folder; an empty result
  // shows that those entries are not read as the current folder.
  auto found = findCompanionProgram("mp3splt", root / "prog", ":" + pathList({"bin2"}) + ":");
  fs::current_path(cwd);
  EXPECT_TRUE(found.empty()) << found;
}

TEST_F(CompanionProgramsTest, RequiredFilesNeedBothPrograms) {
  struct Case {
    bool repair, split;
    int expected;
  };
  const Case cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
  for (const auto& c : cases) {
    // Both files are cleared each round so that only this case's programs are present.
    fs::remove(root / "bin1/mp3val");
    fs::remove(root / "bin2/mp3splt");
    if (c.repair) put("bin1/mp3val");
    if (c.split) put("bin2/mp3splt");
    EXPECT_EQ(checkRequiredFiles(root / "prog", pathList({"bin1", "bin2"})), c.expected)
        << "repair " << c.repair << " split " << c.split;
  }
}

}  // namespace
}  // namespace core
