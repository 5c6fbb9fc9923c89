#include "dialect/dialect_detection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialect/cell_kinds.h"
#include "dialect/dialect_hint.h"
#include "dialect/dialect_words.h"
#include "dialect/sample_lines.h"
#include "text/line_rules.h"

namespace darvelo {
namespace {

std::string wordsFound(std::string_view sample, const Dialect& given = {},
                       const DialectParts& parts = {}, bool cut = false) {
  return joinedWords(dialectWords(detectDialect(sample, cut, given, parts).dialect));
}

// Twelve cells made by `pattern` from 0 to 11, joined by `mark`.
std::string joined(const char* pattern, char mark) {
  std::string text;
  for (int k = 0; k < 12; ++k) {
    char cell[32];
    std::snprintf(cell, sizeof cell, pattern, k);
    text += (k > 0 ? std::string(1, mark) : "") + cell;
  }
  return text;
}

// Rows enough for a dialect to show: `row` `count` times under `header`.
std::string table(std::string_view header, std::string_view row, int count = 20) {
  std::string text(header);
  for (int k = 0; k < count; ++k) text += row;
  return text;
}

TEST(DialectDetectionTest, FindsTheWordsOfEachDialect) {
  const struct {
    std::string sample;
    std::string words;
  } cases[] = {
      {table("Name;Ort;Betrag\r\n", "Meier;Berlin;12,50\r\n"), ""},
      {table("name,city,amount\r\n", "Smith,Boston,12.50\r\n"), "--sep=,"},
      {table("name\tcity\tamount\n", "Smith\tBoston\t12.50\n"), "--sep=tab"},
      {table("name|city|amount\n", "Smith|Boston|2019-01-02\n"), "--sep=|"},
      {table("name city amount\n", "Smith Boston 12.50\n"), "--sep=space"},
      {table("name:city:amount\n", "Smith:Boston:12\n"), "--sep=:"},
      {table("name#city#amount\n", "Smith#Boston#12\n"), "--sep=#"},
      {table("name^city^amount\n", "Smith^Boston^12\n"), "--sep=^"},
      {table("name~city~amount\n", "Smith~Boston~12\n"), "--sep=~"},
      {table("name!city!amount\n", "Smith!Boston!12\n"), ""},  // "!" stands in values
      {table("name,city,amount\n", "Smith,\"Boston, MA\",12.50\n"), "--sep=, --quotes"},
      {table("name,note\n", "Smith,'Boston, MA'\n"), "--sep=, --quotes='"},
      {table("name;note\n", "Smith;\"2\\\" pipe; steel\"\n"), "--quotes --escape=\\"},
      // Quote marks that protect nothing: the field rule strips them already.
      {table("\"name\",\"city\"\r\n", "\"Smith\",\"Boston\"\r\n"), "--sep=,"},
      {table("name;note\r\n", "Smith;\"He said \"\"hi\"\"\"\r\n"), ""},
      // A title and a blank line above the header; title lines with trailing separators.
      {table("Wahl 1990\r\n\r\nName;Ort;Zahl\r\n", "Meier;Berlin;12\r\n"), "--skip=2"},
      {table("Tabelle 1\r\nStand: 2019;\r\n;Zahl\r\n", "2019;12\r\n"), "--skip=2"},
      // A quoted value over two lines, under LF line ends.
      {table("a,b\n", "1,\"x\ny\"\n"), "--sep=, --quotes"},
      // One column, an empty table, a header alone (shows its separator).
      {table("Name\r\n", "Meier\r\n"), ""},
      {"", ""},
      {"a,b,c\r\n", "--sep=,"},
      {"Name;Ort\r\n", ""},
      // A header alone is names: the reading whose cells are words, not numbers.
      {"1,Orange VUHF," + joined("K%dAB Town", '|') + "," + joined("14%d.05", '|') + "," +
           joined("13%d.07", '|') + ",OFF,OFF,,Selected,0.5,0.1",
       "--sep=,"},
      // A separator that only ends the lines makes a column of nothing: the one inside wins.
      {table("1, I;\n", "2, L;\n"), "--sep=,"},
      {table("\"SARAH-Abauk\",\n", "\"SARAH-pVnk\",\n"), "--sep=,"},
      // Times and clock values stand whole: ":" that cuts them loses to the reading that
      // keeps them, but separates a table whose values are numbers alone.
      {table("Zeit hh:mm:ss,Runde mm:ss\n", "08:15:30,01:02.5\n08:17:01,-00:30\n"), "--sep=,"},
      {table("Start;Dauer;Ende\n", "12:30;1:02:03.5;08:00:00\n"), ""},
      {table("h:m:s\n", "1:22:33\n"), "--sep=:"},
      // The quote mark is the one at both ends of values, not the one inside words; an
      // apostrophe that quotes nothing leaves the header where it is.
      {table("Lauf\t\"Sortierung (n: 10)\"\t\"Suche (n: 10)\"\n", "O'Brien\t12,5\t3,1\n"),
       "--sep=tab"},
      {table("season,team,note\n", "'2019/20',Ajax,it's late\n2020/21,PSV,it's 'ok'\n"), "--sep=,"},
      {table("'name','city'\n", "'Smith','Boston'\n"), "--sep=, --quotes='"},
      {table("\"t\",\"x\"\n", "# \"a\",'b'\n"), "--sep=, --quotes"},
      // A quoted table of one column: the quote marks keep the separators in its values.
      {"Betrag\n\"1.234,56\"\n\"12,5\"\n\"7\"\n", "--quotes"},
      {"Betrag\n\"1.234;56\"\n\"12;5\"\n\"7\"\n", "--quotes"},
      {"Betrag\n\"1.234\t56\"\n\"12\t5\"\n\"7\"\n", "--quotes"},
      {"\"A comma (,) here\"\nand a semicolon (;) there\nnone\n", "--sep=, --quotes"},
      {table("Name\n", "\"Meier\"\n"), ""},
      // One column whose lines hold commas: the separator they were written with.
      {"Release 8\nsuch as this, and that\nplain\n", "--sep=,"},
      // Names of one column written "last, first": a reading that takes a row for its header
      // stops the run at a wider row, where one column reads every line.
      {table("Name\n", "Smith, John\nDoe, Jane\n", 5) + "Garcia, Jose, Jr.\nLee\n", ""},
      // A header on the first line stays, though a row holds more fields than it.
      {table("a,b\n", "1,2\n") + "3,4,5\n", "--sep=,"},
      // Values padded with blanks to a width are one column, the blanks no separator.
      {table("x0\r", "656609   \r701231   \r\r603634   \r", 6), ""},
      // LF ends the lines, CR LF those further on: only quotes make the run end lines at LF.
      {table("id;name;kind\n", "1;x;y\n", 10) + table("", "2;x;y\r\n", 10), "--quotes"},
  };
  for (const auto& c : cases) EXPECT_EQ(wordsFound(c.sample), c.words) << c.sample.substr(0, 60);
}

// `count` comment lines.
std::string comments(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += "# licence, line " + std::to_string(k) + ": terms\n";
  return text;
}

TEST(DialectDetectionTest, SkipsACommentBlockAtTheStart) {
  const std::string rows = table("", "1,Meier,Berlin\n2,Smith,Boston\n", 10);
  const struct {
    std::string sample;
    std::string words;
  } cases[] = {
      {"# source: city register\n# columns: id, name, city\nid,name,city\n" + rows,
       "--sep=, --skip=2"},
      {comments(40) + "id,name,city\n" + rows, "--sep=, --skip=40"},
      {comments(600) + "id,name,city\n" + rows, "--sep=, --skip=600"},  // past the lines scored
      // Over rows without a header, a block that no line of fits is skipped whole, long or
      // short, as a title above the header is.
      {comments(25) + table("", "1,2.5,x\n2,3.5,y\n", 10), "--sep=, --skip=25"},
      {comments(3) + table("", "1,2.5,x\n2,3.5,y\n", 10), "--sep=, --skip=3"},
      {"  # notes\n\n# more\nid,name,city\n" + rows, "--sep=, --skip=3"},
      // Over a row, the first of the block's last lines that all fit the table is its header.
      {"#FILE: ,dma4\n#DATE: ,2016\n\n##Temp,Time,E\n" + table("", " 21.5, 0.8,5.6e-002\n"),
       "--sep=, --skip=3"},
      // A header that begins with "#" over rows whose first values do too.
      {"#;Name\n#1;x\n" + table("", "2;y\n"), ""},
      // One "#" line that fits the table is its header; one that does not, a title.
      {"#id,name\n" + table("", "1,a\n"), "--sep=,"},
      {"# id and name\n" + table("id,name\n", "1,a\n"), "--sep=, --skip=1"},
      // "#" that separates, and comments followed by no line that fits: as without them.
      {table("name#city#amount\n", "Smith#Boston#12\n"), "--sep=#"},
      {table("#\n", "#notes\n", 30) + "headers{\n" + table("", "a|b|c\n"), "--sep=|"},
  };
  for (const auto& c : cases) EXPECT_EQ(wordsFound(c.sample), c.words) << c.sample.substr(0, 60);
  // A block that fills the sample of a longer table is no block: here, lines of two fields.
  EXPECT_EQ(wordsFound(comments(40), {}, {}, true), "--sep=,");
  // A skip given is kept.
  EXPECT_EQ(wordsFound(comments(3) + "id,name,city\n" + rows, Dialect{.skip = 1},
                       DialectParts{.skip = true}),
            "--sep=, --skip=1");
}

TEST(DialectDetectionTest, KeepsThePartsGiven) {
  const std::string commas = table("name,city\n", "Smith,\"Boston, MA\"\n");
  EXPECT_EQ(wordsFound(commas, Dialect{';'}, DialectParts{.separator = true}), "");
  const Dialect quotes{.quotes = true, .quoteMark = '\''};
  const std::string apostrophes = table("name,city\n", "Smith,'Boston, MA'\n");
  EXPECT_EQ(wordsFound(apostrophes, quotes, DialectParts{.quotes = true}), "--sep=, --quotes='");
  const Dialect skip{.skip = 1};
  EXPECT_EQ(wordsFound(commas, skip, DialectParts{.skip = true}), "--sep=, --quotes --skip=1");
}

TEST(DialectDetectionTest, AQuoteOpenAtTheCutIsNoFailure) {
  std::string sample = table("a,b\n", "1,\"x,y\"\n", 100);
  sample += "2,\"open";
  // Not cut, the open quote fails the quoted reading, and the plain one takes the rows.
  EXPECT_EQ(wordsFound(sample), "--sep=, --skip=1");
  EXPECT_EQ(wordsFound(sample, {}, {}, true), "--sep=, --quotes");
}

TEST(DialectDetectionTest, ReadsTheLinesAsTheRunDoes) {
  const struct {
    std::string sample;
    bool lfEndsLines;
    std::size_t lines;
  } cases[] = {
      {"a\r\nb\r\n", false, 2},
      {"a\nb\n", true, 2},
      {"a\rb\rc", false, 3},
      {"a\r\nb\nc\r\n", false, 2},  // an LF alone is data under a CR LF header line
      {"a\nb\x1a"
       "c\nd\n",
       true, 2},  // byte 26 ends the data
      {std::string("a\0b\nc\n", 6), true, 2},
      {std::string(maxLineLength + 1, 'x') + "\n", false, 0},  // refused: the run stops
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plainLfEndsLines(c.sample), c.lfEndsLines) << c.sample.substr(0, 20);
    const SampleLines lines = splitSampleLines(c.sample, c.lfEndsLines, false, 100);
    EXPECT_EQ(lines.lines.size(), c.lines) << c.sample.substr(0, 20);
  }
  EXPECT_EQ(splitSampleLines(std::string("a\0b\n", 4), true, false, 9).lines[0], "ab");
  // The quoted rule: the first line end outside quote marks.
  EXPECT_TRUE(quotedLfEndsLines("\"a\r\nb\";c\nd\n", Dialect{.quotes = true}));
  EXPECT_FALSE(quotedLfEndsLines("\"a\nb\";c\r\nd\r\n", Dialect{.quotes = true}));
}

TEST(CellKindsTest, TellsValuesFromPieces) {
  for (const char* value : {"",
                            "12",
                            "-3.5",
                            "1,5",
                            "1.234.567,89",
                            "1,234,567.89",
                            "12 %",
                            "$12.50",
                            "12,50 \xE2\x82\xAC",
                            "\xE2\x82\xAC 12,50",
                            "EUR 12,50",
                            "\xA3" "5,50",
                            ".5",
                            "+3",
                            "1e-5",
                            "2019-01-02",
                            "02/01/2019",
                            "31.12.1950",
                            "12:30",
                            "12:30:45.5",
                            "2019-01-02T12:30:00Z",
                            "https://example.org/a?b",
                            "a.b@example.org",
                            "Berlin Mitte",
                            "O'Brien",
                            "Smith, John",
                            "3,4,5",
                            "K\xC3\xB6ln",
                            "-00:30",
                            "01:02.5"}) {
    EXPECT_TRUE(looksLikeValue(value)) << value;
  }
  for (const char* value : {"5;2", "x\"y", "'quoted", "a,b", "a|b", "tab\there"}) {
    EXPECT_FALSE(looksLikeValue(value)) << value;
  }
}

TEST(CellKindsTest, TellsClockValuesAndNames) {
  for (const char* value : {"12:30", "08:00:00", "1:02:03.5", "-00:30", "+1:30", "01:02.5"}) {
    EXPECT_TRUE(isClockValue(value)) << value;
  }
  for (const char* value : {"12:3", "1:234", "12:30:4", "30,01", "ab:cd", "12:", ":30", "12"}) {
    EXPECT_FALSE(isClockValue(value)) << value;
  }
  for (const char* value : {"id", "Zeit hh:mm:ss", "# t_number", "\t\tname"}) {
    EXPECT_TRUE(looksLikeName(value)) << value;
  }
  for (const char* value : {"", "-", "12", "5.6564e-002", "12:30", "'x'"}) {
    EXPECT_FALSE(looksLikeName(value)) << value;
  }
}

// Detection asks the questions of a value at once; the answers must be those
// asked one by one, names beside tabs, numbers and dashes among them.
TEST(CellKindsTest, AnswersAllAtOnceAsOneByOne) {
  for (const char* value : {"", "-", "\t-\t", "id", "\t\tname", "name\t", "\t12", "12",
                            "12:30", "-00:30", "12:30\t", "2019-01-02 12:30", "Zeit hh:mm:ss",
                            "a.b@example.org", "3,4,5", "5.6564e-002", "'x'", "x\"y",
                            "Smith, John", "K\xC3\xB6ln", "$12.50"}) {
    const CellKinds kinds = cellKindsOf(value);
    EXPECT_EQ(kinds.name, looksLikeName(value)) << value;
    EXPECT_EQ(kinds.clock, isClockValue(value)) << value;
  }
}

TEST(DialectHintTest, NamesAllTheWordsWhenTheyReadAnotherHeaderOrFurther) {
  const std::string commas = table("a,b,c\r\n", "1,\"x,y\",3\r\n");
  const std::optional<DialectHint> hint = dialectHint(commas, false, 0);
  ASSERT_TRUE(hint);
  EXPECT_EQ(dialectHintLine(*hint),
            "darvelo: --sep=, --quotes may read this table: then 100 % of the rows have 3 fields");
  // The same header, read further than the stop at line 3.
  const std::string quoted = table("A;B\r\n1;2\r\n", "\"x;y\";2\r\n");
  EXPECT_FALSE(dialectHint(quoted, false, 0));
  ASSERT_TRUE(dialectHint(quoted, false, 3));
  EXPECT_EQ(dialectHint(quoted, false, 3)->words, std::vector<std::string>{"--quotes"});
  EXPECT_FALSE(dialectHint(table("Name;Ort\r\n", "Meier;Berlin\r\n"), false, 0));
  // Lines that read as one column by every separator make no hint.
  EXPECT_FALSE(dialectHint("Release 8\r\nsuch as this, and that\r\nplain\r\n", false, 2));
}

}  // namespace
}  // namespace darvelo
