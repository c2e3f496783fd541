/*
 * Tests the per-recording offset store. computeFileDigest hashes a file's bytes, and the digest
 * picks a file name in the data folder. writeOffset and readOffset keep a signed 32-bit value in
 * that file as four little-endian bytes. Reads clamp the value to -2000..2000 and give 0 when the
 * file is missing or shorter than four bytes. Each test runs in a fresh StoreSandbox folder.
 */
#include "core/settings/offset_store.h"

#include <gtest/gtest.h>

#include "core/settings/md5.h"
#include "store_sandbox.h"
#include "write_limit.h"

namespace {

namespace fs = std::filesystem;
using store_test::readAll;
using store_test::writeAll;

class OffsetStoreTest : public store_test::StoreSandbox {};

// Gives the four little-endian bytes the store writes; -1500 is 0xFFFFFA24, which gives 24 FA FF
// FF as checked below.
std::string le32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

TEST_F(OffsetStoreTest, DigestCoversTheWholeFile) {
  std::string big;
  // Over 3 MiB and not a multiple of 64 bytes; the i >> 12 term shifts the pattern every 4096
  // bytes, so repeated stretches still differ.
  for (size_t i = 0; i < (3u << 20) + 17; ++i) big.push_back(static_cast<char>(i * 31 + (i >> 12)));
  for (const std::string& content : {std::string(), std::string("abc"), big}) {
    const fs::path p = root_ / "a.mp3";
    writeAll(p, content);
    EXPECT_EQ(core::computeFileDigest(p), core::md5(content)) << content.size() << " bytes";
  }
  // Unreadable: the zero digest.
  EXPECT_EQ(core::computeFileDigest(root_ / "missing.mp3"), core::Digest{});
  // A folder cannot be read as a file, so it also gives the zero digest.
  EXPECT_EQ(core::computeFileDigest(root_), core::Digest{});
}

TEST_F(OffsetStoreTest, OffsetFileIsNamedByContentAndHoldsFourBytes) {
  const fs::path mp3 = root_ / "lesson1.mp3";
  writeAll(mp3, "abc");
  const core::Digest d = core::computeFileDigest(mp3);
  ASSERT_TRUE(core::writeOffset(d, 0));
  EXPECT_EQ(readAll(dataFolder() / "45454733"), le32(0));
  ASSERT_TRUE(core::writeOffset(d, -1500));
  EXPECT_EQ(readAll(dataFolder() / "45454733"), le32(-1500));
  EXPECT_EQ(readAll(dataFolder() / "45454733"), std::string("\x24\xFA\xFF\xFF", 4));

  // A copy under another name in another folder finds the same offset.
  const fs::path copy = root_ / "elsewhere" / "renamed.mp3";
  fs::create_directories(copy.parent_path());
  fs::copy_file(mp3, copy);
  // The file name comes from the content digest alone, so the copy's folder and name play no part.
  EXPECT_EQ(core::readOffset(core::computeFileDigest(copy)), -1500);
}

TEST_F(OffsetStoreTest, StoredValuesAreClampedOnReading) {
  struct Case {
    std::optional<std::string> bytes;  // nullopt: no offset file
    int32_t value;
  };
  const Case cases[] = {
      {std::nullopt, 0},
      {le32(1234), 1234},
      {le32(-2000), -2000},
      {le32(2000), 2000},
      {le32(5000), 2000},
      {le32(-3000), -2000},
      {le32(INT32_MIN), -2000},
      {le32(INT32_MAX), 2000},
      {std::string(), 0},
      {std::string("\x10\x00", 2), 0},  // shorter than 4 bytes: nothing stored
      {le32(700) + "extra", 700},
  };
  // The zero digest, whose offset file the key chain names 16777821.
  const core::Digest d{};
  const fs::path file = dataFolder() / "16777821";
  for (const Case& c : cases) {
    fs::remove(file);
    if (c.bytes) writeAll(file, *c.bytes);
    EXPECT_EQ(core::readOffset(d), c.value) << (c.bytes ? c.bytes->size() : 0) << " bytes";
  }
}

TEST_F(OffsetStoreTest, ReadOnlyOffsetFileIsOverwritten) {
  const core::Digest d = core::md5("abc");
  writeAll(dataFolder() / "45454733", le32(100));
  fs::permissions(dataFolder() / "45454733", fs::perms::owner_read);
  ASSERT_TRUE(core::writeOffset(d, -250));
  EXPECT_EQ(core::readOffset(d), -250);
}

// The new value is written beside the old file and then takes its place, so
// a write that fails part-way keeps the previous offset.
TEST_F(OffsetStoreTest, FailedWriteKeepsPreviousOffset) {
  const core::Digest d = core::md5("abc");
  ASSERT_TRUE(core::writeOffset(d, 800));
  bool written = true;
  {
    // Writes past two bytes fail, so the four-byte value cannot be written whole.
    store_test::FileSizeLimit limit(2);
    ASSERT_TRUE(limit.ok());
    written = core::writeOffset(d, -900);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(readAll(dataFolder() / "45454733"), le32(800));
  EXPECT_EQ(std::distance(fs::directory_iterator(dataFolder()), fs::directory_iterator()), 2);
}

}  // namespace
