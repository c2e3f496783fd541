// Recording heard from outside: speech made with espeak-ng is played into
// the private sound server's "mic_feed" sink while the Recorder records from
// its "microphone" source. The file must be an MP3 the repair program finds
// nothing to fix in, and its decode must hold that speech (located by
// cross-correlation, every part of it at one consistent delay), also when
// the recording is finished while the speech is still playing.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "audio/align.h"
#include "audio/capture.h"
#include "audio/decode.h"
#include "media/recorder.h"
#include "media_fixtures.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using audiotest::Pcm;
using audiotest::framesOfMs;

namespace {

constexpr const char* kSpeech =
    "Good morning. Please read this sentence after me, slowly and clearly, "
    "then listen to your own voice and compare it with the original.";

// The speech as a WAV file and as 44100 Hz stereo frames.
struct Speech {
  fs::path wav;
  Pcm pcm;
};

Speech makeSpeech(const mediatest::TempDir& dir) {
  Speech s;
  s.wav = dir / "speech.wav";
  const fs::path raw = dir / "speech.raw";
  if (!mediatest::run("espeak-ng -s 150 -w '" + s.wav.string() + "' '" + kSpeech + "'") ||
      !mediatest::run("sox '" + s.wav.string() + "' -r 44100 -c 2 -b 16 -e signed -t raw '" +
                      raw.string() + "'") ||
      !audiotest::readRaw(raw, s.pcm)) {
    s.pcm = {};
  }
  return s;
}

// Plays `wav` into the microphone's feed; the child's pid.
pid_t playIntoMicrophone(const fs::path& wav) {
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("paplay", "paplay", "-d", "mic_feed", wav.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The repair program's verdict: its lines that are not plain information.
std::string mp3valComplaints(const fs::path& mp3) {
  std::string out;
  FILE* p = popen(("mp3val '" + mp3.string() + "' 2>&1").c_str(), "r");
  if (!p) return "mp3val did not run";
  char line[1024];
  while (fgets(line, sizeof line, p)) {
    const std::string l = line;
    if (l.rfind("WARNING", 0) == 0 || l.rfind("PROBLEM", 0) == 0 || l.rfind("ERROR", 0) == 0)
      out += l;
  }
  pclose(p);
  return out;
}

const media::CaptureDevice* findMicrophone(const std::vector<media::CaptureDevice>& devices) {
  for (const auto& d : devices) {
    if (d.name == "Microphone") return &d;
  }
  return nullptr;
}

// Where each of `parts` pieces of the speech lies in `recording`; the test
// fails unless every piece is found (score) at one delay (within 5 ms).
void expectSpeechIn(const Pcm& recording, const Pcm& speech, std::size_t speechFrames, int parts) {
  const std::size_t probe = std::size_t(framesOfMs(400));
  std::optional<std::int64_t> delay;
  for (int k = 0; k < parts; ++k) {
    const std::size_t at = (speechFrames - probe) * std::size_t(k) / std::size_t(std::max(parts - 1, 1));
    const auto where = audiotest::locate(recording.view(), 0, recording.frames(),
                                         speech.view().slice(at, probe));
    ASSERT_TRUE(where.has_value()) << "part " << k;
    EXPECT_GT(where->score, 0.7) << "part " << k << " of the speech is not in the recording";
    const std::int64_t d = std::int64_t(where->refFrame) - std::int64_t(at);
    if (!delay) delay = d;
    EXPECT_NEAR(double(d), double(*delay), double(framesOfMs(5))) << "part " << k << " out of place";
  }
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!audiotest::monitorAvailable("mic_feed.monitor"))
      GTEST_SKIP() << "no sound server with mic_feed (scripts/sound-server.sh start)";
    speech_ = makeSpeech(dir_);
    ASSERT_GT(speech_.pcm.frames(), std::size_t(framesOfMs(3000))) << "espeak-ng or sox failed";
    devices_ = media::listCaptureDevices();
    microphone_ = findMicrophone(devices_);
    ASSERT_NE(microphone_, nullptr) << "the microphone source is not listed";
  }

  mediatest::TempDir dir_;
  Speech speech_;
  std::vector<media::CaptureDevice> devices_;
  const media::CaptureDevice* microphone_ = nullptr;
};

TEST_F(RecorderTest, ListsInputsButNoMonitorsOfOutputs) {
  for (const auto& d : devices_) {
    EXPECT_EQ(d.name.find("Monitor"), std::string::npos) << d.name;
    EXPECT_NE(d.properties.find(d.name), std::string::npos);
  }
}

TEST_F(RecorderTest, RecordsTheSpeechWholeIntoAValidMp3) {
  media::Recorder recorder;
  ASSERT_EQ(recorder.buildGraph(*microphone_), media::kOk) << recorder.lastErrorText();
  // Twice on one graph: each recording replaces the file.
  for (int round = 0; round < 2; ++round) {
    const fs::path mp3 = dir_ / "me.mp3";
    ASSERT_EQ(recorder.run(mp3), media::kOk) << recorder.lastErrorText();
    std::this_thread::sleep_for(300ms);
    const pid_t pid = playIntoMicrophone(speech_.wav);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "paplay failed";
    std::this_thread::sleep_for(500ms);
    recorder.finish();
    media::GraphEvent event;
    EXPECT_FALSE(recorder.takeEvent(event)) << event.errorText;

    EXPECT_EQ(mp3valComplaints(mp3), "");
    Pcm decoded;
    std::string error;
    ASSERT_TRUE(audiotest::decodeStraight(mp3, decoded, &error)) << error;
    expectSpeechIn(decoded, speech_.pcm, speech_.pcm.frames(), 5);
  }
}

TEST_F(RecorderTest, FinishedMidSpeechTheFileIsCompleteToTheEnd) {
  media::Recorder recorder;
  ASSERT_EQ(recorder.buildGraph(*microphone_), media::kOk) << recorder.lastErrorText();
  const fs::path mp3 = dir_ / "cut.mp3";
  ASSERT_EQ(recorder.run(mp3), media::kOk);
  std::this_thread::sleep_for(200ms);
  const pid_t pid = playIntoMicrophone(speech_.wav);
  std::this_thread::sleep_for(2500ms);
  recorder.finish();  // the speech is still playing
  const auto finishedAt = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  (void)finishedAt;

  EXPECT_EQ(mp3valComplaints(mp3), "");
  Pcm decoded;
  std::string error;
  ASSERT_TRUE(audiotest::decodeStraight(mp3, decoded, &error)) << error;
  // At least the 2.5 s recorded (less what the server held back), and the
  // speech of the first 1.5 s found in it at one delay.
  EXPECT_GT(decoded.frames(), std::size_t(framesOfMs(2000)));
  expectSpeechIn(decoded, speech_.pcm, std::size_t(framesOfMs(1500)), 3);
}

TEST_F(RecorderTest, AnUnwritableFolderFailsTheStartWithItsReason) {
  media::Recorder recorder;
  ASSERT_EQ(recorder.buildGraph(*microphone_), media::kOk);
  EXPECT_NE(recorder.run(dir_ / "no_such_folder" / "me.mp3"), media::kOk);
  EXPECT_FALSE(recorder.lastErrorText().empty());
  EXPECT_FALSE(recorder.recording());
  // The graph stays and records once the place is good.
  EXPECT_EQ(recorder.run(dir_ / "me.mp3"), media::kOk) << recorder.lastErrorText();
  std::this_thread::sleep_for(500ms);
  recorder.finish();
  EXPECT_EQ(mp3valComplaints(dir_ / "me.mp3"), "");
}

}  // namespace

