#include "documents/html_report.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialect/dialect_words.h"
#include "documents/html_text.h"
#include "documents/sha256_digest.h"
#include "files/work_files.h"

namespace darvelo {
namespace {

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
h1{font-size:1.6rem;margin:0 0 .25rem;word-break:break-all}
h2{font-size:1.25rem;margin:2rem 0 .5rem}h3{font-size:1.05rem;margin:1.25rem 0 .4rem}
a{color:var(--link)}
.status{margin:0 0 1rem;font-weight:600}.status.stopped{color:var(--empty-text)}
table{border-collapse:collapse}
.facts th{text-align:left;font-weight:600;padding:.15rem 1.5rem .15rem 0;color:var(--soft);
vertical-align:top}
.facts td{padding:.15rem 0;word-break:break-all}
.failure{background:var(--failure);border-left:.3rem solid var(--empty-text);
padding:.5rem 1rem;margin:1rem 0}
.failure h2{margin-top:.25rem}
.missing{color:var(--soft);font-style:italic}
.legend{color:var(--soft)}
.group{content-visibility:auto;contain-intrinsic-size:auto 7000px}
.columns{width:100%;table-layout:fixed;font-variant-numeric:tabular-nums}
.columns th,.columns td{padding:.2rem .5rem;border-bottom:1px solid var(--line);
text-align:left;vertical-align:middle;overflow-wrap:anywhere}
.columns th{background:var(--panel)}
.columns :is(th,td):nth-child(1){width:5rem;text-align:right}
.columns :is(th,td):nth-child(3){width:8rem;text-align:right}
.columns :is(th,td):nth-child(4){width:14rem}
.columns :is(th,td):nth-child(5){width:6rem;text-align:right}
.columns th button{font:inherit;font-weight:600;color:inherit;background:none;border:0;
padding:0;cursor:pointer}
.columns th[aria-sort=ascending] button::after{content:" \25B2"}
.columns th[aria-sort=descending] button::after{content:" \25BC"}
tr.empty td{background:var(--empty)}tr.unnamed td:nth-child(2){background:var(--unnamed)}
.mark{display:inline-block;font-size:.8em;font-weight:600;padding:0 .35em;
border-radius:.25em;margin-left:.3em}
.mark.empty{color:var(--empty-text);border:1px solid var(--empty-text)}
.mark.unnamed{color:var(--unnamed-text);border:1px solid var(--unnamed-text);margin-left:0}
.bar{display:inline-block;vertical-align:middle;width:8rem;height:.8rem;margin-right:.5rem;
background:var(--track)}
.bar::after{content:"";display:block;height:100%;background:var(--bar);
width:calc(var(--t,0%) + var(--u,0%) + var(--d,0%))}
.t1{--t:10%}.t2{--t:20%}.t3{--t:30%}.t4{--t:40%}.t5{--t:50%}.t6{--t:60%}.t7{--t:70%}
.t8{--t:80%}.t9{--t:90%}.t10{--t:100%}
.u1{--u:1%}.u2{--u:2%}.u3{--u:3%}.u4{--u:4%}.u5{--u:5%}.u6{--u:6%}.u7{--u:7%}.u8{--u:8%}
.u9{--u:9%}
.d1{--d:.1%}.d2{--d:.2%}.d3{--d:.3%}.d4{--d:.4%}.d5{--d:.5%}.d6{--d:.6%}.d7{--d:.7%}
.d8{--d:.8%}.d9{--d:.9%}
.findings{margin:0;padding-left:1.5rem}
.findings li{margin:.1rem 0;overflow-wrap:anywhere}
.findings a{text-decoration:none}.findings a:hover{text-decoration:underline}
:target{outline:2px solid var(--bar);outline-offset:2px}
.alphabetical{display:grid;grid-template-columns:repeat(auto-fill,minmax(14rem,1fr));
column-gap:2rem;margin:0;padding:0;list-style-position:inside}
.alphabetical li{overflow-wrap:anywhere}
@page{size:A4;margin:15mm}
@media print{body{max-width:none;padding:0;font-size:10pt}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
tr,li{break-inside:avoid}a{color:inherit;text-decoration:none}}
)";

// Sorts the column table by the heading clicked: numbers by value, names in the
// reader's alphabet, equal keys in column order. The rows stand in groups of tables
// (so that the browser lays out only the groups in view); each group keeps its size.
constexpr std::string_view sortScript = R"(
"use strict";
(() => {
  const table = document.getElementById("column-table");
  if (!table) return;
  const bodies = [...document.querySelectorAll("#columns tbody")];
  const headings = [...table.tHead.rows[0].cells];
  const collator = new Intl.Collator(undefined, {sensitivity: "base", numeric: true});
  const numberAt = (row, k) => parseFloat(row.cells[k].textContent) || 0;
  const nameAt = (row, k) => row.cells[k].dataset.value ?? row.cells[k].textContent;
  headings.forEach((heading, k) => {
    const kind = heading.dataset.sort;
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
      const sizes = bodies.map((body) => body.rows.length);
      const rows = bodies.flatMap((body) => [...body.rows]);
      rows.sort((a, b) => order * compare(a, b) || numberAt(a, 0) - numberAt(b, 0));
      let next = 0;
      bodies.forEach((body, g) => {
        const part = document.createDocumentFragment();
        rows.slice(next, next += sizes[g]).forEach((row) => part.append(row));
        body.append(part);
      });
    });
  });
})();
)";

