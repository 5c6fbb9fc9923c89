/*
 * Checks how the command line's text is split into options and a table's name, and what the user
 * is told when that fails. takeOptionWords works in place: it fills a RunOptions, cuts the words
 * it took from the front of the string, and returns nothing on success or one finished error line.
 * The two advice functions look at a name or path instead and return text to append to another
 * message, which starts with a semicolon, or an empty string when there is nothing to say.
 */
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
  // The rows also fix what counts as a name: --x.csv, --9, ---json and -json start one, and so
  // does --quotes after kunden.csv. Blanks between the last option and the name are dropped, while
  // those inside and after the name stay.
  const struct {
    std::string tail;
    bool json;
    // Separator, quoting and lines to skip; the fields a row leaves out take Dialect's own
    // defaults.
    Dialect dialect;
    // True once a word has set a part of the dialect, even to its default: --sep=; leaves the
    // dialect unchanged but still counts as given, while --json does not count.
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
    // The call shortens its argument, so it works on a copy and the row's text stays whole for the
    // failure messages.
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
  // The last two dialect values are the quote mark and the escape byte, where 0 means no escape. A
  // bare --quotes keeps the double quote as the mark.
  const struct {
    std::string tail;
    Dialect dialect;
    // The first three flags stand for separator, quoting and escape. --escape alone sets the
    // second and third, because an escape byte turns quoting on; a later --quotes=' then changes
    // the mark and keeps the escape.
    DialectParts given;
    // Kept apart from the given parts: --auto alone marks none of them, and --sep=, --AUTO keeps
    // both the comma as given and the automatic choice for the rest to see.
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
    // Rows end either in the name x or in their last option, so the remaining text is x or empty.
    EXPECT_EQ(tail, c.tail.ends_with(" x") ? "x" : "") << c.tail;
  }
}

// --strict takes no value; after "--" every word is the table's, information words too.
TEST(OptionWords, TakesStrictAndMarksTheEndOfTheOptions) {
  const struct {
    std::string tail;
    bool strict;
    // Tells apart two tails that leave the same rest: --help alone leaves --help with this false,
    // so it is still an information word, while -- --help leaves --help with this true, so it
    // names a table.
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
  // A repeat is found whatever its letter case. A value on --strict makes the whole word an
  // unknown option, shown as typed, and the line offers ./ in front for a table that really has
  // that name.
  for (const auto& [tail, line] : {
           std::pair{"--strict --Strict", "darvelo: option --strict given twice"},
           std::pair{"--strict=yes",
                     "darvelo: unknown option --strict=yes (darvelo --help lists the options; a "
                     "table of that name: darvelo ./--strict=yes)"},
       }) {
    // The pairs hold string literals, and the call needs a string it can change.
    std::string words = tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(words, options), line) << tail;
  }
}

// Option names and code page names match in any letter case, but file names keep theirs, since
// they may matter to the file system.
TEST(OptionWords, TakesTheCodePageByNameAndThePageAsTyped) {
  std::string tail = "--code-page=Latin-1 --HTML=Bericht.html --Expect=Soll.json t.csv";
  RunOptions options;
  EXPECT_EQ(takeOptionWords(tail, options), std::nullopt);
  EXPECT_EQ(options.codePage, CodePage::latin1);
  EXPECT_EQ(options.htmlFile, "Bericht.html");
  EXPECT_EQ(options.expectFile, "Soll.json");
  // The code page and the two files are no parts of the dialect, so they must not count as a
  // dialect given by the user.
  EXPECT_FALSE(options.given.any());
  EXPECT_EQ(tail, "t.csv");
}

// Each wrong word gives one line that names the fault.
TEST(OptionWords, RefusesWrongWordsWithOneLine) {
  const std::string codePageError =
      "--code-page=NAME takes 437, 850, 1250, 1251, 1252, latin-1, latin-9, mac, utf-8 "
      "or utf-16 (or cp437, cp850, cp1250, cp1251, cp1252, windows-1250, windows-1251, "
      "windows-1252)";
  // Unknown and refused words appear as typed, but a repeated option appears by its lower-case
  // name: --skip=1 with --SKIP=2 reports --skip. Repeating the same value is refused too. Code
  // page names must match in full, so latin1 without its hyphen is an error.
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
       "'./--help x.csv')"},
      {"--json --version x",
       "darvelo: --version takes no table name (a table of that name: "
       "darvelo './--version x')"},
      {"--code-page", "darvelo: --code-page refused: " + codePageError},
      {"--code-page=", "darvelo: --code-page= refused: " + codePageError},
      {"--code-page=latin1 x.csv", "darvelo: --code-page=latin1 refused: " + codePageError},
      {"--code-page=utf-8 --code-page=mac", "darvelo: option --code-page given twice"},
      {"--html=", "darvelo: --html= refused: --html=FILE takes the page's file name"},
      {"--html", "darvelo: --html refused: --html=FILE takes the page's file name"},
      // The words a shell would split or expand, quoted to paste.
      {"--a=x|y",
       "darvelo: unknown option '--a=x|y' (darvelo --help lists the options; a table of that name: "
       "darvelo './--a=x|y')"},
      {"--help x y.csv",
       "darvelo: --help takes no table name (a table of that name: darvelo './--help x y.csv')"},
      {"--code-page=it's", "darvelo: \"--code-page=it's\" refused: " + codePageError},
      {"--expect=",
       "darvelo: --expect= refused: --expect=FILE takes the name of the file with "
       "the expected header"},
      {"--expect x.csv",
       "darvelo: --expect refused: --expect=FILE takes the name of the file with the expected "
       "header"},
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

