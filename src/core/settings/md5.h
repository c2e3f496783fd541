#pragma once
// MD5 message digest (RFC 1321).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace core {

class Md5 {
 public:
  Md5();
  void update(const void* data, size_t size);
  // Finishes the digest; the object must not be updated afterwards.
  std::array<uint8_t, 16> finish();

 private:
  void blocks(const uint8_t* p, size_t count);  // `count` 64-byte blocks
  uint32_t state_[4];
  uint64_t totalBytes_ = 0;
  uint8_t pending_[64];
  size_t pendingSize_ = 0;
};

std::array<uint8_t, 16> md5(std::string_view bytes);

}  // namespace core
