/*
 * Carries out a split's file steps: probing the output folder, committing a piece by two renames,
 * and removing leftovers.
 */
#include "core/split/split_files.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace core {

int probeOutputFolder(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / kSplitProbeFileName;
  errno = 0;
  std::FILE* f = std::fopen(probe.c_str(), "wb");
  // A failed fopen that leaves errno at 0 is reported as EIO, so a failure never returns 0.
  if (f == nullptr) return errno != 0 ? errno : EIO;
  std::fclose(f);
  std::remove(probe.c_str());
  return 0;
}

int commitPiece(const std::filesystem::path& tempAudio, const std::filesystem::path& finalAudio,
                const std::filesystem::path& tempLrc, const std::filesystem::path& finalLrc) {
  std::error_code ec;
  std::filesystem::rename(tempAudio, finalAudio, ec);
  // The subtitle rename runs only after the audio rename succeeded.
  if (!ec) std::filesystem::rename(tempLrc, finalLrc, ec);
  return ec ? ec.value() : 0;
}

void removeTemporary(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace core
