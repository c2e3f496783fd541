#pragma once
// Interleaved stereo 16-bit PCM at 44100 Hz: the one format that the sound
// analysis works in. A frame is one left and one right sample; positions and
// lengths are in frames unless a name says otherwise.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;

// Frames in `ms` milliseconds; exact when ms is a multiple of 10.
constexpr std::int64_t framesOfMs(std::int64_t ms) { return ms * kRate / 1000; }
constexpr double msOfFrames(double frames) { return frames * 1000.0 / kRate; }

// A read-only view of frames owned elsewhere (a Pcm or a mapped file).
struct PcmView {
  const std::int16_t* data = nullptr;  // 2 * frames samples
  std::size_t frames = 0;

  std::int16_t left(std::size_t i) const { return data[2 * i]; }
  std::int16_t right(std::size_t i) const { return data[2 * i + 1]; }
  PcmView slice(std::size_t from, std::size_t count) const;
};

struct Pcm {
  std::vector<std::int16_t> samples;  // interleaved L, R

  std::size_t frames() const { return samples.size() / 2; }
  PcmView view() const { return PcmView{samples.data(), frames()}; }
};

// Raw s16le files, as parec and the decoders here write them.
bool writeRaw(const std::filesystem::path& path, PcmView pcm);
bool readRaw(const std::filesystem::path& path, Pcm& out);

// A raw s16le stereo file mapped read-only; cheap for references of hours.
class MappedPcm {
 public:
  MappedPcm() = default;
  explicit MappedPcm(const std::filesystem::path& path);
  ~MappedPcm();
  MappedPcm(const MappedPcm&) = delete;
  MappedPcm& operator=(const MappedPcm&) = delete;

  bool ok() const { return view_.data != nullptr; }
  PcmView view() const { return view_; }

 private:
  void* base_ = nullptr;
  std::size_t bytes_ = 0;
  PcmView view_;
};

}  // namespace audiotest
