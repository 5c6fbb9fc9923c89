#include "files/input_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "reference_rules.h"
#include "test_support.h"

namespace darvelo {
namespace {

using namespace std::string_literals;
using test::codeRaisedBy;
using test::nothingRaised;

// The reader fetches the file in blocks of inputBlockSize; the boundary cases below
// put line ends and control bytes right at the ends of its blocks.

// What reading a file gives: its lines, read as the run reads them, and the code that
// stopped the reading (62 once every line has been read and one more is asked for).
struct Reading {
  std::vector<std::string> lines;
  int code;
  bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
  out << reading.lines.size() << " lines, code " << reading.code << ":";
  for (const std::string& line : reading.lines) {
    out << " [" << line.size() << "]";
    if (line.size() <= 40) out << ::testing::PrintToString(line);
  }
  return out;
}

// The reading of the byte-at-a-time reference reader, which the block-reading
// InputFile must agree with.
Reading modelReading(const std::string& data) {
  reference::LineReader model(data);
  Reading reading{{}, nothingRaised};
  std::string line;
  do {
    const int code = model.readLine(line);
    if (code != 0) return {reading.lines, code};
    reading.lines.push_back(line);
  } while (!model.atEndOfFile());
  return {reading.lines, 62};
}

class InputFileTest : public test::ScratchDirectory {
 protected:
  static constexpr const char* fileName = "DARVELO.INP";

  // The file, read by the rules that its header line decides, as the run reads it.
  std::unique_ptr<InputFile> openFile() {
    platform::FileHandle handle = platform::invalidHandle;
    EXPECT_EQ(platform::openForReading(fileName, handle), platform::Fault::none);
    auto file = std::make_unique<InputFile>(handle);
    file->decideLineRules();
    return file;
  }

  // The run's way: a first line unconditionally, then lines while atEndOfFile is
  // false, asked twice each time so that a peek that loses its byte shows; then one
  // more readLine.
  Reading readPeeking(const std::string& data) {
    test::writeFile(fileName, data);
    const std::unique_ptr<InputFile> file = openFile();
    Reading reading{{}, nothingRaised};
    std::string line;
    bool more = true;
    while (more) {
      reading.code = codeRaisedBy([&] { file->readLine(line); });
      if (reading.code != nothingRaised) return reading;
      reading.lines.push_back(line);
      more = !file->atEndOfFile();
      EXPECT_EQ(file->atEndOfFile(), !more);
    }
    reading.code = codeRaisedBy([&] { file->readLine(line); });
    return reading;
  }