namespace {

// A 16 KiB file system (about 4 s of recording), mounted for the test when
// the machine allows it.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : where_(where) {
    fs::create_directories(where);
    mounted_ = mediatest::run("mount -t tmpfs -o size=16k tmpfs '" + where.string() + "' 2>/dev/null");
  }
  ~SmallDisk() {
    if (mounted_) mediatest::run("umount '" + where_.string() + "'");
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

TEST_F(RecorderTest, AFullDiskEndsTheRecordingWithAValidFile) {
  SmallDisk disk(dir_ / "small");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  media::Recorder recorder;
  ASSERT_EQ(recorder.buildGraph(*microphone_), media::kOk);
  const fs::path mp3 = dir_ / "small" / "me.mp3";
  ASSERT_EQ(recorder.run(mp3), media::kOk) << recorder.lastErrorText();
  const pid_t pid = playIntoMicrophone(speech_.wav);
  media::GraphEvent event;
  bool failed = false;
  for (int i = 0; i < 300 && !failed; ++i) {
    std::this_thread::sleep_for(100ms);
    failed = recorder.takeEvent(event);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(failed) << "the full disk was not reported";
  EXPECT_EQ(event.code, media::GraphEventCode::ErrorAbort);
  EXPECT_FALSE(event.errorText.empty());
  recorder.finish();
  EXPECT_EQ(mp3valComplaints(mp3), "");
  EXPECT_GT(fs::file_size(mp3), 8000u);
}

}  // namespace
