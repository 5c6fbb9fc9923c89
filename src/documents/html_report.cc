/*
 * Writes the page of a run front to back. writeHtmlReport makes a Page for the length of one call,
 * and its write() sends the sections in order through a single DocumentText, which escapes texts
 * and names and passes pieces on to the sink. A part the run did not reach comes as a null
 * pointer, made by given(), and in most rows shows as a "not reached" mark. A fact's value takes
 * one of two routes: fact() takes finished markup, factText() takes raw bytes and escapes them.
 */
#include "documents/html_report.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/dialect_words.h"
#include "documents/html_text.h"
#include "documents/page_column_table.h"
#include "documents/page_expected_header.h"
#include "documents/page_findings.h"
#include "documents/page_markup.h"
#include "documents/page_style_and_script.h"
#include "files/work_files.h"

namespace darvelo {
namespace {

// Null stands for a part the run did not give. The pointer leads into the optional itself, so pass
// one that outlives the use, not a temporary.
template <typename Value>
const Value* given(const std::optional<Value>& value) {
  return value ? &*value : nullptr;
}

class Page {
 public:
  // content_ points into `record` and doc_ keeps a reference to `out`, so both must outlive the
  // page. Without a code page from the run, content_.page is code page 437.
  Page(const RunRecord& record, const RunOptions& options, int status,
       const FailureDescription* failure, const DocumentSink& out)
      : record_(record),
        options_(options),
        status_(status),
        failure_(failure),
        // The findings name their columns, which the scan gives: both or neither.
        content_{given(record.columns), record.columns ? given(record.findings) : nullptr,
                 record.codePage.value_or(CodePage::cp437)},
        doc_(out, appendHtmlText, appendHtmlName) {}

  // The order of the calls is the order of the page. The script comes last in the body, when the
  // tables it works on exist, and must be the same constant that writePageHead gets, since the
  // page's policy allows no other. Without the flush the tail of the page would stay in doc_.
  void write() {
    writePageHead(doc_, record_.file, pageStyleSheet, pageSortScript);
    doc_ << "<body>\n";
    writeFacts();
    if (failure_) writeFailure();
    writeColumnTable(doc_, content_);
    writeFindingList(doc_, content_);
    if (record_.expected) writeExpectedHeaderSection(doc_, *record_.expected, content_);
    writeAlphabetical();
    doc_ << "<script>" << pageSortScript << "</script>\n</body>\n</html>\n";
    doc_.flush();
  }

 private:
  void writeFacts();
  // A row of the facts table; its value is written between the two.
  void factStart(std::string_view label);
  void factEnd() { doc_ << "</td></tr>\n"; }
  void fact(std::string_view label, std::string_view markup);
  void factNumber(std::string_view label, const std::uint64_t* value);
  void factText(std::string_view label, const std::string* bytes);
  void writeFailure();
  void writeAlphabetical();

