// Looks through the header names for pairs that may name one column twice: names
// equal once lower-cased (kind 1), and names of equal length with the same letter
// sum and letter product (kind 2). The comparison hands its findings on as data;
// their writer puts them in the report and on the console.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_writer.h"
#include "documents/name_finding.h"

namespace darvelo {

// The product of (byte - 96) over a name, rounded to a 24-bit significand after
// every factor as single precision rounds, with an exponent that cannot overflow.
// The rounding after every factor decides which names count as similar: it makes
// long names with other exact products equal, and the same letters in another order
// can round apart. An exact product, or one rounded only at the end, would find
// other pairs and change the report, so the rounding stays as it is.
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

using FindingSink = std::function<void(const NameFinding&)>;

// Hands every finding to `found` in the order of the report: by the first column,
// then the second, kind 1 before kind 2; returns their number. Index 0 of
// `headerNames` is not a column.
std::uint64_t compareHeaderNames(const std::vector<std::string>& headerNames,
                                 const FindingSink& found);
// Writes "Fehleranalyse:", the line of every finding to the report and the console
// and "Keine Fehler!" when there is none; hands each finding to `alsoTo`, when given,
// once its lines are written. Returns the number of findings. Raises 5 when a
// finding text would exceed the text limit, before that finding is written.
std::uint64_t writeNameComparison(LineWriter& writer, const std::vector<std::string>& headerNames,
                                  const FindingSink& alsoTo = {});

}  // namespace darvelo
