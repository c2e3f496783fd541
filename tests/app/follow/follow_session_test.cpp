// The follow-read session against the real players, the real recorder and
// the private sound server, through a recording stand-in for its window:
// the state machine's roads as a user walks them, the messages of its
// failures, recording speech played into the microphone's feed and playing
// it back, and closing while recording.

#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <cstdio>

#include "app/follow/follow_session.h"
#include "app/follow/follow_view.h"
#include "app/shell/command_ids.h"
#include "audio/align.h"
#include "audio/capture.h"
#include "audio/decode.h"
#include "../playback/lesson_fixture.h"

namespace {

using namespace app;
namespace fs = std::filesystem;

// Stands in for the window: every call the session makes is kept in a public field for the test to
// read back, and chosenFile and chosenDevice are canned answers in place of the file and device
// dialogs.
class FakeFollowView : public FollowView {
 public:
  // Keeps the state number and all six button flags, so tests compare the whole array at once,
  // e.g. {true, true, true, false, true, true} while no recording exists.
  void showState(int s, const std::array<bool, 6>& e) override {
    state = s;
    enabled = e;
  }
  void hideTooltip() override { ++tooltipHides; }
  void setStatusText(const QString& t) override { status = t; }
  void setDeviceName(const QString& n) override { device = n; }
  void setRecordingPath(const QString& p) override { path = p; }
  void setAutoPlay(bool on) override { autoPlay = on; }
  QString chooseRecordingFile() override { return chosenFile; }
  // Keeps the offered names so a test can pick one by index; returning chosenDevice's default of
  // -1 acts as a cancelled choice.
  int chooseDevice(const QStringList& names, int) override {
    deviceNames = names;
    return chosenDevice;
  }
  void showDeviceProperties(const QString& caption, const QString& text) override {
    propertiesCaption = caption;
    propertiesText = text;
  }
  void closeWindow() override { ++closes; }

  int state = -1;
  std::array<bool, 6> enabled{};
  int tooltipHides = 0;
  QString status, device, path;
  bool autoPlay = false;
  QString chosenFile;
  QStringList deviceNames;
  int chosenDevice = -1;
  QString propertiesCaption, propertiesText;
  int closes = 0;
};

// espeak-ng speech as a WAV file.
QString makeSpeech(const QString& wav, const char* words) {
  // The words sit between single quotes in a shell command, so they must hold no single quote; a
  // nonzero status from std::system gives an empty string, which callers check before going on.
  const std::string cmd = "espeak-ng -s 160 -w '" + wav.toStdString() + "' '" + words + "'";
  return std::system(cmd.c_str()) == 0 ? wav : QString();
}

// Forks a child that runs paplay onto the mic_feed sink, so the speech reaches the microphone's
// feed, and returns the pid at once so the caller can poll it with waitpid(WNOHANG) while driving
// the event loop.
pid_t playIntoMicrophone(const QString& wav) {
  const QByteArray file = QFile::encodeName(wav);
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("paplay", "paplay", "-d", "mic_feed", file.constData(), static_cast<char*>(nullptr));
    // Ends the child if exec fails, without running the parent's exit handlers or test teardown in
    // the forked copy.
    _exit(127);
  }
  return pid;
}

// Passes only when mp3val reached its "Done" line and reported neither WARNING nor PROBLEM; a
// timeout or a missing tool leaves no "Done", so it counts as not clean.
bool mp3valClean(const QString& mp3) {
  QProcess p;
  p.start("mp3val", {mp3});
  p.waitForFinished(30000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  return !out.contains("WARNING") && !out.contains("PROBLEM") && out.contains("Done");
}

class FollowSessionTest : public play_test::LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    // Skips the whole test when the mic_feed.monitor source is absent, before any lesson or
    // session is made.
    if (!audiotest::monitorAvailable("mic_feed.monitor")) GTEST_SKIP() << "no sound server";
    // Sentences of 1.5 s in a 6 s lesson.
    mp3_ = makeLesson("lesson", 6.0, {0, 1500, 3000, 4500});
    state_->openFile(mp3_);
    ASSERT_EQ(state_->loaded, 1);
    // Pauses the lesson if openFile started it, so the session opens with nothing playing.
    if (state_->playState == 2) state_->playPause();
    session_ = FollowSession::open(*state_, view_);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    // The session goes first, while the lesson state it was opened on still exists.
    session_.reset();
    LessonTest::TearDown();
  }
  void command(int id) { session_->command(id); }
  // States seen in these tests: 0 ready, 1 playing the reference, 2 playing the recording, 3
  // recording.
  bool waitState(int s, double seconds = 30) {
    return driveUntil([&] { return session_->state() == s; }, seconds);
  }
  // Gives an empty string when there is no message, so comparisons fail plainly instead of reading
  // an empty list.
  QString lastMessage() const { return ui_.messages.empty() ? QString() : ui_.messages.back().text; }

  QString mp3_;
  FakeFollowView view_;
  std::unique_ptr<FollowSession> session_;
};

