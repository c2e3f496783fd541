#include "core/settings/md5.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings/offset_key.h"
#include "core/settings/offset_store.h"

namespace {

std::string hex(const std::array<uint8_t, 16>& d) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

struct Md5Case {
  std::string input;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, Rfc1321Suite) {
  for (const Md5Case& c : kRfc1321Suite) {
    EXPECT_EQ(hex(core::md5(c.input)), c.digest) << '"' << c.input << '"';
  }
}

// Feeding the same bytes in pieces of every awkward size (across the 56- and
// 64-byte padding boundaries) must not change the digest.
TEST(Md5, PiecewiseUpdatesMatchOneShot) {
  std::string data;
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>(i * 7 + 3));
  for (size_t total : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
    const std::string part = data.substr(0, total);
    const auto expected = core::md5(part);
    for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
      core::Md5 m;
      for (size_t at = 0; at < part.size(); at += piece) {
        m.update(part.data() + at, std::min(piece, part.size() - at));
      }
      EXPECT_EQ(hex(m.finish()), hex(expected)) << "total " << total << " piece " << piece;
    }
  }
  // One million 'a' characters, a long-message check value widely published.
  core::Md5 m;
  const std::string chunk(1000, 'a');
  for (int i = 0; i < 1000; ++i) m.update(chunk.data(), chunk.size());
  EXPECT_EQ(hex(m.finish()), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Base64, PaddingOfEachRemainder) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
  for (const Case& c : cases) {
    auto bytes = reinterpret_cast<const uint8_t*>(c.in.data());
    EXPECT_EQ(core::base64Encode({bytes, c.in.size()}), c.out) << c.in;
  }
}

TEST(ElfHash, ClearsTopNibble) {
  EXPECT_EQ(core::elfHash(""), 0u);
  EXPECT_EQ(core::elfHash("A"), 0x41u);
  EXPECT_EQ(core::elfHash("AB"), 0x41u * 16 + 0x42u);
  // Characters above 0x7F count as unsigned bytes, and long inputs stay
  // below 0x10000000.
  EXPECT_EQ(core::elfHash("\xff"), 0xffu);
  EXPECT_LT(core::elfHash(std::string(200, '\xff')), 0x10000000u);
}

// The whole key chain: content -> digest -> base64 -> ELF hash -> file name.
TEST(OffsetKey, KnownRecordings) {
  struct Case {
    std::optional<std::string> content;  // nullopt: unreadable (zero digest)
    const char* base64;
    const char* fileName;
  };
  const Case cases[] = {
      {"abc", "kAFQmDzST7DWlj99KOF/cg==", "45454733"},
      {"", "1B2M2Y8AsgTpgAmY7PhCfg==", "266472205"},
      {std::nullopt, "AAAAAAAAAAAAAAAAAAAAAA==", "16777821"},
  };
  for (const Case& c : cases) {
    const core::Digest d = c.content ? core::md5(*c.content) : core::Digest{};
    EXPECT_EQ(core::base64Encode(d), c.base64);
    EXPECT_EQ(core::offsetFileName(d), c.fileName);
  }
}

}  // namespace
