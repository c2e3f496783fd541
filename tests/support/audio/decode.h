#pragma once
// The straight decode of an MP3 file: the whole file through the MPEG audio
// parser and the mpg123 decoder to 44100 Hz stereo s16, with no player, no
// seeking and no sound server. What a player plays is judged against it.

#include <filesystem>
#include <string>

#include "pcm.h"

namespace audiotest {

// Calls gst_init once; safe to call from every entry point.
void ensureGstreamer();

bool decodeStraight(const std::filesystem::path& mp3, Pcm& out, std::string* error);

// Decodes into a raw s16le file (for files of hours, later mapped with
// MappedPcm). Decodes only when `raw` does not exist yet.
bool ensureStraightDecode(const std::filesystem::path& mp3, const std::filesystem::path& raw,
                          std::string* error);

}  // namespace audiotest
