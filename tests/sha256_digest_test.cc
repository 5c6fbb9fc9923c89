/*
 * Checks sha256Base64 against known digests, written as the 44 characters of padded Base64 that 32
 * bytes give.
 */
#include "documents/sha256_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

// The published test messages, and lengths around the padding's block boundary.
TEST(Sha256Digest, KnownDigests) {
  // SHA-256 padding adds at least one marker byte and an 8-byte length: 55 + 9 = 64 fills one
  // block, 56 spills into a second, and 64 needs a whole further block.
  const struct {
    std::string message;
    std::string_view digest;
  } cases[] = {
      {"", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
      {"abc", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE="},
      {std::string(55, 'a'), "n0OQ+NMMLdkuyfCVtl4rmumwqSWlJY4kHJ8ekQ9zQxg="},
      {std::string(56, 'a'), "s1Q5pKxvCUi21vnjxq8PX1kM4g8b3nCQ73lwaG7Gc4o="},
      {std::string(64, 'a'), "/+BU/nrgy23GXDr5th1SCfQ5hR20PQulmXM33xVGaOs="},
      {std::string(1000000, 'a'), "zcduXJkU+5KBocfihNc+Z/GAmkiklyAOBG05zMcRLNA="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sha256Base64(c.message), c.digest) << c.message.size() << " bytes";
  }
}

}  // namespace
}  // namespace darvelo
