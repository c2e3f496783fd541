/*
 * Checks whether four bytes begin a plausible MPEG audio frame header, rejecting missing sync bits
 * and reserved or invalid field values.
 */
#include "media/mpeg_header.h"

namespace media {

bool looksLikeMpegAudioFrame(const std::uint8_t* bytes, std::size_t size) {
  if (size < 4) return false;
  // The bytes are read big-endian, so the 11 sync bits are bits 31..21, which the mask 0xFFE00000
  // covers.
  const std::uint32_t head = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                             (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  if ((head & 0xFFE00000u) != 0xFFE00000u) return false;  // sync
  if (((head >> 19) & 3u) == 1u) return false;            // reserved version
  if (((head >> 17) & 3u) == 0u) return false;            // reserved layer
  // Only index 15 is refused; index 0 passes.
  if (((head >> 12) & 15u) == 15u) return false;          // bad bitrate index
  if (((head >> 10) & 3u) == 3u) return false;            // reserved sample rate
  return true;
}

}  // namespace media
