#pragma once
// Replacing a file's contents so that a failure never leaves it half written.

#include <filesystem>
#include <string_view>

namespace core {

// Writes `bytes` to a new temporary file in the folder of `target`, flushes
// it to disk, closes it and renames it over `target` in one step. A read-only
// target is replaced like any other (only the folder must accept writing);
// an existing target keeps its owner and group (as far as this process may
// set them) and its permission bits plus owner write; a new one gets the
// mode a newly created file gets under the umask, which is never changed.
// A symbolic link is followed: the linked file is replaced, the link stays.
// Returns 0 on success or the errno of the first failing step; on failure
// `target` is exactly as it was and the temporary file is gone.
int replaceFileContents(const std::filesystem::path& target, std::string_view bytes);

// Like replaceFileContents, but never over an existing file: the written
// temporary file is given the name `target` only if no file (or link) of that
// name exists, in one step, so that no other writer's file is ever replaced.
// Returns 0, EEXIST when `target` exists, or the errno of the failing step;
// on failure nothing of this call is left on disk.
int createFileContents(const std::filesystem::path& target, std::string_view bytes);

}  // namespace core
