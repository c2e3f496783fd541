// Fuzzes the reading of a per-recording offset file: any content gives an
// offset within [-2000, 2000], the first four bytes decide it, and an offset
// written reads back as written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/offset_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::int32_t offset = core::offsetFromFileBytes(bytes);
  if (offset < -core::kMaxOffsetMs || offset > core::kMaxOffsetMs) std::abort();
  if (size < 4 && offset != 0) std::abort();
  if (core::offsetFromFileBytes(bytes.substr(0, 4)) != offset) std::abort();
  if (core::offsetFromFileBytes(core::offsetFileBytes(offset)) != offset) std::abort();
  if (core::offsetFileBytes(offset).size() != 4) std::abort();
  // A stored value already in range is written back byte for byte.
  if (size >= 4 && offset != -core::kMaxOffsetMs && offset != core::kMaxOffsetMs &&
      core::offsetFileBytes(offset) != bytes.substr(0, 4)) {
    std::abort();
  }
  return 0;
}
