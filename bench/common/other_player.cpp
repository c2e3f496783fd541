/*
 * Runs other programs, mostly mpv, as child processes for the benchmarks. spawn starts a program
 * with its standard streams on /dev/null, and waitChild polls it until it exits or a deadline
 * passes. ensureMpvDecode uses both to have mpv write a whole file as raw PCM. mpvBaseArgs gives
 * the options every mpv run shares, and seconds formats millisecond positions for mpv's options.
 */
#include "other_player.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

extern char** environ;

namespace bench {

std::filesystem::path cacheDir() {
  std::filesystem::path dir = TIVRANO_BENCH_CACHE_DIR;
  std::error_code ec;
  // Errors are ignored, so the path is returned even when it could not be created.
  std::filesystem::create_directories(dir, ec);
  return dir;
}

bool mpvInstalled() { return std::system("mpv --version >/dev/null 2>&1") == 0; }

std::vector<std::string> mpvBaseArgs() {
  return {"mpv",
          "--no-config",
          "--no-video",
          "--really-quiet",
          "--no-terminal",
          "--audio-format=s16",
          "--audio-samplerate=44100",
          "--audio-channels=stereo"};
}

bool ensureMpvDecode(const std::filesystem::path& mp3, const std::filesystem::path& raw) {
  std::error_code ec;
  if (std::filesystem::exists(raw, ec)) return true;
  // mpv writes to a ".part" file that is renamed only after a zero exit, so an interrupted decode
  // never leaves a file that the exists check would accept as finished.
  const auto partial = raw.string() + ".part";
  auto args = mpvBaseArgs();
  args.insert(args.end(), {"--ao=pcm", "--ao-pcm-waveheader=no", "--ao-pcm-file=" + partial,
                           mp3.string()});
  const pid_t pid = spawn(args);
  // Fails when mpv does not start, exits nonzero, or is killed after an hour.
  if (pid < 0 || waitChild(pid, std::chrono::hours(1)) != 0) return false;
  std::filesystem::rename(partial, raw, ec);
  return !ec;
}

pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int waitChild(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // A child ended by a signal reports -1, as a killed one does.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    // Past the deadline the blocking waitpid reaps the killed child so no zombie stays.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string seconds(std::int64_t ms) {
  char buf[32];
  // For example, 6370 ms gives "6.370".
  std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return buf;
}

}  // namespace bench
