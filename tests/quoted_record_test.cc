#include "files/quoted_record_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "reference_rules.h"
#include "test_support.h"

namespace darvelo {
namespace {

using namespace std::string_literals;

// A record as read: the line it starts at and its values.
struct Record {
  std::uint64_t line;
  std::vector<std::string> fields;
  bool operator==(const Record&) const = default;
};

// What reading a whole file gives: its records from the header on, and the failure
// that stopped the reading (none when the data ended after a record).
struct Reading {
  std::vector<Record> records;
  test::Raised failure;
  bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
  for (const Record& record : reading.records) {
    out << "line " << record.line << " " << ::testing::PrintToString(record.fields) << "; ";
  }
  return out << reading.failure;
}

// A file's reading by the byte-at-a-time reference.
Reading modelReading(const std::string& data, const Dialect& dialect) {
  const reference::Quoting quoting = test::quotingOf(dialect);
  reference::LineReader lines(data, quoting);
  Reading reading;
  std::uint64_t line = 1;
  while (!lines.atEndOfFile()) {
    const reference::QuotedRecord record = reference::readQuotedRecord(lines, line, quoting);
    if (record.code != 0) {
      reading.failure = {record.code, {record.line, record.field}};
      break;
    }
    reading.records.push_back({line, record.fields});
    line += record.lines;
  }
  return reading;
}

// No failure: the data ended after a record.
const test::Raised none{};

class QuotedRecordTest : public test::ScratchDirectory {
 protected:
  // The file's reading as the run reads it: the line rules decided, then records
  // from the header on while bytes are left.
  Reading readingOf(const std::string& data, const Dialect& dialect = {}) {
    test::writeFile("DARVELO.INP", data);
    platform::FileHandle handle = platform::invalidHandle;
    EXPECT_EQ(platform::openForReading("DARVELO.INP", handle), platform::Fault::none);
    InputFile input(handle);
    decideQuotedLineRules(input, dialect);
    QuotedRecordReader reader(dialect);
    Reading reading;
    std::uint64_t line = 1;
    reading.failure = test::failureRaisedBy([&] {
      while (!input.atEndOfFile()) {
        const std::uint64_t lines = reader.readRecord(input, line);
        reading.records.push_back({line, {reader.fields().begin(), reader.fields().end()}});
        line += lines;
      }
    });
    return reading;
  }
};

TEST_F(QuotedRecordTest, ReadsFieldsByTheQuotingRules) {
  const std::string longPart(16383, 'x');
  const struct {
    std::string data;
    Reading reading;
  } cases[] = {
      // The examples of the rule.
      {"\"a;b\";c", {{{1, {"a;b", "c"}}}, none}},
      {"\"a\"\"b\"", {{{1, {"a\"b"}}}, none}},
      {" \"x\" ;y", {{{1, {"x", "y"}}}, none}},
      {"ab\"c;d", {{{1, {"ab\"c", "d"}}}, none}},
      {"\"\";\" \"", {{{1, {"", ""}}}, none}},
      {"\"Name\r\nVorname\";Ort\r\nx\r\n", {{{1, {"Name\nVorname", "Ort"}}, {3, {"x"}}}, none}},
      // Doubled quote marks at a value's start and end, alone, and at a field's end.
      {"\"\"\"a\"\"\";\"\"\"\";\"\"\"\"\"\"", {{{1, {"\"a\"", "\"", "\"\""}}}, none}},
      {"a\"\";b\"", {{{1, {"a\"\"", "b\""}}}, none}},
      // What follows the closing quote mark, blanks or not, up to the separator.
      {"\"ab\"  ;\"ab\" cd ;\"ab\"cd\"e\";\" a \" ",
       {{{1, {"ab", "ab cd", "abcd\"e\"", "a"}}}, none}},
      {"  ;; \" \" ;", {{{1, {"", "", "", ""}}}, none}},
      // A quoted value open at the end of the data: on its last line, and with the
      // data's end right after a line end, after a byte 26 (which ends the data).
      {"h;i\r\na;\"b\r\nc", {{{1, {"h", "i"}}}, {62, {2, 2}}}},
      {"a;\"b\r\n", {{}, {62, {1, 2}}}},
      {"h\r\n\"ab\x1A"
       "cd\"\r\n",
       {{{1, {"h"}}}, {62, {2, 1}}}},
      // The value limit counts one LF per line end: 32,767 bytes pass, one more is 5.
      {"h\r\n\"" + longPart + "\r\n" + longPart + "\"\r\n",
       {{{1, {"h"}}, {2, {longPart + "\n" + longPart}}}, none}},
      {"h\r\n;\"" + longPart + "\r\n" + longPart + "\"x\r\n", {{{1, {"h"}}}, {5, {2, 2}}}},
      {"h\r\n\"\r\n\r\n" + longPart + "\r\n" + longPart + "\"\r\n", {{{1, {"h"}}}, {5, {2, 1}}}},
      // A line keeps its own limit, placed at itself.
      {"h\r\n\"a\r\n" + std::string(32767, 'y'), {{{1, {"h"}}}, {5, {3, 0}}}},
      // CR, LF and CR LF inside quote marks: in a CR LF file a lone LF is data, the
      // others end lines; in an LF file all three end lines. One LF stands for each.
      {"h\r\n\"a\rb\";\"c\nd\";\"e\r\nf\"\r\nz\r\n",
       {{{1, {"h"}}, {2, {"a\nb", "c\nd", "e\nf"}}, {5, {"z"}}}, none}},
      {"h\n\"a\rb\";\"c\nd\";\"e\r\nf\"\nz\n",
       {{{1, {"h"}}, {2, {"a\nb", "c\nd", "e\nf"}}, {6, {"z"}}}, none}},
      // The first line end outside quote marks decides the line rules.
      {"\"a\r\nb\";c\nx\ry\n", {{{1, {"a\nb", "c"}}, {3, {"x"}}, {4, {"y"}}}, none}},
      {"\"a\nb\";c\r\nx\ny\r\n", {{{1, {"a\nb", "c"}}, {2, {"x\ny"}}}, none}},
      {"a\"\nb\"\r\n", {{{1, {"a\""}}, {2, {"b\""}}}, none}},
      // NUL is dropped, also between the two marks of a doubled one.
      {"\"a\0b\";\"\0\";\"c\"\0\"d\""s, {{{1, {"ab", "", "c\"d"}}}, none}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readingOf(c.data), c.reading) << ::testing::PrintToString(c.data);
    EXPECT_EQ(modelReading(c.data, {}), c.reading) << ::testing::PrintToString(c.data);
  }
}

TEST_F(QuotedRecordTest, TakesTheSeparatorGiven) {
  EXPECT_EQ(readingOf("\"a,b\",c;d\n\" x\t\"\t,", {.separator = ','}),
            (Reading{{{1, {"a,b", "c;d"}}, {2, {"x\t\t", ""}}}, none}));
  EXPECT_EQ(readingOf("\"a\tb\"\tc\n", {.separator = '\t'}), (Reading{{{1, {"a\tb", "c"}}}, none}));
  // A blank separates: no field has leading blanks to skip.
  EXPECT_EQ(readingOf("a  \"b c\" \"\"\n", {.separator = ' '}),
            (Reading{{{1, {"a", "", "b c", ""}}}, none}));
}

// The rules above with another quote mark, and with an escape byte: the mark or the
// escape byte after it stands for that byte inside a quoted value, and nowhere else.
TEST_F(QuotedRecordTest, ReadsByTheQuoteMarkAndTheEscapeByteGiven) {
  const Dialect apostrophe{.quoteMark = '\''};
  const Dialect backslash{.escape = '\\'};
  const struct {
    std::string data;
    Dialect dialect;
    Reading reading;
  } cases[] = {
      {"'a;b';c", apostrophe, {{{1, {"a;b", "c"}}}, none}},
      {"'a''b'; 'x' ;\"y;z\"", apostrophe, {{{1, {"a'b", "x", "\"y", "z\""}}}, none}},
      {"'Name\r\nVorname';Ort\r\nab'c\r\n",
       apostrophe,
       {{{1, {"Name\nVorname", "Ort"}}, {3, {"ab'c"}}}, none}},
      {"'a\r\nb';c\nx\r\n", apostrophe, {{{1, {"a\nb", "c"}}, {3, {"x"}}}, none}},
      {"h\r\na;'b\r\n", apostrophe, {{{1, {"h"}}}, {62, {2, 2}}}},
      {"\"Venture \\\"Extended Edition\\\"\";x",
       backslash,
       {{{1, {"Venture \"Extended Edition\"", "x"}}}, none}},
      {"\"a\\\\\";\"a\\b\";\"\\\\\\\"\"", backslash, {{{1, {"a\\", "a\\b", "\\\""}}}, none}},
      {"\"a\"\"b\";\"\"\"\";\"\\\"\"\"\"", backslash, {{{1, {"a\"b", "\"", "\"\""}}}, none}},
      // At a line's end it stays, and the line end is one LF of the value.
      {"\"a\\\r\n\";b\r\n", backslash, {{{1, {"a\\\n", "b"}}}, none}},
      // Outside quoted values it is a byte like others.
      {"a\\\";\\\"b\";\"c\"\\\"", backslash, {{{1, {"a\\\"", "\\\"b\"", "c\\\""}}}, none}},
      // The line end it stands before inside quote marks is none of the line rules'.
      {"\"a\\\";b\"\r\nx\ny\r\n", backslash, {{{1, {"a\";b"}}, {2, {"x\ny"}}}, none}},
      {"\"a\\\\\";b\n", backslash, {{{1, {"a\\", "b"}}}, none}},
      {"h\r\n\"a\\\"\r\n", backslash, {{{1, {"h"}}}, {62, {2, 1}}}},
      {"'a\\'b';'\\\\'", {.quoteMark = '\'', .escape = '\\'}, {{{1, {"a'b", "\\"}}}, none}},
      // A NUL between the escape byte and the mark is dropped first.
      {"\"a\\\0\"b\";c"s, backslash, {{{1, {"a\"b", "c"}}}, none}},
  };
  for (const auto& c : cases) {
    const Dialect dialect{
        .quotes = true, .quoteMark = c.dialect.quoteMark, .escape = c.dialect.escape};
    EXPECT_EQ(readingOf(c.data, dialect), c.reading) << ::testing::PrintToString(c.data);
    EXPECT_EQ(modelReading(c.data, dialect), c.reading) << ::testing::PrintToString(c.data);
  }
}

// Seeded random files of the bytes that matter, some long enough to cross the value
// and line limits and the reader's blocks, against the byte-at-a-time reference.
TEST_F(QuotedRecordTest, AgreesWithTheReferenceOnRandomFiles) {
  std::mt19937 random(2121);
  const std::string alphabet = "a a\"\";;\r\n,\0\x1A'\\\\"s;
  for (int round = 0; round < 600; ++round) {
    const char separator = round % 7 == 6 ? ' ' : round % 4 == 3 ? ',' : ';';
    const Dialect dialect{.separator = static_cast<unsigned char>(separator),
                          .quoteMark = static_cast<unsigned char>(round % 3 == 1 ? '\'' : '"'),
                          .escape = static_cast<unsigned char>(round % 5 >= 3 ? '\\' : 0)};
    std::string data;
    const std::size_t pieces = 1 + random() % 40;
    for (std::size_t k = 0; k < pieces; ++k) {
      if (random() % 30 == 0) {
        data.append(8000 + random() % 30000, random() % 2 == 0 ? 'x' : '\n');
      } else {
        data += test::randomName(random, 1 + random() % 6, alphabet);
      }
    }
    EXPECT_EQ(readingOf(data, dialect), modelReading(data, dialect))
        << ::testing::PrintToString(data.substr(0, 200));
  }
}

}  // namespace
}  // namespace darvelo
