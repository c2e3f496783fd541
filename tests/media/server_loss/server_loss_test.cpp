// The sound server going away during playback: the Player reports
// ErrorAbort with the error's text on its bus thread. This process starts a
// sound server of its own (so the shared one is never harmed) and points
// the sound library at it before GStreamer starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "media_fixtures.h"

using namespace mediatest;

namespace {

pid_t serverPid = -1;
TempDir* serverDir = nullptr;

bool startServer() {
  serverDir = new TempDir;
  const auto config = *serverDir / "server.pa";
  std::ofstream(config) << "load-module module-native-protocol-unix socket="
                        << (*serverDir / "native").string() << "\n"
                        << "load-module module-null-sink sink_name=lost_speaker\n"
                        << "set-default-sink lost_speaker\n";
  serverPid = fork();
  if (serverPid == 0) {
    setenv("PULSE_RUNTIME_PATH", serverDir->path().c_str(), 1);
    execlp("pulseaudio", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "-F",
           config.c_str(), "--log-target=stderr", "--log-level=0", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string server = "unix:" + (*serverDir / "native").string();
  for (int i = 0; i < 100; ++i) {
    if (run("pactl -s " + server + " info >/dev/null 2>&1")) {
      setenv("PULSE_SERVER", server.c_str(), 1);
      return true;
    }
    waitMs(100);
  }
  return false;
}

void stopServer() {
  if (serverPid > 0) {
    kill(serverPid, SIGKILL);
    waitpid(serverPid, nullptr, 0);
    serverPid = -1;
  }
}

TEST(SoundServerLoss, PlaybackFailureArrivesAsErrorAbort) {
  ASSERT_GT(serverPid, 0) << "the test's own sound server did not start";
  TempDir dir;
  const auto file = makeToneMp3(dir, "tone.mp3", {{20, 440}});
  media::Player player;
  ASSERT_EQ(player.buildGraph(file, media::ParserKind::Mp3Parser), media::kOk)
      << player.lastErrorText();
  ASSERT_EQ(player.run(), media::kOk);
  for (int i = 0; i < 400 && player.positionMs() < 500; ++i) waitMs(20);
  stopServer();
  media::GraphEvent abort;
  bool aborted = false;
  for (int i = 0; i < 400 && !aborted; ++i) {
    waitMs(50);
    for (const auto& e : takeEvents(player)) {
      if (e.code == media::GraphEventCode::ErrorAbort) {
        abort = e;
        aborted = true;
      }
    }
  }
  ASSERT_TRUE(aborted);
  EXPECT_FALSE(abort.errorText.empty());
  EXPECT_LE(abort.errorText.size(), 255u);
  player.close();
}

// Runs `f` and returns how long it took in milliseconds.
template <typename F>
long long timedMs(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                start)
      .count();
}

// Waits (polling the position, as the sentence player's tick does) for an
// ErrorAbort; every call must come back at once meanwhile.
bool waitForAbort(media::Player& player, int guardMs, long long& slowestMs) {
  for (int waited = 0; waited < guardMs; waited += 20) {
    slowestMs = std::max(slowestMs, timedMs([&] { player.positionMs(); }));
    slowestMs = std::max(slowestMs, timedMs([&] { player.atEnd(); }));
    for (const auto& e : takeEvents(player)) {
      if (e.code == media::GraphEventCode::ErrorAbort) return !e.errorText.empty();
    }
    waitMs(20);
  }
  return false;
}

// A sound server that stops answering (SIGSTOP) while a file plays: no
// call on the owner's thread waits on it, the failure is reported within
// seconds, opening meanwhile fails in bounded time, and once the server
// answers again (SIGCONT) a new open plays.
TEST(SoundServerLoss, HungServerNeverHoldsTheCaller) {
  if (serverPid <= 0) {
    ASSERT_TRUE(startServer()) << "the test's own sound server did not start";
  }
  TempDir dir;
  const auto file = makeToneMp3(dir, "tone.mp3", {{20, 440}});
  media::Player player;
  ASSERT_EQ(player.buildGraph(file, media::ParserKind::Mp3Parser), media::kOk)
      << player.lastErrorText();
  ASSERT_EQ(player.run(), media::kOk);
  for (int i = 0; i < 400 && player.positionMs() < 500; ++i) waitMs(20);

  ASSERT_EQ(kill(serverPid, SIGSTOP), 0);
  long long slowest = 0;
  // Seeks, pauses and runs while the server hangs.
  slowest = std::max(slowest, timedMs([&] { player.seekMs(3000); }));
  slowest = std::max(slowest, timedMs([&] { player.pause(); }));
  slowest = std::max(slowest, timedMs([&] { player.run(); }));
  slowest = std::max(slowest, timedMs([&] { player.seekMs(6000); }));
  EXPECT_TRUE(waitForAbort(player, 15000, slowest)) << "no ErrorAbort while the server hangs";
  slowest = std::max(slowest, timedMs([&] { player.stop(); }));
  slowest = std::max(slowest, timedMs([&] { player.close(); }));
  EXPECT_LE(slowest, 100) << "a call waited on the hung server";

  // Opening while the server hangs fails within seconds.
  media::Player other;
  int code = media::kOk;
  const long long openMs =
      timedMs([&] { code = other.buildGraph(file, media::ParserKind::Mp3Parser); });
  EXPECT_NE(code, media::kOk);
  EXPECT_LE(openMs, 8000);
  EXPECT_FALSE(other.lastErrorText().empty());

  ASSERT_EQ(kill(serverPid, SIGCONT), 0);
  // The server answers again: the next open plays.
  bool played = false;
  for (int attempt = 0; attempt < 3 && !played; ++attempt) {
    if (other.buildGraph(file, media::ParserKind::Mp3Parser) != media::kOk) {
      waitMs(1000);
      continue;
    }
    ASSERT_EQ(other.run(), media::kOk);
    for (int i = 0; i < 250 && !played; ++i) {
      waitMs(20);
      played = other.positionMs() > 300;
    }
  }
  EXPECT_TRUE(played) << "no playback after the server came back";
  other.close();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool listing = ::testing::GTEST_FLAG(list_tests);
  if (!listing) startServer();
  const int result = RUN_ALL_TESTS();
  stopServer();
  delete serverDir;
  return result;
}
