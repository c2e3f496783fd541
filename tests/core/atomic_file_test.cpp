#include "core/util/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("atomic_file_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesReadOnlyFileAndLeavesNoTemporary) {
  fs::path target = dir_ / "a.lrc";
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms::owner_read);
  ASSERT_EQ(core::replaceFileContents(target, "new contents"), 0);
  EXPECT_EQ(readAll(target), "new contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, FolderRefusingWritesKeepsOriginal) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  fs::path target = dir_ / "a.lrc";
  std::ofstream(target) << "old";
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(core::replaceFileContents(target, "new"), EACCES);
  EXPECT_EQ(readAll(target), "old");
}

// A file size limit makes write() fail part-way, as a full disk does.
TEST_F(AtomicFileTest, ShortWriteKeepsOriginalAndReportsError) {
  fs::path target = dir_ / "a.lrc";
  std::ofstream(target) << "old";
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int rc = core::replaceFileContents(target, std::string(4096, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(rc, EFBIG);
  EXPECT_EQ(readAll(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, DirectoryAtTargetIsAnErrorNotAReplacement) {
  fs::path target = dir_ / "options.ini";
  fs::create_directory(target);
  EXPECT_NE(core::replaceFileContents(target, "x"), 0);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, MissingFolderReportsErrno) {
  EXPECT_EQ(core::replaceFileContents(dir_ / "nope" / "a.lrc", "x"), ENOENT);
}

}  // namespace
