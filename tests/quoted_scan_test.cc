// The data-row scan under --quotes (block path, exact reader, slices) against the
// byte-at-a-time reference of the quoted reading: the same counts and rows, or the
// same first failure, on seeded tables of quoted values with separators, doubled
// quote marks and line ends inside, and of every record the block path must leave to
// the exact reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/quoted_record_reader.h"
#include "reference_rules.h"
#include "run/table_scan.h"
#include "scan/parallel_row_scan.h"
#include "scan/quoted_block_scan.h"
#include "scan/row_block_scan.h"
#include "scan/row_count.h"
#include "test_support.h"

namespace darvelo {
namespace {

using namespace std::string_literals;
using test::nothingRaised;

using test::ScanOutcome;

// The table read by the reference: its header, one data row at least, then records
// to the end, counted as the run counts them.
ScanOutcome referenceScan(const std::string& data, const Dialect& dialect) {
  const reference::Quoting quoting = test::quotingOf(dialect);
  reference::LineReader lines(data, quoting);
  ScanOutcome outcome;
  const reference::QuotedRecord header = reference::readQuotedRecord(lines, 1, quoting);
  if (header.code != 0) return {{header.code, {header.line, header.field}}, {}, 0};
  outcome.counts.assign(header.fields.size() + 1, 0);
  std::uint64_t line = 1 + header.lines;
  do {
    const reference::QuotedRecord record = reference::readQuotedRecord(lines, line, quoting);
    if (record.code != 0) return {{record.code, {record.line, record.field}}, {}, 0};
    for (std::size_t k = 1; k <= record.fields.size(); ++k) {
      if (record.fields[k - 1].empty()) continue;
      if (k >= outcome.counts.size()) return {{9, {line, k}}, {}, 0};
      ++outcome.counts[k];
    }
    ++outcome.rows;
    line += record.lines;
  } while (!lines.atEndOfFile());
  return outcome;
}

// The same by the run's scan, the rows after the first by countRemainingRows.
ScanOutcome fastScan(const std::string& path, const Dialect& dialect, const SlicePlan& plan) {
  platform::FileHandle handle;
  EXPECT_EQ(platform::openForReading(path, handle), platform::Fault::none) << path;
  InputFile input(handle);
  decideLineRules(input, dialect);
  std::uint64_t size = 0;
  platform::fileSize(input.handle(), size);
  ScanOutcome outcome;
  outcome.failure = test::failureRaisedBy([&] {
    std::size_t columns = 0;
    const std::uint64_t firstLine =
        readHeaderFields(input, dialect, [&](std::string_view) { ++columns; });
    outcome.counts.assign(columns + 1, 0);
    QuotedRecordReader reader(dialect);
    const std::uint64_t nextLine = firstLine + reader.readRecord(input, firstLine);
    countDataValues(reader.fields(), outcome.counts, firstLine);
    ScanProgress progress(size);
    outcome.rows =
        1 + countRemainingRows({input, size}, dialect, {outcome.counts, nextLine}, progress, plan);
  });
  return outcome;
}

// Seeded tables of mostly quoted values: some hold a separator, a doubled quote mark
// or a line end; some records are irregular (a blank before the opening quote mark,
// bytes after the closing one, a quote mark inside an unquoted value), some hold the
// bytes of the line rules (NUL, a lone CR or LF, byte 26), some a value past the last
// column, a quote left open, or a value near the text limit. Backslashes stand
// before quote marks, backslashes and other bytes, inside quoted values and out. The
// table is written with `"` and `\\`, then each becomes the dialect's quote mark and
// escape byte (where it has one). `plainlyQuoted`: a separator or a line end inside a
// quoted value is rare, as in most tables.
class QuotedTableMaker {
 public:
  QuotedTableMaker(unsigned seed, bool lfLines, const Dialect& dialect, bool plainlyQuoted = false)
      : random_(seed),
        lineEnd_(lfLines ? "\n" : "\r\n"),
        dialect_(dialect),
        plainlyQuoted_(plainlyQuoted) {}

