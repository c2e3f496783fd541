#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/subtitle/lrc_writer.h"
#include "core/subtitle/subtitle_table.h"
#include "core/subtitle/time_value.h"
#include "core/util/text_codec.h"

namespace fs = std::filesystem;

namespace {

using core::SubtitleTable;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The bytes of an LRC file as the writer makes it.
std::string utf16File(std::u16string_view text) {
  return "\xFF\xFE" + *core::encodeStrict("UTF-16LE", text);
}

std::string octal(fs::perms p) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03o", static_cast<unsigned>(p));
  return buf;
}

// Temporary files of an unfinished save are hidden (".name.XXXXXX").
bool hasTemporaryFiles(const fs::path& dir) {
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().starts_with(".")) return true;
  }
  return false;
}

TEST(LrcWriter, FormatLrcTime) {
  struct {
    std::int32_t ms;
    std::u16string_view text;
  } cases[] = {
      {62500, u"01:02.50"},   {2010, u"00:02.01"},      {5, u"00:00.00"},
      {-1500, u"00:00.00"},   {3723500, u"62:03.50"},   {0, u"00:00.00"},
      {59999, u"00:59.99"},   {6000000, u"100:00.00"},  {2147483647, u"35791:23.64"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::formatLrcTime(c.ms), c.text) << c.ms;
  }
}

// In a written file a time of an hour or more carries an hour field, since
// the reader takes minutes only below 60.
TEST(LrcWriter, FormatLrcFileTime) {
  struct {
    std::int32_t ms;
    std::u16string_view text;
  } cases[] = {
      {3599999, u"59:59.99"},     {3600000, u"1:00:00.00"},      {3723500, u"1:02:03.50"},
      {4500000, u"1:15:00.00"},   {36000000, u"10:00:00.00"},    {-5, u"00:00.00"},
      {2147483647, u"596:31:23.64"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::formatLrcFileTime(c.ms), c.text) << c.ms;
    if (c.ms >= 0) {
      EXPECT_EQ(core::parseTimeValue(c.text), c.ms / 10 * 10) << c.ms;
    }
  }
}

class LrcWriterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lrc_writer_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes `utf8` as a subtitle file and loads it.
  SubtitleTable loaded(std::string_view utf8, const char* name = "a.lrc") {
    writeAll(dir_ / name, utf8);
    SubtitleTable t;
    EXPECT_EQ(t.load(dir_ / name), 1);
    return t;
  }

  fs::path dir_;
};

TEST_F(LrcWriterFiles, UnmodifiedTableIsNotWritten) {
  SubtitleTable t = loaded("[00:01.00]A\r\n[00:02.50]B");
  const auto before = fs::last_write_time(dir_ / "a.lrc");
  EXPECT_EQ(t.save(), 0);
  EXPECT_EQ(readAll(dir_ / "a.lrc"), "[00:01.00]A\r\n[00:02.50]B");
  EXPECT_EQ(fs::last_write_time(dir_ / "a.lrc"), before);
}

TEST_F(LrcWriterFiles, EditedTableIsWrittenAsUtf16AndUnmarked) {
  SubtitleTable t = loaded("[00:01.00]A\n[00:02.50]B");
  t.setLineText(0, u"A'");
  ASSERT_EQ(t.save(), 0);
  EXPECT_FALSE(t.modified);
  EXPECT_EQ(readAll(dir_ / "a.lrc"), utf16File(u"[00:01.00]A'\r\n[00:02.50]B\r\n"));
}

