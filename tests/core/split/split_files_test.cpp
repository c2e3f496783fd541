/*
 * Checks two output-folder helpers against a fresh temporary folder. probeOutputFolder must return
 * 0 for a usable folder without leaving any file in it, and ENOENT for a missing one. commitPiece
 * must move hidden temporary audio and lyric files onto their final names, or change nothing when
 * the temporary audio is absent.
 */
#include "core/split/split_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class SplitFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable and the created
    // path is read back from it.
    char pattern[] = "/tmp/split_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const fs::path& p, const std::string& bytes) { std::ofstream(p) << bytes; }
  std::string read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(SplitFiles, ProbeLeavesNothingBehind) {
  EXPECT_EQ(core::probeOutputFolder(dir_), 0);
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_EQ(core::probeOutputFolder(dir_ / "missing"), ENOENT);
}

TEST_F(SplitFiles, CommitReplacesAnOlderPieceWhole) {
  write(dir_ / ".t.mp3", "new audio");
  write(dir_ / ".t.lrc", "new lrc");
  write(dir_ / "eg_0000.mp3", "old audio");
  write(dir_ / "eg_0000.lrc", "old lrc");
  // The old audio is made read-only, yet the commit must still replace it whole.
  chmod((dir_ / "eg_0000.mp3").c_str(), 0444);
  ASSERT_EQ(core::commitPiece(dir_ / ".t.mp3", dir_ / "eg_0000.mp3", dir_ / ".t.lrc",
                              dir_ / "eg_0000.lrc"),
            0);
  EXPECT_EQ(read(dir_ / "eg_0000.mp3"), "new audio");
  EXPECT_EQ(read(dir_ / "eg_0000.lrc"), "new lrc");
  EXPECT_FALSE(fs::exists(dir_ / ".t.mp3"));
  EXPECT_FALSE(fs::exists(dir_ / ".t.lrc"));
}

TEST_F(SplitFiles, CommitWithoutAudioTouchesNothing) {
  write(dir_ / ".t.lrc", "new lrc");
  write(dir_ / "eg_0000.lrc", "old lrc");
  // With no temporary audio to move, the call reports ENOENT and leaves the older lyric untouched,
  // so no lyric is committed without its audio.
  EXPECT_EQ(core::commitPiece(dir_ / ".t.mp3", dir_ / "eg_0000.mp3", dir_ / ".t.lrc",
                              dir_ / "eg_0000.lrc"),
            ENOENT);
  EXPECT_EQ(read(dir_ / "eg_0000.lrc"), "old lrc");
  EXPECT_FALSE(fs::exists(dir_ / "eg_0000.mp3"));
}

}  // namespace
