/*
 * Tests loadSettings and saveSettings against options.ini in the sandboxed data folder, a UTF-16LE
 * file with an [options] section. Loading reads only the first section named options in any case
 * and brings each value into its range. Missing or empty keys take the Settings defaults, and
 * loading never creates the file. Saving replaces values in place, appends missing keys in a fixed
 * order and keeps other lines and sections. It swaps a whole new file in, so a failed save leaves
 * the old one.
 */
#include "core/settings/settings_store.h"

#include <gtest/gtest.h>

#include "core/settings/data_folder.h"
#include "core/util/text_codec.h"
#include "store_sandbox.h"
#include "write_limit.h"

namespace {

namespace fs = std::filesystem;
using store_test::readAll;
using store_test::utf16File;
using store_test::writeAll;

class SettingsStoreTest : public store_test::StoreSandbox {
 protected:
  // Counts every entry in the data folder, so a test can see that a failed save left nothing extra
  // behind.
  size_t filesInDataFolder() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dataFolder()), fs::directory_iterator()));
  }
};

// The exact text a save of default Settings writes when no file exists, in key order; volume=9500
// is the default volume of -500 plus 10000, and channel has no line.
const char kFreshFile[] =
    "[options]\r\n"
    "bMute=0\r\n"
    "bFileLoopPlay=1\r\n"
    "volume=9500\r\n"
    "lrcMode=0\r\n"
    "totalCount=3\r\n"
    "fs=0\r\n"
    "w_msx=105\r\n"
    "w_pointer=60\r\n"
    "w_senno=65\r\n"
    "w_text=1000\r\n"
    "follow_destFile=\r\n"
    "follow_aDevId=0\r\n"
    "follow_bAutoPlay=1\r\n"
    "playSpeed=10\r\n"
    "pauseMode=0\r\n"
    "pauseSeconds=3\r\n"
    "pauseFactor=10\r\n";

TEST_F(SettingsStoreTest, NoFileGivesDefaultsAndSaveWritesThemInOrder) {
  const core::Settings s = core::loadSettings();
  EXPECT_EQ(s.bMute, 0);
  EXPECT_EQ(s.volume, -500);
  EXPECT_EQ(s.bFileLoopPlay, 1);
  EXPECT_EQ(s.lrcMode, 0);
  EXPECT_EQ(s.totalCount, 3);
  EXPECT_EQ(s.fs, 0);
  EXPECT_EQ(s.w_msx, 105);
  EXPECT_EQ(s.w_pointer, 60);
  EXPECT_EQ(s.w_senno, 65);
  EXPECT_EQ(s.w_text, 1000);
  EXPECT_EQ(s.follow_destFile, u"");
  EXPECT_EQ(s.follow_aDevId, 0);
  EXPECT_EQ(s.follow_bAutoPlay, 1);
  EXPECT_EQ(s.channel, 0);
  EXPECT_EQ(s.playSpeed, 10);
  EXPECT_EQ(s.pauseMode, 0);
  EXPECT_EQ(s.pauseSeconds, 3);
  EXPECT_EQ(s.pauseFactor, 10);
  EXPECT_FALSE(fs::exists(optionsPath()));  // loading never creates the file

  ASSERT_TRUE(core::saveSettings(s));
  EXPECT_EQ(readAll(optionsPath()), utf16File(kFreshFile));
}

