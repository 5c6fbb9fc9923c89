/*
 * Builds the usage and version texts as finished strings and writes nothing itself.
 * requestedInformation compares the argument with a few fixed words and hands back the matching
 * text, or nothing when the argument asks for neither. The usage text grows in three parts: the
 * fixed opening, one line per file a run writes, then the options and exit statuses. The file
 * names and the version come from shared constants, so these texts follow when a constant changes.
 */
#include "run/program_information.h"

#include <utility>

#include "files/work_files.h"
#include "run/header_check_run.h"

namespace darvelo {
namespace {

// Added by the code below, so a line passed to appendLines carries no line end of its own.
constexpr std::string_view crlf = "\r\n";

// Adds to what `text` already holds, which lets usageText call it part by part. An empty string
// gives a blank line: {"", "a"} appends CR LF, then "a" and CR LF. The views need to last only for
// the call, so lines joined from temporary strings can be passed.
void appendLines(std::string& text, std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) text.append(line).append(crlf);
}

std::string usageText() {
  const std::string work(workInputName);
  std::string text;
  appendLines(text,
              {
                  "Usage: darvelo [OPTIONS] TABLE   copy TABLE to " + work + " here, then check it",
                  "       darvelo [OPTIONS] -       the same with the table from standard input",
                  "       darvelo [OPTIONS]         check the " + work + " already here",
                  "       darvelo --each [OPTIONS] PATH...   check a set of tables where they lie",
                  "       darvelo --help | --version",
                  "",
                  "darvelo checks the header line of a semicolon-separated table: it counts the",
                  "column names, counts per column the data rows that hold a value, reports names",
                  "that differ only in letter case or look alike, and lists the names in",
                  "case-blind order. A run writes these files in the current folder, replacing",
                  "those of an earlier run:",
              });
  // The list needs one type for all its pairs. The descriptions differ in length, but std::pair
  // deduces each literal as a plain character pointer, so the types agree; a std::string among
  // them would not compile.
  for (const auto& [name, contents] : {
           std::pair{workInputName, "the copy of TABLE that is checked"},
           std::pair{reportName, "the report: header count, findings, alphabetical list"},
           std::pair{statisticsName, "per column, the number of data rows with a value"},
           std::pair{listName, "the names in alphabetical order"},
       }) {
    // The gap is two blanks whatever the length of the name, so the descriptions line up only when
    // the names are equally long.
    appendLines(text, {"  " + std::string(name) + "  " + contents});
  }
  // The descriptions start after 20 characters, a width set by the longest option word: 2 blanks,
  // the 16 characters of --code-page=NAME and 2 blanks. Continuation lines are indented by the
  // same 20. The escaped quote mark in the --quotes=C line prints as one character, so that line
  // is shorter on the screen than here.
  appendLines(text,
              {
                  "",
                  "Options, the leading words in any order and letter case, each at most once:",
                  "  --json            the result as one JSON document on standard output",
                  "  --quotes          a value in quote marks may hold separators and line ends",
                  "  --quotes=C        the same with the byte C as the quote mark in place of \"",
                  "  --escape=C        C before a quote mark or C in a quoted value stands for it",
                  "  --sep=C           fields are separated by the byte C (--sep=tab, --sep=space)",
                  "  --skip=N          the first N lines are dropped; line N+1 is the header",
                  "  --auto            find the separator, quote mark, escape and lines to skip",
                  "                    that the options do not give, from the table's start",
                  "  --code-page=NAME  the names' code page on the screen and in the JSON:",
                  "                    437, 850, 1250, 1251, 1252, latin-1, latin-9, mac, utf-8",
                  "                    or utf-16 (utf-16: the table is UTF-16 and read as its",
                  "                    UTF-8 twin)",
                  "  --html=FILE       the result as a page in FILE as well",
                  "  --expect=FILE     hold the header against FILE's: a Table Schema, a CSV on",
                  "                    the Web file, a DARVELO JSON document, or a table",
                  "  --strict          exit status 1 after a normal end with a finding, a hint",
                  "                    or a change from the --expect header; the English lines",
                  "                    on standard error for a log",
                  "  --each            every argument after the options is a table, a folder to",
                  "                    walk for tables, or - for a list of paths on standard",
                  "                    input; tells how their headers differ from the reference",
                  "                    (the --expect header, else the one most tables have)",
                  "  --                ends the options: --help or --x.csv after it names a table",
                  "",
                  "Exit status: 0 after a normal end (1 under --strict with a finding, a hint or",
                  "a change), the run-time error's code (1 to 255) after a failure, 2 after wrong",
                  "option words or a refused --expect FILE, 130 after a break (Ctrl+C).",
                  "With --each: 0, or 1 when a table failed (under --strict also when none was",
                  "found, or on a change, a finding or a hint), 2 after wrong words, 130 after a",
                  "break.",
                  "",
                  "The manual: man darvelo",
              });
  return text;
}

// Gives two lines, the program's name with its version and the attribution. The second line end is
// added here because attributionLine returns its text without one.
std::string versionTextLines() {
  return "darvelo " + std::string(versionText) + std::string(crlf) + attributionLine() +
         std::string(crlf);
}

}  // namespace

std::string attributionLine() {
  return "Header line checker by the DARVELO developers, version " + std::string(versionText) +
         " of 2007 Aug 03.";
}

// The match is exact, so "--HELP" or a word with a blank after it yields nothing; the caller has
// to prepare the argument first. A text is built only once its word has matched.
std::optional<std::string> requestedInformation(std::string_view argument) {
  if (argument == "--help" || argument == "-h" || argument == "/?") return usageText();
  if (argument == "--version") return versionTextLines();
  return std::nullopt;
}

}  // namespace darvelo
