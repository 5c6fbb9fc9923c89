#include "command_line/option_words.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace darvelo {
namespace {

// Options lead the text in any order and letter case; the first word that is none
// (or "--") starts the table's name, which keeps its blanks and letters as typed.
TEST(OptionWords, TakesLeadingOptionsInAnyOrder) {
  const struct {
    std::string tail;
    bool json;
    Dialect dialect;
    bool reading;
    std::string rest;
  } cases[] = {
      {"", false, {';', false, 0}, false, ""},
      {"kunden.csv", false, {';', false, 0}, false, "kunden.csv"},
      {"--json", true, {';', false, 0}, false, ""},
      {"--JSON   MEINE  TABELLE.CSV ", true, {';', false, 0}, false, "MEINE  TABELLE.CSV "},
      {"--Json kunden.csv --quotes", true, {';', false, 0}, false, "kunden.csv --quotes"},
      {"--quotes --json x", true, {';', true, 0}, true, "x"},
      {"--SEP=, x", false, {',', false, 0}, true, "x"},
      {"--sep=tab x", false, {'\t', false, 0}, true, "x"},
      {"--sep=TaB x", false, {'\t', false, 0}, true, "x"},
      {"--sep== x", false, {'=', false, 0}, true, "x"},
      {"--sep=\x84", false, {0x84, false, 0}, true, ""},
      {"--sep=;", false, {';', false, 0}, true, ""},
      {"--skip=0007 --json", true, {';', false, 7}, true, ""},
      {"--skip=2147483647", false, {';', false, 2147483647}, true, ""},
      {"-- --quotes.csv", false, {';', false, 0}, false, "--quotes.csv"},
      {"--json -- --json", true, {';', false, 0}, false, "--json"},
      {"--json --", true, {';', false, 0}, false, ""},
      {"--x.csv", false, {';', false, 0}, false, "--x.csv"},
      {"--JSON.CSV", false, {';', false, 0}, false, "--JSON.CSV"},
      {"-json", false, {';', false, 0}, false, "-json"},
      {"--", false, {';', false, 0}, false, ""},
      {"---json", false, {';', false, 0}, false, "---json"},
      {"--9", false, {';', false, 0}, false, "--9"},
      {"--help", false, {';', false, 0}, false, "--help"},
      {"--json --help", true, {';', false, 0}, false, "--help"},
      {"--quotes --VERSION ", false, {';', true, 0}, true, "--VERSION "},
      {"-h x", false, {';', false, 0}, false, "-h x"},
      {"-- --help x", false, {';', false, 0}, false, "--help x"},
  };
  for (const auto& c : cases) {
    std::string tail = c.tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(tail, options), std::nullopt) << c.tail;
    EXPECT_EQ(options.json, c.json) << c.tail;
    EXPECT_EQ(options.dialect, c.dialect) << c.tail;
    EXPECT_EQ(options.given.any(), c.reading) << c.tail;
    EXPECT_EQ(tail, c.rest) << c.tail;
  }
}

// The quote mark, the escape byte (which brings the quoting along), a blank separator
// and --auto, with the parts of the dialect each sets.
TEST(OptionWords, TakesTheQuoteMarkTheEscapeTheBlankAndAuto) {
  const struct {
    std::string tail;
    Dialect dialect;
    DialectParts given;
    bool autoDialect;
  } cases[] = {
      {"--quotes=' x", {';', true, 0, '\'', 0}, {false, true, false, false}, false},
      {"--QUOTES=\" x", {';', true, 0, '"', 0}, {false, true, false, false}, false},
      {"--quotes=\x84", {';', true, 0, 0x84, 0}, {false, true, false, false}, false},
      {"--escape=\\ x", {';', true, 0, '"', '\\'}, {false, true, true, false}, false},
      {"--Escape=\\ --quotes=' x", {';', true, 0, '\'', '\\'}, {false, true, true, false}, false},
      {"--quotes --escape=^", {';', true, 0, '"', '^'}, {false, true, true, false}, false},
      {"--sep=space x", {' ', false, 0, '"', 0}, {true, false, false, false}, false},
      {"--sep=SpAcE --quotes=#", {' ', true, 0, '#', 0}, {true, true, false, false}, false},
      {"--auto x", {}, {}, true},
      {"--sep=, --AUTO x", {',', false, 0, '"', 0}, {true, false, false, false}, true},
  };
  for (const auto& c : cases) {
    std::string tail = c.tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(tail, options), std::nullopt) << c.tail;
    EXPECT_EQ(options.dialect, c.dialect) << c.tail;
    EXPECT_EQ(options.given, c.given) << c.tail;
    EXPECT_EQ(options.autoDialect, c.autoDialect) << c.tail;
    EXPECT_EQ(tail, c.tail.ends_with(" x") ? "x" : "") << c.tail;
  }
}