template <typename Value>
const Value* given(const std::optional<Value>& value) {
  return value ? &*value : nullptr;
}

std::string_view kindName(FindingKind kind) {
  return kind == FindingKind::caseOnly ? "Equal but for letter case" : "Look alike";
}

std::string_view kindId(FindingKind kind) {
  return kind == FindingKind::caseOnly ? "case" : "similar";
}

constexpr std::array findingKinds = {FindingKind::caseOnly, FindingKind::similar};

// The share of filled rows in tenths of a percent, rounded down.
std::uint64_t shareTenths(std::uint64_t filled, std::uint64_t rows) {
  return rows == 0 ? 0 : filled * 1000 / rows;
}

// The classes that give a bar the width of `tenths`: its tens, units and tenths.
std::string barClasses(std::uint64_t tenths) {
  std::string classes = "bar";
  for (const auto& [prefix, digit] :
       {std::pair{" t", tenths / 100}, std::pair{" u", tenths / 10 % 10},
        std::pair{" d", tenths % 10}}) {
    if (digit != 0) classes += prefix + std::to_string(digit);
  }
  return classes;
}

// Where each column stands in the findings: how many name it, and the first of them
// in report order (1-based; 0 for none).
struct ColumnFindings {
  std::vector<std::uint64_t> counts;
  std::vector<std::uint64_t> first;
  std::vector<FindingKind> firstKind;
};

ColumnFindings columnFindings(const std::vector<NameFinding>& findings, std::size_t columns) {
  ColumnFindings result{std::vector<std::uint64_t>(columns), std::vector<std::uint64_t>(columns),
                        std::vector<FindingKind>(columns)};
  for (std::size_t k = 0; k < findings.size(); ++k) {
    for (const std::uint16_t column : {findings[k].first, findings[k].second}) {
      if (result.counts[column]++ == 0) {
        result.first[column] = k + 1;
        result.firstKind[column] = findings[k].kind;
      }
    }
  }
  return result;
}

// The rows of the column table and the items of the long lists stand in groups that
// the browser lays out only when they come into view, so that a page of 16,383
// columns opens at once.
constexpr std::size_t tableGroupSize = 250;
constexpr std::size_t listGroupSize = 500;

// Writes the opening markup of a group before its first item and the closing markup
// after its last; both are told the index of the group's first item.
class ItemGroups {
 public:
  using Markup = std::function<void(std::size_t first)>;
  ItemGroups(std::size_t size, Markup open, Markup close)
      : size_(size), open_(std::move(open)), close_(std::move(close)) {}
  // Call before each item.
  void next() {
    if (count_ % size_ == 0) {
      if (count_ != 0) close_(count_ - size_);
      open_(count_);
    }
    ++count_;
  }
  // Call after the last item.
  void end() {
    if (count_ != 0) close_((count_ - 1) / size_ * size_);
  }

