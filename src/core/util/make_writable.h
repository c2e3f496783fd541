#pragma once
// The counterpart of clearing a file's attributes before replacing or
// removing it.

#include <filesystem>

namespace core {

// Lets the owner write `p` (a folder also list and enter it), so that it and
// its contents can be replaced or removed. Symbolic links are left alone
// (pass the resolved path to reach what a link names); a missing file or a
// refusal is ignored.
void makeWritable(const std::filesystem::path& p);

}  // namespace core