TEST_F(FollowSessionTest, OpensReadyOnTheCurrentSentence) {
  EXPECT_EQ(state_->follow, session_.get());
  EXPECT_EQ(view_.state, 0);
  EXPECT_EQ(view_.status, "1 / 4");
  EXPECT_FALSE(view_.device.isEmpty());
  EXPECT_TRUE(view_.autoPlay);
  // No recording yet: the play-recording button is off.
  EXPECT_EQ(view_.enabled, (std::array<bool, 6>{true, true, true, false, true, true}));
  session_->showDeviceProperties();
  EXPECT_EQ(view_.propertiesCaption, view_.device);
  EXPECT_TRUE(view_.propertiesText.contains(view_.device));
}

TEST_F(FollowSessionTest, ReferencePlaysTheSentenceAndEndsReady) {
  state_->settings.follow_bAutoPlay = 0;
  command(cmd::kFollowNext);
  EXPECT_EQ(state_->currentLine, 1);
  EXPECT_EQ(view_.status, "2 / 4");
  EXPECT_EQ(session_->state(), 0);
  QElapsedTimer clock;
  clock.start();
  command(cmd::kFollowPlayReference);
  EXPECT_EQ(session_->state(), 1);
  // A second press while the reference plays restarts it rather than stopping, so the state stays
  // 1.
  command(cmd::kFollowPlayReference);  // again at once: starts anew
  EXPECT_EQ(session_->state(), 1);
  ASSERT_TRUE(waitState(0));
  // 1400 leaves 100 ms of slack on the 1500 ms sentence.
  EXPECT_GE(clock.elapsed(), 1400) << "the sentence is 1.5 s long";
  EXPECT_TRUE(ui_.messages.empty()) << lastMessage().toStdString();
  // Auto-play: a move plays the new sentence's reference.
  state_->settings.follow_bAutoPlay = 1;
  command(cmd::kFollowPrevious);
  EXPECT_EQ(state_->currentLine, 0);
  EXPECT_EQ(session_->state(), 1);
  command(cmd::kFollowLeave);
  EXPECT_EQ(view_.closes, 1);
  EXPECT_EQ(state_->follow, nullptr);
}

