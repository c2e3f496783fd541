// The remembered digests: a lesson opened again is not read again while it is
// unchanged, and any change of it (time, size, the file itself) is read anew.

#include "core/settings/digest_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>

#include "core/settings/data_folder.h"
#include "store_sandbox.h"

namespace {

namespace fs = std::filesystem;
using store_test::readAll;
using store_test::writeAll;

class DigestMemoryTest : public store_test::StoreSandbox {
 protected:
  fs::path memoryFile() { return core::locateDataFolder() / "file_digests"; }
  // Puts a made-up digest into the remembered line, so that a test can tell
  // whether the memory answered or the file was read.
  void forgeRememberedDigest() {
    std::string text = readAll(memoryFile());
    text.replace(0, 32, std::string(32, 'a'));
    writeAll(memoryFile(), text);
  }
};

struct ChangeCase {
  const char* name;
  void (*change)(const fs::path& file);
  bool remembered;  // the forged digest answers
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class DigestMemoryChange : public DigestMemoryTest,
                           public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(DigestMemoryChange, RemembersOnlyWhileTheFileIsUnchanged) {
  const fs::path file = root_ / "lesson.mp3";
  writeAll(file, "first content");
  const core::Digest real = core::computeFileDigest(file);
  EXPECT_EQ(core::fileDigestRemembered(file), real);
  ASSERT_TRUE(fs::exists(memoryFile()));
  forgeRememberedDigest();

  GetParam().change(file);
  core::Digest forged;
  forged.fill(0xAA);
  const core::Digest now = core::fileDigestRemembered(file);
  if (GetParam().remembered) {
    EXPECT_EQ(now, forged);
  } else {
    EXPECT_EQ(now, core::computeFileDigest(file));
    // The new state is remembered in place of the old one.
    EXPECT_EQ(core::fileDigestRemembered(file), now);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DigestMemoryChange,
    ::testing::Values(
        ChangeCase{"unchanged", [](const fs::path&) {}, true},
        ChangeCase{"touched",
                   [](const fs::path& f) {
                     fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5));
                   },
                   false},
        ChangeCase{"longer", [](const fs::path& f) { writeAll(f, "first content, longer"); },
                   false},
        ChangeCase{"another file of the same size and time",
                   [](const fs::path& f) {
                     const auto time = fs::last_write_time(f);
                     const fs::path other = f.parent_path() / "other.mp3";
                     writeAll(other, "other content");
                     fs::last_write_time(other, time);
                     fs::rename(other, f);
                   },
                   false}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Unreadable files give the zero digest and are never remembered.
TEST_F(DigestMemoryTest, UnreadableFileIsNotRemembered) {
  const fs::path file = root_ / "closed.mp3";
  writeAll(file, "content");
  chmod(file.c_str(), 0);
  if (access(file.c_str(), R_OK) == 0) GTEST_SKIP() << "running as root reads anything";
  EXPECT_EQ(core::fileDigestRemembered(file), core::Digest{});
  EXPECT_FALSE(fs::exists(memoryFile()));
}

}  // namespace