 private:
  std::size_t size_;
  Markup open_;
  Markup close_;
  std::size_t count_ = 0;
};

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
        page_(record.codePage.value_or(CodePage::cp437)),
        doc_(out, appendHtmlText, appendHtmlText) {}

  void write() {
    writeHead();
    doc_ << "<body>\n";
    writeFacts();
    if (failure_) writeFailure();
    writeColumns();
    writeFindings();
    writeAlphabetical();
    doc_ << "<script>" << sortScript << "</script>\n</body>\n</html>\n";
    doc_.flush();
  }

 private:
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
  const FailureDescription* failure_;
  const ColumnTables* columns_;
  const std::vector<NameFinding>* findings_;
  CodePage page_;  // the first pass gives it before any name is read
  DocumentText doc_;
};

void Page::writeHead() {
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

void Page::fact(std::string_view label, std::string_view markup) {
  factStart(label);
  doc_ << markup;
  factEnd();
}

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
  if (record_.codePage) {
    fact("Code page",
         std::string(codePageName(*record_.codePage)) +
             (options_.codePage ? ", as --code-page named it" : ", chosen from the header line"));
  } else {
    fact("Code page", notReachedMark);
  }
  if (record_.hint) {
    factStart("Suggestion");
    doc_.string(joinedWords(record_.hint->words)) << ": ";
    doc_.string(record_.hint->reason);
    factEnd();
  }
  if (const LineRules* rules = given(record_.lineRules)) {
    fact("Line ends", std::string(rules->lfEndsLines ? "LF, CR and CR LF end lines"
                                                     : "CR LF or CR; LF is data") +
                          (rules->byteOrderMark ? ", after a UTF-8 byte order mark" : ""));
  }
  std::uint64_t headerCount = 0;
  if (record_.headerCount) headerCount = static_cast<std::uint64_t>(*record_.headerCount);
  factNumber("Header columns", record_.headerCount ? &headerCount : nullptr);
  factNumber("Data rows", columns_ ? &columns_->dataRowCount : nullptr);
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
  const std::vector<std::string>& names = columns_->headerNames;
  const std::vector<NameFinding> none;
  const ColumnFindings found = columnFindings(findings_ ? *findings_ : none, names.size());
  std::uint64_t empty = 0;
  std::uint64_t unnamed = 0;
  for (std::size_t column = 1; column < names.size(); ++column) {
    empty += columns_->filledCounts[column] == 0;
    unnamed += names[column].empty();
  }
  doc_ << "<p class=\"legend\">" << empty
       << " <span class=\"mark empty\">empty</span> in every row, " << unnamed
       << " <span class=\"mark unnamed\">unnamed</span>. The headings sort the table.</p>\n";
  ItemGroups rows(
      tableGroupSize,
      [&](std::size_t first) {
        if (first == 0) {
          doc_ << "<table id=\"column-table\" class=\"columns\">\n<thead><tr>"
               << "<th scope=\"col\" data-sort=\"number\">No.</th>"
               << "<th scope=\"col\" data-sort=\"name\">Name</th>"
               << "<th scope=\"col\" data-sort=\"number\">Filled</th>"
               << "<th scope=\"col\" data-sort=\"number\">Share</th>"
               << "<th scope=\"col\" data-sort=\"number\">Findings</th></tr></thead>\n<tbody>\n";
        } else {
          doc_ << "<div class=\"group\"><table class=\"columns\"><tbody>\n";
        }
      },
      [&](std::size_t first) {
        doc_ << (first == 0 ? "</tbody></table>\n" : "</tbody></table></div>\n");
      });
  for (std::size_t column = 1; column < names.size(); ++column) {
    rows.next();
    writeColumnRow(column, found);
  }
  rows.end();
  doc_ << "</section>\n";
}

