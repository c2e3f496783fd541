#pragma once
// Helpers for the media tests: MP3s made with sox and lame in a temporary
// folder, a capture of what the sound server plays, and tone analysis.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/player.h"

namespace mediatest {

inline constexpr int kRate = 44100;

// Frames in `ms` milliseconds at kRate, and back.
inline std::size_t framesAt(double ms) { return std::size_t(ms * kRate / 1000.0); }
inline double msOf(std::size_t frames) { return double(frames) * 1000.0 / kRate; }

// A fresh temporary folder, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs a shell command; true when it exits 0.
bool run(const std::string& command);

// One tone of a test file.
struct Tone {
  double seconds;
  double hz;
};

// Makes an MP3 of consecutive stereo sine tones at 44100 Hz with lame's
// encoder options `lameOptions` (e.g. "-b 128", "-V 2", "-m m --resample 22.05").
std::filesystem::path makeToneMp3(const TempDir& dir, const std::string& name,
                                  const std::vector<Tone>& tones,
                                  const std::string& lameOptions = "-b 128");

// Records the sound server's monitor of the default sink ("speaker") as
// 44100 Hz stereo 16-bit frames while it lives.
class Capture {
 public:
  Capture();
  ~Capture();
  // Stops recording and returns the interleaved samples: everything played
  // before the call, and (when given) at least `msAfterOnset` from the first
  // sound on (a guard of 8 s).
  std::vector<std::int16_t> finish(double msAfterOnset = 0);

 private:
  pid_t pid_ = -1;
  pid_t awakePid_ = -1;
  TempDir dir_;
  std::chrono::steady_clock::time_point started_;
};

// Sleeps while pumping nothing; a plain wait in milliseconds.
void waitMs(int ms);

// Signal measures over frames [from, from + count) of interleaved stereo
// samples; channel 0 left, 1 right, 2 both.
double peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t count, int channel);
// Goertzel power of `hz` over the left channel.
double tonePower(const std::vector<std::int16_t>& s, std::size_t from, std::size_t count, double hz);

// First frame whose absolute left sample exceeds `threshold`; npos when none.
std::size_t firstSound(const std::vector<std::int16_t>& s, std::size_t from = 0,
                       int threshold = 500);

// Which of `candidates` dominates the 10 ms window at frame `at`.
double dominantTone(const std::vector<std::int16_t>& s, std::size_t at,
                    const std::vector<double>& candidates);

// Frame at which the dominant tone changes from `fromHz` to `toHz`, searched
// forward from `start` in 1 ms steps (npos when not found).
std::size_t toneChange(const std::vector<std::int16_t>& s, std::size_t start, double fromHz,
                       double toHz, const std::vector<double>& candidates);

// Whether a sound server answers.
bool soundServerRunning();

// Waits until the null sink `sink` ("" for the default sink) renders in
// short blocks, i.e. its reported latency is under 50 ms; false on timeout.
// An idle null sink renders two seconds ahead, and a sink that rewinds
// keeps that schedule when a stream wakes it: whatever is played in the
// next two seconds is held back (the player's clock runs on meanwhile,
// then stops until the sound catches up). A real output device starts at
// once, so tests play only into a sink that is awake.
bool waitSinkAwake(const std::string& sink, std::chrono::milliseconds timeout);

// Drains a player's events.
std::vector<media::GraphEvent> takeEvents(media::Player& player);

}  // namespace mediatest