// One hand-made options.ini line each, and the value it loads as.
TEST_F(SettingsStoreTest, ValuesAreBroughtIntoRange) {
  struct Case {
    const char* line;
    // A pointer to member lets one table check any int32_t field of the loaded Settings.
    int32_t core::Settings::*field;
    int32_t value;
  };
  using S = core::Settings;
  // Stored volume must lie in 0..10000 and loads as that minus 10000, so 9500 gives -500 and 0
  // gives -10000; 10001, or 4294967295 wrapping to -1, gives the default -500. totalCount clamps
  // to 0..9, w_text to 200..2048, playSpeed to 5..15; lrcMode, fs and pauseMode become 0 outside
  // 0..2; pauseFactor 12 or 0 becomes 10.
  const Case cases[] = {
      {"volume=9500", &S::volume, -500},
      {"volume=10000", &S::volume, 0},
      {"volume=10001", &S::volume, -500},
      {"volume=0", &S::volume, -10000},
      {"volume=-1", &S::volume, -500},
      {"volume=4294967295", &S::volume, -500},
      {"volume=abc", &S::volume, -10000},  // present without digits: 0 in the file
      {"volume=", &S::volume, -500},       // present but empty: the default
      {"lrcMode=2", &S::lrcMode, 2},
      {"lrcMode=3", &S::lrcMode, 0},
      {"lrcMode=-1", &S::lrcMode, 0},
      {"totalCount=15", &S::totalCount, 9},
      {"totalCount=-2", &S::totalCount, 0},
      {"totalCount=+7", &S::totalCount, 7},
      {"totalCount=0", &S::totalCount, 0},
      {"fs=2", &S::fs, 2},
      {"fs=3", &S::fs, 0},
      {"w_msx=10", &S::w_msx, 35},
      {"w_msx=500", &S::w_msx, 200},
      {"w_msx=-5", &S::w_msx, 35},
      {"w_pointer=34", &S::w_pointer, 35},
      {"w_pointer=201", &S::w_pointer, 200},
      {"w_senno=200", &S::w_senno, 200},
      {"w_senno=35", &S::w_senno, 35},
      {"w_text=100", &S::w_text, 200},
      {"w_text=5000", &S::w_text, 2048},
      {"w_text=2048", &S::w_text, 2048},
      {"bMute=-7", &S::bMute, -7},  // not limited
      {"bFileLoopPlay=0", &S::bFileLoopPlay, 0},
      {"follow_aDevId=12", &S::follow_aDevId, 12},
      {"follow_bAutoPlay=0", &S::follow_bAutoPlay, 0},
      {"playSpeed=5", &S::playSpeed, 5},
      {"playSpeed=15", &S::playSpeed, 15},
      {"playSpeed=4", &S::playSpeed, 5},
      {"playSpeed=16", &S::playSpeed, 15},
      {"playSpeed=-3", &S::playSpeed, 5},
      {"pauseMode=2", &S::pauseMode, 2},
      {"pauseMode=3", &S::pauseMode, 0},
      {"pauseMode=-1", &S::pauseMode, 0},
      {"pauseSeconds=0", &S::pauseSeconds, 1},
      {"pauseSeconds=10", &S::pauseSeconds, 10},
      {"pauseSeconds=11", &S::pauseSeconds, 10},
      {"pauseFactor=15", &S::pauseFactor, 15},
      {"pauseFactor=20", &S::pauseFactor, 20},
      {"pauseFactor=12", &S::pauseFactor, 10},
      {"pauseFactor=0", &S::pauseFactor, 10},
  };
  for (const Case& c : cases) {
    // Each case writes a fresh file holding only its own line, so every other field loads as its
    // default.
    writeAll(optionsPath(), utf16File(std::string("[options]\r\n") + c.line + "\r\n"));
    EXPECT_EQ(core::loadSettings().*c.field, c.value) << c.line;
  }
}

// Only the first options section counts, matched in any case, and keys match in any case. Blanks
// around keys and values are dropped and digits stop at the first other character. So Volume gives
// 8000 - 10000 = -2000, and fs in [more] is ignored.
TEST_F(SettingsStoreTest, OddlyWrittenFileLoads) {
  writeAll(optionsPath(), utf16File(
      "[general]\r\n"
      "totalCount=1\r\n"
      "\r\n"
      "  [OPTIONS]\r\n"
      "  TOTALCOUNT  =  5  \r\n"
      "Volume=\t8000 dB\r\n"
      "LRCMODE=1\r\n"
      "follow_DESTFILE =  /home/u/my rec.mp3  \r\n"
      "[more]\r\n"
      "fs=2\r\n"));
  const core::Settings s = core::loadSettings();
  EXPECT_EQ(s.totalCount, 5);
  EXPECT_EQ(s.volume, -2000);
  EXPECT_EQ(s.lrcMode, 1);
  EXPECT_EQ(s.fs, 0);
  EXPECT_EQ(s.follow_destFile, u"/home/u/my rec.mp3");
}

