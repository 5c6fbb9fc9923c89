// The dialect detection and its hint on any bytes: they end, keep the parts given and
// find only dialects a run can read. The first input byte chooses the parts given (its
// low three bits: separator, quotes, skip) and, by its high bit, a sample taken as cut,
// made of the rest by its next four bits. Detection reads any sample up to its bound
// alike and its cost grows with the lines it reads, so only a few samples are grown
// long: past the lines detection scores, or past a line's limit.
#include <string>
#include <utility>

#include "dialect/dialect_detection.h"
#include "dialect/dialect_hint.h"
#include "fuzz_check.h"
#include "text/line_rules.h"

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

// The cut sample that bits 3 to 6 of `mode` make of `rest`: mostly `rest` as it is;
// for one in sixteen `rest` repeated up to 16 KiB, past the lines detection scores when
// they are short; for one in sixteen its last byte repeated to about a line's limit
// (within 128 bytes, by the length of `rest`), as in a table with a long line or a
// wide header.
std::string cutSample(std::string rest, unsigned mode) {
  const unsigned choice = (mode >> 3) & 15;
  if (rest.empty() || choice < 14) return rest;
  if (choice == 15) return rest.append(maxLineLength + 1 - rest.size() % 128, rest.back());
  const std::size_t length = std::size_t{16} << 10;
  while (rest.size() < length) rest += rest;
  rest.resize(length);
  return rest;
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace darvelo;
  std::string sample(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool cut = (data[0] & 0x80) != 0;
  if (cut) sample = cutSample(std::move(sample), data[0]);
  const DialectParts parts{
      .separator = (data[0] & 1) != 0, .quotes = (data[0] & 2) != 0, .skip = (data[0] & 4) != 0};
  const Dialect given{.separator = ',', .quotes = parts.quotes, .skip = 2u, .quoteMark = '\''};
  checkDetection(sample, cut, given, parts);
  dialectHint(sample, cut, data[0] % 8);
  return 0;
}
