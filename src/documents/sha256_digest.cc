/*
 * Computes SHA-256 over a text held in memory and writes the digest in base64. sha256Base64 feeds
 * the bytes one by one into a 64-byte block; each full block goes through compress, which folds it
 * into the eight-word state. Padding takes the same path, so the last block needs no special case.
 * The state is local to the call, and its words wrap modulo 2^32 as the algorithm requires.
 */
#include "documents/sha256_digest.h"

#include <array>
#include <bit>
#include <cstdint>

namespace darvelo {
namespace {

// Fixed by the algorithm: round k adds entry k, so the order matters as much as the values.
constexpr std::array<std::uint32_t, 64> roundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

using State = std::array<std::uint32_t, 8>;
using Block = std::array<unsigned char, 64>;

void compress(State& state, const Block& block) {
  std::array<std::uint32_t, 64> w{};
  for (std::size_t k = 0; k < 16; ++k) {
    // Bytes are read big-endian, and widened before the shift so that it does not happen in a
    // signed int.
    w[k] = std::uint32_t{block[4 * k]} << 24 | std::uint32_t{block[4 * k + 1]} << 16 |
           std::uint32_t{block[4 * k + 2]} << 8 | std::uint32_t{block[4 * k + 3]};
  }
  for (std::size_t k = 16; k < 64; ++k) {
    const std::uint32_t s0 = std::rotr(w[k - 15], 7) ^ std::rotr(w[k - 15], 18) ^ (w[k - 15] >> 3);
    const std::uint32_t s1 = std::rotr(w[k - 2], 17) ^ std::rotr(w[k - 2], 19) ^ (w[k - 2] >> 10);
    // Each word needs words up to 16 places back, so the schedule must fill upwards.
    w[k] = w[k - 16] + s0 + w[k - 7] + s1;
  }
  State v = state;
  for (std::size_t k = 0; k < 64; ++k) {
    const std::uint32_t s1 = std::rotr(v[4], 6) ^ std::rotr(v[4], 11) ^ std::rotr(v[4], 25);
    const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + choice + roundConstants[k] + w[k];
    const std::uint32_t s0 = std::rotr(v[0], 2) ^ std::rotr(v[0], 13) ^ std::rotr(v[0], 22);
    const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    // The right side is built whole from the old values before v is overwritten.
    v = {t1 + s0 + majority, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
  }
  for (std::size_t k = 0; k < 8; ++k) state[k] += v[k];
}

std::string base64(const std::array<unsigned char, 32>& bytes) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    const std::size_t left = bytes.size() - k;
    const std::uint32_t group = std::uint32_t{bytes[k]} << 16 |
                                (left > 1 ? std::uint32_t{bytes[k + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[k + 2]} : 0);
    for (std::size_t sextet = 0; sextet < 4; ++sextet) {
      // With `left` bytes remaining, left + 1 characters carry data. The 32 bytes make ten full
      // groups and one of two bytes, which gives three letters and one '='.
      text += sextet <= left ? alphabet[group >> (18 - 6 * sextet) & 0x3F] : '=';
    }
  }
  return text;
}

}  // namespace

std::string sha256Base64(std::string_view bytes) {
  State state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  Block block{};
  std::size_t filled = 0;
  auto append = [&](unsigned char byte) {
    block[filled++] = byte;
    if (filled == block.size()) {
      compress(state, block);
      filled = 0;
    }
  };
  for (const char c : bytes) append(static_cast<unsigned char>(c));
  const std::uint64_t bitLength = std::uint64_t{bytes.size()} * 8;
  // Padding leaves exactly 8 bytes for the length. A 60-byte text has no room for that, so the
  // zeros run through the end of its block and on to byte 56 of a second one.
  append(0x80);
  while (filled != 56) append(0);
  for (int shift = 56; shift >= 0; shift -= 8) {
    // The eighth length byte fills the block and so triggers the last compress.
    append(static_cast<unsigned char>(bitLength >> shift));
  }
  std::array<unsigned char, 32> digest{};
  for (std::size_t k = 0; k < 32; ++k) {
    digest[k] = static_cast<unsigned char>(state[k / 4] >> (24 - 8 * (k % 4)));
  }
  return base64(digest);
}

}  // namespace darvelo
