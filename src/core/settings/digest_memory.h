#pragma once
// Remembers the MD5 digest of the lessons opened lately, so that a lesson
// opened again finds its offset without reading the whole file once more.
// Kept in "<data folder>/file_digests", one line per file, newest last:
//   <32 hex digits> <inode> <size in bytes> <modification time in ns> <path>
// A remembered digest is used only while all four of path, inode, size and
// modification time are unchanged. The offset files keep their MD5 names.

#include <filesystem>
#include <optional>

#include "core/settings/offset_store.h"

namespace core {

// How many files are remembered; the oldest are forgotten first.
inline constexpr int kRememberedDigests = 200;

// The digest of `file`: the remembered one when the file is unchanged,
// otherwise computed (computeFileDigest) and remembered when the file did not
// change while it was read. The zero digest (unreadable file) is never
// remembered. Blocking file I/O: call it off the user-interface thread.
Digest fileDigestRemembered(const std::filesystem::path& file);

}  // namespace core
