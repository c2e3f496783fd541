/*
 * Adds the owner bits to whatever permissions `p` already has. Every error lands in one error_code
 * and ends the call quietly.
 */
#include "core/util/make_writable.h"

namespace core {

void makeWritable(const std::filesystem::path& p) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // symlink_status does not follow links, so a link matches neither branch below.
  const fs::file_status st = fs::symlink_status(p, ec);
  if (ec) return;
  if (fs::is_directory(st)) {
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
  } else if (fs::is_regular_file(st)) {
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
  }
}

}  // namespace core
