/*
 * Exercises core::replaceFileContents, which returns 0 on success or an errno value, against real
 * files in a per-process temporary folder. Each test prepares a target, calls the function once,
 * then checks the contents, mode or ownership. Several tests also check that the folder holds only
 * the target, so no temporary file was left. Tests that change process-wide state (umask, file
 * size limit, SIGXFSZ handler) put it back before asserting.
 */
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
    // The process id keeps concurrently running test binaries apart, and removing first clears a
    // folder left by an earlier crashed run.
    dir_ = fs::temp_directory_path() / ("atomic_file_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // FolderRefusingWritesKeepsOriginal takes the write bit off the folder, and remove_all could
    // not delete its entries without putting it back.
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
  // One entry means only the target remains: no temporary survived the replace.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
  // 07777 keeps the permission bits plus setuid, setgid and sticky, dropping the file-type bits of
  // st_mode.
  return st.st_mode & 07777;
}

// A replaced file keeps the permission bits the user gave it; the owner may
// always write it afterwards (a read-only file is replaced and made writable).
TEST_F(AtomicFileTest, ReplacedFileKeepsItsMode) {
  const struct {
    mode_t before;
    mode_t after;
  } cases[] = {{0640, 0640}, {0600, 0600}, {0664, 0664}, {0604, 0604}, {0444, 0644}, {0400, 0600}};
  for (const auto& c : cases) {
    const fs::path target = dir_ / "options.ini";
    std::ofstream(target) << "old";
    ASSERT_EQ(chmod(target.c_str(), c.before), 0);
    ASSERT_EQ(core::replaceFileContents(target, "new"), 0);
    EXPECT_EQ(modeOf(target), c.after) << std::oct << c.before;
    EXPECT_EQ(readAll(target), "new");
    fs::remove(target);
  }
}

// A new file gets what open(..., 0666) gives under the umask in force, which
// the save leaves as it was.
TEST_F(AtomicFileTest, NewFileGetsModeOfUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    // umask is process-wide and returns the previous mask, so it is restored right after the call,
    // before any ASSERT can return early.
    const mode_t saved = umask(mask);
    const fs::path target = dir_ / "new.lrc";
    const int rc = core::replaceFileContents(target, "x");
    const mode_t maskAfter = umask(saved);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(maskAfter, mask);
    // For example, mask 027 gives 0666 & ~027 = 0640.
    EXPECT_EQ(modeOf(target), 0666 & ~mask) << std::oct << mask;
    fs::remove(target);
  }
}

// As root the file keeps an owner and a group that are not the writer's.
TEST_F(AtomicFileTest, ReplacedFileKeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file another owner";
  const fs::path target = dir_ / "a.lrc";
  std::ofstream(target) << "old";
  // Ids other than the writer's, which only root may assign.
  const uid_t owner = 65534;
  const gid_t group = 65533;
  ASSERT_EQ(chown(target.c_str(), owner, group), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(core::replaceFileContents(target, "new"), 0);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, owner);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(st.st_mode & 07777, mode_t{0640});
  EXPECT_EQ(readAll(target), "new");
}

TEST_F(AtomicFileTest, FolderRefusingWritesKeepsOriginal) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  fs::path target = dir_ / "a.lrc";
  std::ofstream(target) << "old";
  // Read and search only: the folder cannot get a new entry, so no temporary can be created beside
  // the target.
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
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with it ignored,
  // the write fails with EFBIG instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // The soft limit of 1024 bytes is below the 4096 bytes written, so the write stops part-way.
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
  // Any nonzero error is accepted; what matters is that the directory is not swapped for a file.
  EXPECT_NE(core::replaceFileContents(target, "x"), 0);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, MissingFolderReportsErrno) {
  EXPECT_EQ(core::replaceFileContents(dir_ / "nope" / "a.lrc", "x"), ENOENT);
}

}  // namespace