  // Only readLine, as many times as there are lines, then the end test.
  void expectLinesWithoutPeeking(const std::string& data, const std::vector<std::string>& lines) {
    test::writeFile(fileName, data);
    const std::unique_ptr<InputFile> file = openFile();
    std::string line;
    for (const std::string& expected : lines) {
      file->readLine(line);
      ASSERT_EQ(line, expected);
    }
    EXPECT_TRUE(file->atEndOfFile());
  }
};

TEST_F(InputFileTest, EveryByteSequenceOfTheLineRules) {
  const struct {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"a;b\r\nc;d\r\n", {"a;b", "c;d"}},
      {"a;b\r\nc;d", {"a;b", "c;d"}},
      {"a;b\rc;d\r", {"a;b", "c;d"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"\r", {""}},
      {"a\r\rb", {"a", "", "b"}},
      // LF data in a CR file: the header line's reading ended with a line-ending CR.
      {"a\n\rb\r\n", {"a\n\rb"}},
      {"a\n\r\nb\r\n", {"a\n\r\nb"}},
      {"\"Name\nVorname\";Ort\r\n1;2\r\n", {"\"Name\nVorname\";Ort", "1;2"}},
      {"a\nb\rc\n", {"a\nb", "c\n"}},
      // LF files: the header line's reading met the end of the data after an LF.
      {"a;b\n1;2\n", {"a;b", "1;2"}},
      {"a;b\n", {"a;b"}},
      {"\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
      {"\n\r", {"", ""}},
      {"a\n\r\n\nb\n", {"a", "", "", "b"}},
      {"a;b\nc\0\n\0d\n\x1A"
       "e\n"s,
       {"a;b", "c", "d"}},
      {"a\n\0\rb\n\x1A"s, {"a", "", "b"}},
      // The byte order mark: only the three bytes at the very start.
      {"\xEF\xBB\xBF"
       "a;b\r\n1\r\n",
       {"a;b", "1"}},
      {"\xEF\xBB\xBF"
       "a;b\n1\n",
       {"a;b", "1"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\x1A"
       "a\r\n",
       {}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\r\n",
       {"\xEF\xBB\xBF"
        "a"}},
      {"a\r\n\xEF\xBB\xBF"
       "b\r\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"\0\xEF\xBB\xBF"
       "a\r\n"s,
       {"\xEF\xBB\xBF"
        "a"}},
      {"\xEF\xBB"
       "a\r\n",
       {"\xEF\xBB"
        "a"}},
      {"a\r\r\nb\r\n", {"a", "", "b"}},
      {"a\r\n\nb\r\n", {"a", "\nb"}},
      {"a\0b\0\r\n"s, {"ab"}},
      {"\0"s, {""}},
      {"a\n\0\rb\r\n"s, {"a\n\rb"}},
      {"a\r\0\nb\r\n"s, {"a", "\nb"}},
      {"a\r\n\x1A", {"a"}},
      {"a\r\x1A"
       "b",
       {"a"}},
      {"a\x1A"
       "b\r\nc\r\n",
       {"a"}},
      {"a\r\n\x1A\r\nb\r\n", {"a"}},
      {"", {}},
      {"\x1A", {}},
      {"\x1A"
       "a\r\n",
       {}},
      {"\x80\xFF\t \x7F\r\n", {"\x80\xFF\t \x7F"}},
  };
  for (const auto& c : cases) {
    const Reading expected{c.lines, 62};
    EXPECT_EQ(readPeeking(c.data), expected) << ::testing::PrintToString(c.data);
    EXPECT_EQ(modelReading(c.data), expected) << "model: " << ::testing::PrintToString(c.data);
    expectLinesWithoutPeeking(c.data, c.lines);
  }
}

// `count` times `line`, then `rest`.
std::vector<std::string> manyThen(std::size_t count, const std::string& line,
                                  const std::vector<std::string>& rest) {
  std::vector<std::string> lines(count, line);
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

std::vector<std::string> emptyLinesThen(std::size_t count, const std::vector<std::string>& rest) {
  return manyThen(count, "", rest);
}

TEST_F(InputFileTest, LinesUpTo32766BytesAreAcceptedLongerOnesRaise5) {
  const std::string a32766(32766, 'a'), a32767(32767, 'a');
  std::string lfRows;
  for (int i = 0; i < 9000; ++i) lfRows += "x;y\n";
  const std::string lf32765(32765, '\n'), lf32766(32766, '\n');
  const std::string half(16383, 'b'), nuls(40000, '\0');
  const struct {
    std::string data;
    Reading reading;
  } cases[] = {
      {a32766 + "\r\nz", {{a32766, "z"}, 62}},
      {a32766, {{a32766}, 62}},
      {a32767 + "\r\nz", {{}, 5}},
      {a32767, {{}, 5}},
      {"z\r\n" + a32767 + "\r\n", {{"z"}, 5}},
      {lf32765 + "a\r\n", {{lf32765 + "a"}, 62}},
      // Past 32,766 bytes without a line-ending CR, with an LF in the first 32,767
      // kept bytes: LF ends lines; the CR after an LF ends one too.
      {lf32766 + "a\r\n", {emptyLinesThen(32766, {"a"}), 62}},
      {lf32766 + "\r\n", {emptyLinesThen(32767, {}), 62}},
      {a32766 + "\nz", {{a32766, "z"}, 62}},
      {a32767 + "\nz", {{}, 5}},
      {std::string(40000, '\0') + "a\n" + a32767, {{"a"}, 5}},
      {"a;b\n" + a32767 + "\n", {{"a;b"}, 5}},
      {"a;b\n" + a32766 + "\r\n", {{"a;b", a32766}, 62}},
      // An LF file whose rows turn to CR LF and CR after its first 32,767 bytes.
      {lfRows + "1;2\r\n\r3\r\n", {manyThen(9000, "x;y", {"1;2", "", "3"}), 62}},
      {half + nuls + half + "\r\n", {{half + half}, 62}},
      {half + nuls + half + "b\r\n", {{}, 5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readPeeking(c.data), c.reading) << c.data.size() << " bytes";
    EXPECT_EQ(modelReading(c.data), c.reading) << "model: " << c.data.size() << " bytes";
  }
}

// `length` bytes of 1000-byte lines ended by CR LF, the rest of them a started line.
std::string linesFilling(std::size_t length) {
  std::string data;
  while (data.size() + 1000 <= length) data += std::string(998, 'x') + "\r\n";
  return data + std::string(length - data.size(), 'y');
}

TEST_F(InputFileTest, LineEndsAndControlBytesAtBlockBoundaries) {
  const std::string atBoundary[] = {
      "\r\nz\r\n",
      "\rz\r\n",
      "\r\0z\r\n"s,
      "\r\r\nz",
      "\n\rz\r\n",
      "\n\r\nz\r\n",
      "\0\r\nz"s,
      "\r\x1A"
      "z",
      "y\x1A"
      "z",
  };
  for (std::size_t block = 1; block <= 2; ++block) {
    for (std::size_t offset = block * inputBlockSize - 2; offset <= block * inputBlockSize;
         ++offset) {
      for (const std::string& bytes : atBoundary) {
        const std::string data = linesFilling(offset) + bytes;
        EXPECT_EQ(readPeeking(data), modelReading(data))
            << ::testing::PrintToString(bytes) << " at " << offset;
      }
    }
  }
}

TEST_F(InputFileTest, LinesCrossingBlockBoundaries) {
  const std::string start = linesFilling(inputBlockSize - 10000) + "\r\n";
  const std::string a32766(32766, 'a'), a32767(32767, 'a');
  const std::string nuls(3 * inputBlockSize, '\0');
  const struct {
    std::string data;
    int code;
  } cases[] = {
      {start + a32766 + "\r\nz\r\n", 62},
      {start + a32767 + "\r\nz\r\n", 5},
      {start + a32766, 62},
      {"a" + nuls + "b\r\nc", 62},
      {"a" + nuls + "\r" + nuls + "\n" + nuls + "b", 62},
      {start + "c" + nuls + "\x1A", 62},
  };
  for (const auto& c : cases) {
    const Reading reading = readPeeking(c.data);
    EXPECT_EQ(reading.code, c.code) << c.data.size() << " bytes";
    EXPECT_EQ(reading, modelReading(c.data)) << c.data.size() << " bytes";
  }
  EXPECT_EQ(readPeeking("a" + nuls + "b\r\nc"), (Reading{{"ab", "c"}, 62}));
}

// Reading again from a line's start gives the file's lines from there, whether the
// reader went on past that line's block or the block is still in its buffer, in turns.
TEST_F(InputFileTest, ReadingAgainFromALineGivesTheLinesFromThere) {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> starts;
  std::string data;
  while (data.size() < 5 * inputBlockSize / 2) {
    starts.push_back(data.size());
    lines.push_back("line " + std::to_string(lines.size()) + std::string(lines.size() % 97, 'x'));
    data += lines.back() + "\r\n";
  }
  test::writeFile(fileName, data);
  const std::unique_ptr<InputFile> file = openFile();
  const std::size_t secondBlock = static_cast<std::size_t>(
      std::upper_bound(starts.begin(), starts.end(), inputBlockSize) - starts.begin());
  std::string line;
  for (const std::size_t first : {std::size_t{0}, std::size_t{0}, secondBlock, std::size_t{3},
                                  lines.size() - 1, secondBlock, std::size_t{0}}) {
    file->restartAt(starts[first]);
    for (std::size_t k = first; k < lines.size(); ++k) {
      file->readLine(line);
      ASSERT_EQ(line, lines[k]) << "from line " << first;
    }
    EXPECT_TRUE(file->atEndOfFile()) << "from line " << first;
  }
}

// Files of several blocks with every control byte often, short and long lines.
TEST_F(InputFileTest, RandomFilesReadAsTheLineRulesSay) {
  const struct {
    unsigned seed;
    std::size_t length;
    double lineEndShare;
    bool endsWithByte26;
    bool lfLines;  // LF line ends, and no CR within reach of the header line's reading
  } cases[] = {
      {1, 5 * inputBlockSize / 2, 0.1, false, false},
      {2, 5 * inputBlockSize / 2, 0.1, true, false},
      {3, 3 * inputBlockSize, 0.0002, false, false},
      {4, 2 * inputBlockSize, 0.00003, false, false},
      {5, 5 * inputBlockSize / 2, 0.1, false, true},
      {6, 3 * inputBlockSize, 0.0002, true, true},
  };
  for (const auto& c : cases) {
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<double> share(0, 1);
    std::string data;
    data.reserve(c.length + 1);
    while (data.size() < c.length) {
      const double pick = share(random);
      const bool early = c.lfLines && data.size() <= maxLineLength + 1;
      if (pick < c.lineEndShare)
        data += c.lfLines ? '\n' : "\r\n"[random() % 2];
      else if (pick < 2 * c.lineEndShare)
        data += '\n';
      else if (pick < 0.25)
        data += "\0\n;\x80\xFF\r"[random() % (early ? 5 : 6)];
      else
        data += static_cast<char>('a' + random() % 26);
    }
    if (c.endsWithByte26)
      data +=
          "\x1A"
          "after";
    const Reading reading = readPeeking(data);
    EXPECT_EQ(reading, modelReading(data)) << "seed " << c.seed;
    EXPECT_GT(reading.lines.size(), 0u) << "seed " << c.seed;
  }
}

}  // namespace
}  // namespace darvelo
