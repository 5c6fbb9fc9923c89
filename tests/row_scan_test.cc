// The fast data-row scan (block path and parallel slices) against the reference
// reading of one row after another with readLine, atEndOfFile and countDataRow: the
// same counts, or the same first failure, on generated tables full of the odd bytes
// of the line rules and on the real tables of the shared folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "run/field_splitter.h"
#include "run/parallel_row_scan.h"
#include "run/row_block_scan.h"
#include "run/table_scan.h"
#include "test_support.h"

namespace darvelo {
namespace {

using namespace std::string_view_literals;
using test::codeRaisedBy;
using test::nothingRaised;

struct ScanOutcome {
  int code = nothingRaised;
  std::vector<std::uint64_t> counts;  // compared only when nothing was raised
  bool operator==(const ScanOutcome& other) const {
    return code == other.code && (code != nothingRaised || counts == other.counts);
  }
};

std::ostream& operator<<(std::ostream& out, const ScanOutcome& outcome) {
  out << "code " << outcome.code << ", counts";
  for (std::size_t k = 1; k < outcome.counts.size(); ++k) out << ' ' << outcome.counts[k];
  return out;
}

int headerCountOf(const std::string& path) {
  platform::FileHandle handle;
  EXPECT_EQ(platform::openForReading(path, handle), platform::Fault::none) << path;
  InputFile input(handle);
  std::string header;
  // A table whose header line cannot be read fails the same way for both scans.
  if (codeRaisedBy([&] { input.readLine(header); }) != nothingRaised) return 1;
  int count = 0;
  FieldSplitter splitter(header);
  for (std::string_view field; splitter.nextField(field);) ++count;
  return count;
}

// Reads the header line and the first data row as the table scan does, then hands
// the rest to `countRest`.
template <typename CountRest>
ScanOutcome scanTable(const std::string& path, int headerCount, CountRest&& countRest) {
  ScanOutcome outcome;
  outcome.counts.assign(static_cast<std::size_t>(headerCount) + 1, 0);
  platform::FileHandle handle;
  EXPECT_EQ(platform::openForReading(path, handle), platform::Fault::none) << path;
  InputFile input(handle);
  std::uint64_t size = 0;
  platform::fileSize(handle, size);
  outcome.code = codeRaisedBy([&] {
    std::string row;
    input.readLine(row);
    input.readLine(row);
    countDataRow(row, outcome.counts);
    countRest(input, size, outcome.counts);
  });
  return outcome;
}

ScanOutcome referenceScan(const std::string& path, int headerCount) {
  return scanTable(path, headerCount, [](InputFile& input, std::uint64_t, auto& counts) {
    std::string row;
    while (!input.atEndOfFile()) {
      input.readLine(row);
      countDataRow(row, counts);
    }
  });
}

ScanOutcome fastScan(const std::string& path, int headerCount, const SlicePlan& plan) {
  return scanTable(path, headerCount, [&](InputFile& input, std::uint64_t size, auto& counts) {
    ScanProgress progress(size);
    countRemainingRows(input, size, counts, progress, plan);
  });
}

// Many small slices on several threads, one thread (the block path alone), and the
// plan of the run itself.
std::vector<SlicePlan> plansFor(std::uint64_t minSliceBytes) {
  return {SlicePlan{4, minSliceBytes, 8}, SlicePlan{1, minSliceBytes, 1}, SlicePlan{}};
}

// Seeded tables of a few columns whose rows mix every byte the line rules treat
// specially: CR alone, LF CR, lone LF, NUL, byte 26, over-long lines, values past the
// last column, fields of quote marks and blanks, and no final line end.
class TableMaker {
 public:
  explicit TableMaker(unsigned seed) : random_(seed) {}

  std::string table(int columns, int rows) {
    std::string text;
    for (int k = 1; k <= columns; ++k) text += "c" + std::to_string(k) + ";";
    text.pop_back();
    text += "\r\n";
    for (int r = 0; r < rows; ++r) {
      text += row(columns);
      text += lineEnd();
    }
    if (chance(4)) text.resize(text.size() - 1 - static_cast<std::size_t>(chance(2)));
    return text;
  }

 private:
  bool chance(unsigned oneIn) { return random_() % oneIn == 0; }

