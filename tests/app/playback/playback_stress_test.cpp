// A key storm on the sentence player: real lessons through the sound server,
// random moves, pauses, resumes, repeats, mode, count and offset changes at
// random intervals of 0..300 ms, with quiet stretches in between. A watchdog
// fails the run when playback stands still while the state says playing
// (neither the heard position moves nor, for the tone lessons, does any
// sound reach the speaker), or when one call takes longer than 200 ms.
//
// The test command runs two fixed seeds for a short while (seed 1005 once
// found the last sentence, shifted past the end of the audio, "playing"
// silence for ever without end of plays). A soak by hand:
// PLAYBACK_STRESS_SECONDS sets the length (e.g. 1800) and PLAYBACK_STRESS_SEED
// the seed (else one from the clock, printed on failure).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <random>
#include <sstream>
#include <thread>

#include "lesson_fixture.h"
#include "media_fixtures.h"

namespace play_test {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

// Listens to the default sink's monitor and remembers when sound (a peak
// over a low threshold in a 10 ms block) was last heard.
class SoundWatch {
 public:
  SoundWatch() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execlp("parec", "parec", "--device=@DEFAULT_MONITOR@", "--raw", "--format=s16le",
             "--rate=44100", "--channels=2", "--latency-msec=20", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
    if (pid_ > 0) reader_ = std::thread([this] { read(); });
  }
  ~SoundWatch() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();  // the recorder's end closes the pipe
    if (fd_ >= 0) close(fd_);
  }
  bool working() const { return pid_ > 0 && lastSound_ > 0; }
  std::int64_t lastSoundMs() const { return lastSound_; }