// --strict takes no value; after "--" every word is the table's, information words too.
TEST(OptionWords, TakesStrictAndMarksTheEndOfTheOptions) {
  const struct {
    std::string tail;
    bool strict;
    bool ended;
    std::string rest;
  } cases[] = {
      {"--strict x.csv", true, false, "x.csv"}, {"--json --STRICT -- --help", true, true, "--help"},
      {"-- --strict", false, true, "--strict"}, {"-- -", false, true, "-"},
      {"--help", false, false, "--help"},       {"x.csv --strict", false, false, "x.csv --strict"},
  };
  for (const auto& c : cases) {
    std::string tail = c.tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(tail, options), std::nullopt) << c.tail;
    EXPECT_EQ(options.strict, c.strict) << c.tail;
    EXPECT_EQ(options.optionsEnded, c.ended) << c.tail;
    EXPECT_EQ(tail, c.rest) << c.tail;
  }
  for (const auto& [tail, line] : {
           std::pair{"--strict --Strict", "darvelo: option --strict given twice"},
           std::pair{"--strict=yes",
                     "darvelo: unknown option --strict=yes (darvelo --help lists the options; a "
                     "table of that name: darvelo ./--strict=yes)"},
       }) {
    std::string words = tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(words, options), line) << tail;
  }
}

TEST(OptionWords, TakesTheCodePageByNameAndThePageAsTyped) {
  std::string tail = "--code-page=Latin-1 --HTML=Bericht.html --Expect=Soll.json t.csv";
  RunOptions options;
  EXPECT_EQ(takeOptionWords(tail, options), std::nullopt);
  EXPECT_EQ(options.codePage, CodePage::latin1);
  EXPECT_EQ(options.htmlFile, "Bericht.html");
  EXPECT_EQ(options.expectFile, "Soll.json");
  EXPECT_FALSE(options.given.any());
  EXPECT_EQ(tail, "t.csv");
}

// Each wrong word gives one line that names the fault.
TEST(OptionWords, RefusesWrongWordsWithOneLine) {
  const std::string codePageError =
      "darvelo: --code-page=NAME takes 437, 850, 1250, 1251, 1252, latin-1, latin-9, mac, utf-8 "
      "or utf-16 (or cp437, cp850, cp1250, cp1251, cp1252, windows-1250, windows-1251, "
      "windows-1252)";
  const struct {
    std::string tail;
    std::string line;
  } cases[] = {
      {"--qoutes x.csv",
       "darvelo: unknown option --qoutes (darvelo --help lists the options; a table of that "
       "name: darvelo ./--qoutes)"},
      {"--json --Auto=yes",
       "darvelo: unknown option --Auto=yes (darvelo --help lists the "
       "options; a table of that name: darvelo ./--Auto=yes)"},
      {"--json --JSON", "darvelo: option --json given twice"},
      {"--skip=1 --quotes --SKIP=2", "darvelo: option --skip given twice"},
      {"--sep=, --sep=,", "darvelo: option --sep given twice"},
      {"--quotes --QUOTES='", "darvelo: option --quotes given twice"},
      {"--escape=\\ --escape=\\", "darvelo: option --escape given twice"},
      {"--auto --json --auto", "darvelo: option --auto given twice"},
      {"--help x.csv",
       "darvelo: --help takes no table name (a table of that name: darvelo "
       "./--help x.csv)"},
      {"--json --version x",
       "darvelo: --version takes no table name (a table of that name: "
       "darvelo ./--version x)"},
      {"--code-page", codePageError},
      {"--code-page=", codePageError},
      {"--code-page=latin1 x.csv", codePageError},
      {"--code-page=utf-8 --code-page=mac", "darvelo: option --code-page given twice"},
      {"--html=", "darvelo: --html=FILE takes the page's file name"},
      {"--html", "darvelo: --html=FILE takes the page's file name"},
      {"--expect=", "darvelo: --expect=FILE takes the name of the file with the expected header"},
      {"--expect x.csv",
       "darvelo: --expect=FILE takes the name of the file with the expected header"},
      {"--expect=a --EXPECT=b", "darvelo: option --expect given twice"},
      // A control byte would break the line: the word shows by its name alone.
      {"--b=so\n--x", "darvelo: unknown option --b (darvelo --help lists the options)"},
      {"--help a\nb", "darvelo: --help takes no table name"},
  };
  for (const auto& c : cases) {
    std::string tail = c.tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(tail, options), c.line) << c.tail;
  }
}

