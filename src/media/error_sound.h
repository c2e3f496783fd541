#pragma once
// The short error sound with which the program answers invalid input: a WAV
// file played once on the default audio output, never blocking the caller.

#include <filesystem>

namespace media {

// Files of 1 MiB or more are not played (a damaged or wrong file).
inline constexpr std::uintmax_t kMaxErrorSoundBytes = 1048576;

// Whether `wavPath` names an existing regular file of 1 .. kMaxErrorSoundBytes-1 bytes.
bool errorSoundPlayable(const std::filesystem::path& wavPath);

// Plays `wavPath` to its end on the default audio output and returns then:
// 1 when it was played, 0 when the file is not playable or playback failed.
// Gives up after `timeoutSeconds` if the output never finishes.
int playSoundFileSync(const std::filesystem::path& wavPath, int timeoutSeconds = 60);

// Starts playSoundFileSync on a thread of its own and returns at once. Several
// may overlap; they share nothing but the file.
void playErrorSoundAsync(const std::filesystem::path& wavPath);

}  // namespace media