  std::string row(int columns) {
    int fields = 1 + static_cast<int>(random_() % static_cast<unsigned>(columns));
    if (chance(40)) fields = columns + 1 + static_cast<int>(random_() % 3);
    std::string text;
    for (int k = 1; k <= fields; ++k) {
      if (k > 1) text += ';';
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
    std::string text;
    for (unsigned i = random_() % 3; i > 0; --i) {
      text +=
          chance(12) ? rare[random_() % std::size(rare)] : common[random_() % std::size(common)];
    }
    if (chance(2500)) text += endOfDataByte;
    return text;
  }

  std::string lineEnd() {
    switch (random_() % 10) {
      case 0:
        return "\r";
      case 1:
        return "\r\r\n";
      default:
        return "\r\n";
    }
  }

  std::mt19937 random_;
};

class RowScanTest : public test::ScratchDirectory {};

TEST_F(RowScanTest, GeneratedTablesGiveTheCountsAndFailuresOfTheReference) {
  int failures = 0;
  for (unsigned seed = 1; seed <= 600; ++seed) {
    TableMaker maker(seed);
    // Some tables are wider than the 64 columns that are counted a row at a time.
    const int columns =
        seed % 7 == 0 ? 58 + static_cast<int>(seed % 13) : 1 + static_cast<int>(seed % 9);
    // Every tenth table spans several read blocks of the reader.
    const int rows = seed % 10 == 0 ? 40000 / (columns / 8 + 1) : static_cast<int>(seed % 400);
    test::writeFile("t.csv", maker.table(columns, rows));
    const ScanOutcome reference = referenceScan("t.csv", columns);
    failures += reference.code != nothingRaised;
    for (const SlicePlan& plan : plansFor(16 + seed % 200)) {
      ASSERT_EQ(fastScan("t.csv", columns, plan), reference)
          << "seed " << seed << ", " << plan.threads << " threads, slices from "
          << plan.minSliceBytes << " bytes";
    }
  }
  // Both outcomes must be well represented for the comparison to mean anything.
  EXPECT_GT(failures, 60);
  EXPECT_LT(failures, 540);
}

TEST_F(RowScanTest, SlicesStartOnlyWhereALineSurelyStarts) {
  // Every CR here but the last is data (after an LF) or hides behind a NUL, so a slice
  // starting after any of them would count rows the reference never sees.
  std::string table = "a;b\r\n";
  for (int i = 0; i < 2000; ++i) table += "1\n\r2;\n\0\rx\0\r\n"sv;
  table += "3;4\r\n";
  test::writeFile("t.csv", table);
  const ScanOutcome reference = referenceScan("t.csv", 2);
  EXPECT_EQ(reference.code, nothingRaised);
  for (const SlicePlan& plan : plansFor(64)) EXPECT_EQ(fastScan("t.csv", 2, plan), reference);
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
    EXPECT_EQ(reference.code, c.code);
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
  EXPECT_EQ(reference.code, nothingRaised);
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

// The block scanner's three byte classifiers agree on random bytes: short rows with
// many odd bytes, and long rows of many fields, some past the last column.
TEST(RowBlockScan, ByteClassifiersAgree) {
  std::mt19937 random(7);
  const unsigned char alphabet[] = {'a', ';', '\r', '\n', '\0', 26, ' ', '"'};
  const unsigned char wide[] = {'a', ';', ';', ' ', '"'};
  std::vector<unsigned char> bytes(4096 + 128);
  const ByteClassifier classifiers[] = {ByteClassifier::fastest, ByteClassifier::baseline,
                                        ByteClassifier::plain};
  for (int round = 0; round < 600; ++round) {
    const bool wideRows = round % 3 == 2;
    for (unsigned char& byte : bytes) {
      byte = !wideRows             ? alphabet[random() % (round % 3 == 0 ? 4 : 8)]
             : random() % 300 == 0 ? '\r'
                                   : wide[random() % std::size(wide)];
    }
    const unsigned char* from = bytes.data() + 64 + random() % 32;
    const unsigned char* to = bytes.data() + 64 + 4096 - random() % 64;
    const unsigned char* fastest = findIrregularByte(from, to, ByteClassifier::fastest);
    EXPECT_EQ(findIrregularByte(from, to, ByteClassifier::baseline), fastest);
    EXPECT_EQ(findIrregularByte(from, to, ByteClassifier::plain), fastest);
    const unsigned char* lastCr = findLastCr(from, fastest);
    if (lastCr == nullptr) continue;
    const std::size_t columns = wideRows ? 40 + random() % 120 : 41;
    std::vector<std::uint64_t> counts[3];
    int codes[3];
    const unsigned char* ends[3];
    for (int c = 0; c < 3; ++c) {
      counts[c].assign(columns + 2, 0);
      codes[c] =
          codeRaisedBy([&] { ends[c] = countCleanRows(from, lastCr, counts[c], classifiers[c]); });
    }
    for (int c = 1; c < 3; ++c) {
      EXPECT_EQ(codes[c], codes[0]) << "round " << round;
      if (codes[0] == nothingRaised) {
        EXPECT_EQ(ends[c], ends[0]) << "round " << round;
        EXPECT_EQ(counts[c], counts[0]) << "round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace darvelo
