#pragma once
// Decoding a whole MP3 as fast as the machine allows (no clock, no audio
// device) into the frame levels of core::LevelMeter, for finding sentences
// from the pauses. No Qt here.
//
// Pipeline per part: filesrc -> id3demux -> mpegaudioparse -> mpg123audiodec
// -> audioconvert (S16LE) -> audioresample -> appsink. Rate and channels are
// left as decoded, so that the converters pass the buffers through: the level
// meter mixes the channels itself and takes any rate, for a fraction of what
// converting and resampling would cost. A long file is cut into time parts
// that decode on threads of their own at once, each from a seek to its start.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace media {

struct LevelDecode {
  bool ok = false;         // decoded to the end
  bool cancelled = false;  // stopped by `cancel`; levels incomplete
  std::string error;       // why not ok (not cancelled), UTF-8
  std::vector<float> levelsDb;  // one per core::kLevelFrameMs frame from 0
  std::int64_t durationMs = 0;  // of the audio decoded
};

struct LevelDecodeControl {
  // Called on the calling thread every few tens of milliseconds with the
  // share done, 0..1. May be empty.
  std::function<void(double share)> progress;
  // Polled; when it turns true the decoding stops soon. May be null.
  const std::atomic<bool>* cancel = nullptr;
  // Parts decoded at once; 0 picks one per processor for files longer than
  // a minute. 1 decodes from start to end in one pipeline.
  int parts = 0;
};

// Blocks until done, cancelled or failed; runs its pipelines on threads of
// its own, so call it from a worker thread, not the user-interface thread.
LevelDecode decodeLevels(const std::filesystem::path& mp3, const LevelDecodeControl& control = {});

}  // namespace media
