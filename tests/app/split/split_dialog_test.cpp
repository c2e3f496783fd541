// The settings dialog's checks and the split's roads other than success:
// awkward folder and file names, folders that refuse writing, pieces that
// fail, a program that cannot start, and "终止" while a piece is cut.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/string_table.h"
#include "split_fixture.h"

namespace split_test {
namespace {

template <typename W>
W* child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

QString qpath(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

// The settings the dialog hands on, recorded instead of run.
struct DialogRun {
  std::vector<core::SplitParams> runs;
  void attach(app::SplitSettingsDialog& d) {
    d.setRunSplit([this](const core::SplitParams& p, QWidget*) { runs.push_back(p); });
  }
};

void fill(app::SplitSettingsDialog& d, const char* start, const char* end, const char* per,
          const char* number, const QString& folder) {
  child<QLineEdit>(d, "startEdit")->setText(QString::fromUtf8(start));
  child<QLineEdit>(d, "endEdit")->setText(QString::fromUtf8(end));
  child<QLineEdit>(d, "perPieceEdit")->setText(QString::fromUtf8(per));
  child<QLineEdit>(d, "startNumberEdit")->setText(QString::fromUtf8(number));
  child<QLineEdit>(d, "folderEdit")->setText(folder);
}

TEST_F(SplitTest, DialogStartsFromItsInitialValues) {
  holdLesson(makeToneLesson("tones"));
  app::SplitSettingsDialog d(*state_);
  EXPECT_EQ(child<QLineEdit>(d, "startEdit")->text(), "1");
  EXPECT_EQ(child<QLineEdit>(d, "endEdit")->text(), "8");  // the last sentence
  EXPECT_EQ(child<QLineEdit>(d, "perPieceEdit")->text(), "1");
  EXPECT_EQ(child<QLineEdit>(d, "startNumberEdit")->text(), "0");
  EXPECT_EQ(child<QLineEdit>(d, "folderEdit")->text(), "");
  EXPECT_TRUE(child<QRadioButton>(d, "frameRadio")->isChecked());
}

TEST_F(SplitTest, DialogClampsAndWritesTheNumbersBack) {
  holdLesson(makeToneLesson("tones"));
  struct Case {
    const char *start, *end, *per, *number;
    const char *wantStart, *wantEnd, *wantPer, *wantNumber;
    bool frameMode;
  } cases[] = {
      {"0", "abc", "0", "x", "1", "1", "1", "0", true},
      {"6", "2", "2", "12345", "6", "6", "2", "12345", false},
      {"99", "99", "-3", "4294967295", "8", "8", "1", "0", true},
  };
  for (const Case& c : cases) {
    app::SplitSettingsDialog d(*state_);
    DialogRun run;
    run.attach(d);
    fill(d, c.start, c.end, c.per, c.number, qpath(dir_.path()) + "/");
    if (!c.frameMode) child<QRadioButton>(d, "bitRateRadio")->setChecked(true);
    child<QPushButton>(d, "splitButton")->click();
    ASSERT_EQ(run.runs.size(), 1u) << c.start;
    const core::SplitParams& p = run.runs[0];
    EXPECT_EQ(QString::number(p.startSentence), c.wantStart);
    EXPECT_EQ(QString::number(p.endSentence), c.wantEnd);
    EXPECT_EQ(QString::number(p.perPiece), c.wantPer);
    EXPECT_EQ(QString::number(p.startNumber), c.wantNumber);
    EXPECT_EQ(p.frameMode, c.frameMode);
    EXPECT_EQ(p.outputFolder, dir_.path());  // the final slash goes
    EXPECT_EQ(child<QLineEdit>(d, "startEdit")->text(), c.wantStart);
    EXPECT_EQ(child<QLineEdit>(d, "endEdit")->text(), c.wantEnd);
    EXPECT_EQ(child<QLineEdit>(d, "perPieceEdit")->text(), c.wantPer);
    EXPECT_EQ(child<QLineEdit>(d, "startNumberEdit")->text(), c.wantNumber);
  }
  EXPECT_TRUE(fs::is_empty(dir_.path()) || !fs::exists(dir_ / "TivranoRepeater_splt_test"));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SplitTest, EmptyFolderIsRefusedWithTheErrorSound) {
  holdLesson(makeToneLesson("tones"));
  app::SplitSettingsDialog d(*state_);
  DialogRun run;
  run.attach(d);
  child<QPushButton>(d, "splitButton")->click();
  EXPECT_TRUE(run.runs.empty());
  EXPECT_EQ(ui_.errorSounds, 1);
  EXPECT_EQ(d.focusWidget(), child<QLineEdit>(d, "folderEdit"));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SplitTest, BrowseReplacesTheFolderOnlyWhenOneIsChosen) {
  holdLesson(makeToneLesson("tones"));
  struct ChoosingUi : play_test::FakeUi {
    QString chosen;
    QString title;
    QString chooseFolder(const QString& t, const QString&) override {
      title = t;
      return chosen;
    }
  } ui;
  app::AppState state(ui);
  state.table = std::move(state_->table);
  state.loaded = 1;
  app::SplitSettingsDialog d(state);
  child<QLineEdit>(d, "folderEdit")->setText("/kept");
  child<QPushButton>(d, "browseButton")->click();
  EXPECT_EQ(ui.title, QStringLiteral("切割出的片段存放于："));
  EXPECT_EQ(child<QLineEdit>(d, "folderEdit")->text(), "/kept");
  ui.chosen = "/chosen/片段";
  child<QPushButton>(d, "browseButton")->click();
  EXPECT_EQ(child<QLineEdit>(d, "folderEdit")->text(), "/chosen/片段");
  state.loaded = 0;
}

// A folder that refuses writing: a small file system mounted read-only (the
// tests may run as root, whom permission bits do not stop).
class ReadOnlyFolder : public SplitTest {
 protected:
  void SetUp() override {
    SplitTest::SetUp();
    mnt_ = dir_ / "ro 片段";
    fs::create_directory(mnt_);
    if (mount("tmpfs", mnt_.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(mnt_.c_str(), MNT_DETACH);
    SplitTest::TearDown();
  }
  fs::path mnt_;
  bool mounted_ = false;
};

TEST_F(ReadOnlyFolder, ProbeFailureIsShownAndTheDialogStays) {
  holdLesson(makeToneLesson("tones"));
  app::SplitSettingsDialog d(*state_);
  DialogRun run;
  run.attach(d);
  fill(d, "1", "8", "1", "0", qpath(mnt_));
  child<QPushButton>(d, "splitButton")->click();
  EXPECT_TRUE(run.runs.empty());
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            QStringLiteral("文件创建失败：\r\n%1\r\n\r\n（请检查您是否有目标文件夹的写入权限）")
                .arg(QString::fromLocal8Bit(std::strerror(EROFS))));
  EXPECT_EQ(ui_.messages[0].icon, app::MessageIcon::Error);
  EXPECT_EQ(ui_.messages[0].caption, app::stringText(app::kIdProductTitle));
}

// Names that a command line through a shell would mangle, and "@", which the
// splitting program reads as a tag field in its output name.
TEST_F(SplitTest, AwkwardFolderAndFileNamesGoThroughTheWholeDialog) {
  const fs::path mp3 = makeToneLesson("第1课 it's \"$HOME\" @t");
  holdLesson(mp3);
  const fs::path out = dir_ / "片段 'q' \"dq\" $HOME `x` @n";
  fs::create_directory(out);
  app::SplitSettingsDialog d(*state_);  // runs the real progress dialog
  fill(d, "2", "99", "3", "", qpath(out) + "/");
  child<QPushButton>(d, "splitButton")->click();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, QStringLiteral("切割完成"));
  const std::string base = "第1课 it's \"$HOME\" @t_000";
  for (int n = 0; n < 3; ++n) {
    EXPECT_TRUE(fs::is_regular_file(out / (base + std::to_string(n) + ".mp3"))) << n;
    EXPECT_TRUE(fs::is_regular_file(out / (base + std::to_string(n) + ".lrc"))) << n;
  }
  int files = 0;
  for (const auto& e : fs::directory_iterator(out)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 6);  // nothing else: no probe file, no temporary file
}

// A small file system fills up: the pieces that fit are made, the others
// fail, are named in one message with the program's error, and leave no
// file under their names.
TEST_F(SplitTest, PiecesThatFailAreReportedAndLeaveNothing) {
  const fs::path small = dir_ / "small";
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path p;
    ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
  } unmount{small};
  holdLesson(copySampleLesson("eg"));
  const core::SplitParams p = params(1, 99, 2, small);
  runToEnd(p);
  ASSERT_EQ(ui_.messages.size(), 1u);
  const play_test::Message& m = ui_.messages[0];
  EXPECT_EQ(m.icon, app::MessageIcon::Error);
  EXPECT_EQ(m.caption, app::stringText(app::kIdProductTitle));
  EXPECT_NE(m.text, QStringLiteral("切割完成"));
  EXPECT_TRUE(m.text.contains("cannot write")) << m.text.toStdString();
  int made = 0, failed = 0;
  for (std::int64_t n = 0; n < core::pieceCount(p); ++n) {
    const std::string name = "eg_000" + std::to_string(n);
    const bool audio = fs::exists(small / (name + ".mp3"));
    const bool lrc = fs::exists(small / (name + ".lrc"));
    EXPECT_EQ(audio, lrc) << name;
    EXPECT_EQ(m.text.contains(QString::fromStdString(name)), !audio) << name;
    (audio ? made : failed) += 1;
  }
  EXPECT_GE(made, 1);
  EXPECT_GE(failed, 1);
  EXPECT_TRUE(m.text.startsWith(QStringLiteral("%1 个片段未能切割").arg(failed)))
      << m.text.toStdString();
  EXPECT_EQ(temporaryFiles(small), 0);
}

TEST_F(SplitTest, ProgramThatCannotStartEndsTheSplitWithAMessage) {
  holdLesson(makeToneLesson("tones"));
  const fs::path notProgram = dir_ / "mp3splt";
  { std::ofstream(notProgram) << "not a program"; }  // not executable
  for (const fs::path& program : {dir_ / "missing" / "mp3splt", notProgram}) {
    ui_.messages.clear();
    runToEnd(params(1, 8, 1, dir_.path()), qpath(program));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].icon, app::MessageIcon::Error);
    EXPECT_TRUE(ui_.messages[0].text.startsWith(QStringLiteral("无法启动切割程序：\r\n") +
                                                qpath(program)))
        << ui_.messages[0].text.toStdString();
    EXPECT_EQ(temporaryFiles(dir_.path()), 0);
    EXPECT_FALSE(fs::exists(dir_ / "tones_0000.lrc"));
  }
}