void Page::writeColumnRow(std::size_t column, const ColumnFindings& found) {
  const std::string& name = columns_->headerNames[column];
  const std::uint64_t filled = columns_->filledCounts[column];
  doc_ << "<tr id=\"c" << column << "\"";
  if (filled == 0 || name.empty()) {
    doc_ << " class=\"" << (filled == 0 ? (name.empty() ? "empty unnamed" : "empty") : "unnamed")
         << "\"";
  }
  // An unnamed column sorts as the empty name, not by its mark.
  doc_ << "><td>" << column << (name.empty() ? "</td><td data-value=\"\">" : "</td><td>");
  writeName(name);
  doc_ << "</td><td>" << filled;
  if (filled == 0) doc_ << " <span class=\"mark empty\">empty</span>";
  const std::uint64_t tenths = shareTenths(filled, columns_->dataRowCount);
  doc_ << "</td><td><i class=\"" << barClasses(tenths) << "\"></i>" << tenths / 10 << "."
       << tenths % 10 << "%</td><td>";
  if (const std::uint64_t first = found.first[column]) {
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
  doc_ << "</a> (col. " << column << ")";
}

void Page::writeName(const std::string& name) {
  if (name.empty()) {
    doc_ << "<span class=\"mark unnamed\">unnamed</span>";
  } else {
    doc_.name(name, page_);
  }
}

void Page::writeFindings() {
  doc_ << "<section id=\"findings\">\n<h2>Findings</h2>\n";
  if (!findings_) return notReached("The run stopped before it compared the names.");
  if (findings_->empty()) {
    doc_ << "<p>No two names are alike.</p>\n</section>\n";
    return;
  }
  const std::size_t shown = std::min(findings_->size(), pageFindingLimit);
  for (const FindingKind kind : findingKinds) writeFindingGroup(kind, shown);
  doc_ << "</section>\n";
}

void Page::writeFindingGroup(FindingKind kind, std::size_t shown) {
  const std::vector<NameFinding>& findings = *findings_;
  const auto split = findings.begin() + static_cast<std::ptrdiff_t>(shown);
  const auto ofKind = [&](const NameFinding& f) { return f.kind == kind; };
  const auto shownCount =
      static_cast<std::uint64_t>(std::count_if(findings.begin(), split, ofKind));
  const auto hiddenCount = static_cast<std::uint64_t>(std::count_if(split, findings.end(), ofKind));
  if (shownCount + hiddenCount == 0) return;
  doc_ << "<h3 id=\"" << kindId(kind) << "\">" << kindName(kind) << " (" << shownCount + hiddenCount
       << ")</h3>\n";
  ItemGroups items(
      listGroupSize, [&](std::size_t) { doc_ << "<div class=\"group\"><ul class=\"findings\">\n"; },
      [&](std::size_t) { doc_ << "</ul></div>\n"; });
  for (std::size_t k = 0; k < shown; ++k) {
    if (findings[k].kind != kind) continue;
    items.next();
    doc_ << "<li id=\"f" << k + 1 << "\">";
    columnLink(findings[k].first);
    doc_ << " and ";
    columnLink(findings[k].second);
    doc_ << "</li>\n";
  }
  items.end();
  if (hiddenCount != 0) {
    doc_ << "<p id=\"more-" << kindId(kind) << "\" class=\"more\">and " << hiddenCount
         << " more \xE2\x80\x94 see " << reportName << "</p>\n";
  }
}

void Page::writeAlphabetical() {
  doc_ << "<section id=\"alphabetical\">\n<h2>Alphabetical list</h2>\n";
  const std::vector<std::string>* names = given(record_.alphabetical);
  if (!names) return notReached("The run stopped before it sorted the names.");
  ItemGroups items(
      listGroupSize,
      [&](std::size_t first) {
        doc_ << "<div class=\"group\"><ol class=\"alphabetical\" start=\"" << first + 1 << "\">\n";
      },
      [&](std::size_t) { doc_ << "</ol></div>\n"; });
  for (const std::string& name : *names) {
    items.next();
    doc_ << "<li>";
    writeName(name);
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
