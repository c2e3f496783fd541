#pragma once
// The files of a split: the writing probe of the output folder, and putting a
// finished piece in place under its final names.

#include <filesystem>

namespace core {

// Name of the probe file made and removed in the output folder.
inline constexpr const char* kSplitProbeFileName = "TivranoRepeater_splt_test";

// Creates the probe file in `folder` for writing, closes and deletes it.
// Returns 0, or the errno of the failed creation.
int probeOutputFolder(const std::filesystem::path& folder);

// A piece is made under temporary names in the output folder and renamed to
// its final names only when both files are whole, so that a final name never
// shows a half-written piece. Renames the audio, then the subtitles; each
// replaces a file of the final name in one step. Returns 0, or the errno of
// the failed rename (the subtitle file then keeps its temporary name).
int commitPiece(const std::filesystem::path& tempAudio, const std::filesystem::path& finalAudio,
                const std::filesystem::path& tempLrc, const std::filesystem::path& finalLrc);

// Removes a temporary file if it is there; errors are ignored.
void removeTemporary(const std::filesystem::path& path);

}  // namespace core