TEST_F(SplitTest, StopLetsTheRunningPieceCompleteAndStartsNothingMore) {
  // Two minutes at a high bit rate, so that a piece takes the program a while.
  std::vector<mediatest::Tone> tones;
  std::vector<int> starts;
  for (int i = 0; i < 12; ++i) {
    tones.push_back({10.0, 300.0 + 60 * i});
    starts.push_back(i * 10000);
  }
  const fs::path mp3 = mediatest::makeToneMp3(dir_, "long.mp3", tones, "-b 320");
  writeLrc(dir_ / "long.lrc", starts);
  holdLesson(mp3);
  const fs::path out = dir_ / "out";
  fs::create_directory(out);
  {
    auto r = runner(params(1, 12, 1, out));
    ASSERT_EQ(r->poll(), app::SplitRunner::State::Running);  // piece 1 started
    r->stop();
    EXPECT_EQ(r->state(), app::SplitRunner::State::Stopped);
    EXPECT_EQ(r->poll(), app::SplitRunner::State::Stopped);  // nothing more starts
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return temporaryFiles(out) == 0; }, 60000));
  EXPECT_TRUE(fs::exists(out / "long_0000.mp3"));
  EXPECT_TRUE(fs::exists(out / "long_0000.lrc"));
  EXPECT_FALSE(fs::exists(out / "long_0001.mp3"));

  // Through the dialog: "终止" once the third piece is under way.
  fs::remove_all(out);
  fs::create_directory(out);
  app::SplitProgressDialog dialog(ui_, runner(params(1, 12, 1, out)));
  dialog.show();
  auto* progress = child<QLabel>(dialog, "progressText");
  ASSERT_TRUE(QTest::qWaitFor([&] { return progress->text() == "3 / 12"; }, 60000));
  child<QPushButton>(dialog, "stopButton")->click();
  EXPECT_TRUE(dialog.finished());
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_TRUE(ui_.messages.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return temporaryFiles(out) == 0; }, 60000));
  QTest::qWait(300);  // no piece starts later
  int pieces = 0;
  while (fs::exists(out / ("long_000" + std::to_string(pieces) + ".mp3"))) {
    EXPECT_TRUE(fs::exists(out / ("long_000" + std::to_string(pieces) + ".lrc")));
    ++pieces;
  }
  EXPECT_TRUE(pieces == 2 || pieces == 3) << pieces;
  int files = 0;
  for (const auto& e : fs::directory_iterator(out)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2 * pieces);

  // Quitting right after a stop: the event loop has ended, so the piece is
  // put in place by the wait at exit, not by the program's end signal.
  fs::remove_all(out);
  fs::create_directory(out);
  {
    auto r = runner(params(1, 12, 1, out));
    ASSERT_EQ(r->poll(), app::SplitRunner::State::Running);
    r->stop();
  }
  app::SplitRunner::finishStoppedPieces(60000);
  EXPECT_EQ(temporaryFiles(out), 0);
  EXPECT_TRUE(fs::exists(out / "long_0000.mp3"));
  EXPECT_TRUE(fs::exists(out / "long_0000.lrc"));
  QTest::qWait(100);  // the end signal of the program, if any, changes nothing
  EXPECT_EQ(temporaryFiles(out), 0);
}

}  // namespace
}  // namespace split_test
