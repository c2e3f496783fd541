#pragma once
// The two published algorithms that turn a digest into an offset file name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

// Standard base64 (A-Z a-z 0-9 + /) with "=" padding to a multiple of 4.
std::string base64Encode(std::span<const uint8_t> bytes);

// The ELF object-file hash of `text`, characters taken as unsigned bytes.
// The result is always below 0x10000000.
uint32_t elfHash(std::string_view text);

}  // namespace core
