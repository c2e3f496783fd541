/*
 * Caches file digests in a text file in the data folder, keyed by absolute path plus the inode,
 * size and modification time that stat reports. fileDigestRemembered reads all entries and returns
 * a match, or else computes the digest and rewrites the whole file with the new entry last,
 * dropping the oldest past the limit. readEntries and formatEntries read and write the same
 * one-line layout.
 */
#include "core/settings/digest_memory.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings/data_folder.h"
#include "core/util/atomic_file.h"

namespace fs = std::filesystem;

namespace core {

namespace {

constexpr const char* kMemoryFileName = "file_digests";

// What must be unchanged for a remembered digest to hold.
struct FileKey {
  unsigned long long inode = 0;
  unsigned long long size = 0;
  long long mtimeNs = 0;
  bool operator==(const FileKey&) const = default;
};

std::optional<FileKey> keyOf(const fs::path& file) {
  struct stat st {};
  // stat follows symbolic links; anything but a regular file gives no key, so it is never looked
  // up or remembered.
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileKey{static_cast<unsigned long long>(st.st_ino),
                 static_cast<unsigned long long>(st.st_size),
                 static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

struct Entry {
  Digest digest{};
  FileKey key;
  std::string path;
};

bool parseHex(const std::string& hex, Digest& out) {
  if (hex.size() != 32) return false;
  for (std::size_t k = 0; k < 16; ++k) {
    unsigned value = 0;
    if (std::sscanf(hex.c_str() + 2 * k, "%2x", &value) != 1) return false;
    out[k] = static_cast<uint8_t>(value);
  }
  return true;
}

// Lines that do not parse are dropped.
std::vector<Entry> readEntries(const fs::path& memory) {
  std::vector<Entry> entries;
  std::ifstream in(memory, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string hex;
    Entry e;
    if (!(fields >> hex >> e.key.inode >> e.key.size >> e.key.mtimeNs) || !parseHex(hex, e.digest))
      continue;
    // Exactly one space must follow the time; the path is the rest of the line and may itself hold
    // spaces.
    if (fields.get() != ' ') continue;
    std::getline(fields, e.path);
    if (!e.path.empty()) entries.push_back(std::move(e));
  }
  return entries;
}

std::string formatEntries(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    char head[96];
    int n = 0;
    for (uint8_t b : e.digest) n += std::snprintf(head + n, sizeof head - n, "%02x", b);
    std::snprintf(head + n, sizeof head - n, " %llu %llu %lld ", e.key.inode, e.key.size,
                  e.key.mtimeNs);
    out += head;
    out += e.path;
    out += '\n';
  }
  return out;
}

}  // namespace

Digest fileDigestRemembered(const fs::path& file) {
  const std::optional<FileKey> before = keyOf(file);
  const fs::path folder = before ? locateDataFolder() : fs::path();
  const fs::path memory = folder.empty() ? fs::path() : folder / kMemoryFileName;
  // A path with a line break cannot be kept on one line: never remembered.
  std::error_code ec;
  // Links are not resolved, so a file reached through two different paths gets two entries.
  const std::string name = fs::absolute(file, ec).string();
  const bool storable = !memory.empty() && !ec && name.find('\n') == std::string::npos;
  std::vector<Entry> entries;
  if (storable) {
    entries = readEntries(memory);
    for (const Entry& e : entries)
      if (e.path == name && e.key == *before) return e.digest;
  }
  const Digest digest = computeFileDigest(file);
  // Comparing the key again catches a file that was changed or removed while it was read; its
  // digest is returned but not kept.
  if (!storable || digest == Digest{} || keyOf(file) != before) return digest;
  std::erase_if(entries, [&](const Entry& e) { return e.path == name; });
  entries.push_back(Entry{digest, *before, name});
  // Keeps the newest 200: with 201 entries the first, oldest one is dropped.
  if (entries.size() > std::size_t(kRememberedDigests))
    entries.erase(entries.begin(), entries.end() - kRememberedDigests);
  replaceFileContents(memory, formatEntries(entries));
  return digest;
}

}  // namespace core
