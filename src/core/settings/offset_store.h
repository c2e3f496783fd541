#pragma once
// The per-recording subtitle offset, kept in one 4-byte file per recording in
// the data folder. The file name is derived from the recording's content
// (MD5 digest -> base64 -> ELF hash -> decimal), so a copy of the same MP3
// anywhere finds the same offset.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace core {

using Digest = std::array<uint8_t, 16>;

// Offsets are milliseconds within [-kMaxOffsetMs, kMaxOffsetMs].
inline constexpr int32_t kMaxOffsetMs = 2000;

// `offsetMs` clamped to [-kMaxOffsetMs, kMaxOffsetMs].
int32_t clampOffsetMs(int64_t offsetMs);

// MD5 of the whole file. The zero digest when the file cannot be opened or
// read to its end.
Digest computeFileDigest(const std::filesystem::path& path);

// Name of the offset file for `digest`: the ELF hash of the digest's base64
// text, in decimal without leading zeros. The zero digest gives "16777821".
std::string offsetFileName(const Digest& digest);

// The stored offset in ms, clamped to [-2000, 2000]; 0 when there is no
// offset file or it is shorter than 4 bytes. Locates the data folder anew.
int32_t readOffset(const Digest& digest);

// The offset that an offset file holding `bytes` gives: the first four bytes
// as a signed little-endian integer, clamped to [-2000, 2000]; 0 when there
// are fewer than four. Bytes after the fourth are not looked at.
int32_t offsetFromFileBytes(std::string_view bytes);

// The content writeOffset stores for `offsetMs`: 4 bytes, signed little-endian.
std::string offsetFileBytes(int32_t offsetMs);

// Stores `offsetMs` as 4 bytes, signed little-endian, replacing an existing
// file (also a read-only one) in one step. Locates the data folder anew.
// Returns whether the file was written; callers may ignore a failure.
bool writeOffset(const Digest& digest, int32_t offsetMs);

}  // namespace core