  std::string table(int columns, int rows) {
    const char separator = static_cast<char>(dialect_.separator);
    std::string text;
    for (int k = 0; k < columns; ++k) text += (k > 0 ? std::string(1, separator) : "") + "\"h\"";
    text += lineEnd_;
    for (int row = 0; row < rows; ++row) {
      const bool odd = random_() % 40 == 0;
      const int fields = odd ? columns + static_cast<int>(random_() % 3) - 1 : columns;
      for (int k = 0; k < fields; ++k) {
        if (k > 0) text += separator;
        text += odd && random_() % 3 == 0 ? oddValue() : value();
      }
      text += lineEnd_;
    }
    for (char& byte : text) {
      if (byte == '"')
        byte = static_cast<char>(dialect_.quoteMark);
      else if (byte == '\\' && dialect_.escape != 0)
        byte = static_cast<char>(dialect_.escape);
    }
    return text;
  }

 private:
  std::string value() {
    auto kind = random_() % 15;
    while (plainlyQuoted_ && (kind == 2 || kind == 4 || kind >= 12) && random_() % 100 != 0) {
      kind = random_() % 15;
    }
    switch (kind) {
      case 0: return "";
      case 1: return "\"\"";
      case 2: return "\"a" + std::string(1, static_cast<char>(dialect_.separator)) + "b\"";
      case 3: return "\"a\"\"b\"";
      case 4: return "\"a" + lineEnd_ + "b\"";
      case 5: return "\"  \"";
      case 6: return "\"\"\"\"";
      case 7: return "wert";
      case 12: return "\"a\\\"b\"";
      case 13: return random_() % 2 == 0 ? "\"a\\\\\"" : "\"\\\\\\\"\"";
      case 14: return random_() % 2 == 0 ? "\"a\\b\"" : "\"\\\"\"\"\"";
      default: return "\"Wert " + std::to_string(random_() % 1000) + "\"";
    }
  }
  std::string oddValue() {
    switch (random_() % 18) {
      case 0: return " \"x\"";
      case 1: return "\"x\" y";
      case 2: return "a\"b";
      case 3: return "\"a\0b\""s;
      case 4: return "\"a\rb\"";
      case 5: return "\"a\nb\"";
      case 6: return "a\rb";
      case 7: return "a\nb";
      case 8: return longValue();
      case 9: return random_() % 8 == 0 ? "\"open" : "\"\"x";
      case 10: return random_() % 8 == 0 ? "\x1A" : "\"\"\"";
      case 11: return "\"\" ";
      case 12: return "\"a\\" + lineEnd_ + "\"";  // a backslash before a line end
      case 13: return "a\\\"b";                   // and outside quoted values
      case 14: return "\\\"a\"";
      case 15: return "\"a\"\\\"";
      case 16: return "\"\\\"";  // closed without escapes, open with them
      default: return " ";
    }
  }

  // A quoted value of two lines near the text limit, built by appending: GCC 12 at -O2
  // warns falsely of an overlapping copy for a literal added to a string.
  std::string longValue() {
    std::string text = "\"";
    text.append(16000 + random_() % 2000, 'x');
    text += lineEnd_;
    text.append(16000 + random_() % 2000, 'y');
    text += '"';
    return text;
  }

