// FieldSplitter, the emptiness test and the data-row count against the reference
// field rules. The first input byte gives the header count for the row count (its low
// six bits) and the separator (its high two: ";", ",", tab or 0xA7).
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "reference_rules.h"
#include "scan/row_count.h"
#include "text/field_splitter.h"

namespace darvelo {
namespace {

using fuzzing::check;

void checkSplitting(std::string_view line, const Dialect& dialect) {
  const std::vector<std::string_view> raw =
      reference::rawFields(line, static_cast<char>(dialect.separator));
  FieldSplitter splitter(line, dialect);
  std::string_view field;
  for (std::string_view rawField : raw) {
    check(splitter.nextField(field));
    const std::string expected = reference::cleanField(rawField);
    check(field == expected);
    check(cleanField(rawField) == expected);
    check(isEmptyField(rawField) == expected.empty());
  }
  check(!splitter.nextField(field));
  check(!splitter.nextField(field));
}

void checkRowCount(std::string_view row, const Dialect& dialect, std::size_t headerCount) {
  std::vector<std::uint64_t> counts(headerCount + 1, 7), expected(headerCount + 1, 7);
  int expectedCode = 0;
  std::size_t k = 0;
  for (std::string_view rawField :
       reference::rawFields(row, static_cast<char>(dialect.separator))) {
    ++k;
    if (reference::cleanField(rawField).empty()) continue;
    if (k > headerCount) {
      expectedCode = 9;
      break;
    }
    ++expected[k];
  }
  check(reference::failureCode([&] { countDataRow(row, dialect, counts); }) == expectedCode);
  check(counts == expected);
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
  constexpr unsigned char separators[] = {';', ',', '\t', 0xA7};
  const darvelo::Dialect dialect{separators[data[0] >> 6]};
  darvelo::checkSplitting(line, dialect);
  darvelo::checkRowCount(line, dialect, data[0] % 64);
  return 0;
}
