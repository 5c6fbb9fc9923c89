#include "run/name_comparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

#include "files/channel_table.h"
#include "files/work_files.h"
#include "scan/column_tables.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

static_assert(maxHeaderCount <= 0xFFFF, "a finding's columns are 16 bits");

// A dense number for each name such that two names share it exactly when their
// keys are equal; index 0 is left out.
template <typename Key, typename KeyOf>
std::vector<std::uint32_t> denseIds(std::size_t count, KeyOf keyOf) {
  std::vector<Key> keys(count);
  for (std::size_t k = 1; k < count; ++k) keys[k] = keyOf(k);
  std::vector<std::size_t> order(count > 0 ? count - 1 : 0);
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::uint32_t> ids(count);
  std::uint32_t id = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && keys[order[k - 1]] < keys[order[k]]) ++id;
    ids[order[k]] = id;
  }
  return ids;
}

// The finding lines of the report and the console. A wide header of short names
// gives millions of findings over a few thousand column numbers: each number's text
// is made once, and one text's memory serves every line.
class FindingLines {
 public:
  FindingLines(LineWriter& writer, const std::vector<std::string>& headerNames)
      : writer_(writer), headerNames_(headerNames), columnText_(headerNames.size()) {
    for (std::size_t k = 1; k < headerNames.size(); ++k) {
      columnText_[k] = numberText(static_cast<double>(k));
    }
  }

  void write(const NameFinding& finding) {
    const std::string& a = headerNames_[finding.first];
    const std::string& b = headerNames_[finding.second];
    const std::string& i = columnText_[finding.first];
    const std::string& j = columnText_[finding.second];
    if (finding.kind != FindingKind::similar) {
      joinTextInto(text_, {"The Columns ", a, " (col.", i, ") and ", b, " (col.", j,
                           ") are identical, only lower/upper differences"});
    } else {
      joinTextInto(text_, {"The columns ", a, " (col.", i, ") and ", b, " (col.", j,
                           ") seems not too different."});
    }
    writer_.writeText(reportChannel, text_, ItemEnding::endLine);
    writer_.writeText(consoleTarget, text_, ItemEnding::endLine, TextOrigin::table);
  }

 private:
  LineWriter& writer_;
  const std::vector<std::string>& headerNames_;
  std::vector<std::string> columnText_;
  std::string text_;
};

}  // namespace

void LetterProduct::multiplyBy(int factor) {
  if (significand == 0) return;
  if (factor == 0) {
    significand = 0;
    exponent = 0;
    return;
  }
  // The product of a 24-bit significand and a small integer is exact in double, and
  // the conversion to float rounds it to nearest, ties to even.
  const float rounded = static_cast<float>(static_cast<double>(significand) * factor);
  int shift = 0;
  const float fraction = std::frexp(rounded, &shift);
  significand = std::ldexp(fraction, 1);
  exponent += shift - 1;
}

NameSignature computeSignature(std::string_view loweredName) {
  NameSignature signature;
  for (unsigned char c : loweredName) {
    signature.letterSum += c;
    signature.letterProduct.multiplyBy(static_cast<int>(c) - 96);
  }
  return signature;
}

std::uint64_t compareHeaderNames(const std::vector<std::string>& headerNames,
                                 const FindingSink& found) {
  const std::size_t count = headerNames.size();
  std::vector<std::string> lowered(count);
  std::vector<NameSignature> signatures(count);
  for (std::size_t k = 1; k < count; ++k) {
    lowered[k] = lowerCased(headerNames[k]);
    signatures[k] = computeSignature(lowered[k]);
  }
  using SignatureKey = std::tuple<std::size_t, std::uint32_t, float, std::int64_t>;
  const auto signatureGroup = denseIds<SignatureKey>(count, [&](std::size_t k) {
    const LetterProduct& p = signatures[k].letterProduct;
    return SignatureKey{lowered[k].size(), signatures[k].letterSum, p.significand, p.exponent};
  });
  const auto loweredId = denseIds<std::string>(count, [&](std::size_t k) { return lowered[k]; });

  // Members of each signature group in column order: every pair with equal
  // signatures, and only those, can give a finding.
  std::vector<std::vector<std::size_t>> groups(count);
  for (std::size_t k = 1; k < count; ++k) groups[signatureGroup[k]].push_back(k);

  std::uint64_t findingCount = 0;
  for (std::size_t i = 1; i + 1 < count; ++i) {
    const std::vector<std::size_t>& group = groups[signatureGroup[i]];
    const auto first = static_cast<std::uint16_t>(i);
    for (auto j = std::upper_bound(group.begin(), group.end(), i); j != group.end(); ++j) {
      const auto second = static_cast<std::uint16_t>(*j);
      if (loweredId[i] == loweredId[*j]) {
        ++findingCount;
        const bool sameBytes = headerNames[i] == headerNames[*j];
        found({first, second, sameBytes ? FindingKind::duplicate : FindingKind::caseOnly});
      }
      ++findingCount;
      found({first, second, FindingKind::similar});
    }
  }
  return findingCount;
}

std::uint64_t writeNameComparison(LineWriter& writer, const std::vector<std::string>& headerNames,
                                  const FindingSink& alsoTo) {
  writer.writeText(reportChannel, "Fehleranalyse:", ItemEnding::endLine);
  FindingLines lines(writer, headerNames);
  const std::uint64_t findingCount = compareHeaderNames(headerNames, [&](const NameFinding& f) {
    lines.write(f);
    if (alsoTo) alsoTo(f);
  });
  if (findingCount == 0) writer.writeText(reportChannel, "Keine Fehler!", ItemEnding::endLine);
  return findingCount;
}

}  // namespace darvelo
