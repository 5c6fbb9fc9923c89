/*
 * Writes the result of a run as one self-contained HTML page, with its style and script inside.
 * The run's record is read through pointers that are null for a part the run did not reach, and
 * each section then says so instead of showing data. Columns and findings link to each other by
 * element ids, so the numbering in the column rows and in the finding list must agree. Text from
 * the table is escaped on its way out, while markup is written as it stands.
 */
#include "run/html_report.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rules/html_text.h"
#include "rules/sha256_digest.h"
#include "run/work_files.h"

namespace darvelo {
namespace {

// These bytes are both hashed for the page's policy and written between the style tags, including
// the line end at the start. The two uses must stay identical, or the browser drops the style.
constexpr std::string_view styleSheet = R"(
:root{color-scheme:light dark;--text:#1c1e21;--soft:#5b6270;--page:#fff;--panel:#f3f5f8;
--line:#d6dae1;--bar:#2f6fd6;--track:#e3e8f0;--empty:#fdecea;--empty-text:#a4262c;
--unnamed:#fff4d6;--unnamed-text:#8a5a00;--link:#1f5fbf;--failure:#fdecea}
@media (prefers-color-scheme:dark){:root{--text:#e6e8eb;--soft:#a2a9b5;--page:#16181c;
--panel:#20242a;--line:#363c45;--bar:#5b9bff;--track:#2c323b;--empty:#3a1f22;
--empty-text:#ff9a9f;--unnamed:#3a3020;--unnamed-text:#f3c468;--link:#8ab4ff;
--failure:#3a1f22}}
*{box-sizing:border-box}
body{margin:0 auto;max-width:72rem;padding:1.5rem;font:15px/1.45 system-ui,sans-serif;
color:var(--text);background:var(--page)}
h1{font-size:1.6rem;margin:0 0 .25rem}h2{font-size:1.25rem;margin:2rem 0 .5rem}
h3{font-size:1.05rem;margin:1.25rem 0 .4rem}
a{color:var(--link)}
.status{margin:0 0 1rem;font-weight:600}.status.stopped{color:var(--empty-text)}
table{border-collapse:collapse}
.facts th{text-align:left;font-weight:600;padding:.15rem 1.5rem .15rem 0;color:var(--soft)}
.facts td{padding:.15rem 0}
.failure{background:var(--failure);border-left:.3rem solid var(--empty-text);
padding:.5rem 1rem;margin:1rem 0}
.failure h2{margin-top:.25rem}
.missing{color:var(--soft);font-style:italic}
.legend{color:var(--soft)}
#column-table{width:100%;font-variant-numeric:tabular-nums}
#column-table th,#column-table td{padding:.2rem .5rem;border-bottom:1px solid var(--line);
text-align:left;vertical-align:middle}
#column-table thead th{position:sticky;top:0;background:var(--panel)}
#column-table td.number{text-align:right}
#column-table th button{font:inherit;font-weight:600;color:inherit;background:none;border:0;
padding:0;cursor:pointer}
#column-table th[aria-sort=ascending] button::after{content:" \25B2"}
#column-table th[aria-sort=descending] button::after{content:" \25BC"}
.name{word-break:break-all}
tr.empty td{background:var(--empty)}tr.unnamed td.name{background:var(--unnamed)}
.mark{display:inline-block;font-size:.8em;font-weight:600;padding:0 .35em;
border-radius:.25em;margin-left:.3em}
.mark.empty{color:var(--empty-text);border:1px solid var(--empty-text)}
.mark.unnamed{color:var(--unnamed-text);border:1px solid var(--unnamed-text);margin-left:0}
.share{white-space:nowrap}
.bar{display:inline-block;vertical-align:middle;width:8rem;height:.8rem;margin-right:.5rem;
background:var(--track)}
.bar rect{fill:var(--bar)}
.findings li{margin:.1rem 0}
.findings a{text-decoration:none}.findings a:hover{text-decoration:underline}
.col{color:var(--soft);font-size:.85em}
:target{outline:2px solid var(--bar);outline-offset:2px}
.alphabetical{columns:14rem;column-gap:2rem}
.alphabetical li{break-inside:avoid;word-break:break-all}
@page{size:A4;margin:15mm}
@media print{body{max-width:none;padding:0;font-size:10pt}
#column-table thead th{position:static}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
tr{break-inside:avoid}a{color:inherit;text-decoration:none}}
)";

// Sorts the column table by the heading clicked: numbers by value, names in the
// reader's alphabet, equal keys in column order.
constexpr std::string_view sortScript = R"(
"use strict";
(() => {
  const table = document.getElementById("column-table");
  if (!table) return;
  const body = table.tBodies[0];
  const headings = [...table.tHead.rows[0].cells];
  const collator = new Intl.Collator(undefined, {sensitivity: "base", numeric: true});
  const numberAt = (row, k) => Number(row.cells[k].dataset.value ?? row.cells[k].textContent);
  const nameAt = (row, k) => row.cells[k].dataset.value ?? row.cells[k].textContent;
  headings.forEach((heading, k) => {
    const kind = heading.dataset.sort;
    if (!kind) return;
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = heading.textContent;
    heading.replaceChildren(button);
    button.addEventListener("click", () => {
      const descending = heading.getAttribute("aria-sort") === "ascending";
      headings.forEach((other) => other.removeAttribute("aria-sort"));
      heading.setAttribute("aria-sort", descending ? "descending" : "ascending");
      const order = descending ? -1 : 1;
      const compare = kind === "number" ? (a, b) => numberAt(a, k) - numberAt(b, k)
                                        : (a, b) => collator.compare(nameAt(a, k), nameAt(b, k));
      const rows = [...body.rows];
      rows.sort((a, b) => order * compare(a, b) || numberAt(a, 0) - numberAt(b, 0));
      const sorted = document.createDocumentFragment();
      rows.forEach((row) => sorted.append(row));
      body.append(sorted);
    });
  });
})();
)";

// Turns an optional into a pointer that is null when it is empty. The pointer refers into the
// optional, so it holds only as long as the record is neither changed nor destroyed.
template <typename Value>
const Value* given(const std::optional<Value>& value) {
  return value ? &*value : nullptr;
}

std::string_view kindName(FindingKind kind) {
  return kind == FindingKind::caseOnly ? "Equal but for letter case" : "Look alike";
}

// The short id becomes the heading's id and, after "more-", the id of the paragraph that stands
// for the findings left out. Links from the column table are built from the same word.
std::string_view kindId(FindingKind kind) {
  return kind == FindingKind::caseOnly ? "case" : "similar";
}

// The order in which the groups appear on the page; a kind that is missing here would get no
// group.
constexpr std::array findingKinds = {FindingKind::caseOnly, FindingKind::similar};

// The share of filled rows in hundredths of a percent, rounded down, as "75.25".
std::string shareText(std::uint64_t filled, std::uint64_t rows) {
  // No rows gives 0 rather than a division by zero. With 2 of 3 rows filled, 20000 / 3 is 6666,
  // shown as "66.66".
  const std::uint64_t hundredths = rows == 0 ? 0 : filled * 10000 / rows;
  std::string fraction = std::to_string(hundredths % 100);
  // The fraction needs both digits: 1 of 2000 rows gives 5 hundredths, which must read "0.05" and
  // not "0.5".
  if (fraction.size() < 2) fraction.insert(0, 1, '0');
  return std::to_string(hundredths / 100) + "." + fraction;
}

// Where each column stands in the findings: how many name it, and the first of them
// in report order (1-based; 0 for none).
struct ColumnFindings {
  std::vector<std::uint64_t> counts;
  std::vector<std::uint64_t> first;
  std::vector<FindingKind> firstKind;
};

// Indexes the findings by column. The vectors are as long as the header names with their unused
// slot 0, so a column number is the index itself, and they start at zero. If finding 1 names
// columns 2 and 5 and finding 2 names 5 and 7, column 5 gets the count 2 and the first finding 1.
ColumnFindings columnFindings(const std::vector<NameFinding>& findings, std::size_t columns) {
  ColumnFindings result{std::vector<std::uint64_t>(columns), std::vector<std::uint64_t>(columns),
                        std::vector<FindingKind>(columns)};
  for (std::size_t k = 0; k < findings.size(); ++k) {
    for (const std::uint16_t column : {findings[k].first, findings[k].second}) {
      // The test sees the count before it is raised, so only the first finding of a column is
      // recorded, while each one is counted.
      if (result.counts[column]++ == 0) {
        result.first[column] = k + 1;
        result.firstKind[column] = findings[k].kind;
      }
    }
  }
  return result;
}

// Builds the page for one call of write(). It keeps references and pointers to the caller's
// record, options and failure, so it must not outlive them.
class Page {
 public:
  Page(const RunRecord& record, const RunOptions& options, int status,
       const FailureDescription* failure, const DocumentSink& out)
      : record_(record),
        options_(options),
        status_(status),
        failure_(failure),
        columns_(given(record.columns)),
        // The findings name their columns, which the scan gives: both or neither.
        findings_(columns_ ? given(record.findings) : nullptr),
        doc_(out, appendHtmlText) {}