 private:
  void read() {
    std::vector<std::int16_t> block(441 * 2);
    for (;;) {
      const ssize_t got = ::read(fd_, block.data(), block.size() * sizeof(std::int16_t));
      if (got <= 0) return;
      int peak = 0;
      for (ssize_t i = 0; i < got / 2; ++i) peak = std::max(peak, std::abs(int(block[i])));
      if (peak > 300) lastSound_ = nowMs();
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread reader_;
  std::atomic<std::int64_t> lastSound_{0};
};

std::uint32_t chosenSeed() {
  if (const char* s = std::getenv("PLAYBACK_STRESS_SEED")) return std::uint32_t(std::strtoul(s, nullptr, 10));
  return std::uint32_t(Clock::now().time_since_epoch().count());
}

double chosenSeconds() {
  if (const char* s = std::getenv("PLAYBACK_STRESS_SECONDS")) return std::max(1.0, std::atof(s));
  return 40;
}

class PlaybackStress : public LessonTest {
 protected:
  // Fails (with what happened last) when the call took longer than 200 ms.
  template <typename F>
  void timed(const char* what, F f) {
    QElapsedTimer t;
    t.start();
    f();
    const qint64 ms = t.elapsed();
    if (ms > 200) fail(std::string(what) + " took " + std::to_string(ms) + " ms");
  }

  void fail(const std::string& why) {
    if (!failure_.empty()) return;
    std::string where;
    if (state_->loaded) {
      where = "; line " + std::to_string(state_->currentLine) + ", play " +
              std::to_string(state_->playCount) + " of " + std::to_string(state_->settings.totalCount) +
              ", mode " + std::to_string(state_->settings.lrcMode) +
              (state_->player->atEnd() ? ", at the end" : "");
    }
    failure_ = why + where + " (after: " + trail_ + ")";
  }

  void note(const std::string& action) {
    trail_ += action + " ";
    if (trail_.size() > 400) trail_.erase(0, trail_.size() - 400);
  }

  // Runs the player for `ms`: posted events, the 10 ms tick, and the
  // watchdog on what is heard.
  void drive(int ms) {
    const std::int64_t until = nowMs() + ms;
    do {
      timed("events", [&] { ui_.pumpPosted(); });
      timed("tick", [&] { ui_.stepTicker(); });
      watch();
      QThread::msleep(10);
    } while (failure_.empty() && nowMs() < until);
  }

  void watch() {
    const std::int64_t now = nowMs();
    if (!state_->loaded || state_->playState != 2) {
      lastMove_ = now;
      return;
    }
    std::int32_t pos = 0;
    timed("positionMs", [&] { pos = state_->player->positionMs(); });
    if (pos != lastPos_) lastMove_ = now;
    lastPos_ = pos;
    // Since the playing state began or the last action, whichever is later.
    const std::int64_t since = std::max(playingSince_, lastAction_);
    if (now - lastMove_ > kStandStillMs && now - since > kStandStillMs) {
      fail("position stands still at " + std::to_string(pos) + " ms while playing");
    }
    if (toneLesson_ && sound_.working() && now - since > kStandStillMs &&
        now - std::max(sound_.lastSoundMs(), since) > kStandStillMs) {
      fail("silence at the speaker while playing at " + std::to_string(pos) + " ms");
    }
  }

  void act(std::mt19937& rng) {
    const int lines = state_->table ? state_->table->lineCount() : 1;
    const int wasState = state_->playState;
    switch (std::uniform_int_distribution<int>(0, 19)(rng)) {
      case 0: case 1: case 2: case 3:
        note("next"); timed("nextSentence", [&] { state_->nextSentence(); }); break;
      case 4: case 5: case 6:
        note("prev"); timed("previousSentence", [&] { state_->previousSentence(); }); break;
      case 7: case 8:
        note("repeat"); timed("repeatSentence", [&] { state_->repeatSentence(); }); break;
      case 9:
        note("pgdn"); timed("pageDown", [&] { state_->pageDown(); }); break;
      case 10:
        note("pgup"); timed("pageUp", [&] { state_->pageUp(); }); break;
      case 11:
        note("first"); timed("firstSentence", [&] { state_->firstSentence(); }); break;
      case 12:
        note("last"); timed("lastSentence", [&] { state_->lastSentence(); }); break;
      case 13: case 14:
        note("playpause"); timed("playPause", [&] { state_->playPause(); }); break;
      case 15: {
        const int m = std::uniform_int_distribution<int>(0, 2)(rng);
        note("mode" + std::to_string(m));
        timed("setSentenceMode", [&] { state_->setSentenceMode(m); });
        break;
      }
      case 16: {
        const int k = std::uniform_int_distribution<int>(0, 3)(rng);
        note("count" + std::to_string(k));
        timed("setTotalCount", [&] { state_->setTotalCount(k); });
        break;
      }
      case 17: {
        const int off = std::uniform_int_distribution<int>(-6, 6)(rng) * 100;
        note("offset" + std::to_string(off));
        timed("setOffset", [&] { state_->setOffset(off); });
        break;
      }
      case 18: {
        const int line = std::uniform_int_distribution<int>(0, lines - 1)(rng);
        note("jump" + std::to_string(line));
        timed("jumpToLine", [&] { state_->jumpToLine(line); });
        break;
      }
      case 19:
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
          note("stop");
          timed("stopPlayback", [&] { state_->stopPlayback(); });
        } else {
          note("loop");
          state_->setFileLoop(state_->settings.bFileLoopPlay == 0);
        }
        break;
    }
    lastAction_ = nowMs();
    if (state_->playState == 2 && wasState != 2) playingSince_ = lastAction_;
  }

  void openLesson(const QString& mp3, bool tones) {
    note("open");
    state_->openFile(mp3);
    toneLesson_ = tones;
    lastAction_ = playingSince_ = nowMs();
  }

  void storm(std::uint32_t seed, double seconds);

  static constexpr std::int64_t kStandStillMs = 1500;
  SoundWatch sound_;
  std::string failure_;
  std::string trail_;
  bool toneLesson_ = false;
  std::int32_t lastPos_ = -1;
  std::int64_t lastMove_ = 0;
  std::int64_t lastAction_ = 0;
  std::int64_t playingSince_ = 0;
};

// Runs the storm with `seed` for `seconds`; fails with the seed, the state
// and the last actions when playback stood still.
void PlaybackStress::storm(std::uint32_t seed, double seconds) {
  ASSERT_TRUE(mediatest::soundServerRunning()) << "no sound server (PULSE_RUNTIME_PATH?)";
  SCOPED_TRACE("PLAYBACK_STRESS_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);

  // Lessons: short and long lines of tones, and the sample lesson.
  const QString tones = makeLesson("tones", 24, {0, 300, 700, 1900, 2400, 4000, 4350, 6000, 8200,
                                                 9000, 11500, 12000, 12300, 15000, 18000, 21000,
                                                 23600});
  const QString even = makeLesson("even", 12, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000,
                                               9000, 10000, 11000});
  QFile::copy(QStringLiteral(TIVRANO_ASSETS_DIR "/beside/eg.mp3"), path("eg.mp3"));
  QFile::copy(QStringLiteral(TIVRANO_ASSETS_DIR "/beside/eg.lrc"), path("eg.lrc"));
  const std::vector<std::pair<QString, bool>> lessons{
      {tones, true}, {even, true}, {path("eg.mp3"), false}};

  state_->settings.totalCount = 1;
  state_->settings.volume = 0;
  state_->settings.bMute = 0;
  openLesson(lessons[0].first, lessons[0].second);
  ASSERT_EQ(state_->playState, 2) << (ui_.messages.empty() ? "" : ui_.messages.back().text.toStdString());

  const std::int64_t end = nowMs() + std::int64_t(seconds * 1000);
  int actions = 0;
  while (failure_.empty() && nowMs() < end) {
    if (std::uniform_int_distribution<int>(0, 299)(rng) == 0) {
      const auto& lesson = lessons[std::uniform_int_distribution<std::size_t>(0, lessons.size() - 1)(rng)];
      openLesson(lesson.first, lesson.second);
      if (state_->playState != 2) fail("opening a lesson did not start playback");
    } else {
      act(rng);
    }
    ++actions;
    // Mostly key-storm intervals; now and then a listener waits.
    const bool listen = std::uniform_int_distribution<int>(0, 24)(rng) == 0;
    drive(listen ? std::uniform_int_distribution<int>(1800, 2500)(rng)
                 : std::uniform_int_distribution<int>(0, 300)(rng));
    if (state_->loaded && state_->playState == 0 && std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
      note("playpause");
      timed("playPause", [&] { state_->playPause(); });
      lastAction_ = playingSince_ = nowMs();
    }
    for (const Message& m : ui_.messages) {
      if (m.icon == app::MessageIcon::Error) fail("message: " + m.text.toStdString());
    }
  }
  EXPECT_EQ(failure_, "") << "seed " << seed << ", after " << actions << " actions";
  std::printf("playback stress: seed %u, %d actions in %.0f s%s\n", seed, actions, seconds,
              failure_.empty() ? "" : ", FAILED");
}

struct StormCase {
  std::uint32_t seed;
  double seconds;
};

void PrintTo(const StormCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class ShortStorm : public PlaybackStress, public ::testing::WithParamInterface<StormCase> {};

TEST_P(ShortStorm, PlaybackNeverStandsStill) { storm(GetParam().seed, GetParam().seconds); }

INSTANTIATE_TEST_SUITE_P(Seeds, ShortStorm,
                         ::testing::Values(StormCase{1005, 25}, StormCase{77, 20}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

TEST_F(PlaybackStress, Soak) {
  if (std::getenv("PLAYBACK_STRESS_SECONDS") == nullptr) {
    GTEST_SKIP() << "set PLAYBACK_STRESS_SECONDS (and PLAYBACK_STRESS_SEED) for a soak";
  }
  storm(chosenSeed(), chosenSeconds());
}

}  // namespace
}  // namespace play_test
