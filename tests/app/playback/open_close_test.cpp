// Opening and closing a study file against the real Player: the good road,
// the roads that end in a message, the save question and the offset store.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/shell/program_dir.h"

#include "app/string_table.h"
#include "core/settings/offset_store.h"
#include "lesson_fixture.h"

namespace play_test {
namespace {

const QString kTitle = QStringLiteral("Tivrano英语复读机 2.0.5");

using OpenFile = LessonTest;

TEST_F(OpenFile, StartsPlaybackAtLineZero) {
  const QString mp3 = makeLesson("lesson1", 2.0, {0, 500, 1000, 1500});
  state_->openFile(mp3);

  ASSERT_TRUE(ui_.messages.empty()) << ui_.messages.front().text.toStdString();
  EXPECT_EQ(state_->loaded, 1);
  EXPECT_EQ(state_->playState, 2);
  EXPECT_EQ(state_->currentLine, 0);
  EXPECT_EQ(state_->playCount, 1);
  EXPECT_TRUE(ui_.tickerRunning);
  EXPECT_EQ(ui_.tickerPeriodMs, 10);
  EXPECT_EQ(state_->mp3Path, mp3);
  EXPECT_EQ(state_->lrcPath, path("lesson1.lrc"));
  EXPECT_EQ(views_.status[0], QStringLiteral("播放中…"));
  EXPECT_EQ(views_.status[1], QStringLiteral("1 / 4"));
  EXPECT_TRUE(views_.status[2].endsWith(QStringLiteral(" / 00:00:02"))) << views_.status[2].toStdString();
  EXPECT_EQ(views_.status[3], mp3);
  EXPECT_EQ(views_.title, QStringLiteral("lesson1 - ") + kTitle);
  EXPECT_EQ(views_.offsetLabel, QStringLiteral("0"));
  EXPECT_TRUE(views_.offsetButtonEnabled);
  EXPECT_EQ(views_.fills, 1);
  EXPECT_TRUE(views_.toolbarShowsPause);
  EXPECT_TRUE(ui_.repairs.empty());
}

// The clock in the status bar is set only when a shown second changes: it
// must still follow playback, and come back after a close clears it.
TEST_F(OpenFile, ClockFollowsPlaybackAndComesBackAfterAClose) {
  const QString mp3 = makeLesson("clock", 2.0, {0, 1500});
  state_->openFile(mp3);
  ASSERT_EQ(state_->playState, 2);
  EXPECT_EQ(views_.status[2], QStringLiteral("00:00:00 / 00:00:02"));

  ASSERT_TRUE(state_->closeFile());
  EXPECT_EQ(views_.status[2], QString());
  state_->openFile(mp3);
  EXPECT_EQ(views_.status[2], QStringLiteral("00:00:00 / 00:00:02"));
  EXPECT_TRUE(driveUntil([&] { return views_.status[2] == QStringLiteral("00:00:01 / 00:00:02"); }, 10))
      << views_.status[2].toStdString();
}

// The extension is not examined: the last three characters become "lrc".
TEST_F(OpenFile, UpperCaseExtensionFindsLowerCaseLrc) {
  makeMp3("Talk.MP3", 1.0);
  writeFile("Talk.lrc", lrcText({0, 400}));
  state_->openFile(path("Talk.MP3"));
  EXPECT_EQ(state_->loaded, 1);
  EXPECT_EQ(state_->lrcPath, path("Talk.lrc"));
  EXPECT_EQ(views_.title, QStringLiteral("Talk - ") + kTitle);
}

struct FailureCase {
  const char* name;
  enum Setup { NoLrc, LrcIsFolder, LrcWithoutLines, Mp3IsText } setup;
  QString expected;  // the message; "%lrc" stands for the LRC path
  int repairs;
  int urls;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class OpenFailure : public LessonTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailure, ShowsItsMessageAndLoadsNothing) {
  const FailureCase& c = GetParam();
  QString mp3 = path("bad.mp3");
  switch (c.setup) {
    case FailureCase::NoLrc:
      makeMp3("bad.mp3", 1.0);
      break;
    case FailureCase::LrcIsFolder:
      makeMp3("bad.mp3", 1.0);
      QDir(dir_.path()).mkdir("bad.lrc");
      break;
    case FailureCase::LrcWithoutLines:
      makeMp3("bad.mp3", 1.0);
      writeFile("bad.lrc", "just words, no time tags\n");
      break;
    case FailureCase::Mp3IsText:
      writeFile("bad.mp3", QByteArray("this is no audio at all\n").repeated(200));
      writeFile("bad.lrc", lrcText({0, 500}));
      break;
  }
  state_->openFile(mp3);

  ASSERT_EQ(ui_.messages.size(), 1u);
  const Message& m = ui_.messages.front();
  EXPECT_EQ(m.caption, kTitle);
  EXPECT_EQ(m.icon, app::MessageIcon::Error);
  QString expected = c.expected;
  expected.replace(QStringLiteral("%lrc"), path("bad.lrc"));
  if (c.setup == FailureCase::Mp3IsText) {
    // The rest is the Player's own description of the failure.
    EXPECT_TRUE(m.text.startsWith(expected)) << m.text.toStdString();
    EXPECT_GT(m.text.size(), expected.size());
  } else {
    EXPECT_EQ(m.text, expected);
  }
  EXPECT_EQ(static_cast<int>(ui_.repairs.size()), c.repairs);
  EXPECT_EQ(ui_.urls.size(), c.urls);
  EXPECT_EQ(state_->loaded, 0);
  EXPECT_EQ(state_->player, nullptr);
  EXPECT_EQ(state_->table, nullptr);
  EXPECT_FALSE(ui_.tickerRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, OpenFailure,
    ::testing::Values(
        FailureCase{"MissingLrc", FailureCase::NoLrc,
                    QStringLiteral("缺少同名字幕文件：\r\n%lrc\r\n\r\n（请到官网下载含字幕的听力资料）"), 0, 1},
        FailureCase{"UnreadableLrc", FailureCase::LrcIsFolder,
                    QStringLiteral("读取字幕文件失败：\r\nIs a directory"), 0, 0},
        FailureCase{"LrcWithoutLines", FailureCase::LrcWithoutLines,
                    QStringLiteral("字幕文件内容有误：\r\n%lrc"), 0, 0},
        FailureCase{"UnplayableMp3", FailureCase::Mp3IsText, QStringLiteral("载入失败：\r\n"), 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The repair program runs once, as a program with an argument list (never a
// shell line), on a copy beside the MP3 named by its full path, and really
// ends. It is taken from the program's folder before PATH. A repair that
// does not make the file play leaves the learner's file as it was, with no
// backup and no copy left behind.
TEST_F(OpenFile, UnplayableMp3IsRepairedOnceOnACopy) {
  const QByteArray junk = QByteArray("no audio here\n").repeated(100);
  writeFile("weird name; rm -rf x.mp3", junk);
  writeFile("weird name; rm -rf x.lrc", lrcText({0}));
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "mp3val beside the program" : "mp3val on PATH");
    ui_.repairs.clear();
    ui_.messages.clear();
    QDir(dir_.path()).mkdir("program");
    if (beside) {
      ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable("mp3val"), path("program/mp3val")));
    }
    app::setProgramDir(path("program"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    state_->openFile(QStringLiteral("weird name; rm -rf x.mp3"));
    QDir::setCurrent(before);
    app::setProgramDir({});

    ASSERT_EQ(ui_.repairs.size(), 1u);
    const QStringList& run = ui_.repairs.front();
    if (beside) {
      EXPECT_EQ(run[0], path("program/mp3val"));
    } else {
      EXPECT_EQ(run[0], QStandardPaths::findExecutable("mp3val"));
    }
    EXPECT_EQ(run.mid(1), (QStringList{path(".weird name; rm -rf x.mp3.repair.mp3"),
                                       QStringLiteral("-f"), QStringLiteral("-nb")}));
    EXPECT_EQ(ui_.repairExitCodes.back(), 0) << "mp3val did not run";
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(ui_.messages.front().text.startsWith(QStringLiteral("载入失败：\r\n")));
    EXPECT_EQ(readFile("weird name; rm -rf x.mp3"), junk);
    EXPECT_EQ(QDir(dir_.path()).entryList({"*.bak", "*.repair.mp3", ".*.repair.mp3"},
                                          QDir::Files | QDir::Hidden),
              QStringList{});
  }
}

TEST_F(OpenFile, CancelledChooserLeavesNoFileOpen) {
  state_->openFile(makeLesson("one", 1.0, {0, 500}));
  ASSERT_EQ(state_->loaded, 1);
  ui_.chosenFile.clear();
  state_->openFile();

  EXPECT_EQ(ui_.chooserCalls, 1);
  EXPECT_EQ(state_->loaded, 0);
  EXPECT_EQ(views_.title, kTitle);
  EXPECT_EQ(views_.status[0], QStringLiteral("还未载入mp3文件"));
  for (int part = 1; part <= 3; ++part) EXPECT_TRUE(views_.status[part].isEmpty()) << part;
  EXPECT_EQ(views_.offsetLabel, QStringLiteral("0"));
  EXPECT_FALSE(views_.offsetButtonEnabled);
  EXPECT_EQ(views_.clears, 1);
  EXPECT_FALSE(ui_.tickerRunning);
}

// The sample lesson is "eg.mp3" in the program's folder.
TEST_F(OpenFile, SampleIsOpenedFromTheProgramFolder) {
  QDir(dir_.path()).mkdir("program");
  makeLesson("program/eg", 1.0, {0, 500});
  app::setProgramDir(path("program"));
  state_->openSampleFile();
  app::setProgramDir({});
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(state_->loaded, 1);
  EXPECT_EQ(state_->mp3Path, path("program/eg.mp3"));
}

TEST_F(OpenFile, ChosenFileIsOpened) {
  ui_.chosenFile = makeLesson("chosen", 1.0, {0, 500});
  state_->openFile();
  EXPECT_EQ(state_->loaded, 1);
  EXPECT_EQ(state_->mp3Path, ui_.chosenFile);
}

// The offset is stored per content: a renamed copy of the recording finds
// the offset of the original, and every close stores the offset in force.
TEST_F(OpenFile, OffsetIsRestoredByContentAndStoredAtClose) {
  const QString mp3 = makeLesson("original", 2.0, {0, 1000});
  const core::Digest digest = core::computeFileDigest(QFile::encodeName(mp3).toStdString());
  ASSERT_TRUE(core::writeOffset(digest, 300));
  QFile::copy(mp3, path("renamed.mp3"));
  writeFile("renamed.lrc", lrcText({0, 1000}));

  state_->openFile(path("renamed.mp3"));
  ASSERT_EQ(state_->loaded, 1);
  ASSERT_TRUE(driveUntil([&] { return state_->digestKnown; }));
  EXPECT_EQ(state_->offsetMs, 300);
  EXPECT_EQ(state_->table->lineAt(1).startMs, 700);
  EXPECT_EQ(views_.offsetLabel, QStringLiteral("提前300毫秒"));

  state_->offsetMs = -250;  // as the offset dialog leaves it
  state_->table->applyUserOffset(-250);
  ASSERT_TRUE(state_->closeFile());
  EXPECT_EQ(core::readOffset(digest), -250);
}

// The digest of a long recording is made beside the open and may arrive after
// playback began: its stored offset then applies as an offset change does,
// and a close before it arrives leaves the stored offset alone. A tail of
// 200 MB of zeros (sparse) makes the digest slow; playback ignores it.
TEST_F(OpenFile, LateDigestAppliesItsOffsetAndAnEarlyCloseKeepsIt) {
  const QString mp3 = makeLesson("long", 2.0, {0, 1000});
  {
    QFile f(mp3);
    ASSERT_TRUE(f.resize(f.size() + 200 * 1024 * 1024));
  }
  const core::Digest digest = core::computeFileDigest(QFile::encodeName(mp3).toStdString());
  ASSERT_TRUE(core::writeOffset(digest, 300));

  state_->openFile(mp3);
  ASSERT_EQ(state_->loaded, 1);
  if (!state_->digestKnown) {
    EXPECT_EQ(state_->offsetMs, 0);
    EXPECT_FALSE(views_.offsetButtonEnabled);
  }
  ASSERT_TRUE(driveUntil([&] { return state_->digestKnown; }));
  EXPECT_EQ(state_->offsetMs, 300);
  EXPECT_EQ(state_->table->lineAt(1).startMs, 700);
  EXPECT_EQ(views_.offsetLabel, QStringLiteral("提前300毫秒"));
  EXPECT_TRUE(views_.offsetButtonEnabled);
  ASSERT_TRUE(state_->closeFile());
  EXPECT_EQ(core::readOffset(digest), 300);

  // A touched file is read anew; closed before its digest arrives, it
  // leaves the stored offset as it was.
  QFile(mp3).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  state_->openFile(mp3);
  ASSERT_EQ(state_->loaded, 1);
  if (!state_->digestKnown) {
    state_->offsetMs = -250;
    ASSERT_TRUE(state_->closeFile());
    EXPECT_EQ(core::readOffset(digest), 300);
  }
}

using CloseFile = LessonTest;

TEST_F(CloseFile, NoDiscardsEditsYesSavesThem) {
  const QByteArray original = lrcText({0, 500});
  for (app::Answer answer : {app::Answer::No, app::Answer::Yes}) {
    SCOPED_TRACE(answer == app::Answer::Yes ? "Yes" : "No");
    ui_.messages.clear();
    makeMp3("edit.mp3", 1.0);
    writeFile("edit.lrc", original);
    state_->openFile(path("edit.mp3"));
    ASSERT_EQ(state_->loaded, 1);
    state_->table->setLineText(1, u"changed");
    ui_.answers = {answer};

    EXPECT_TRUE(state_->closeFile());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("是否保存对字幕所做的修改？\r\n") + path("edit.lrc"));
    EXPECT_EQ(ui_.messages[0].icon, app::MessageIcon::Question);
    EXPECT_TRUE(ui_.messages[0].yesNo);
    EXPECT_EQ(state_->loaded, 0);
    const QByteArray after = readFile("edit.lrc");
    if (answer == app::Answer::No) {
      EXPECT_EQ(after, original);
    } else {
      EXPECT_NE(after, original);
      EXPECT_TRUE(after.contains(QByteArray("c\0h\0a\0n\0g\0e\0d\0", 14)));
    }
  }
}

// Saving fails (the LRC's place has become a folder that a file cannot
// replace, which holds even for a user who may write anywhere): the file
// stays open and stopped, and a new open stops too.
TEST_F(CloseFile, FailedSaveKeepsTheFileOpen) {
  state_->openFile(makeLesson("keep", 1.0, {0, 500}));
  ASSERT_EQ(state_->loaded, 1);
  state_->table->setLineText(0, u"edited");
  QFile::remove(path("keep.lrc"));
  QDir(dir_.path()).mkpath("keep.lrc/inside");
  ui_.answers = {app::Answer::Yes};

  EXPECT_FALSE(state_->closeFile());
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].icon, app::MessageIcon::Error);
  EXPECT_TRUE(ui_.messages[1].text.startsWith(QStringLiteral("字幕保存失败：\r\n")));
  EXPECT_TRUE(ui_.messages[1].text.endsWith(
      QStringLiteral("\r\n\r\n（请检查您是否有目标文件夹的写入权限）")));
  EXPECT_EQ(state_->loaded, 1);
  EXPECT_EQ(state_->playState, 0);
  EXPECT_TRUE(state_->table->modified);

  // Opening another file asks again, fails again and changes nothing.
  const QString other = makeLesson("other", 1.0, {0});
  ui_.answers = {app::Answer::Yes};
  state_->openFile(other);
  EXPECT_EQ(state_->mp3Path, path("keep.mp3"));
  EXPECT_EQ(ui_.messages.size(), 4u);

  // Answering No lets it go.
  ui_.answers = {app::Answer::No};
  EXPECT_TRUE(state_->closeFile());
  EXPECT_EQ(state_->loaded, 0);
}

}  // namespace
}  // namespace play_test
