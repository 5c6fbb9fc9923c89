// The fast data-row scan (block path and parallel slices) against the reference
// reading of one row after another with readLine, atEndOfFile and countDataRow: the
// same counts, or the same first failure, on generated tables full of the odd bytes
// of the line rules and on the real tables of the shared folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/work_files.h"
#include "run/table_scan.h"
#include "scan/mapped_windows.h"
#include "scan/parallel_row_scan.h"
#include "scan/row_block_scan.h"
#include "scan/row_count.h"
#include "scan/row_scan.h"
#include "test_support.h"
#include "text/field_splitter.h"

namespace darvelo {
namespace {

using namespace std::string_view_literals;
using test::codeRaisedBy;
using test::nothingRaised;

using test::ScanOutcome;

// The input of `path`, read by the line rules its header line decides.
std::unique_ptr<InputFile> openTable(const std::string& path) {
  platform::FileHandle handle;
  EXPECT_EQ(platform::openForReading(path, handle), platform::Fault::none) << path;
  auto input = std::make_unique<InputFile>(handle);
  input->decideLineRules();
  return input;
}

int headerCountOf(const std::string& path, const Dialect& dialect = {}) {
  const std::unique_ptr<InputFile> input = openTable(path);
  std::string header;
  // A table whose header line cannot be read fails the same way for both scans.
  if (codeRaisedBy([&] { input->readLine(header); }) != nothingRaised) return 1;
  int count = 0;
  FieldSplitter splitter(header, dialect);
  for (std::string_view field; splitter.nextField(field);) ++count;
  return count;
}

constexpr std::uint64_t firstRestLine = 3;

// Reads the header line and the first data row as the table scan does, then hands
// the rest, from line 3, to `countRest`, which returns its number of rows.
template <typename CountRest>
ScanOutcome scanTable(const std::string& path, int headerCount, const Dialect& dialect,
                      CountRest&& countRest) {
  ScanOutcome outcome;
  outcome.counts.assign(static_cast<std::size_t>(headerCount) + 1, 0);
  const std::unique_ptr<InputFile> input = openTable(path);
  std::uint64_t size = 0;
  platform::fileSize(input->handle(), size);
  outcome.failure = test::failureRaisedBy([&] {
    std::string row;
    input->readLine(row, 1);
    input->readLine(row, 2);
    countDataRow(row, dialect, outcome.counts, 2);
    outcome.rows = 1 + countRest(*input, size, outcome.counts);
  });
  return outcome;
}

ScanOutcome referenceScan(const std::string& path, int headerCount, const Dialect& dialect = {}) {
  return scanTable(path, headerCount, dialect, [&](InputFile& input, std::uint64_t, auto& counts) {
    std::string row;
    std::uint64_t line = firstRestLine;
    for (; !input.atEndOfFile(); ++line) {
      input.readLine(row, line);
      countDataRow(row, dialect, counts, line);
    }
    return line - firstRestLine;
  });
}

ScanOutcome fastScan(const std::string& path, int headerCount, const SlicePlan& plan,
                     const Dialect& dialect = {}) {
  return scanTable(
      path, headerCount, dialect, [&](InputFile& input, std::uint64_t size, auto& counts) {
        ScanProgress progress(size);
        return countRemainingRows({input, size}, dialect, {counts, firstRestLine}, progress, plan);
      });
}

// Windows of two pages: rows across a window's end, and the buffer taking what the
// windows cannot, come up in small tables.
const std::size_t smallWindowBytes = 2 * platform::viewAlignment();

// Many small slices on several threads, one thread reading through the buffer alone
// and one through small windows, and the plan of the run itself.
std::vector<SlicePlan> plansFor(std::uint64_t minSliceBytes) {
  return {SlicePlan{4, minSliceBytes, 8}, SlicePlan{1, minSliceBytes, 1, 0},
          SlicePlan{1, minSliceBytes, 1, smallWindowBytes}, SlicePlan{}};
}

// The line ends and the start of a generated table: CR LF tables, LF tables (whose
// header line ends with an LF), and either with a byte order mark; and its separator.
struct TableShape {
  bool lfLines = false;
  bool byteOrderMark = false;
  bool fullRows = false;  // most rows hold one value for each column
  unsigned char separator = defaultSeparator;
};

// Seeded tables of a few columns whose rows mix every byte the line rules treat
// specially: CR alone, LF CR, lone LF, NUL, byte 26, over-long lines, values past the
// last column, fields of quote marks and blanks, and no final line end. Under another
// separator, ";" and the other separators come in as data (under a blank, mostly in
// place of the values' blanks).
class TableMaker {
 public:
  explicit TableMaker(unsigned seed, TableShape shape = {}) : random_(seed), shape_(shape) {}

