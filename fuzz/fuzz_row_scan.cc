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
#include "text/line_rules.h"

namespace darvelo {
namespace {

using fuzzing::check;

// How far a long table's rows go. Read on one thread, they stand from a few KiB before
// the end of the reader's first block to past it, after rows of one value that fill
// the table up to there: the scan reads them all, the reference rules only the first
// few dozen (see expectedOutcome), so a long table costs the fuzzer little more than a
// short one. Cut into slices, whose readers start at the
// slices and never reach a block's end, the rows are repeated over 8 KiB, so that every
// slice starts among them and guesses its quote state from them.
enum class Span { none, pastFirstBlock, overSlices };
constexpr std::size_t fillerEnd = inputBlockSize - (std::size_t{4} << 10);
constexpr std::size_t pastFirstBlock = inputBlockSize + (std::size_t{4} << 10);
constexpr std::size_t overSlices = std::size_t{8} << 10;
constexpr std::size_t fillingValueBytes = 1000;

// A table's rows of one value, then how often its rows stand one after another.
struct TableLayout {
  std::uint64_t filling = 0;
  std::size_t times = 1;
};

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

// The header line, the filling rows and the rows of a table laid out by `layout`.
std::string tableBytes(std::size_t columns, HeaderShape shape, const Dialect& dialect,
                       std::string_view rows, TableLayout layout) {
  std::string bytes = shape.byteOrderMark ? "\xEF\xBB\xBF" : "";
  const std::string separator(1, static_cast<char>(dialect.separator));
  const char* const headerEnd = shape.lfEnd ? "\n" : "\r\n";
  for (std::size_t k = 1; k <= columns; ++k) {
    bytes += "c" + std::to_string(k) + (k < columns ? separator : headerEnd);
  }
  // The filling rows end as the header does: a CR under LF line ends would send every
  // one of them down the exact readers' slow path.
  const char value = dialect.separator == 'a' ? 'b' : 'a';
  for (std::uint64_t k = 0; k < layout.filling; ++k) {
    bytes.append(fillingValueBytes, value).append(headerEnd);
  }
  for (std::size_t k = 0; k < layout.times; ++k) bytes.append(rows);
  return bytes;
}

// The layout of a table of `span` whose header line takes `headerBytes` bytes.
TableLayout layoutOf(Span span, std::size_t headerBytes, HeaderShape shape, std::size_t rowBytes) {
  if (span == Span::none || rowBytes == 0) return {};
  if (span == Span::overSlices) return {0, (overSlices - headerBytes) / rowBytes + 1};
  const std::size_t fillingRowBytes = fillingValueBytes + (shape.lfEnd ? 1 : 2);
  const std::uint64_t filling = (fillerEnd - headerBytes) / fillingRowBytes;
  const std::size_t rowsStart = headerBytes + filling * fillingRowBytes;
  return {filling, (pastFirstBlock - rowsStart) / rowBytes + 1};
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

// What the reference rules read in the table `layout` lays out, given the table with
// only the filling rows that the reading of its header line by the CR rules may run
// into (it decides the line ends): the others add only to the rows and the first column.
Outcome expectedOutcome(std::size_t columns, HeaderShape shape, const Dialect& dialect,
                        std::string_view rows, TableLayout layout) {
  constexpr std::uint64_t decidingRows = maxLineLength / fillingValueBytes + 2;
  const std::uint64_t unread = layout.filling > decidingRows ? layout.filling - decidingRows : 0;
  const std::string bytes =
      tableBytes(columns, shape, dialect, rows, {layout.filling - unread, layout.times});
  Outcome outcome = dialect.quotes ? referenceQuotedScan(bytes, columns, dialect)
                                   : referenceScan(bytes, columns, dialect);
  if (outcome.code == 0) {
    outcome.rows += unread;
    outcome.counts[1] += unread;
  }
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
  const HeaderShape shape{(data[1] & 1) != 0, (data[1] & 2) != 0};
  const std::string_view rows(reinterpret_cast<const char*>(data) + 4, size - 4);
  const std::size_t headerBytes = tableBytes(columns, shape, dialect, {}, {0, 0}).size();
  const TableLayout layout = layoutOf(span, headerBytes, shape, rows.size());
  const std::string bytes = tableBytes(columns, shape, dialect, rows, layout);
  const auto path = folder.path() / "table";
  fuzzing::writeFile(path, bytes);

  const Outcome expected = expectedOutcome(columns, shape, dialect, rows, layout);
  const Outcome got = fastScan(path.string(), bytes.size(), columns, dialect, plan);
  check(got.code == expected.code);
  if (expected.code == 0) check(got.counts == expected.counts && got.rows == expected.rows);
  return 0;
}
