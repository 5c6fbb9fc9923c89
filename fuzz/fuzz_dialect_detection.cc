// The dialect detection and its hint on any bytes: they end, keep the parts given and
// find only dialects a run can read. The first input byte chooses the parts given (its
// low three bits: separator, quotes, skip) and, by its high bit, a sample grown to the
// detection's bound by repeating the rest and taken as cut there, anywhere.
#include <string>

#include "dialect/dialect_detection.h"
#include "dialect/dialect_hint.h"
#include "fuzz_check.h"

namespace darvelo {
namespace {

using fuzzing::check;

void checkDetection(std::string_view sample, bool cut, const Dialect& given,
                    const DialectParts& parts) {
  const DetectedDialect found = detectDialect(sample, cut, given, parts);
  const Dialect& dialect = found.dialect;
  if (parts.separator) check(dialect.separator == given.separator);
  if (parts.quotes) check(dialect.quotes && dialect.quoteMark == given.quoteMark);
  if (parts.skip) check(dialect.skip == given.skip);
  check(dialect.separator != dialect.quoteMark || !dialect.quotes);
  check(dialect.escape == 0 || (dialect.quotes && dialect.escape != dialect.quoteMark));
  check(parts.skip || dialect.skip < 20);
  check(found.commonShare >= 0 && found.commonShare <= 1);
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace darvelo;
  std::string sample(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool cut = (data[0] & 0x80) != 0;
  if (cut && !sample.empty()) {
    while (sample.size() < detectionSampleLimit) sample += sample;
    sample.resize(detectionSampleLimit);
  }
  const DialectParts parts{
      .separator = (data[0] & 1) != 0, .quotes = (data[0] & 2) != 0, .skip = (data[0] & 4) != 0};
  const Dialect given{.separator = ',', .quotes = parts.quotes, .skip = 2u, .quoteMark = '\''};
  checkDetection(sample, cut, given, parts);
  dialectHint(sample, cut, data[0] % 8);
  return 0;
}