TEST_F(FollowSessionTest, RecordingPathRulesAndRefusals) {
  // No recording path is set yet, so Record is refused with a message and the session stays ready.
  command(cmd::kFollowRecord);
  EXPECT_EQ(lastMessage(), "请指定录音存放位置");
  EXPECT_EQ(session_->state(), 0);

  struct Case {
    QString chosen;
    QString stored;  // empty: refused, the old path stays
  };
  const QString dir = QFileInfo(mp3_).absolutePath();
  // A chosen name not ending in .mp3 (in any letter case) gets ".mp3" appended, e.g. "me.wav"
  // becomes "me.wav.mp3"; a name equal to the lesson, ignoring case, is refused and the old path
  // stays.
  const Case cases[] = {
      {dir + "/me", dir + "/me.mp3"},
      {dir + "/me.wav", dir + "/me.wav.mp3"},
      {dir + "/Me.MP3", dir + "/Me.MP3"},
      {mp3_, {}},                        // the lesson itself
      {dir + "/LESSON.mp3", {}},         // in another letter case
      {dir + "/lesson.lrc", dir + "/lesson.lrc.mp3"},  // gets ".mp3": not the subtitles
  };
  for (const Case& c : cases) {
    ui_.messages.clear();
    const QString before = view_.path;
    view_.chosenFile = c.chosen;
    session_->chooseRecordingFile();
    if (c.stored.isEmpty()) {
      EXPECT_EQ(lastMessage(), "请不要自我覆盖") << c.chosen.toStdString();
      EXPECT_EQ(view_.path, before);
    } else {
      EXPECT_EQ(view_.path, c.stored) << c.chosen.toStdString();
      EXPECT_TRUE(ui_.messages.empty());
    }
  }
  // A saved path that names the study file is refused when recording starts.
  state_->settings.follow_destFile = mp3_.toStdU16String();
  ui_.messages.clear();
  command(cmd::kFollowRecord);
  EXPECT_EQ(lastMessage(), "请不要自我覆盖");
  EXPECT_EQ(session_->state(), 0);
  // A lesson still over 10000 bytes shows the refusal came before anything was written to it.
  EXPECT_GT(QFileInfo(mp3_).size(), 10000) << "the lesson was touched";
  // An unwritable place: the start fails with its reason, ready again.
  state_->settings.follow_destFile = path("no_such_folder/me.mp3").toStdU16String();
  ui_.messages.clear();
  command(cmd::kFollowRecord);
  // The failure message is the prefix, a CRLF, then the reason.
  EXPECT_TRUE(lastMessage().startsWith("录音失败：\r\n")) << lastMessage().toStdString();
  EXPECT_EQ(session_->state(), 0);
}

TEST_F(FollowSessionTest, RecordsSpeechAndPlaysItBackAtFullVolume) {
  const QString wav = makeSpeech(path("speech.wav"), "Read after me. This is my own voice.");
  ASSERT_FALSE(wav.isEmpty());
  const QString rec = path("me.mp3");
  state_->settings.follow_destFile = rec.toStdU16String();
  // Volume and channel are settings for the reference; the checks below expect the recording to be
  // heard at full level on both sides regardless.
  state_->settings.volume = -2000;  // the reference's volume, not the recording's
  state_->settings.channel = 1;

  command(cmd::kFollowRecord);
  ASSERT_EQ(session_->state(), 3) << lastMessage().toStdString();
  EXPECT_EQ(view_.enabled, (std::array<bool, 6>{false, false, false, false, true, true}));
  // While recording only Down and Esc work.
  for (int id : {cmd::kFollowPlayReference, cmd::kFollowPlayRecording, cmd::kFollowPrevious,
                 cmd::kFollowNext}) {
    command(id);
    EXPECT_EQ(session_->state(), 3);
  }
  EXPECT_EQ(state_->currentLine, 0);
  // A short lead of silence before the speech and a tail after paplay exits, so the end of speech
  // is in the file before recording stops.
  driveUntil([] { return false; }, 0.3);
  const pid_t pid = playIntoMicrophone(wav);
  driveUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 30);
  driveUntil([] { return false; }, 0.4);
  command(cmd::kFollowRecord);
  EXPECT_EQ(session_->state(), 0);
  EXPECT_TRUE(view_.enabled[3]) << "a recording exists now";
  ASSERT_TRUE(mp3valClean(rec));

  // Played back: heard through the speaker's monitor as the recording's own
  // decode, at full volume on both channels.
  audiotest::Pcm decoded;
  std::string error;
  ASSERT_TRUE(audiotest::decodeStraight(fs::path(rec.toStdString()), decoded, &error)) << error;
  audiotest::MonitorCapture capture;
  ASSERT_TRUE(capture.start(&error)) << error;
  command(cmd::kFollowPlayRecording);
  ASSERT_EQ(session_->state(), 2) << lastMessage().toStdString();
  ASSERT_TRUE(waitState(0));
  driveUntil([] { return false; }, 0.3);
  const audiotest::Pcm heard = capture.snapshot();
  // Windows of 500 ms, stepped by half a window so they overlap; at + probe < frames keeps every
  // window inside the decode.
  const std::size_t probe = std::size_t(audiotest::framesOfMs(500));
  std::size_t loudest = 0;
  double loudestPeak = 0;
  for (std::size_t at = 0; at + probe < decoded.frames(); at += probe / 2) {
    double p = 0;
    for (std::size_t i = at; i < at + probe; ++i) p = std::max(p, double(std::abs(decoded.view().left(i))));
    if (p > loudestPeak) loudestPeak = p, loudest = at;
  }
  ASSERT_GT(loudestPeak, 1000) << "the recording is silent";
  // Finds the loudest window of the decode within everything captured; a score above 0.9 means the
  // monitor heard the same waveform.
  const auto where = audiotest::locate(heard.view(), 0, heard.frames(), decoded.view().slice(loudest, probe));
  ASSERT_TRUE(where.has_value());
  EXPECT_GT(where->score, 0.9) << "the recording was not heard as recorded";
  double heardPeakL = 0, heardPeakR = 0;
  // Peaks are taken over the matched span of the capture, bounded by its length.
  for (std::size_t i = where->refFrame; i < where->refFrame + probe && i < heard.frames(); ++i) {
    heardPeakL = std::max(heardPeakL, double(std::abs(heard.view().left(i))));
    heardPeakR = std::max(heardPeakR, double(std::abs(heard.view().right(i))));
  }
  // Heard peak over decoded peak within 10 %, e.g. a decoded peak of 20000 accepts 18000 to 22000
  // on each channel.
  EXPECT_NEAR(heardPeakL / loudestPeak, 1.0, 0.1) << "not at full volume";
  EXPECT_NEAR(heardPeakR / loudestPeak, 1.0, 0.1) << "not in stereo";
}