  std::string table(int columns, int rows) {
    std::string text = shape_.byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (int k = 1; k <= columns; ++k) {
      text.append("c").append(std::to_string(k)).push_back(static_cast<char>(shape_.separator));
    }
    text.pop_back();
    text += shape_.lfLines ? "\n" : "\r\n";
    for (int r = 0; r < rows; ++r) {
      // A CR that ends a line within reach of the header line's reading would make an
      // LF table one of CR lines.
      early_ = shape_.lfLines && text.size() <= maxLineLength + 1;
      text += row(columns);
      text += lineEnd();
    }
    if (chance(4)) text.resize(text.size() - 1 - static_cast<std::size_t>(chance(2)));
    return text;
  }

 private:
  bool chance(unsigned oneIn) { return random_() % oneIn == 0; }

  std::string row(int columns) {
    int fields = shape_.fullRows && !chance(30)
                     ? columns
                     : 1 + static_cast<int>(random_() % static_cast<unsigned>(columns));
    if (chance(40)) fields = columns + 1 + static_cast<int>(random_() % 3);
    std::string text;
    for (int k = 1; k <= fields; ++k) {
      if (k > 1) text += static_cast<char>(shape_.separator);
      text += k > columns && !chance(6) ? emptyField() : field();
    }
    if (chance(300)) text.insert(random_() % (text.size() + 1), 32700 + random_() % 100, 'x');
    return text;
  }

  std::string emptyField() {
    static const char* const empty[] = {"", " ", "\"", "\"\"", " \"\"", "\"  \"", "   "};
    return empty[random_() % std::size(empty)];
  }

  std::string field() {
    static constexpr std::string_view common[] = {
        "",   "",       "a",  "Wert",         " x ", "\" \"", "\"q\"",
        "\"", "a\"\"b", "\t", "\x84\x94\xe1", " ",   "  y"};
    // The bytes that end a clean run come in at a lower rate, so that most tables
    // get far enough to show the counts.
    static constexpr std::string_view rare[] = {"\n"sv,   "\n\r"sv,   "a\nb"sv, "\0"sv,
                                                "\0\n"sv, "\n\0\r"sv, "\r\0"sv, "\r\n"sv};
    const std::size_t rareCount = early_ ? std::size(rare) - 2 : std::size(rare);
    std::string text;
    for (auto i = random_() % 3; i > 0; --i) {
      text += chance(12) ? rare[random_() % rareCount] : common[random_() % std::size(common)];
    }
    static constexpr std::string_view separators = ";,\t|:=\xA7";
    if (shape_.separator != defaultSeparator && chance(5)) {
      text += separators[random_() % separators.size()];
    }
    if (chance(2500)) text += endOfDataByte;
    // Where a blank separates, most values hold none, or most rows would reach too far.
    if (shape_.separator == ' ' && !chance(10)) std::replace(text.begin(), text.end(), ' ', ';');
    return text;
  }

