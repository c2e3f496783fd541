#pragma once
// Runs mpv, the player we compare with, as a child process: its own straight
// decode of a file (so that it is judged against its own decoder) and
// playback through the sound server.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Where generated lessons and their decodes are kept between runs.
std::filesystem::path cacheDir();

bool mpvInstalled();

// mpv's decode of the whole file to raw s16le 44100 Hz stereo, kept in `raw`.
bool ensureMpvDecode(const std::filesystem::path& mp3, const std::filesystem::path& raw);

// Options every mpv run gets: no video, no user configuration, quiet, output
// as 44100 Hz stereo s16 to the sound server.
std::vector<std::string> mpvBaseArgs();

// Starts a program with `args` (args[0] is looked up on PATH), output to
// /dev/null. Returns the child's pid, or -1.
pid_t spawn(const std::vector<std::string>& args);
// Waits for the child; kills it (SIGKILL) after `timeout`. Returns its exit
// status, or -1 when it had to be killed.
int waitChild(pid_t pid, std::chrono::milliseconds timeout);

// Seconds with millisecond digits, as mpv reads them.
std::string seconds(std::int64_t ms);

}  // namespace bench