// What a read-then-save keeps: the header with its offset tag, the times as
// they stood in the file whatever offsets are in force.
TEST_F(LrcWriterFiles, SaveWritesTheFileTimesBack) {
  struct {
    const char* name;
    std::string file;
    std::int32_t userOffsetMs;
    std::u16string_view written;
  } cases[] = {
      {"TagOffset", "[ti:T]\n[offset:500]\n[00:02.00]A", 0,
       u"[ti:T]\r\n[offset:500]\r\n[00:02.00]A\r\n"},
      {"UserOffset", "[00:02.00]A\n[00:03.00]B", 300, u"[00:02.00]A\r\n[00:03.00]B\r\n"},
      {"BothOffsets", "[offset:-700]\n[00:02.00]A", -2000, u"[offset:-700]\r\n[00:02.00]A\r\n"},
      {"NegativeThroughUserOffset", "[00:00.10]A", 2000, u"[00:00.10]A\r\n"},
      {"NegativeInFile", "[1]A\n[00:01.00]B", 0, u"[00:00.00]A\r\n[00:01.00]B\r\n"},
      {"HourField", "[1:02:03.50]H", 0, u"[1:02:03.50]H\r\n"},
      {"SeveralTagsAndComments", "[00:05.00][00:01.00]X\nnote\n\n[00:03.25]Y", 0,
       u"[00:01.00]X\r\n[00:03.25]Y\r\n[00:05.00]X\r\n"},
      {"MillisecondsTruncated", "[00:01.239]Z", 0, u"[00:01.23]Z\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SubtitleTable t = loaded(c.file);
    t.applyUserOffset(c.userOffsetMs);
    t.setLineText(0, t.lineAt(0).text);  // an edit that changes nothing
    ASSERT_EQ(t.save(), 0);
    EXPECT_EQ(readAll(dir_ / "a.lrc"), utf16File(c.written));
  }
}

TEST_F(LrcWriterFiles, SaveReplacesReadOnlyFile) {
  SubtitleTable t = loaded("[00:01.00]A");
  fs::permissions(dir_ / "a.lrc", fs::perms::owner_read | fs::perms::group_read);
  t.setLineTime(0, 1500);
  ASSERT_EQ(t.save(), 0);
  EXPECT_EQ(readAll(dir_ / "a.lrc"), utf16File(u"[00:01.50]A\r\n"));
  EXPECT_FALSE(hasTemporaryFiles(dir_));
}

// A save replaces the file that lrcPath names, as writing into it would:
// through a symbolic link the linked file gets the edits and the link stays;
// the file keeps its permission bits, made writable by its owner.
TEST_F(LrcWriterFiles, SaveKeepsLinkAndPermissions) {
  using P = fs::perms;
  struct {
    const char* name;
    bool throughLink;
    fs::perms before;
    fs::perms after;
  } cases[] = {
      {"PrivateFile", false, P::owner_read | P::owner_write, P::owner_read | P::owner_write},
      {"ReadOnlyFile", false, P::owner_read | P::group_read | P::others_read,
       P::owner_read | P::owner_write | P::group_read | P::others_read},
      {"LinkToPrivateFile", true, P::owner_read | P::owner_write, P::owner_read | P::owner_write},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path real = dir_ / "real.lrc";
    const fs::path link = dir_ / "link.lrc";
    fs::remove(real);
    fs::remove(link);
    writeAll(real, "[00:01.00]A");
    fs::permissions(real, c.before);
    if (c.throughLink) fs::create_symlink("real.lrc", link);
    const fs::path opened = c.throughLink ? link : real;

    SubtitleTable t;
    ASSERT_EQ(t.load(opened), 1);
    t.setLineTime(0, 1500);
    ASSERT_EQ(t.save(), 0);
    EXPECT_EQ(readAll(real), utf16File(u"[00:01.50]A\r\n"));
    EXPECT_EQ(octal(fs::status(real).permissions()), octal(c.after));
    EXPECT_EQ(fs::is_symlink(opened), c.throughLink);
    EXPECT_FALSE(hasTemporaryFiles(dir_));
  }
}

TEST_F(LrcWriterFiles, SavedFileReadsBackTheSame) {
  SubtitleTable t = loaded(
      "\xEF\xBB\xBF[ti:课文]\r[offset:120]\r[00:01.00]你好\r[00:02.50]世界\r[1:15:00.00]再见");
  t.setLineText(1, u"世界！");
  ASSERT_EQ(t.save(), 0);
  SubtitleTable again;
  ASSERT_EQ(again.load(dir_ / "a.lrc"), 1);
  EXPECT_EQ(again.lines, t.lines);
  EXPECT_EQ(again.header, t.header);
  EXPECT_EQ(again.tagOffsetMs, 120);
}

// A saved file longer than the reader reads would lose its tail on the next
// open: a lesson in plain letters is written as UTF-8 then, which fits;
// text that UTF-8 makes no shorter, or cannot hold, stays UTF-16.
TEST_F(LrcWriterFiles, LargeSaveIsWrittenSoThatItReadsBackWhole) {
  struct Case {
    const char* name;
    std::u16string text;  // of every line
    int lines;
    const char* signature;
    bool readsBackWhole;
  };
  const std::u16string letters = u"This is sentence text of a lesson, read slowly.";
  const Case cases[] = {
      {"letters under the limit stay UTF-16", letters, 800, "\xFF\xFE", true},
      {"letters over the limit become UTF-8", letters, 1600, "\xEF\xBB\xBF", true},
      {"Chinese over the limit stays UTF-16", u"这是一句很长的课文句子，请慢慢地读出来。", 2600, "\xFF\xFE",
       false},
      {"a lone surrogate keeps UTF-16", letters + u'\xD800', 1600, "\xFF\xFE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SubtitleTable t = loaded("[ti:Lesson]\r\n[00:00.00]first");
    for (int i = 1; i < c.lines; ++i) t.lines.push_back({i * 1000, c.text});
    t.setLineText(0, u"first!");
    ASSERT_EQ(t.save(), 0);
    EXPECT_TRUE(readAll(dir_ / "a.lrc").starts_with(c.signature));
    SubtitleTable again;
    ASSERT_EQ(again.load(dir_ / "a.lrc"), 1);
    EXPECT_EQ(again.header, t.header);
    EXPECT_EQ(again.lines == t.lines, c.readsBackWhole);
  }
}

TEST_F(LrcWriterFiles, SavePieceCountsFromTheFirstLine) {
  SubtitleTable t;
  t.header = u"[ti:T]\r\n";
  for (std::int32_t ms : {0, 2000, 4000, 6000, 10000, 12000, 15500}) {
    t.lines.push_back({ms, u"L" + core::utf8ToUtf16(std::to_string(ms))});
  }
  struct {
    int first, last;
    std::int32_t tagOffsetMs, userOffsetMs;
    std::u16string_view written;
  } cases[] = {
      {4, 6, 0, 0, u"[ti:T]\r\n[00:00.00]L10000\r\n[00:02.00]L12000\r\n[00:05.50]L15500\r\n"},
      {4, 5, 500, 300, u"[ti:T]\r\n[00:00.80]L10000\r\n[00:02.80]L12000\r\n"},
      {6, 6, 0, 0, u"[ti:T]\r\n[00:00.00]L15500\r\n"},
      {5, 4, 0, 0, u"[ti:T]\r\n"},
  };
  for (const auto& c : cases) {
    t.tagOffsetMs = c.tagOffsetMs;
    t.userOffsetMs = c.userOffsetMs;
    const fs::path piece = dir_ / "piece.lrc";
    ASSERT_EQ(t.savePiece(c.first, c.last, piece), 0);
    EXPECT_EQ(readAll(piece), utf16File(c.written)) << c.first << ".." << c.last;
  }
  EXPECT_FALSE(t.modified);
}

// A save that cannot complete must leave the old file whole and the table
// marked, so that the user can try again and lose nothing. The folder is a
// small file system of its own, filled up or made read-only.
class LrcWriterFailure : public LrcWriterFiles {
 protected:
  void SetUp() override {
    LrcWriterFiles::SetUp();
    mnt_ = dir_ / "mnt";
    fs::create_directory(mnt_);
    if (mount("tmpfs", mnt_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(mnt_.c_str(), MNT_DETACH);
    LrcWriterFiles::TearDown();
  }

  // Fills the small file system, then frees about `freeBytes` again.
  void fill(std::uintmax_t freeBytes) {
    {
      std::ofstream filler(mnt_ / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      for (int k = 0; k < 32 && filler; ++k) filler.write(block.data(), block.size());
    }
    const std::uintmax_t size = fs::file_size(mnt_ / "filler");
    ASSERT_GT(size, freeBytes);
    fs::resize_file(mnt_ / "filler", size - freeBytes);
  }

  fs::path mnt_;
  bool mounted_ = false;
};

TEST_F(LrcWriterFailure, FailedSaveKeepsFileAndModified) {
  struct {
    const char* name;
    std::function<void()> breakFolder;
    int err;
  } cases[] = {
      {"FullDisk", [&] { fill(8192); }, ENOSPC},
      {"ReadOnlyFolder",
       [&] {
         ASSERT_EQ(mount(nullptr, mnt_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
       },
       EROFS},
  };
  const std::string original = "[ti:T]\n[00:01.00]A\n[00:02.00]B";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mount(nullptr, mnt_.c_str(), nullptr, MS_REMOUNT, "size=64k");
    fs::remove(mnt_ / "filler");
    writeAll(mnt_ / "a.lrc", original);
    writeAll(mnt_ / "old_piece.lrc", original);
    SubtitleTable t;
    ASSERT_EQ(t.load(mnt_ / "a.lrc"), 1);
    for (int k = 0; k < 40; ++k) t.lines.push_back({3000 + k, std::u16string(511, u'x')});
    t.setLineText(0, u"edited");
    c.breakFolder();

    EXPECT_EQ(t.save(), c.err);
    EXPECT_TRUE(t.modified);
    EXPECT_EQ(readAll(mnt_ / "a.lrc"), original);
    EXPECT_EQ(t.savePiece(0, t.lineCount() - 1, mnt_ / "old_piece.lrc"), c.err);
    EXPECT_EQ(readAll(mnt_ / "old_piece.lrc"), original);
    EXPECT_FALSE(hasTemporaryFiles(mnt_));
  }
}

}  // namespace
