// Measures computeFileDigest against the system's md5sum on the same file in
// the same run and prints the ratio of their throughputs (ours / md5sum).
//
// Usage: digest_bench [size in MiB, at least 100; default 128]
// The file is made in $TMPDIR (or /tmp) and removed at the end. Both readers
// see it in the page cache: one warm-up pass each, then the best of several
// interleaved passes counts, which keeps the comparison fair on a shared,
// noisy machine.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/settings/offset_store.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string hex(const core::Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

void makeFile(const fs::path& path, size_t mib) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::mt19937_64 rng(20261212);
  std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
  for (size_t i = 0; i < mib; ++i) {
    for (auto& w : block) w = rng();
    out.write(reinterpret_cast<const char*>(block.data()), 1 << 20);
  }
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(2);
  }
}

// Runs md5sum on `path`; returns its seconds and stores its hex digest.
double timeMd5sum(const fs::path& path, std::string& digest) {
  const std::string cmd = "md5sum '" + path.string() + "'";
  auto t0 = Clock::now();
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  char line[256] = {};
  if (std::fgets(line, sizeof line, p) == nullptr) line[0] = 0;
  int rc = pclose(p);
  auto t1 = Clock::now();
  if (rc != 0) return -1;
  digest.assign(line, std::min<size_t>(32, std::char_traits<char>::length(line)));
  return std::chrono::duration<double>(t1 - t0).count();
}

double timeOurs(const fs::path& path, std::string& digest) {
  auto t0 = Clock::now();
  core::Digest d = core::computeFileDigest(path);
  auto t1 = Clock::now();
  digest = hex(d);
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128;
  if (mib < 100) mib = 100;
  const char* tmp = std::getenv("TMPDIR");
  fs::path path = fs::path(tmp && *tmp ? tmp : "/tmp") /
                  ("digest_bench_" + std::to_string(getpid()) + ".bin");
  makeFile(path, mib);

  const int kPasses = 5;
  std::string ours, theirs;
  timeOurs(path, ours);  // warm-up: both read from the page cache afterwards
  if (timeMd5sum(path, theirs) < 0) {
    std::fprintf(stderr, "md5sum failed\n");
    fs::remove(path);
    return 2;
  }
  double bestOurs = 1e9, bestTheirs = 1e9;
  for (int i = 0; i < kPasses; ++i) {
    bestOurs = std::min(bestOurs, timeOurs(path, ours));
    bestTheirs = std::min(bestTheirs, timeMd5sum(path, theirs));
  }
  fs::remove(path);

  const double mb = double(mib) * 1048576.0 / 1e6;
  std::printf("file: %zu MiB\n", mib);
  std::printf("computeFileDigest: %.3f s, %.0f MB/s  %s\n", bestOurs, mb / bestOurs, ours.c_str());
  std::printf("md5sum:            %.3f s, %.0f MB/s  %s\n", bestTheirs, mb / bestTheirs,
              theirs.c_str());
  std::printf("throughput ratio (computeFileDigest / md5sum): %.3f\n", bestTheirs / bestOurs);
  if (ours != theirs) {
    std::fprintf(stderr, "digests differ\n");
    return 1;
  }
  return 0;
}
