#pragma once
// Hears what is played through the sound server: records the monitor of its
// "speaker" sink in this process (pulsesrc -> appsink) while the caller plays.
// The recording is continuous from start(); silence is recorded as zeros.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pcm.h"

typedef struct _GstElement GstElement;

namespace audiotest {

using Clock = std::chrono::steady_clock;

// Whether the sound server answers and has the monitor source `device`.
bool monitorAvailable(const std::string& device = "speaker.monitor");

// Whether the null sink `sink` runs without rewinds. With rewinds the
// monitor misses the first milliseconds of every stream start (the sink
// re-renders what the monitor already delivered), which would look like a
// player fault. scripts/sound-server.sh makes its sinks that way.
bool monitorFaithful(const std::string& sink = "speaker");

class MonitorCapture {
 public:
  explicit MonitorCapture(std::string device = "speaker.monitor");
  ~MonitorCapture();
  MonitorCapture(const MonitorCapture&) = delete;
  MonitorCapture& operator=(const MonitorCapture&) = delete;

  // Starts recording and returns once the first block has arrived.
  bool start(std::string* error);
  void stop();

  std::size_t frames() const;
  // A copy of everything recorded so far.
  Pcm snapshot() const;

  // Waits until at least `count` frames are recorded; false on timeout.
  bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout);
  // Index of the first frame at or after `from` whose samples are not both
  // zero, waiting up to `timeout` for it.
  std::optional<std::size_t> waitForSound(std::size_t from, std::chrono::milliseconds timeout);
  // Index of the first frame at or after `from` that starts a run of
  // `silentFrames` zero frames, waiting up to `timeout`.
  std::optional<std::size_t> waitForSilence(std::size_t from, std::size_t silentFrames,
                                            std::chrono::milliseconds timeout);

  // When frame `frame` reached this process (its block's arrival time less
  // the frames after it in the block): when it was heard, give or take the
  // capture block length (10 ms).
  std::optional<Clock::time_point> timeOfFrame(std::size_t frame) const;

  // Blocks that arrived marked as discontinuous (frames lost in capture).
  int discontinuities() const;

 private:
  struct Block {
    Clock::time_point arrival;
    std::size_t endFrame;
  };
  static int onSample(void* sink, void* self);

  std::string device_;
  GstElement* pipeline_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::int16_t> samples_;
  std::vector<Block> blocks_;
  int discontinuities_ = 0;
};

}  // namespace audiotest
