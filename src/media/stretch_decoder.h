#pragma once
// Decodes a stretch of an MP3 file into mono float samples for analysis,
// as fast as the machine decodes: no sound server, no clock. The same
// parse paths and decoder as the Player, so a sample's time here is its
// time in playback. No Qt here; safe to call on any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace media {

struct DecodedStretch {
  int rateHz = 0;
  // Mono samples, full scale +-1.0; sample 0 is the audio at startMs.
  std::vector<float> samples;
};

// Decodes [startMs, endMs) of `path` at `rateHz`; endMs < 0 means to the
// end of the file. A stretch reaching past the end is cut there. kOk, or a
// failure code of player.h with `error` (at most 255 characters) set.
int decodeStretch(const std::filesystem::path& path, std::int32_t startMs, std::int32_t endMs,
                  int rateHz, DecodedStretch& out, std::string* error = nullptr);

}  // namespace media