TEST_F(SettingsStoreTest, LongRecordingPathIsCutTo259Units) {
  const std::string path = "/" + std::string(300, 'p');
  writeAll(optionsPath(), utf16File("[options]\r\nfollow_destFile=" + path + "\r\n"));
  EXPECT_EQ(core::loadSettings().follow_destFile, core::utf8ToUtf16(path.substr(0, 259)));

  // A cut never leaves half of a surrogate pair behind.
  core::Settings s;
  // 258 units plus a surrogate pair is 260 units; a cut at 259 would split the pair, so both
  // halves go and 258 units remain after saving and loading.
  s.follow_destFile = std::u16string(258, u'a') + u"\U0001F600";
  ASSERT_TRUE(core::saveSettings(s));
  EXPECT_EQ(core::loadSettings().follow_destFile, std::u16string(258, u'a'));
}

TEST_F(SettingsStoreTest, FileOfOneMebibyteOrMoreIsDeleted) {
  struct Case {
    size_t size;
    bool deleted;
  };
  // One byte under a mebibyte loads normally; at 1048576 bytes or more the file is deleted and the
  // defaults load, so totalCount is 3.
  for (const Case c : {Case{1048575, false}, Case{1048576, true}, Case{2 * 1048576, true}}) {
    // The trailing ';' starts a comment line, so the filler 'x' bytes add size without adding
    // keys.
    std::string bytes = utf16File("[options]\r\ntotalCount=5\r\n;");
    bytes.resize(c.size, 'x');
    writeAll(optionsPath(), bytes);
    // Read-only, to show that the file's own permission does not keep it from being deleted.
    fs::permissions(optionsPath(), fs::perms::owner_read);
    EXPECT_EQ(core::loadSettings().totalCount, c.deleted ? 3 : 5) << c.size;
    EXPECT_EQ(fs::exists(optionsPath()), !c.deleted) << c.size;
  }
}

TEST_F(SettingsStoreTest, SavedSettingsLoadBackExceptChannel) {
  core::Settings s;
  s.bMute = 1;
  s.volume = -10000;
  s.bFileLoopPlay = 0;
  s.lrcMode = 2;
  s.totalCount = 0;
  s.fs = 1;
  s.w_msx = 35;
  s.w_pointer = 200;
  s.w_senno = 99;
  s.w_text = 2048;
  s.follow_destFile = u"/home/\u7528\u6237/ \u5F55\u97F3.mp3 ";
  s.follow_aDevId = 3;
  s.follow_bAutoPlay = 0;
  s.playSpeed = 7;
  s.pauseMode = 2;
  s.pauseSeconds = 9;
  s.pauseFactor = 15;
  s.channel = 2;
  ASSERT_TRUE(core::saveSettings(s));
  // substr(2) drops the byte-order mark so the UTF-16 line can be found inside the file; a volume
  // of -10000 is stored as 0.
  EXPECT_NE(readAll(optionsPath()).find(utf16File("volume=0\r\n").substr(2)), std::string::npos);

  core::Settings expected = s;
  // channel is not saved, so it loads back as its default 0.
  expected.channel = 0;
  EXPECT_EQ(core::loadSettings(), expected);
}

// A file written before the practice keys existed: they load as their
// defaults, the rest as written, and the next save appends them after the
// keys that were there, which keep their order and values.
TEST_F(SettingsStoreTest, OlderFileWithoutPracticeKeysLoadsAndGainsThem) {
  const char older[] =
      "[options]\r\n"
      "bMute=1\r\n"
      "bFileLoopPlay=0\r\n"
      "volume=8000\r\n"
      "lrcMode=1\r\n"
      "totalCount=5\r\n"
      "fs=2\r\n"
      "w_msx=100\r\n"
      "w_pointer=50\r\n"
      "w_senno=60\r\n"
      "w_text=900\r\n"
      "follow_destFile=/tmp/r.mp3\r\n"
      "follow_aDevId=2\r\n"
      "follow_bAutoPlay=0\r\n";
  writeAll(optionsPath(), utf16File(older));
  const core::Settings s = core::loadSettings();
  EXPECT_EQ(s.totalCount, 5);
  EXPECT_EQ(s.volume, -2000);
  EXPECT_EQ(s.follow_bAutoPlay, 0);
  const core::Settings defaults;
  EXPECT_EQ(s.playSpeed, defaults.playSpeed);
  EXPECT_EQ(s.pauseMode, defaults.pauseMode);
  EXPECT_EQ(s.pauseSeconds, defaults.pauseSeconds);
  EXPECT_EQ(s.pauseFactor, defaults.pauseFactor);

  ASSERT_TRUE(core::saveSettings(s));
  EXPECT_EQ(readAll(optionsPath()),
            utf16File(std::string(older) +
                      "playSpeed=10\r\npauseMode=0\r\npauseSeconds=3\r\npauseFactor=10\r\n"));
}