TEST(OptionWords, RefusesSeparatorsAndLineCountsItCannotTake) {
  const std::string separatorError =
      "darvelo: --sep=C takes one byte C other than a blank, a quote mark, CR, LF, NUL and "
      "byte 26, or the word tab or space";
  const std::string skipError = "darvelo: --skip=N takes a whole number N from 0 to 2147483647";
  for (const std::string& tail : std::vector<std::string>{
           "--sep", "--sep=", "--sep=\"", "--sep=\r", "--sep=\n", std::string("--sep=\0", 7),
           "--sep=\x1a", "--sep=ab", "--sep=\xc3\xa4", "--sep=tabs", "--sep=spaces",
           "--quotes=' --sep=\""}) {
    std::string words = tail + " x.csv";
    RunOptions options;
    EXPECT_EQ(takeOptionWords(words, options), separatorError) << tail;
  }
  for (const std::string& tail :
       std::vector<std::string>{"--skip", "--skip=", "--skip=-1", "--skip=+1", "--skip=1.5",
                                "--skip=2147483648", "--skip=99999999999999999999", "--skip=x"}) {
    std::string words = tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(words, options), skipError) << tail;
  }
}

// A quote mark or escape byte that could be read as a value's byte, a line end or the
// separator (given before or after it) is refused.
TEST(OptionWords, RefusesQuoteMarksAndEscapeBytesItCannotTake) {
  const std::string quotesError =
      "darvelo: --quotes=C takes one byte C other than a blank, a letter, a digit, the "
      "separator, CR, LF, NUL and byte 26";
  const std::string escapeError =
      "darvelo: --escape=C takes one byte C other than a blank, a letter, a digit, the "
      "separator, the quote mark, CR, LF, NUL and byte 26";
  const std::vector<std::string> badBytes{
      "", "ab", "a", "Z", "7", "\r", "\n", std::string("\0", 1), "\x1a", "\xc3\xa4"};
  for (const std::string& bad : badBytes) {
    for (const auto& [word, error] :
         {std::pair{"--quotes=", quotesError}, std::pair{"--escape=", escapeError}}) {
      std::string tail = word + bad + " x.csv";
      RunOptions options;
      EXPECT_EQ(takeOptionWords(tail, options), error) << tail;
    }
  }
  const struct {
    std::string tail;
    std::string line;
  } clashes[] = {
      {"--quotes=;", quotesError},
      {"--sep=, --quotes=,", quotesError},
      {"--quotes=, --sep=,", quotesError},
      {"--escape", escapeError},
      {"--escape=\"", escapeError},
      {"--escape=;", escapeError},
      {"--escape=\t --sep=tab", escapeError},
      {"--quotes=' --escape='", escapeError},
      {"--escape=' --quotes='", escapeError},
  };
  for (const auto& c : clashes) {
    std::string tail = c.tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(tail, options), c.line) << c.tail;
  }
}

}  // namespace
}  // namespace darvelo