  std::string lineEnd() {
    static constexpr std::string_view crLines[] = {"\r", "\r\r\n"};
    static constexpr std::string_view lfLines[] = {"\n\r", "\n\n", "\r\n", "\r", "\r\n\n"};
    const auto pick = random_() % 10;
    if (shape_.lfLines && (pick < 5 || (early_ && pick >= 7))) return "\n";
    if (shape_.lfLines) return std::string(lfLines[pick - 5]);
    return std::string(pick < 2 ? crLines[pick] : "\r\n");
  }

  std::mt19937 random_;
  TableShape shape_;
  bool early_ = false;
};

class RowScanTest : public test::ScratchDirectory {};

TEST_F(RowScanTest, GeneratedTablesGiveTheCountsAndFailuresOfTheReference) {
  // ";" on the most tables; the separators of other tables (comma, tab, "|", a blank,
  // which then is no blank around a value), and bytes that the one-pass byte sets
  // cannot hold beside CR and LF (":" and "=" share their low four bits with LF and CR,
  // 0xA7 is past 0x7F).
  const struct {
    unsigned char separator;
    unsigned tables;
  } separators[] = {{';', 1000}, {',', 150}, {'\t', 150}, {'|', 100},
                    {' ', 100},  {':', 100}, {'=', 100},  {0xA7, 100}};
  for (const auto& [separator, tables] : separators) {
    const Dialect dialect{separator};
    unsigned failures = 0;
    unsigned lfTables = 0;
    for (unsigned seed = 1; seed <= tables; ++seed) {
      // Half the tables have LF line ends, one in four of each kind a mark, and one in
      // three rows of the full width in long stretches.
      const TableShape shape{seed % 2 == 1, seed % 8 < 2, seed % 3 == 0, separator};
      TableMaker maker(seed, shape);
      // Some tables are wider than the 64 columns that are counted a row at a time.
      const int columns =
          seed % 7 == 0 ? 58 + static_cast<int>(seed % 13) : 1 + static_cast<int>(seed % 9);
      // Every tenth table spans several read blocks of the reader.
      const int rows = seed % 10 == 0 ? 40000 / (columns / 8 + 1) : static_cast<int>(seed % 400);
      test::writeFile("t.csv", maker.table(columns, rows));
      lfTables += openTable("t.csv")->lineRules().lfEndsLines;
      const ScanOutcome reference = referenceScan("t.csv", columns, dialect);
      failures += reference.failure.code != nothingRaised;
      for (const SlicePlan& plan : plansFor(16 + seed % 200)) {
        ASSERT_EQ(fastScan("t.csv", columns, plan, dialect), reference)
            << "separator " << int{separator} << ", seed " << seed << ", " << plan.threads
            << " threads, slices from " << plan.minSliceBytes << " bytes, windows of "
            << plan.windowBytes;
      }
    }
    // Both outcomes, and both line rules, must be well represented for the comparison
    // to mean anything.
    EXPECT_GT(failures, tables / 10) << int{separator};
    EXPECT_LT(failures, tables * 9 / 10) << int{separator};
    EXPECT_GT(lfTables, tables / 3) << int{separator};
  }
}

TEST_F(RowScanTest, SlicesStartOnlyWhereALineSurelyStarts) {
  // Every CR here but the last is data (after an LF) or hides behind a NUL, so a slice
  // starting after any of them would count rows the reference never sees.
  std::string table = "a;b\r\n";
  for (int i = 0; i < 2000; ++i) table += "1\n\r2;\n\0\rx\0\r\n"sv;
  table += "3;4\r\n";
  test::writeFile("t.csv", table);
  const ScanOutcome reference = referenceScan("t.csv", 2);
  EXPECT_EQ(reference.failure.code, nothingRaised);
  for (const SlicePlan& plan : plansFor(64)) EXPECT_EQ(fastScan("t.csv", 2, plan), reference);
}

TEST_F(RowScanTest, LfTablesSplitNextToEveryLf) {
  // The splits are planned a few bytes apart, so that slices start after nearly every
  // LF: alone, before a CR or a CR LF, doubled, and next to NULs and quote marks. Every
  // CR follows an LF, so the header line's reading meets no line-ending CR.
  const std::string_view rows = "1;\n\r2\n;x\n\n\0\n;\"\"\n \"\n\0\r;\n\r\n\"\n\n"sv;
  std::string table = "a;b\n";
  for (int i = 0; i < 40; ++i) table += rows;
  const std::string failing = table + "1;2;;x\n" + table.substr(4);
  for (const std::string& data : {table, failing}) {
    test::writeFile("t.csv", data);
    ASSERT_TRUE(openTable("t.csv")->lineRules().lfEndsLines);
    const ScanOutcome reference = referenceScan("t.csv", 2);
    for (const SlicePlan& plan : {SlicePlan{8, 1, 64}, SlicePlan{7, 1, 37}, SlicePlan{3, 2, 50}}) {
      EXPECT_EQ(fastScan("t.csv", 2, plan), reference) << plan.threads << " threads";
    }
  }
}

TEST_F(RowScanTest, FailuresArePlacedAtTheirLineAndColumn) {
  const auto repeated = [](std::string_view row, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += row;
    return text;
  };
  const std::string crRows = repeated("1;2\r\n", 3000), lfRows = repeated("1;\n", 3000);
  const std::string overLong(32767, 'x');
  const struct {
    std::string table;
    test::Raised failure;
  } cases[] = {
      // Deep in the table, on the parallel path.
      {"a;b\r\n" + crRows + "1;2;;x\r\n" + crRows, {9, {3002, 4}}},
      {"a;b\n" + lfRows + "1;2;3\n" + lfRows, {9, {3002, 3}}},
      {"a;b\n" + lfRows + overLong + "\n" + lfRows, {5, {3002, 0}}},
      {"a;b\r\n" + crRows + overLong + "\r\n" + crRows, {5, {3002, 0}}},
      // Near the start; empty lines are rows too, and the mark is no line.
      {"a;b\n1;2;3\n" + lfRows, {9, {2, 3}}},
      {"a;b\n1\n;;;4\n" + lfRows, {9, {3, 4}}},
      {"\xEF\xBB\xBF"
       "a;b\n\n\r\nx;y;z\n" +
           lfRows,
       {9, {4, 3}}},
      {"a;b\n" + overLong, {5, {2, 0}}},
  };
  for (const auto& c : cases) {
    test::writeFile("t.csv", c.table);
    EXPECT_EQ(referenceScan("t.csv", 2).failure, c.failure) << c.table.substr(0, 12);
    for (const SlicePlan& plan :
         {SlicePlan{4, 256, 8}, SlicePlan{1, 256, 1, 0}, SlicePlan{1, 256, 1, smallWindowBytes}}) {
      EXPECT_EQ(fastScan("t.csv", 2, plan).failure, c.failure)
          << c.table.substr(0, 12) << ", " << plan.threads << " threads, windows of "
          << plan.windowBytes;
    }
  }
}

// Another process may cut the file short while the scan has it in view: the pages
// it lost must not end the run, and the rows left are counted as a read would.
TEST_F(RowScanTest, AFileCutShortInViewGivesTheCountsOfWhatIsLeft) {
  std::string table = "a;b\r\n";
  for (int i = 0; i < 100000; ++i) table += "1;2\r\n";
  test::writeFile("t.csv", table);
  // Half-way through a page, and half-way through the row "1;2".
  const std::uintmax_t cut = table.size() / 2 + platform::viewAlignment() / 2 + 2;
  const ScanOutcome mapped =
      scanTable("t.csv", 2, Dialect{}, [&](InputFile& input, std::uint64_t size, auto& counts) {
        MappedWindows windows(input.handle(), size, std::size_t{1} << 20);
        EXPECT_EQ(windows.view(input.nextOffset()).size(), size - input.nextOffset() - 64);
        std::filesystem::resize_file("t.csv", cut);
        std::vector<std::uint64_t> rest(counts.size() + 1);
        RowTally tally{firstRestLine};
        const BlockHook hook = [](std::uint64_t) { return true; };
        countRows({input, ~std::uint64_t{0}, hook, &windows}, Dialect{}, rest, tally);
        for (std::size_t k = 1; k < counts.size(); ++k) counts[k] += rest[k];
        return tally.rows;
      });
  const ScanOutcome reference = referenceScan("t.csv", 2);
  EXPECT_EQ(mapped, reference);
  EXPECT_EQ(reference.rows, (cut - 5) / 5 + 1);
}

// The run's own table scan: the rules the first pass decided, every line after the
// header line a data row, and the first data row's failure placed at line 2.
TEST_F(RowScanTest, TheTableScanCountsEveryLineAfterTheHeaderLine) {
  const std::string big = [] {
    std::string text = "a;b;c;d\n";
    // Its first CR comes long after its header line: LF ends lines, and so do CR LF.
    for (int i = 0; i < 1000000; ++i)
      text += i % 3 != 0 ? "1;;3;4\n" : i < 10000 ? "1;2\n" : "1;2\r\n";
    return text;
  }();
  const struct {
    std::string table;
    std::uint64_t rows;
    test::Raised failure;
  } cases[] = {
      {"a;b\r\n1;2\r\n", 1, {}},
      {"a;b\r\n\r\n\r\n", 2, {}},
      {"a;b\n1\n\n2", 3, {}},
      {"\xEF\xBB\xBF"
       "a\n1\n\n2",
       3,
       {}},
      {"a\n1\r\n2\n", 1, {}},
      {"a;b\n\x1A"
       "1\n",
       0,
       {62, {}}},
      {"a;b\n1;2;3\n", 0, {9, {2, 3}}},
      {"a;b\n" + std::string(32767, 'x'), 0, {5, {2, 0}}},
      {big, 1000000, {}},
      {big + "1;2;3;4;5\n", 0, {9, {1000002, 5}}},
  };
  for (const auto& c : cases) {
    test::writeFile(std::string(workInputName), c.table);
    ChannelTable channels;
    channels.openInput(inputChannel, workInputName);
    const LineRules rules = channels.input(inputChannel).decideLineRules();
    channels.closeChannel(inputChannel);
    ColumnTables tables = createTables(headerCountOf(std::string(workInputName)));
    const std::uint64_t firstDataLine = storeHeaderNames(channels, rules, Dialect{}, tables);
    const test::Raised failure = test::failureRaisedBy(
        [&] { countFilledFields(channels, Dialect{}, tables, ClonedSource{}, firstDataLine); });
    EXPECT_EQ(failure, c.failure) << c.table.substr(0, 12);
    if (c.failure.code == nothingRaised) {
      EXPECT_EQ(tables.dataRowCount, c.rows) << c.table.substr(0, 12);
    }
    channels.closeChannel(inputChannel);
  }
}

// The header names and the data rows are split by the dialect's separator alone, on
// the first data row and on the block path alike.
TEST_F(RowScanTest, TheTableScanSplitsByTheDialect) {
  std::string rows;
  for (int i = 0; i < 20000; ++i) rows += i % 2 == 0 ? "1;2,\"\",x\r\n" : ",, ;\r\n";
  const struct {
    unsigned char separator;
    std::string table;
    std::vector<std::uint64_t> counts;  // columns 1 to 3
    test::Raised failure;
  } cases[] = {
      {',', "a;b, \"c|d\" ,e\r\n" + rows, {10000, 0, 20000}, {}},
      {',', "a;b, \"c|d\" ,e\r\n" + rows + "1,2,3,4\r\n", {}, {9, {20002, 4}}},
      {'\t', "a;b\t \"c|d\" \te\n1\t\t;\n\t2;\n", {1, 1, 1}, {}},
      {0xA7,
       "a;b\xA7 \"c|d\" \xA7"
       "e\n1;2\xA7\xA7x\n",
       {1, 0, 1},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.separator});
    const Dialect dialect{c.separator};
    test::writeFile(std::string(workInputName), c.table);
    ChannelTable channels;
    channels.openInput(inputChannel, workInputName);
    const LineRules rules = channels.input(inputChannel).decideLineRules();
    channels.closeChannel(inputChannel);
    ColumnTables tables = createTables(headerCountOf(std::string(workInputName), dialect));
    const std::uint64_t firstDataLine = storeHeaderNames(channels, rules, dialect, tables);
    EXPECT_EQ(tables.headerNames, (std::vector<std::string>{"", "a;b", "\"c|d\"", "e"}));
    EXPECT_EQ(test::failureRaisedBy([&] {
                countFilledFields(channels, dialect, tables, ClonedSource{}, firstDataLine);
              }),
              c.failure);
    if (c.failure.code == nothingRaised) {
      EXPECT_EQ(tables.filledCounts,
                (std::vector<std::uint64_t>{0, c.counts[0], c.counts[1], c.counts[2]}));
    }
    channels.closeChannel(inputChannel);
  }
}

// Under --quotes both passes read the header as a record, and the data rows are
// records: one row each whatever number of lines it spans, its 5 or 62 before its 9,
// a 9 at the line where it starts, the lines after it numbered as the file's.
TEST_F(RowScanTest, TheQuotedTableScanCountsRecords) {
  const std::string half(20000, 'x');
  const Dialect quotes{.quotes = true};
  const struct {
    std::string table;
    Dialect dialect;
    std::vector<std::string> names;  // from column 1
    ScanOutcome outcome;             // its counts from column 1
  } cases[] = {
      {"\"Name\r\nVorname\";Ort\r\n\"a;b\";\r\n;\"c\r\nd\"\r\nx;y\r\n",
       quotes,
       {"Name\nVorname", "Ort"},
       {{}, {2, 2}, 3}},
      {"\"a\r\nb\";c\nx;\"y\r\n\"\n\"\";\" \"\n", quotes, {"a\nb", "c"}, {{}, {1, 1}, 2}},
      {"a;b\r\n1;\"2\r\n3\";4\r\n", quotes, {"a", "b"}, {{9, {2, 3}}, {}, 0}},
      {"a\r\n\"1\r\n2\"\r\n3;4\r\n", quotes, {"a"}, {{9, {4, 2}}, {}, 0}},
      {"a\r\n1;2;\"3\r\n", quotes, {"a"}, {{62, {2, 3}}, {}, 0}},
      {"a\r\n1;2;\"" + half + "\r\n" + half + "\"\r\n", quotes, {"a"}, {{5, {2, 3}}, {}, 0}},
      {"\"a\r\nb\"\r\n", quotes, {"a\nb"}, {{62, {}}, {}, 0}},
      {"\"a\r\n", quotes, {}, {{62, {1, 1}}, {}, 0}},
      {"Titel \"1\r\n\"h;1\";h2\r\n\"v\r\n\";\r\nx;y;z\r\n",
       {.quotes = true, .skip = 1},
       {"h;1", "h2"},
       {{9, {5, 3}}, {}, 0}},
      {"\"a,1\",b;c\r\n\"x,\"\"y\"\"\",\r\n,\"p\r\nq\"\r\n1;2,3\r\n",
       {',', true},
       {"a,1", "b;c"},
       {{}, {2, 2}, 3}},
      {"\"a\",b\r\n1,2,\"3\r\n\"\r\n", {',', true}, {"a", "b"}, {{9, {2, 3}}, {}, 0}},
  };
  for (const auto& c : cases) {
    test::writeFile(std::string(workInputName), c.table);
    ChannelTable channels;
    channels.openInput(inputChannel, workInputName);
    InputFile& input = channels.input(inputChannel);
    const LineRules rules = decideLineRules(input, c.dialect);
    skipLinesBeforeHeader(input, c.dialect);
    std::vector<std::string> names;
    const test::Raised headerFailure = test::failureRaisedBy([&] {
      readHeaderFields(input, c.dialect, [&](std::string_view name) { names.emplace_back(name); });
    });
    channels.closeChannel(inputChannel);
    EXPECT_EQ(names, c.names) << c.table.substr(0, 12);
    if (headerFailure.code != nothingRaised) {
      EXPECT_EQ(headerFailure, c.outcome.failure) << c.table.substr(0, 12);
      continue;
    }
    ColumnTables tables = createTables(static_cast<int>(names.size()));
    ScanOutcome outcome;
    outcome.failure = test::failureRaisedBy([&] {
      const std::uint64_t firstDataLine = storeHeaderNames(channels, rules, c.dialect, tables);
      countFilledFields(channels, c.dialect, tables, ClonedSource{}, firstDataLine);
    });
    outcome.counts.assign(tables.filledCounts.begin() + 1, tables.filledCounts.end());
    outcome.rows = tables.dataRowCount;
    EXPECT_EQ(outcome, c.outcome) << c.table.substr(0, 12);
    EXPECT_EQ(std::vector<std::string>(tables.headerNames.begin() + 1, tables.headerNames.end()),
              c.names);
    channels.closeChannel(inputChannel);
  }
}

TEST_F(RowScanTest, TheFirstFailureInFileOrderDecides) {
  // An over-long row in a late slice must not hide a value past the last column in
  // an early one, nor the reverse; a byte 26 before both hides them.
  const std::string rows = [] {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "1;2\r\n";
    return text;
  }();
  const std::string pastLastColumn = "1;2;3\r\n";
  const std::string overLong = std::string(32767, 'x') + "\r\n";
  struct Case {
    std::string table;
    int code;
  } cases[] = {
      {"a;b\r\n" + rows + pastLastColumn + rows + overLong + rows, 9},
      {"a;b\r\n" + rows + overLong + rows + pastLastColumn + rows, 5},
      {"a;b\r\n" + rows + "\x1a" + pastLastColumn + rows + overLong, nothingRaised},
      {"a;b\r\n" + rows + overLong.substr(0, 32766) + "\r\n" + rows, nothingRaised},
  };
  for (const Case& c : cases) {
    test::writeFile("t.csv", c.table);
    const ScanOutcome reference = referenceScan("t.csv", 2);
    EXPECT_EQ(reference.failure.code, c.code);
    for (const SlicePlan& plan : plansFor(256)) EXPECT_EQ(fastScan("t.csv", 2, plan), reference);
  }
}

TEST_F(RowScanTest, AWideRowOf16383FieldsIsCountedInOnePass) {
  std::string table;
  for (int k = 1; k <= maxHeaderCount; ++k) table += "n;";
  table.back() = '\r';
  table += '\n';
  for (int r = 0; r < 50; ++r) {
    for (int k = 1; k <= maxHeaderCount; ++k) table += (k + r) % 3 == 0 ? ";" : "v;";
    table.back() = '\r';
    table += '\n';
  }
  test::writeFile("t.csv", table);
  const ScanOutcome reference = referenceScan("t.csv", maxHeaderCount);
  EXPECT_EQ(reference.failure.code, nothingRaised);
  for (const SlicePlan& plan : plansFor(4096)) {
    EXPECT_EQ(fastScan("t.csv", maxHeaderCount, plan), reference);
  }
}

TEST(RowScanRealTables, EveryRealTableGivesTheCountsOfTheReference) {
  const char* shared = std::getenv("DARVELO_SHARED");
  const std::filesystem::path folder =
      shared == nullptr ? std::filesystem::path() : std::filesystem::path(shared) / "data" / "real";
  if (shared == nullptr || !std::filesystem::is_directory(folder)) {
    GTEST_SKIP() << "no shared folder with real tables (DARVELO_SHARED)";
  }
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".csv") continue;
    const std::string path = entry.path().string();
    const int columns = headerCountOf(path);
    if (columns > maxHeaderCount) continue;
    ++tables;
    const ScanOutcome reference = referenceScan(path, columns);
    for (const SlicePlan& plan : plansFor(4096)) {
      EXPECT_EQ(fastScan(path, columns, plan), reference) << path << ", " << plan.threads;
    }
  }
  EXPECT_GT(tables, 0);
}

