// Looks through the header names for pairs that may name one column twice: names
// equal once lower-cased (kind 1), and names of equal length with the same letter
// sum and letter product (kind 2). Findings go to the report and the console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/line_writer.h"

namespace darvelo {

// The product of (byte - 96) over a name, rounded to a 24-bit significand after
// every factor as single precision rounds, with an exponent that cannot overflow.
struct LetterProduct {
  float significand = 1;  // 0, or of magnitude in [1, 2)
  std::int64_t exponent = 0;
  void multiplyBy(int factor);
  bool operator==(const LetterProduct& other) const {
    return significand == other.significand && exponent == other.exponent;
  }
};

struct NameSignature {
  std::uint32_t letterSum = 0;
  LetterProduct letterProduct;
  bool operator==(const NameSignature&) const = default;
};

// Return the signature of an already lower-cased name.
NameSignature computeSignature(std::string_view loweredName);

// Writes "Fehleranalyse:", every finding in the order of i, then j, kind 1 before
// kind 2, and "Keine Fehler!" when there is none; returns the number of findings.
// Raises 5 when a finding text would exceed the text limit, before it is written.
std::uint64_t compareHeaderNames(LineWriter& writer, const std::vector<std::string>& headerNames);

}  // namespace darvelo