  std::mt19937 random_;
  std::string lineEnd_;
  Dialect dialect_;
  bool plainlyQuoted_;
};

// The quoted dialect of `seed`: the separator, and now and then another quote mark or
// a backslash escape, or both.
Dialect quotedDialectOf(unsigned seed) {
  const char separator = seed % 5 == 0 ? ',' : seed % 7 == 0 ? '\t' : ';';
  return {.separator = static_cast<unsigned char>(separator),
          .quotes = true,
          .quoteMark = static_cast<unsigned char>(seed % 3 == 1 ? '\'' : '"'),
          .escape = static_cast<unsigned char>(seed % 4 == 3 ? '\\' : 0)};
}

// Slices, one thread through the buffer, one thread through windows of two pages (records
// across a window's end), and the plan of a run.
std::vector<SlicePlan> plansFor(std::uint64_t minSliceBytes) {
  return {SlicePlan{4, minSliceBytes, 8}, SlicePlan{1, minSliceBytes, 1, 0},
          SlicePlan{1, minSliceBytes, 1, 2 * platform::viewAlignment()}, SlicePlan{}};
}

class QuotedScanTest : public test::ScratchDirectory {};

TEST_F(QuotedScanTest, GeneratedTablesGiveTheCountsAndFailuresOfTheReference) {
  constexpr unsigned tables = 400;
  int failures = 0;
  for (unsigned seed = 1; seed <= tables; ++seed) {
    const Dialect dialect = quotedDialectOf(seed);
    // Every other pair of seeds goes mostly by the plain block path, which hands the
    // rows it cannot take to the quoted one and back.
    QuotedTableMaker maker(seed, seed % 2 == 1, dialect, seed % 4 >= 2);
    const int columns = 1 + static_cast<int>(seed % 9) + (seed % 11 == 0 ? 60 : 0);
    const int rows = seed % 10 == 0 ? 20000 / columns : static_cast<int>(seed % 300);
    const std::string data = maker.table(columns, rows);
    test::writeFile("t.csv", data);
    const ScanOutcome reference = referenceScan(data, dialect);
    failures += reference.failure.code != nothingRaised;
    for (const SlicePlan& plan : plansFor(16 + seed % 200)) {
      ASSERT_EQ(fastScan("t.csv", dialect, plan), reference)
          << "seed " << seed << ", " << plan.threads << " threads, slices from "
          << plan.minSliceBytes << " bytes, " << ::testing::PrintToString(data.substr(0, 200));
    }
  }
  EXPECT_GT(failures, tables / 10);
  EXPECT_LT(failures, tables * 9 / 10);
}

// Slices planned a few bytes apart start inside quoted values, next to doubled quote
// marks and line ends inside values, next to quote marks inside unquoted fields, which
// turn a plain parity count wrong for the rest of the table, and right after escaped
// quote marks, which do the same.
TEST_F(QuotedScanTest, SlicesSplitInsideQuotedValuesAndNextToQuoteMarks) {
  for (const Dialect& dialect : {Dialect{.quotes = true}, Dialect{.separator = ',', .quotes = true},
                                 Dialect{.quotes = true, .escape = '\\'}}) {
    const auto bySeparator = [&](std::string text) {
      std::replace(text.begin(), text.end(), ';', static_cast<char>(dialect.separator));
      return text;
    };
    const std::string doubled = dialect.escape != 0 ? "\"x\\\"\r\n;\\\\\"" : "\"x\"\"y\"";
    const std::string regular =
        bySeparator("\"a;b\r\n c\";" + doubled + ";\"\"\"\";v\r\n\"\";\"\r\n\";;\"z\"\r\n");
    const std::string irregular = bySeparator("ab\"c;\"d\r\n\"e\" f;\"g\"\r\n");
    std::string table = bySeparator("h1;h2;h3;h4\r\n");
    for (int i = 0; i < 30; ++i) table += regular;
    for (const std::string& data : {table, table + irregular + table.substr(13),
                                    table + bySeparator("1;2;3;4;5\r\n") + regular}) {
      test::writeFile("t.csv", data);
      const ScanOutcome reference = referenceScan(data, dialect);
      for (const SlicePlan& plan :
           {SlicePlan{8, 1, 64}, SlicePlan{7, 1, 37}, SlicePlan{3, 2, 50}}) {
        EXPECT_EQ(fastScan("t.csv", dialect, plan), reference)
            << plan.threads << " threads, " << ::testing::PrintToString(regular);
      }
    }
  }
}

// A quoted value of many lines in the middle of the table, over one slice target or
// several: the slices whose starts are guessed inside it read its lines as rows of
// their own, some regular, and the counts must still be those of the reference, as
// must a failure after it.
TEST_F(QuotedScanTest, SlicesGuessedInsideAValueOfManyLinesAreCountedAgain) {
  const std::string rows = [] {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "\"a\";b;;\"d\"\r\n";
    return text;
  }();
  const auto valueOf = [](int lines, const std::string& line) {
    std::string value = "\"";
    for (int i = 0; i < lines; ++i) value += line;
    return value + "\"";
  };
  for (const std::string& middle :
       {"1;" + valueOf(200, "x;\"\"y\"\";z;w\r\n") + ";3;4\r\n",
        "1;2;3;" + valueOf(1500, "p;q\r\n") + "\r\n",
        "\"\";" + valueOf(60, "\"\"a\"\"\r\n") + ";;\r\n" + rows + "1;2;3;4;5\r\n"}) {
    const std::string data = "h1;h2;h3;h4\r\n" + rows + middle + rows + rows;
    test::writeFile("t.csv", data);
    const Dialect dialect{.quotes = true};
    const ScanOutcome reference = referenceScan(data, dialect);
    for (const SlicePlan& plan : {SlicePlan{4, 512, 8}, SlicePlan{3, 1000, 5}}) {
      EXPECT_EQ(fastScan("t.csv", dialect, plan), reference) << plan.threads << " threads";
    }
  }
}

// By the CR rules a line may start with an LF, which is data and no blank: a quote
// mark after it opens no quoted value, whether the line is the table's last, inside a
// block of rows or at a slice's start (right after a CR LF line end).
TEST_F(QuotedScanTest, AQuoteMarkAfterALineLeadingLfOpensNothing) {
  std::string rows;
  for (int i = 0; i < 300; ++i) rows += "\"a\";b\r\n";
  for (const std::string& led : {"\n\"a;b\"\r"s, "\n\"\r\"x\";y\r"s, "\n\"\r\"\"\r"s}) {
    for (const std::string& data :
         {"h1;h2\rx\r\n" + led, "h1;h2\rx\r\n" + led + "y\r", "h1;h2\r" + rows + led + rows,
          "h1;h2\r" + rows + led + rows + led + rows}) {
      test::writeFile("t.csv", data);
      const Dialect dialect{.quotes = true};
      const ScanOutcome reference = referenceScan(data, dialect);
      for (unsigned minSlice = 1; minSlice < 120; minSlice += 7) {
        for (const SlicePlan& plan : plansFor(minSlice)) {
          EXPECT_EQ(fastScan("t.csv", dialect, plan), reference)
              << ::testing::PrintToString(led) << ", " << data.size() << " bytes, " << plan.threads
              << " threads, slices from " << minSlice << " bytes";
        }
      }
    }
  }
}

// The bytes an escape byte stands before, found a block at a time, are those of pairing
// each run of escape bytes from its start, byte by byte, also for runs across blocks.
TEST(EscapedBytes, PairRunsOfEscapeBytesFromTheirStartAcrossBlocks) {
  std::mt19937_64 random(29);
  for (int round = 0; round < 2000; ++round) {
    const unsigned density = 1 + static_cast<unsigned>(random() % 8);
    std::vector<bool> escapes(64 * (1 + random() % 4));
    for (auto&& escape : escapes) escape = random() % density != 0;
    std::vector<bool> expected(escapes.size());
    for (std::size_t i = 1; i < escapes.size(); ++i) {
      expected[i] = escapes[i - 1] && !expected[i - 1];
    }
    bool carry = false;
    for (std::size_t block = 0; block < escapes.size(); block += 64) {
      std::uint64_t bits = 0;
      for (unsigned i = 0; i < 64; ++i) bits |= std::uint64_t{escapes[block + i]} << i;
      const std::uint64_t escaped = escapedBytes(bits, carry);
      for (unsigned i = 0; i < 64; ++i) {
        ASSERT_EQ((escaped >> i & 1) != 0, expected[block + i]) << round << ", byte " << block + i;
      }
    }
  }
}

// The three byte classifiers, and the record-at-a-time counter where the processor
// has it, count the same records in the same buffer, or raise the same failure.
TEST_F(QuotedScanTest, EveryClassifierCountsAlike) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    const Dialect dialect = quotedDialectOf(seed);
    QuotedTableMaker maker(seed, seed % 2 == 0, dialect);
    const std::string table = maker.table(seed % 3 == 0 ? 70 : 5, 200);
    std::vector<unsigned char> buffer(table.size() + 130, 0);
    std::copy(table.begin(), table.end(), buffer.begin() + 1);
    const unsigned char* const from = buffer.data() + 1;
    const RowEnds ends = seed % 2 == 0 ? RowEnds::lf : RowEnds::cr;
    std::vector<RegularRecords> results;
    std::vector<std::vector<std::uint64_t>> counts;
    std::vector<test::Raised> failures;
    for (const ByteClassifier classifier :
         {ByteClassifier::fastest, ByteClassifier::baseline, ByteClassifier::plain}) {
      counts.emplace_back(seed % 3 == 0 ? 72 : 7, 0);
      failures.push_back(test::failureRaisedBy([&] {
        results.push_back(countRegularRecords({from, from + table.size(), ends}, dialect,
                                              {counts.back(), 1}, classifier));
      }));
      results.resize(counts.size(), RegularRecords{nullptr, 0, 0, true});
    }
    for (std::size_t k = 1; k < results.size(); ++k) {
      EXPECT_EQ(failures[k], failures[0]) << seed;
      if (failures[0].code != nothingRaised) continue;
      EXPECT_EQ(results[k].next, results[0].next) << seed;
      EXPECT_EQ(results[k].records, results[0].records) << seed;
      EXPECT_EQ(results[k].linesInValues, results[0].linesInValues) << seed;
      EXPECT_EQ(counts[k], counts[0]) << seed;
    }
  }
}

