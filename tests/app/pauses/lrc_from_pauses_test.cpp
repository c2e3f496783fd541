// The command that writes a lesson's LRC from the pauses in its sound: real
// MP3s made with sox, the real decoder, the LRC written on disk and opened
// through openFile with the real Player.
#include "app/pauses/lrc_from_pauses.h"

#include <QDir>

#include "../playback/lesson_fixture.h"
#include "core/subtitle/subtitle_table.h"

namespace play_test {
namespace {

// The onsets of the spoken parts: 0.5 s of silence, then five tones of
// 1.5 s, each followed by 0.8 s of silence.
const std::vector<int> kOnsetsMs{500, 2800, 5100, 7400, 9700};

class LrcFromPausesTest : public LessonTest {
 protected:
  // An MP3 of sound pieces: (seconds, Hz), 0 Hz is silence.
  QString makeSoundMp3(const QString& name, const std::vector<std::pair<double, int>>& pieces) {
    const QString out = path(name);
    QStringList args{"-n", "-r", "44100", "-c", "1", out};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) args << ":";
      args << "synth" << QString::number(pieces[i].first) << "sine"
           << QString::number(pieces[i].second);
    }
    QProcess sox;
    sox.start("sox", args);
    EXPECT_TRUE(sox.waitForFinished(60000));
    EXPECT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    return out;
  }
  QString makeTalk(const QString& name) {
    std::vector<std::pair<double, int>> pieces{{0.5, 0}};
    for (int i = 0; i < 5; ++i) {
      pieces.push_back({1.5, 300 + 40 * i});
      pieces.push_back({0.8, 0});
    }
    return makeSoundMp3(name, pieces);
  }
  std::vector<QString> openTexts() const {
    std::vector<QString> out;
    for (const auto& line : state_->table->lines) out.push_back(QString::fromStdU16String(line.text));
    return out;
  }
};

TEST_F(LrcFromPausesTest, WritesTheLrcBesideTheChosenMp3AndOpensIt) {
  ui_.chosenFile = makeTalk("talk.mp3");
  app::makeLrcFromPauses(*state_);

  EXPECT_EQ(ui_.chooserCalls, 1);
  ASSERT_EQ(ui_.progressLabels.size(), 1u);
  EXPECT_TRUE(ui_.workThreadDiffered);  // the work ran off the user-interface thread
  EXPECT_GT(ui_.lastProgress, 0.9);
  for (const auto& m : ui_.messages) ADD_FAILURE() << m.text.toStdString();
  EXPECT_EQ(readFile("talk.lrc").left(2), QByteArray("\xFF\xFE"));  // as our saves are
  ASSERT_EQ(state_->loaded, 1);
  EXPECT_EQ(state_->lrcPath, QFileInfo(path("talk.lrc")).absoluteFilePath());
  ASSERT_EQ(state_->table->lineCount(), 5);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const int start = state_->table->lineAt(k).startMs;
    EXPECT_LE(start, kOnsetsMs[k] + 60);  // lame adds a little delay in front
    EXPECT_GE(start, kOnsetsMs[k] - 300);
  }
  EXPECT_EQ(openTexts(), (std::vector<QString>{"1", "2", "3", "4", "5"}));
}

TEST_F(LrcFromPausesTest, TranscriptLinesBecomeTheTexts) {
  struct Case {
    const char* name;
    QByteArray transcript;
    std::vector<QString> texts;
    const char* note;  // part of the message about a mismatch; null for none
  };
  const Case cases[] = {
      {"same_count", "One.\nTwo.\n\nThree.\nFour.\nFive.\n", {"One.", "Two.", "Three.", "Four.", "Five."},
       nullptr},
      {"longer", "\xEF\xBB\xBFOne.\r\nTwo.\r\nThree.\r\nFour.\r\nFive.\r\nSix.\r\nSeven.\r\n",
       {"One.", "Two.", "Three.", "Four.", "Five. Six. Seven."}, "多出的2行"},
      {"shorter", "One.\nTwo.\nThree.\n", {"One.", "Two.", "Three.", "4", "5"}, "最后2句"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString base = QString::fromLatin1(c.name);
    const QString mp3 = makeTalk(base + ".mp3");
    writeFile(base + ".txt", c.transcript);
    ui_.messages.clear();
    app::makeLrcFromPauses(*state_, mp3);
    ASSERT_EQ(state_->loaded, 1);
    EXPECT_EQ(openTexts(), c.texts);
    if (c.note) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_TRUE(ui_.messages[0].text.contains(QString::fromUtf8(c.note))) << ui_.messages[0].text.toStdString();
      EXPECT_EQ(ui_.messages[0].icon, app::MessageIcon::Information);
    } else {
      EXPECT_TRUE(ui_.messages.empty());
    }
  }
}

// No LRC is written, and the reason is told (or, for a cancel, nothing).
TEST_F(LrcFromPausesTest, EndsWithoutAnLrcWhenThereIsNothingToWrite) {
  const QString existing = makeTalk("has.mp3");
  writeFile("has.lrc", "[00:00.00]mine\n");
  const QString silent = makeSoundMp3("silent.mp3", {{6.0, 0}});
  const QString humming = makeSoundMp3("hum.mp3", {{20.0, 220}});
  const QString cancelled = makeTalk("cancelled.mp3");
  struct Case {
    QString mp3;
    bool cancel;
    const char* says;  // part of the one message; null for none
  };
  const Case cases[] = {
      {existing, false, "已有同名字幕文件"},
      {silent, false, "听不到声音"},
      {humming, false, "找不到句子之间的停顿"},
      {cancelled, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mp3.toStdString());
    ui_.messages.clear();
    ui_.cancelProgress = c.cancel;
    app::makeLrcFromPauses(*state_, c.mp3);
    EXPECT_EQ(state_->loaded, 0);
    if (c.says) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_TRUE(ui_.messages[0].text.contains(QString::fromUtf8(c.says))) << ui_.messages[0].text.toStdString();
    } else {
      EXPECT_TRUE(ui_.messages.empty());
    }
  }
  EXPECT_EQ(readFile("has.lrc"), QByteArray("[00:00.00]mine\n"));
  for (const char* name : {"silent.lrc", "hum.lrc", "cancelled.lrc"}) {
    EXPECT_FALSE(QFileInfo::exists(path(name))) << name;
  }
  // Nothing but the files made here: no temporary left behind.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(LrcFromPausesTest, CancelledChooserDoesNothing) {
  ui_.chosenFile.clear();
  app::makeLrcFromPauses(*state_);
  EXPECT_EQ(ui_.chooserCalls, 1);
  EXPECT_TRUE(ui_.progressLabels.isEmpty());
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace play_test