  void write() {
    writeHead();
    doc_ << "<body>\n";
    writeFacts();
    if (failure_) writeFailure();
    writeColumns();
    writeFindings();
    writeAlphabetical();
    // The script looks up the column table as soon as the browser reads it, so it has to follow
    // the sections. Without a column table it does nothing.
    doc_ << "<script>" << sortScript << "</script>\n</body>\n</html>\n";
    doc_.flush();
  }

 private:
  // Writes everything up to the end of the head; write() opens the body itself.
  void writeHead();
  void writeFacts();
  // A row of the facts table; its value is written between the two.
  void factStart(std::string_view label);
  void factEnd() { doc_ << "</td></tr>\n"; }
  void fact(std::string_view label, std::string_view markup);
  void factNumber(std::string_view label, const std::uint64_t* value);
  void factText(std::string_view label, const std::string* bytes);
  void writeFailure();
  void writeColumns();
  void writeColumnRow(std::size_t column, const ColumnFindings& found);
  void writeFindings();
  void writeFindingGroup(FindingKind kind, std::size_t shown);
  void columnLink(std::size_t column);
  void writeName(const std::string& name);
  void writeAlphabetical();
  // Closes a section whose part the run did not reach.
  void notReached(std::string_view what) {
    doc_ << "<p class=\"missing\">" << what << "</p>\n</section>\n";
  }