TEST_F(SettingsStoreTest, SaveKeepsOtherSectionsAndKeys) {
  writeAll(optionsPath(), utf16File(
      "[window]\r\n"
      "x=10\r\n"
      "[Options]\r\n"
      "custom=1\r\n"
      "VOLUME = 100\r\n"
      "\r\n"
      "[tail]\r\n"
      "y=2\r\n"));
  core::Settings s;
  s.volume = -1000;
  ASSERT_TRUE(core::saveSettings(s));
  // The existing VOLUME line keeps its case and place and takes -1000 + 10000 = 9000. The missing
  // keys follow in save order before the section's trailing blank line, and the other sections are
  // untouched.
  EXPECT_EQ(readAll(optionsPath()), utf16File(
      "[window]\r\n"
      "x=10\r\n"
      "[Options]\r\n"
      "custom=1\r\n"
      "VOLUME=9000\r\n"
      "bMute=0\r\n"
      "bFileLoopPlay=1\r\n"
      "lrcMode=0\r\n"
      "totalCount=3\r\n"
      "fs=0\r\n"
      "w_msx=105\r\n"
      "w_pointer=60\r\n"
      "w_senno=65\r\n"
      "w_text=1000\r\n"
      "follow_destFile=\r\n"
      "follow_aDevId=0\r\n"
      "follow_bAutoPlay=1\r\n"
      "playSpeed=10\r\n"
      "pauseMode=0\r\n"
      "pauseSeconds=3\r\n"
      "pauseFactor=10\r\n"
      "\r\n"
      "[tail]\r\n"
      "y=2\r\n"));
}

TEST_F(SettingsStoreTest, WrongEntriesInTheStoreAreReplacedBySave) {
  // A folder named options.ini, with contents.
  writeAll(optionsPath() / "inner" / "file", "x");
  // The folder and everything in it gives way to a file with the default settings.
  ASSERT_TRUE(core::saveSettings(core::Settings{}));
  EXPECT_EQ(readAll(optionsPath()), utf16File(kFreshFile));

  // A read-only options.ini.
  fs::permissions(optionsPath(), fs::perms::owner_read);
  core::Settings s;
  s.totalCount = 7;
  ASSERT_TRUE(core::saveSettings(s));
  EXPECT_EQ(core::loadSettings().totalCount, 7);

  // A plain file named like the store folder.
  fs::remove_all(dataFolder());
  // The data folder path is now a plain file; the save still succeeds and the next load reads
  // totalCount 7.
  writeAll(dataFolder(), "not a folder");
  ASSERT_TRUE(core::saveSettings(s));
  EXPECT_EQ(core::loadSettings().totalCount, 7);
}

// The file is written whole beside the old one and then takes its place: a
// save that fails part-way (here: a file size limit, as a full disk) leaves
// the previous options.ini byte for byte, and no stray file.
TEST_F(SettingsStoreTest, FailedSaveLeavesPreviousFileIntact) {
  const std::string previous = utf16File("[options]\r\ntotalCount=5\r\n");
  writeAll(optionsPath(), previous);
  core::locateDataFolder();  // the probe's test file exists before the limit
  const size_t before = filesInDataFolder();
  core::Settings s;
  s.totalCount = 8;
  bool saved = true;
  {
    // The new file, all settings in UTF-16, is far longer than 64 bytes, so its write fails
    // part-way.
    store_test::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.ok());
    saved = core::saveSettings(s);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(readAll(optionsPath()), previous);
  EXPECT_EQ(filesInDataFolder(), before);
  EXPECT_EQ(core::loadSettings().totalCount, 5);
}

// When neither candidate accepts the test file, loads give the defaults and
// saves report failure without touching anything.
TEST_F(SettingsStoreTest, NoUsableFolder) {
  writeAll(root_ / "blocker", "mine");
  // Both the config home and HOME lie under a plain file, so no folder can be created under
  // either.
  setConfigHome(root_ / "blocker" / "cfg");
  setenv("HOME", (root_ / "blocker" / "home").c_str(), 1);
  EXPECT_EQ(core::loadSettings(), core::Settings{});
  EXPECT_FALSE(core::saveSettings(core::Settings{}));
  EXPECT_EQ(readAll(root_ / "blocker"), "mine");
}

}  // namespace
