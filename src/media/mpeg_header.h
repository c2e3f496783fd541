#pragma once
// The four-byte MPEG audio frame header test used by the plain parse path.

#include <cstddef>
#include <cstdint>

namespace media {

// True when `bytes` (at least 4) start with a plausible MPEG audio frame
// header: 11 sync bits set, a defined version, a defined layer, a bitrate
// index other than 15 and a defined sample rate.
bool looksLikeMpegAudioFrame(const std::uint8_t* bytes, std::size_t size);

}  // namespace media
