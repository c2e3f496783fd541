// The follow-read session draws the reference and the recording: when it
// opens on a sentence with a recording file, and after each recording made
// from speech played into the microphone's feed. The recording is drawn
// from its speech start, judged against the file's straight decode (what
// a player plays); the cursor follows what is heard; a new sentence or a
// new recording drops the drawing.

#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>

#include "app/follow/follow_session.h"
#include "app/follow/follow_view.h"
#include "app/shell/command_ids.h"
#include "audio/capture.h"
#include "audio/decode.h"
#include "../playback/lesson_fixture.h"

namespace {

using namespace app;
namespace fs = std::filesystem;

class DrawingView : public FollowView {
 public:
  void showState(int s, const std::array<bool, 6>&) override { state = s; }
  void hideTooltip() override {}
  void setStatusText(const QString&) override {}
  void setDeviceName(const QString&) override {}
  void setRecordingPath(const QString&) override {}
  void setAutoPlay(bool) override {}
  QString chooseRecordingFile() override { return {}; }
  int chooseDevice(const QStringList&, int) override { return -1; }
  void showDeviceProperties(const QString&, const QString&) override {}
  void showComparison(const ComparePicture& p) override {
    picture = p;
    ++shown;
  }
  void closeWindow() override {}

  int state = -1;
  ComparePicture picture;
  int shown = 0;
};

bool runShell(const QString& command) {
  QProcess p;
  p.start("sh", {"-c", command});
  return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Where speech starts in `mp3` as a player plays it: the first sample of
// its straight decode above 1 % of the peak, in ms.
double straightOnsetMs(const QString& mp3) {
  audiotest::Pcm pcm;
  std::string error;
  if (!audiotest::decodeStraight(fs::path(mp3.toStdString()), pcm, &error)) return -1;
  int peak = 0;
  for (std::int16_t v : pcm.samples) peak = std::max(peak, std::abs(int(v)));
  for (std::size_t i = 0; i < pcm.frames(); ++i) {
    if (std::abs(int(pcm.view().left(i))) > peak / 100) return audiotest::msOfFrames(double(i));
  }
  return -1;
}

class CompareSessionTest : public play_test::LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    if (!audiotest::monitorAvailable("mic_feed.monitor")) GTEST_SKIP() << "no sound server";
    mp3_ = makeLesson("lesson", 6.0, {0, 1500, 3000, 4500});
    state_->openFile(mp3_);
    ASSERT_EQ(state_->loaded, 1);
    if (state_->playState == 2) state_->playPause();
    state_->settings.follow_bAutoPlay = 0;
    ASSERT_TRUE(runShell("espeak-ng -p 60 -w '" + path("speech.wav") +
                         "' 'Open the window and read it slowly.'"));
  }
  void TearDown() override {
    session_.reset();
    LessonTest::TearDown();
  }
  void open() {
    session_ = FollowSession::open(*state_, view_);
    ASSERT_NE(session_, nullptr);
  }
  bool waitDrawn(double seconds = 20) {
    return driveUntil([&] { return view_.picture.reference && view_.picture.recording; }, seconds);
  }

  QString mp3_;
  DrawingView view_;
  std::unique_ptr<FollowSession> session_;
};