  const RunRecord& record_;
  const RunOptions& options_;
  int status_;
  const FailureDescription* failure_;
  PageContent content_;  // the first pass gives the code page before any name is read
  DocumentText doc_;
};

void Page::factStart(std::string_view label) {
  doc_ << "<tr><th scope=\"row\">" << label << "</th><td>";
}

// `markup` goes out unescaped. A value with bytes of the table or the command line belongs in
// factText, or must be escaped first, as separatorText does.
void Page::fact(std::string_view label, std::string_view markup) {
  factStart(label);
  doc_ << markup;
  factEnd();
}

constexpr std::string_view notReachedMark = "<span class=\"missing\">not reached</span>";

// Null means not reached; a count of zero is a result and is written as 0.
void Page::factNumber(std::string_view label, const std::uint64_t* value) {
  if (!value) return fact(label, notReachedMark);
  factStart(label);
  doc_ << *value;
  factEnd();
}

void Page::factText(std::string_view label, const std::string* bytes) {
  if (!bytes) return fact(label, notReachedMark);
  factStart(label);
  doc_.string(*bytes);
  factEnd();
}

// Returns markup, ready for fact(). A lone byte above 127 is not valid UTF-8, so appendHtmlText
// reads it as code page 437: 0xB3 shows as a vertical line, while "<" becomes a character
// reference.
std::string separatorText(unsigned char separator) {
  if (separator == '\t') return "a tab";
  std::string text = "\xE2\x80\x9C";  // the byte itself, between typographic quotes
  appendHtmlText(text, std::string_view(reinterpret_cast<const char*>(&separator), 1));
  return text + "\xE2\x80\x9D";
}

std::string readingText(const Dialect& dialect) {
  return "fields separated by " + separatorText(dialect.separator) + ", " +
         (dialect.quotes ? "quote marks protect separators and line ends"
                         : "quote marks read as any byte") +
         ", " + std::to_string(dialect.skip) + " lines skipped before the header";
}

// Return true when the option words gave the part of the dialect that `word` sets.
bool givenWord(std::string_view word, const DialectParts& given) {
  // A word with none of the three prefixes counts as the skip word, so a new kind of dialect word
  // needs its own test before the last return.
  if (word.starts_with("--sep=")) return given.separator;
  if (word.starts_with("--quotes")) return given.quotes;
  if (word.starts_with("--escape=")) return given.escape;
  return given.skip;
}

// The option words that read the table so, a text of the run: those given, then, after
// --auto (`found`), those it found.
std::string readingWordsText(const Dialect& dialect, const DialectParts& givenParts, bool found) {
  // Without --auto every word goes to `given`, whatever `givenParts` says. With it, and just the
  // separator given, the --sep= word comes first, marked "(given)", and the other words follow,
  // marked "(found by --auto)".
  std::vector<std::string> given, foundWords;
  for (const std::string& word : dialectWords(dialect)) {
    (!found || givenWord(word, givenParts) ? given : foundWords).push_back(word);
  }
  std::string text = given.empty() ? "" : joinedWords(given) + " (given)";
  if (found) {
    text += text.empty() ? "" : ", ";
    text += foundWords.empty() ? "none found by --auto"
                               : joinedWords(foundWords) + " (found by --auto)";
  }
  return text.empty() ? "none: the default dialect" : text;
}

// The byte order mark the lines follow: the UTF-8 one, or the UTF-16 one of a table
// read through its UTF-8 transcoding, whose first character it is.
std::string_view markWords(const LineRules& rules, std::optional<Utf16Order> utf16Mark) {
  if (!rules.byteOrderMark) return "";
  if (!utf16Mark) return ", after a UTF-8 byte order mark";
  return *utf16Mark == Utf16Order::littleEndian ? ", after a UTF-16 LE byte order mark"
                                                : ", after a UTF-16 BE byte order mark";
}

// The option is tested first: a UTF-16 page that --code-page named must not be put down to a byte
// order mark.
std::string codePageOrigin(CodePage page, const RunOptions& options) {
  if (options.codePage) return ", as --code-page named it";
  return page == CodePage::utf16 ? ", by its UTF-16 byte order mark"
                                 : ", chosen from the header line";
}

void Page::writeFacts() {
  doc_ << "<header>\n<h1>DARVELO: ";
  doc_.string(record_.file.empty() ? workInputName : std::string_view(record_.file));
  doc_ << "</h1>\n";
  if (!failure_) {
    doc_ << "<p class=\"status\">The run ended normally.</p>\n";
  } else {
    doc_ << "<p class=\"status stopped\">The run stopped with error "
         << static_cast<std::uint64_t>(status_) << ".</p>\n";
  }
  doc_ << "</header>\n<section id=\"run\">\n<table class=\"facts\">\n<tbody>\n";
  const std::string file =
      record_.file.empty() ? std::string(workInputName) + ", already in the folder" : record_.file;
  factText("File", &file);
  factText("Start", given(record_.started));
  factText("End", given(record_.ended));
  fact("Reading", readingText(record_.dialect));
  // These words are raw text of the run and go through factText, whereas readingText above gives
  // markup with its separator already escaped.
  const std::string words =
      readingWordsText(record_.dialect, options_.given, record_.found.has_value());
  factText("Reading words", &words);
  if (record_.codePage) {
    fact("Code page", std::string(codePageName(*record_.codePage)) +
                          codePageOrigin(*record_.codePage, options_));
  } else {
    fact("Code page", notReachedMark);
  }
  // This row and "Line ends" are left out when their part is empty; the other rows then show the
  // mark.
  if (record_.hint) {
    factStart("Suggestion");
    doc_.string(joinedWords(record_.hint->words)) << ": ";
    doc_.string(record_.hint->reason);
    factEnd();
  }
  if (const LineRules* rules = given(record_.lineRules)) {
    std::string lineEnds =
        rules->lfEndsLines ? "LF, CR and CR LF end lines" : "CR LF or CR; LF is data";
    fact("Line ends", lineEnds += markWords(*rules, record_.utf16Mark));
  }
  std::uint64_t headerCount = 0;
  if (record_.headerCount) headerCount = static_cast<std::uint64_t>(*record_.headerCount);
  factNumber("Header columns", record_.headerCount ? &headerCount : nullptr);
  factNumber("Data rows", content_.columns ? &content_.columns->dataRowCount : nullptr);
  // Zero findings and findings not reached are told apart by the pointer, not by the count.
  // content_.findings is also null when the columns are missing.
  const std::uint64_t findingCount = content_.findings ? content_.findings->size() : 0;
  factNumber("Findings", content_.findings ? &findingCount : nullptr);
  doc_ << "</tbody>\n</table>\n</section>\n";
}

void Page::writeFailure() {
  doc_ << "<section id=\"failure\" class=\"failure\">\n<h2>";
  if (failure_->isBreak) {
    doc_ << "The run was interrupted";
  } else {
    doc_ << "Error " << static_cast<std::uint64_t>(failure_->code) << ": ";
    doc_.string(failure_->message);
  }
  doc_ << "</h2>\n<p class=\"hint\">";
  doc_.string(failure_->hint) << "</p>\n";
  if (failure_->place.line) {
    doc_ << "<p>In line " << failure_->place.line << " of DARVELO.INP (the header line is 1)";
    if (failure_->place.column) doc_ << ", column " << failure_->place.column;
    doc_ << ".</p>\n";
  }
  doc_ << "<p>The page shows what the run had found before it stopped.</p>\n</section>\n";
}

void Page::writeAlphabetical() {
  doc_ << "<section id=\"alphabetical\">\n<h2>Alphabetical list</h2>\n";
  const std::vector<std::string>* names = given(record_.alphabetical);
  if (!names) return writeNotReached(doc_, "The run stopped before it sorted the names.");
  // `first` counts from 0 and the list's start from 1, so the numbering runs on across groups: a
  // group whose first item has index 100 starts at 101. next() comes before the item's markup, so
  // that its group is open by then, and end() closes the last one.
  ItemGroups items(
      listGroupSize,
      [&](std::size_t first) {
        doc_ << "<div class=\"group\"><ol class=\"alphabetical\" start=\"" << first + 1 << "\">\n";
      },
      [&](std::size_t) { doc_ << "</ol></div>\n"; });
  for (const std::string& name : *names) {
    items.next();
    doc_ << "<li>";
    writeName(doc_, name, content_.page);
    doc_ << "</li>\n";
  }
  items.end();
  doc_ << "</section>\n";
}

}  // namespace

void writeHtmlReport(const RunRecord& record, const RunOptions& options, int status,
                     const FailureDescription* failure, const DocumentSink& out) {
  Page(record, options, status, failure, out).write();
}

}  // namespace darvelo