// Compares the three classifiers on `rounds` stretches of random bytes.
void expectClassifiersAgree(const Dialect& dialect, int rounds) {
  std::mt19937 random(7);
  // The first byte is data: a letter, or ";" under another separator.
  const unsigned char data = dialect.separator == defaultSeparator ? 'a' : ';';
  const unsigned char alphabet[] = {data, dialect.separator, '\r', '\n', '\0', 26, ' ', '"'};
  const unsigned char wide[] = {data, dialect.separator, dialect.separator, ' ', '"'};
  std::vector<unsigned char> bytes(4096 + 128);
  const ByteClassifier classifiers[] = {ByteClassifier::fastest, ByteClassifier::baseline,
                                        ByteClassifier::plain};
  for (int round = 0; round < rounds; ++round) {
    const bool wideRows = round % 3 == 2;
    const RowEnds ends = std::array{RowEnds::cr, RowEnds::crOrLf, RowEnds::lf}[round / 3 % 3];
    for (unsigned char& byte : bytes) {
      // A rare NUL cuts a wide row short.
      byte = !wideRows              ? alphabet[random() % (round % 3 == 0 ? 4 : 8)]
             : random() % 300 == 0  ? '\r'
             : random() % 3000 == 0 ? '\0'
                                    : wide[random() % std::size(wide)];
    }
    const unsigned char* from = bytes.data() + 64 + random() % 32;
    const unsigned char* to = bytes.data() + 64 + 4096 - random() % 64;
    const unsigned char* fastest = findIrregularByte(from, to, ends, ByteClassifier::fastest);
    EXPECT_EQ(findIrregularByte(from, to, ends, ByteClassifier::baseline), fastest);
    EXPECT_EQ(findIrregularByte(from, to, ends, ByteClassifier::plain), fastest);
    const std::size_t columns = wideRows ? 40 + random() % 120 : 41;
    std::vector<std::uint64_t> counts[3];
    test::Raised failures[3];
    CleanRows counted[3];
    for (int c = 0; c < 3; ++c) {
      counts[c].assign(columns + 2, 0);
      failures[c] = test::failureRaisedBy([&] {
        counted[c] = countCleanRows({from, to, ends}, dialect, {counts[c], 7}, classifiers[c]);
      });
    }
    for (int c = 1; c < 3; ++c) {
      EXPECT_EQ(failures[c], failures[0]) << "round " << round;
      if (failures[0].code == nothingRaised) {
        EXPECT_EQ(counted[c].next, counted[0].next) << "round " << round;
        EXPECT_EQ(counted[c].rows, counted[0].rows) << "round " << round;
        EXPECT_EQ(counts[c], counts[0]) << "round " << round;
      }
    }
  }
}

// The block scanner's three byte classifiers agree on random bytes: short rows with
// many odd bytes, and long rows of many fields, some past the last column, some cut
// short; by ";", and by separators the one-pass byte sets hold (a blank among them)
// or do not hold, with ";" as data.
TEST(RowBlockScan, ByteClassifiersAgree) {
  const struct {
    unsigned char separator;
    int rounds;
  } separators[] = {{';', 1800}, {',', 360}, {'\t', 360}, {' ', 360}, {':', 360}, {0xA7, 360}};
  for (const auto& [separator, rounds] : separators) {
    SCOPED_TRACE(int{separator});
    expectClassifiersAgree(Dialect{separator}, rounds);
  }
}

}  // namespace
}  // namespace darvelo
