// The fast data-row scan (block path and parallel slices) against the reference byte
// and field rules, or under --quotes the quoted reading: the same fill counts, or the
// same first failure. The first input byte gives the header count, whether the table is
// long, whether it is read with --quotes and whether a scan on one thread reads through
// windows; the second gives the slice plan and the header line's shape (its line end, a
// byte order mark); the third is the separator where a table may have it, else ";"
// stands; the fourth gives the quote mark (" or ') and the escape byte (none or a
// backslash) under --quotes, and how a long table is long: its rows standing again past
// the reader's first block, read on one thread, or repeated over the slices; the rest
// are the data rows.
#include <cstdint>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "files/quoted_record_reader.h"
#include "fuzz_check.h"
#include "reference_rules.h"
#include "run/table_scan.h"
#include "scan/parallel_row_scan.h"
#include "scan/row_count.h"
#include "scratch_folder.h"

namespace darvelo {
namespace {

using fuzzing::check;

// How far a long table's rows go. Read on one thread, they stand again from a few KiB
// before the end of the reader's first block to past it, after rows of one value that
// fill the table up to there for far less than rows of every kind would cost both
// readings. Cut into slices, whose readers start at the slices and never reach a
// block's end, they are repeated over 8 KiB, so that every slice starts among them and
// guesses its quote state from them.
enum class Span { none, pastFirstBlock, overSlices };
constexpr std::size_t fillerEnd = inputBlockSize - (std::size_t{4} << 10);
constexpr std::size_t pastFirstBlock = inputBlockSize + (std::size_t{4} << 10);
constexpr std::size_t overSlices = std::size_t{8} << 10;

struct Outcome {
  int code = 0;
  std::vector<std::uint64_t> counts;
  std::uint64_t rows = 0;
};

// The header line ends with an LF or a CR LF, and may follow a byte order mark.
struct HeaderShape {
  bool lfEnd;
  bool byteOrderMark;
};

std::string tableBytes(std::size_t columns, HeaderShape shape, const Dialect& dialect,
                       std::string_view rows, Span span) {
  std::string bytes = shape.byteOrderMark ? "\xEF\xBB\xBF" : "";
  const std::string separator(1, static_cast<char>(dialect.separator));
  const char* const headerEnd = shape.lfEnd ? "\n" : "\r\n";
  for (std::size_t k = 1; k <= columns; ++k) {
    bytes += "c" + std::to_string(k) + (k < columns ? separator : headerEnd);
  }
  bytes.append(rows);
  if (span == Span::none || rows.empty()) return bytes;
  if (span == Span::pastFirstBlock) {
    // The filling rows end as the header does: a CR under LF line ends would send every
    // one of them down the exact readers' slow path.
    const char value = dialect.separator == 'a' ? 'b' : 'a';
    while (bytes.size() + 1002 <= fillerEnd) bytes.append(headerEnd).append(1000, value);
    bytes.append(headerEnd);
  }
  const std::size_t end = span == Span::pastFirstBlock ? pastFirstBlock : overSlices;
  while (bytes.size() < end) bytes.append(rows);
  return bytes;
}

// The table scan's reading: the header line, a first data row that must exist, then
// rows while the file has any byte left.
Outcome referenceScan(std::string_view bytes, std::size_t columns, const Dialect& dialect) {
  Outcome outcome{0, std::vector<std::uint64_t>(columns + 1)};
  reference::LineReader reader(bytes);
  std::string line;
  reader.readLine(line);
  do {
    outcome.code = reader.readLine(line);
    if (outcome.code != 0) return outcome;
    ++outcome.rows;
    const std::vector<std::string_view> fields =
        reference::rawFields(line, static_cast<char>(dialect.separator));
    for (std::size_t k = 1; k <= fields.size(); ++k) {
      if (reference::cleanField(fields[k - 1]).empty()) continue;
      if (k > columns) return {9, {}};
      ++outcome.counts[k];
    }
  } while (!reader.atEndOfFile());
  return outcome;
}

Outcome referenceQuotedScan(std::string_view bytes, std::size_t columns, const Dialect& dialect) {
  Outcome outcome{0, std::vector<std::uint64_t>(columns + 1)};
  const reference::Quoting quoting{static_cast<char>(dialect.separator),
                                   static_cast<char>(dialect.quoteMark),
                                   static_cast<char>(dialect.escape)};
  reference::LineReader reader(bytes, quoting);
  std::uint64_t line = 1 + reference::readQuotedRecord(reader, 1, quoting).lines;
  do {
    const reference::QuotedRecord record = reference::readQuotedRecord(reader, line, quoting);
    if (record.code != 0) return {record.code, {}};
    ++outcome.rows;
    line += record.lines;
    for (std::size_t k = 1; k <= record.fields.size(); ++k) {
      if (record.fields[k - 1].empty()) continue;
      if (k > columns) return {9, {}};
      ++outcome.counts[k];
    }
  } while (!reader.atEndOfFile());
  return outcome;
}

// The run's reading: the header and the first data row by `dialect` (under --quotes
// records), the rest by countRemainingRows.
Outcome fastScan(const std::string& path, std::uint64_t size, std::size_t columns,
                 const Dialect& dialect, const SlicePlan& plan) {
  Outcome outcome{0, std::vector<std::uint64_t>(columns + 1)};
  platform::FileHandle handle = platform::invalidHandle;
  check(platform::openForReading(path, handle) == platform::Fault::none);
  InputFile input(handle);
  outcome.code = reference::failureCode([&] {
    decideLineRules(input, dialect);
    const std::uint64_t firstLine = readHeaderFields(input, dialect, [](std::string_view) {});
    std::uint64_t nextLine = firstLine + 1;
    if (dialect.quotes) {
      QuotedRecordReader reader(dialect);
      nextLine = firstLine + reader.readRecord(input, firstLine);
      countDataValues(reader.fields(), outcome.counts, firstLine);
    } else {
      std::string row;
      input.readLine(row, firstLine);
      countDataRow(row, dialect, outcome.counts, firstLine);
    }
    ScanProgress progress(size);
    outcome.rows =
        1 + countRemainingRows({input, size}, dialect, {outcome.counts, nextLine}, progress, plan);
  });
  return outcome;
}

// A table's separator is any byte but ", the quote mark and escape byte of `dialect`,
// CR, LF, NUL and 26.
unsigned char separatorOf(unsigned char byte, const Dialect& dialect) {
  constexpr std::string_view never{"\"\r\n\0\x1A", 5};
  const bool refused = never.find(static_cast<char>(byte)) != std::string_view::npos ||
                       byte == dialect.quoteMark || byte == dialect.escape;
  return refused ? defaultSeparator : byte;
}

}  // namespace
}  // namespace darvelo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace darvelo;
  if (size < 4) return 0;
  static const fuzzing::ScratchFolder folder("rows");
  const std::size_t columns = 1 + data[0] % 70;
  // A scan on one thread (one thread, a small table, or the slice a failure leaves)
  // reads through windows of two pages or through the buffer.
  SlicePlan plan{1 + data[1] % 4u, 1 + data[1] * 8u, 1 + data[1] % 5u,
                 (data[0] & 8) != 0 ? 2 * platform::viewAlignment() : 0};
  const Span span = (data[0] & 0xF0) != 0xF0 ? Span::none
                    : (data[3] & 4) == 0     ? Span::pastFirstBlock
                                             : Span::overSlices;
  if (span == Span::pastFirstBlock) plan.threads = 1;
  Dialect dialect{.quotes = (data[0] & 4) != 0,
                  .quoteMark = static_cast<unsigned char>((data[3] & 1) != 0 ? '\'' : '"'),
                  .escape = static_cast<unsigned char>((data[3] & 2) != 0 ? '\\' : 0)};
  dialect.separator = separatorOf(data[2], dialect);
  const std::string bytes = tableBytes(columns, {(data[1] & 1) != 0, (data[1] & 2) != 0}, dialect,
                                       {reinterpret_cast<const char*>(data) + 4, size - 4}, span);
  const auto path = folder.path() / "table";
  fuzzing::writeFile(path, bytes);

  const Outcome expected = dialect.quotes ? referenceQuotedScan(bytes, columns, dialect)
                                          : referenceScan(bytes, columns, dialect);
  const Outcome got = fastScan(path.string(), bytes.size(), columns, dialect, plan);
  check(got.code == expected.code);
  if (expected.code == 0) check(got.counts == expected.counts && got.rows == expected.rows);
  return 0;
}
