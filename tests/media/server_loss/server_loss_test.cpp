// The sound server going away during playback: the Player reports
// ErrorAbort with the error's text on its bus thread. This process starts a
// sound server of its own (so the shared one is never harmed) and points
// the sound library at it before GStreamer starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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