// The plain block path under --quotes stops at the first row whose quote marks
// the quoted reading may read otherwise, and takes every row before it; by the CR
// rules and by the LF rules, the row at a block's start and across blocks.
TEST_F(QuotedScanTest, PlainBlockPathStopsAtTheFirstRowQuotedOtherwise) {
  if (!countsInOnePass()) GTEST_SKIP() << "the plain block path serves --quotes on AVX2 only";
  struct Case {
    std::string row;
    bool readsAlike;
  };
  const std::vector<Case> cases = {
      {"\"a\";\"\";\" \";\"b c\"", true},
      {"x;\"\";", true},
      {"\"a\";\"b\"\"c\";d;e", false},  // a doubled quote mark, left to the quoted reading
      {"\"a;b\";c;d;e", false},         // a separator inside quote marks
      {"\"a<end>b\";c;d;e", false},     // a line end inside them
      {"a; \"b\";c;d", false},          // a blank before the opening quote mark
      {"a;\"b\" ;c;d", false},          // a blank after the closing one
      {"a;b\"c;d;e", false},            // a quote mark inside an unquoted value
      {"a;\"b\"c;d;e", false},          // a byte after the closing quote mark
      {"a\";\"b;c;d", false},           // quote marks last and first in their fields
      {"a;\"b\"\";d", false},           // a value left open to the line end
      {"\"\"\";b;c;d", false},          // the same from the row's start
  };
  const Dialect apostrophe{.quotes = true, .quoteMark = '\''};
  const Dialect backslash{.quotes = true, .escape = '\\'};
  const std::vector<std::pair<Dialect, Case>> otherCases = {
      {apostrophe, {"'a';'';' ';'b c'", true}},
      {apostrophe, {"\"a\";\"\";x;\"", true}},  // " is a byte like others
      {apostrophe, {"'a;b';c;d;e", false}},
      {apostrophe, {"'a''b';c;d;e", false}},
      {backslash, {"\"a\\b\";\"\\\\x\";c;d", true}},  // escapes before no quote mark
      {backslash, {"\"a\\\"\";b;c;d", false}},        // an escaped quote mark
      {backslash, {"\"\\\";x;y;z", false}},           // closed only without escapes
      {backslash, {"\"a\\\\\";b;c;d", false}},        // an escaped escape byte
  };
  std::vector<std::pair<Dialect, Case>> all;
  for (const Case& c : cases) all.push_back({{.quotes = true}, c});
  all.insert(all.end(), otherCases.begin(), otherCases.end());
  for (const bool lfLines : {false, true}) {
    const std::string lineEnd = lfLines ? "\n" : "\r\n";
    const RowEnds ends = lfLines ? RowEnds::lf : RowEnds::cr;
    for (const auto& [dialect, c] : all) {
      std::string row = c.row;
      if (const std::size_t at = row.find("<end>"); at != std::string::npos) {
        row.replace(at, 5, lineEnd);
      }
      for (const std::size_t before : {0, 1, 3, 40}) {
        std::string table;
        for (std::size_t k = 0; k < before; ++k) table += "\"v\";w;\"\";x" + lineEnd;
        const std::size_t rowStart = table.size();
        table += row + lineEnd + "\"v\";w;;" + lineEnd;
        std::vector<unsigned char> buffer(table.size() + 130, 0);
        std::copy(table.begin(), table.end(), buffer.begin() + 1);
        const unsigned char* const from = buffer.data() + 1;
        std::vector<std::uint64_t> counts(7, 0);
        const CleanRows taken =
            countPlainlyQuotedRows({from, from + table.size(), ends}, dialect, {counts, 2});
        const std::size_t rows = c.readsAlike ? before + 2 : before;
        EXPECT_EQ(taken.rows, rows) << ::testing::PrintToString(row) << " after " << before;
        EXPECT_EQ(taken.next - from, c.readsAlike ? table.size() : rowStart)
            << ::testing::PrintToString(row) << " after " << before;
        // The rows taken leave their counts, the row stopped at none.
        EXPECT_EQ(counts[1], rows) << ::testing::PrintToString(row) << " after " << before;
      }
    }
  }
}

}  // namespace
}  // namespace darvelo