TEST_F(FollowSessionTest, ClosingWhileRecordingLeavesACompleteFile) {
  const QString wav = makeSpeech(path("speech.wav"), "Closing the window while I am still speaking.");
  ASSERT_FALSE(wav.isEmpty());
  const QString rec = path("cut.mp3");
  state_->settings.follow_destFile = rec.toStdU16String();
  command(cmd::kFollowRecord);
  ASSERT_EQ(session_->state(), 3);
  const pid_t pid = playIntoMicrophone(wav);
  driveUntil([] { return false; }, 1.5);
  // Leave arrives 1.5 s into the speech, while paplay is still playing, so the recording is cut
  // off mid-speech.
  command(cmd::kFollowLeave);  // Esc while recording
  // The child is killed only after leaving, then reaped with a blocking waitpid so no process
  // outlives the test.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(view_.closes, 1);
  EXPECT_EQ(state_->follow, nullptr);
  EXPECT_TRUE(mp3valClean(rec));
  audiotest::Pcm decoded;
  std::string error;
  ASSERT_TRUE(audiotest::decodeStraight(fs::path(rec.toStdString()), decoded, &error)) << error;
  // More than 1 s decoded shows the speech heard before Esc was kept.
  EXPECT_GT(decoded.frames(), std::size_t(audiotest::framesOfMs(1000)));
}

TEST_F(FollowSessionTest, ChangingTheDeviceKeepsOrChangesTheSavedIndex) {
  state_->settings.follow_aDevId = 0;
  // -1 is taken as cancelled: the saved index must stay 0.
  view_.chosenDevice = -1;  // cancelled
  session_->chooseDevice();
  EXPECT_FALSE(view_.deviceNames.isEmpty());
  EXPECT_EQ(state_->settings.follow_aDevId, 0);
  // Picking the last listed device stores that index and shows its name.
  view_.chosenDevice = int(view_.deviceNames.size()) - 1;
  session_->chooseDevice();
  EXPECT_EQ(state_->settings.follow_aDevId, view_.chosenDevice);
  EXPECT_EQ(view_.device, view_.deviceNames.back());
}

TEST_F(FollowSessionTest, ASavedIndexThatIsGoneFallsBackToTheFirstDevice) {
  // The fixture's session is dropped so a new one opens with the saved index of 99, which is
  // expected to fall back to 0 and be written back to the settings.
  session_.reset();
  state_->settings.follow_aDevId = 99;
  session_ = FollowSession::open(*state_, view_);
  ASSERT_NE(session_, nullptr);
  EXPECT_EQ(state_->settings.follow_aDevId, 0);
}

}  // namespace