// Values are counted in bytes, not characters: the two UTF-8 bytes of an umlaut are refused,
// though the single byte 0x84 is a valid separator. The double quote stays refused even when
// --quotes has chosen another mark.
TEST(OptionWords, RefusesSeparatorsAndLineCountsItCannotTake) {
  const std::string separatorError =
      "--sep=C takes one byte C other than a blank, a quote mark, CR, LF, NUL and byte 26, or "
      "the word tab or space";
  const std::string skipError = "--skip=N takes a whole number N from 0 to 2147483647";
  // (the words, the word refused as the line shows it; none where it would break the line)
  const std::vector<std::pair<std::string, std::string>> separators{
      {"--sep", "--sep"},
      {"--sep=", "--sep="},
      {"--sep=\"", "'--sep=\"'"},
      {"--sep=\r", ""},
      {"--sep=\n", ""},
      {std::string("--sep=\0", 7), ""},
      {"--sep=\x1a", ""},
      {"--sep=ab", "--sep=ab"},
      {"--sep=\xc3\xa4", "--sep=\xc3\xa4"},
      {"--sep=tabs", "--sep=tabs"},
      {"--sep=spaces", "--sep=spaces"},
      {"--quotes=' --sep=\"", "'--sep=\"'"},
  };
  // Both halves are std::string so that the row with a NUL byte keeps its full length of seven.
  for (const auto& [tail, refused] : separators) {
    std::string words = tail + " x.csv";
    RunOptions options;
    // With an empty second half the line goes straight from the program's name to the rule, so a
    // line feed given as separator never reaches the output.
    const std::string shown = refused.empty() ? "" : refused + " refused: ";
    EXPECT_EQ(takeOptionWords(words, options), "darvelo: " + shown + separatorError) << tail;
  }
  // The upper limit is 2147483647, so 2147483648 is the first value over it, and the twenty nines
  // are too large even for 64 bits. Signs and fractions are refused, while leading zeros are fine,
  // as --skip=0007 above shows.
  for (const std::string& tail :
       std::vector<std::string>{"--skip", "--skip=", "--skip=-1", "--skip=+1", "--skip=1.5",
                                "--skip=2147483648", "--skip=99999999999999999999", "--skip=x"}) {
    std::string words = tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(words, options), "darvelo: " + tail + " refused: " + skipError)
        << tail;
  }
}

// A quote mark or escape byte that could be read as a value's byte, a line end or the
// separator (given before or after it) is refused.
TEST(OptionWords, RefusesQuoteMarksAndEscapeBytesItCannotTake) {
  // Both rule texts start with the ten characters of " refused: ", which follow the word shown.
  // Where the word is left out, substr(10) cuts them off; a change to that opening must change the
  // cut as well.
  const std::string quotesError =
      " refused: --quotes=C takes one byte C other than a blank, a letter, a digit, the "
      "separator, CR, LF, NUL and byte 26";
  const std::string escapeError =
      " refused: --escape=C takes one byte C other than a blank, a letter, a digit, the "
      "separator, the quote mark, CR, LF, NUL and byte 26";
  // No byte, two bytes, a letter of either case, a digit, and one character that takes two bytes
  // in UTF-8. The loops try them with both options.
  const std::vector<std::string> badBytes{"", "ab", "a", "Z", "7", "\xc3\xa4"};
  for (const std::string& bad : badBytes) {
    for (const auto& [word, error] :
         {std::pair{"--quotes=", quotesError}, std::pair{"--escape=", escapeError}}) {
      std::string tail = word + bad + " x.csv";
      RunOptions options;
      EXPECT_EQ(takeOptionWords(tail, options), "darvelo: " + std::string(word) + bad + error)
          << tail;
    }
  }
  // A byte that would break the line is not shown.
  for (const std::string& bad :
       std::vector<std::string>{"\r", "\n", std::string("\0", 1), "\x1a"}) {
    std::string tail = "--escape=" + bad + " x.csv";
    RunOptions options;
    EXPECT_EQ(takeOptionWords(tail, options), "darvelo: " + escapeError.substr(10)) << tail;
  }
  // The word refused is the quote mark's or the escape's, as typed, in either order.
  const struct {
    // A clash with the separator is blamed on the quote mark or the escape, and a clash between
    // those two on the escape, whichever came first. The defaults clash as well: --quotes=; meets
    // the default separator, and --escape=" meets the default mark that the escape brings along.
    std::string tail;
    std::string line;
  } clashes[] = {
      {"--quotes=;", "darvelo: '--quotes=;'" + quotesError},
      {"--sep=, --QUOTES=,", "darvelo: --QUOTES=," + quotesError},
      {"--quotes=, --sep=,", "darvelo: --quotes=," + quotesError},
      {"--escape", "darvelo: --escape" + escapeError},
      {"--escape=\"", "darvelo: '--escape=\"'" + escapeError},
      {"--escape=;", "darvelo: '--escape=;'" + escapeError},
      {"--quotes=' --escape='", "darvelo: \"--escape='\"" + escapeError},
      {"--escape=' --quotes='", "darvelo: \"--escape='\"" + escapeError},
      {"--escape=| --sep=|", "darvelo: '--escape=|'" + escapeError},
      {"--escape=\t --sep=tab", "darvelo: " + escapeError.substr(10)},
  };
  for (const auto& c : clashes) {
    std::string tail = c.tail;
    RunOptions options;
    EXPECT_EQ(takeOptionWords(tail, options), c.line) << c.tail;
  }
}