TEST_F(CompareSessionTest, OpeningOnARecordingDrawsBothAndTheCursorFollowsTheReference) {
  // A recording made earlier: a second of silence, then the speech, in the
  // recorder's format.
  const QString rec = path("earlier.mp3");
  ASSERT_TRUE(runShell("sox -n -r 22050 -c 1 '" + path("silence.wav") + "' trim 0 1 && sox '" +
                       path("silence.wav") + "' '" + path("speech.wav") + "' '" + path("lead.wav") +
                       "' && lame --quiet -b 32 --resample 22.05 -m m '" + path("lead.wav") +
                       "' '" + rec + "'"));
  state_->settings.follow_destFile = rec.toStdU16String();
  state_->currentLine = 1;  // the sentence [1500, 3000)
  open();
  ASSERT_TRUE(waitDrawn());
  const ComparedVoice& reference = *view_.picture.reference;
  const ComparedVoice& recording = *view_.picture.recording;
  EXPECT_NEAR(reference.shape.durationMs, 1500, 5);
  EXPECT_EQ(reference.fromMs, 0) << "the lesson's tones sound from the sentence's start";
  const double onset = straightOnsetMs(rec);
  ASSERT_GT(onset, 900);
  EXPECT_NEAR(recording.fromMs, onset, 30.0) << "drawn from its speech start";
  EXPECT_EQ(view_.picture.cursorBand, ComparePicture::kNone);

  // The cursor over the reference while it plays, from the sentence's start.
  session_->command(cmd::kFollowPlayReference);
  ASSERT_EQ(session_->state(), 1);
  std::vector<int> cursor;
  driveUntil([&] {
    if (view_.picture.cursorBand == ComparePicture::kReference) cursor.push_back(view_.picture.cursorMs);
    return session_->state() == 0;
  }, 30);
  ASSERT_GE(cursor.size(), 5u);
  EXPECT_TRUE(std::is_sorted(cursor.begin(), cursor.end()));
  EXPECT_GE(cursor.front(), 0);
  EXPECT_LE(cursor.back(), 1500);
  EXPECT_GT(cursor.back(), 1000) << "the cursor went along the sentence";
  EXPECT_EQ(view_.picture.cursorBand, ComparePicture::kNone) << "ready: no cursor";

  // Another sentence: the recording was not of it.
  session_->command(cmd::kFollowNext);
  EXPECT_TRUE(view_.picture.empty());
}

TEST_F(CompareSessionTest, EachRecordingIsDrawnFromItsSpeechStart) {
  const QString rec = path("me.mp3");
  state_->settings.follow_destFile = rec.toStdU16String();
  open();
  EXPECT_TRUE(view_.picture.empty()) << "no recording file yet";

  session_->command(cmd::kFollowRecord);
  ASSERT_EQ(session_->state(), 3);
  driveUntil([] { return false; }, 1.0);  // a second of silence first
  const QByteArray wav = QFile::encodeName(path("speech.wav"));
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("paplay", "paplay", "-d", "mic_feed", wav.constData(), static_cast<char*>(nullptr));
    _exit(127);
  }
  driveUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 30);
  driveUntil([] { return false; }, 0.3);
  session_->command(cmd::kFollowRecord);
  ASSERT_EQ(session_->state(), 0);
  ASSERT_TRUE(waitDrawn());
  const double onset = straightOnsetMs(rec);
  ASSERT_GT(onset, 500) << "the speech began after the silence";
  EXPECT_NEAR(view_.picture.recording->fromMs, onset, 30.0);
  std::size_t voiced = 0;
  for (float hz : view_.picture.recording->shape.pitchHz) voiced += hz > 0 ? 1 : 0;
  EXPECT_GT(voiced, 50u) << "the recorded voice has its pitch line";

  // Played back: the cursor moves over the recording.
  session_->command(cmd::kFollowPlayRecording);
  ASSERT_EQ(session_->state(), 2);
  int last = -1;
  bool rising = true;
  driveUntil([&] {
    if (view_.picture.cursorBand == ComparePicture::kRecording) {
      rising = rising && view_.picture.cursorMs >= last;
      last = view_.picture.cursorMs;
    }
    return session_->state() == 0;
  }, 30);
  EXPECT_TRUE(rising);
  EXPECT_GT(last, int(onset) + 1000) << "the cursor reached the speech";

  // The next recording replaces the drawing once it is made.
  session_->command(cmd::kFollowRecord);
  ASSERT_EQ(session_->state(), 3);
  EXPECT_TRUE(view_.picture.empty());
  session_->command(cmd::kFollowRecord);
}

}  // namespace