  const RunRecord& record_;
  const RunOptions& options_;
  int status_;
  // Null when the run ended normally.
  const FailureDescription* failure_;
  // Null when the scan did not finish; findings_ is then null too, so code that has findings may
  // use the column names.
  const ColumnTables* columns_;
  const std::vector<NameFinding>* findings_;
  DocumentText doc_;
};

void Page::writeHead() {
  // The policy forbids everything except the one style and the one script whose SHA-256 digests it
  // names. A byte added between the tags and the strings, another inline script or a style
  // attribute would be blocked by the browser.
  doc_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
       << "style-src 'sha256-" << sha256Base64(styleSheet) << "'; script-src 'sha256-"
       << sha256Base64(sortScript) << "'; base-uri 'none'; form-action 'none'\">\n"
       << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       << "<meta name=\"color-scheme\" content=\"light dark\">\n<title>DARVELO: ";
  doc_.string(record_.file) << "</title>\n<style>" << styleSheet << "</style>\n</head>\n";
}

void Page::factStart(std::string_view label) {
  doc_ << "<tr><th scope=\"row\">" << label << "</th><td>";
}

// The value goes out as markup without escaping, so a caller must escape any text from outside
// beforehand.
void Page::fact(std::string_view label, std::string_view markup) {
  factStart(label);
  doc_ << markup;
  factEnd();
}

// This is markup, which is why it is passed through fact() and not through factText(), where the
// tags would be escaped.
constexpr std::string_view notReachedMark = "<span class=\"missing\">not reached</span>";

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

// The result is markup for fact(), so the separator is escaped here: a "<" or "&" written raw
// could be read as part of the page. A tab would be invisible between quotes and is named instead.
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

void Page::writeFacts() {
  doc_ << "<header>\n<h1>DARVELO: ";
  // With no source named, the table is the work input already in the folder, and its name serves
  // as the heading.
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
  fact("Reading", readingText(options_.dialect));
  fact("Code page", "437, or UTF-8 for a name that is valid UTF-8");
  // Unlike the other facts, this row is left out altogether when the run stopped before the line
  // rules were known.
  if (const LineRules* rules = given(record_.lineRules)) {
    fact("Line ends", std::string(rules->lfEndsLines ? "LF, CR and CR LF end lines"
                                                     : "CR LF or CR; LF is data") +
                          (rules->byteOrderMark ? ", after a UTF-8 byte order mark" : ""));
  }
  // factNumber() takes a pointer to a 64-bit number, so the count is copied into a local. The 0
  // set here is not shown for a missing count, as a null pointer is passed then.
  std::uint64_t headerCount = 0;
  if (record_.headerCount) headerCount = static_cast<std::uint64_t>(*record_.headerCount);
  factNumber("Header columns", record_.headerCount ? &headerCount : nullptr);
  factNumber("Data rows", columns_ ? &columns_->dataRowCount : nullptr);
  // A run that compared the names and found nothing shows 0, while one that stopped earlier shows
  // "not reached".
  const std::uint64_t findingCount = findings_ ? findings_->size() : 0;
  factNumber("Findings", findings_ ? &findingCount : nullptr);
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

void Page::writeColumns() {
  doc_ << "<section id=\"columns\">\n<h2>Columns</h2>\n";
  if (!columns_) return notReached("The run stopped before it counted the rows of the columns.");
  // Slot 0 of the names is not a column: the loops start at 1, and a header of 3 columns has 4
  // entries here.
  const std::vector<std::string>& names = columns_->headerNames;
  const std::vector<NameFinding> none;
  // When the names were not compared, the empty list stands in and each column counts 0 findings;
  // the rest of the table is still shown.
  const ColumnFindings found = columnFindings(findings_ ? *findings_ : none, names.size());
  std::uint64_t empty = 0;
  std::uint64_t unnamed = 0;
  for (std::size_t column = 1; column < names.size(); ++column) {
    // Each comparison adds 1 or 0. In a table without data rows no column is filled, so all of
    // them count as empty.
    empty += columns_->filledCounts[column] == 0;
    unnamed += names[column].empty();
  }
  doc_ << "<p class=\"legend\">" << empty
       << " <span class=\"mark empty\">empty</span> in every row, " << unnamed
       << " <span class=\"mark unnamed\">unnamed</span>. The headings sort the table.</p>\n"
       << "<table id=\"column-table\">\n<thead><tr><th scope=\"col\" data-sort=\"number\">No."
       << "</th><th scope=\"col\" data-sort=\"name\">Name</th><th scope=\"col\" "
       << "data-sort=\"number\">Filled</th><th scope=\"col\" data-sort=\"number\">Share</th>"
       << "<th scope=\"col\" data-sort=\"number\">Findings</th></tr></thead>\n<tbody>\n";
  for (std::size_t column = 1; column < names.size(); ++column) writeColumnRow(column, found);
  doc_ << "</tbody>\n</table>\n</section>\n";
}

void Page::writeColumnRow(std::size_t column, const ColumnFindings& found) {
  const std::string& name = columns_->headerNames[column];
  const std::uint64_t filled = columns_->filledCounts[column];
  // The id, "c5" for column 5, is the target of the links that columnLink() writes into the
  // findings.
  doc_ << "<tr id=\"c" << column << "\"";
  if (filled == 0 || name.empty()) {
    // The class colours the row. A column can be both, as in "empty unnamed", and a filled column
    // with a name gets no class.
    doc_ << " class=\"" << (filled == 0 ? (name.empty() ? "empty unnamed" : "empty") : "unnamed")
         << "\"";
  }
  doc_ << "><td class=\"number\">" << column << "</td><td class=\"name\"";
  // An unnamed column sorts as the empty name, not by its mark.
  doc_ << (name.empty() ? " data-value=\"\">" : ">");
  writeName(name);
  if (filled == 0) doc_ << "<span class=\"mark empty\">empty</span>";
  const std::string share = shareText(filled, columns_->dataRowCount);
  // The sort script reads data-value before the cell's text; it needs the bare number here,
  // because "75.25%" does not convert to one. The bar's length is an attribute of the rect, since
  // the page's policy would block a style attribute.
  doc_ << "</td><td class=\"number\">" << filled << "</td><td class=\"share\" data-value=\""
       << share << "\"><svg class=\"bar\" aria-hidden=\"true\"><rect width=\"" << share
       << "%\" height=\"100%\"/></svg>" << share << "%</td><td class=\"number\" data-value=\""
       << found.counts[column] << "\">";
  // A column without findings has 0 here and gets a blank cell, which still sorts as 0 through its
  // data-value.
  if (const std::uint64_t first = found.first[column]) {
    // A finding within the limit has a list entry of its own to link to. Beyond it the link goes
    // to the "more" paragraph of the finding's kind, which exists because at least this finding
    // was left out.
    if (first <= pageFindingLimit) {
      doc_ << "<a href=\"#f" << first << "\">";
    } else {
      doc_ << "<a href=\"#more-" << kindId(found.firstKind[column]) << "\">";
    }
    doc_ << found.counts[column] << "</a>";
  }
  doc_ << "</td></tr>\n";
}

void Page::columnLink(std::size_t column) {
  doc_ << "<a href=\"#c" << column << "\">";
  writeName(columns_->headerNames[column]);
  doc_ << " <span class=\"col\">col. " << column << "</span></a>";
}

// An empty name gets a visible mark, so that a link or a list entry is not blank.
void Page::writeName(const std::string& name) {
  if (name.empty()) {
    doc_ << "<span class=\"mark unnamed\">unnamed</span>";
  } else {
    doc_.string(name);
  }
}

void Page::writeFindings() {
  doc_ << "<section id=\"findings\">\n<h2>Findings</h2>\n";
  if (!findings_) return notReached("The run stopped before it compared the names.");
  if (findings_->empty()) {
    doc_ << "<p>No two names are alike.</p>\n</section>\n";
    return;
  }
  // The limit covers the findings of both kinds together, in report order. Were it 3, with the
  // kinds case, similar, case, similar, case, the first group would show two and leave out one,
  // and the second would show one and leave out one.
  const std::size_t shown = std::min(findings_->size(), pageFindingLimit);
  for (const FindingKind kind : findingKinds) writeFindingGroup(kind, shown);
  doc_ << "</section>\n";
}

void Page::writeFindingGroup(FindingKind kind, std::size_t shown) {
  const std::vector<NameFinding>& findings = *findings_;
  const auto ofKind = [&](const NameFinding& f) { return f.kind == kind; };
  // The list is cut at the limit and each side counted for this kind, so the heading gives the
  // full number even when entries are left out.
  const auto shownCount =
      static_cast<std::uint64_t>(std::count_if(findings.begin(), findings.begin() +
                                               static_cast<std::ptrdiff_t>(shown), ofKind));
  const auto hiddenCount = static_cast<std::uint64_t>(
      std::count_if(findings.begin() + static_cast<std::ptrdiff_t>(shown), findings.end(), ofKind));
  if (shownCount + hiddenCount == 0) return;
  doc_ << "<h3 id=\"" << kindId(kind) << "\">" << kindName(kind) << " ("
       << shownCount + hiddenCount << ")</h3>\n";
  if (shownCount != 0) {
    doc_ << "<ul class=\"findings\">\n";
    for (std::size_t k = 0; k < shown; ++k) {
      if (findings[k].kind != kind) continue;
      // The number is the finding's position among all findings and not within its group, so ids
      // may skip, as in f1, f3. columnFindings() numbers them the same way, and the links depend
      // on it.
      doc_ << "<li id=\"f" << k + 1 << "\">";
      columnLink(findings[k].first);
      doc_ << " and ";
      columnLink(findings[k].second);
      doc_ << "</li>\n";
    }
    doc_ << "</ul>\n";
  }
  if (hiddenCount != 0) {
    doc_ << "<p id=\"more-" << kindId(kind) << "\" class=\"more\">and " << hiddenCount
         << " more \xE2\x80\x94 see " << reportName << "</p>\n";
  }
}

void Page::writeAlphabetical() {
  doc_ << "<section id=\"alphabetical\">\n<h2>Alphabetical list</h2>\n";
  const std::vector<std::string>* names = given(record_.alphabetical);
  // A null list means that the sorting was not reached; a list that is there but empty still gives
  // an empty ordered list.
  if (!names) return notReached("The run stopped before it sorted the names.");
  doc_ << "<ol class=\"alphabetical\">\n";
  for (const std::string& name : *names) {
    doc_ << "<li>";
    writeName(name);
    doc_ << "</li>\n";
  }
  doc_ << "</ol>\n</section>\n";
}

}  // namespace

void writeHtmlReport(const RunRecord& record, const RunOptions& options, int status,
                     const FailureDescription* failure, const DocumentSink& out) {
  // The page lives only for this statement, and write() flushes its text to the sink before it
  // returns.
  Page(record, options, status, failure, out).write();
}

}  // namespace darvelo