// A name that holds option words after a blank, or a word such as -x, tells that
// options go first; a name without such words gets nothing.
TEST(OptionWords, AdviceForOptionsAfterTheTablesName) {
  // The pieces of the advice, each opening with a semicolon. One name can earn two of them:
  // kunden.csv --json -v first gets the corrected command, then the note that -v is no option.
  const std::string goFirst = "; options go before the table's name: darvelo ";
  const std::string noOption = "; darvelo has no option ";
  const std::string helpList =
      " (darvelo --help lists the options, which go before the table's name)";
  // The corrected command lists the options typed before the name, then those found inside it,
  // then the name, quoted where the shell needs it. No advice comes for -2.csv, for --help, for a
  // name that is nothing but --json, or where a line feed instead of a blank precedes the option.
  const struct {
    std::string name;
    std::vector<std::string> before;  // the option words typed before the name
    std::string advice;
  } cases[] = {
      {"kunden.csv --json", {}, goFirst + "--json kunden.csv"},
      {"kunden.csv --JSON --sep=| --skip=2", {}, goFirst + "--JSON '--sep=|' --skip=2 kunden.csv"},
      {"Meine Tabelle.csv --strict", {}, goFirst + "--strict 'Meine Tabelle.csv'"},
      {"kunden.csv --JSON",
       {"--STRICT", "--quotes=;"},
       goFirst + "--STRICT '--quotes=;' --JSON kunden.csv"},
      {"-x case.csv", {}, noOption + "-x" + helpList},
      {"-x case.csv", {"--json"}, noOption + "-x" + helpList},
      {"kunden.csv --json -v", {}, goFirst + "--json kunden.csv" + noOption + "-v" + helpList},
      {"kunden.csv --jsn", {}, noOption + "--jsn" + helpList},
      {"kunden.csv", {"--json"}, ""},
      {"Meine Tabelle.csv", {}, ""},
      {"a.csv -2.csv", {}, ""},
      {"a.csv --help", {}, ""},
      {"--json", {}, ""},
      {"a.csv\n--json", {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(misplacedOptionsAdvice(c.name, c.before), c.advice) << c.name;
}

// A set's path that was not found and is an option word, or a word such as -x, tells
// that options go before the paths; any other path gets nothing.
TEST(OptionWords, AdviceForOptionsAfterTheSetsPaths) {
  // Options already typed are repeated as typed in the corrected command, so --STRICT keeps its
  // capitals.
  const std::vector<std::string> typed = {"--each", "--STRICT"};
  // Each path is judged as one whole word, unlike a table's name: kunden.csv --json is a path with
  // a blank in it and gets no advice. PATH... stands in the command for the paths themselves.
  const struct {
    std::string path;
    std::string advice;
  } cases[] = {
      {"--json", "; options go before the paths: darvelo --each --STRICT --json PATH..."},
      {"--sep=|", "; options go before the paths: darvelo --each --STRICT '--sep=|' PATH..."},
      {"-x", "; darvelo has no option -x (darvelo --help lists the options, which go before "
             "the paths)"},
      {"--jsn", "; darvelo has no option --jsn (darvelo --help lists the options, which go "
                "before the paths)"},
      {"--help", ""},
      {"-2.csv", ""},
      {"kunden.csv --json", ""},
      {"--", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(misplacedPathAdvice(c.path, typed), c.advice) << c.path;
}

}  // namespace
}  // namespace darvelo
