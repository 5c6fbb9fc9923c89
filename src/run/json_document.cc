/*
 * Builds one JSON object describing a run, appending it piece by piece to a text buffer that goes
 * to the caller's sink in chunks of about 64 KiB, so the whole document need not sit in memory.
 * The top-level function fixes the order of the keys and writes null for each part the record
 * lacks, so a reader meets the same top-level keys after a failed run. Its helpers write the
 * nested values through the same buffer, and a last flush delivers the rest.
 */
#include "run/json_document.h"

#include <charconv>

#include "textio/json_text.h"

namespace darvelo {
namespace {

constexpr std::size_t pieceSize = std::size_t{1} << 16;

// The document's text, handed on whenever a piece is full.
class DocumentText {
 public:
  // Text passes pieceSize only by the append that reaches it, so twice that size spares
  // reallocation unless a single append is very long.
  explicit DocumentText(const DocumentSink& out) : out_(out) { text_.reserve(2 * pieceSize); }

  DocumentText& operator<<(std::string_view raw) {
    text_ += raw;
    // Tested after the append, so a piece is never split to fit: 65,530 bytes held plus 10 more go
    // out as one piece of 65,540.
    if (text_.size() >= pieceSize) flush();
    return *this;
  }
  DocumentText& operator<<(std::uint64_t number) {
    // The largest 64-bit number has 20 digits, so the conversion always fits and its error code
    // needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }
  DocumentText& string(std::string_view bytes) {
    appendJsonString(text_, bytes);
    // The escaped text went straight into the buffer; appending nothing runs the size check it
    // bypassed.
    return *this << "";
  }
  void flush() {
    out_(text_);
    text_.clear();
  }

 private:
  // Held by reference, so the sink must outlive this object.
  const DocumentSink& out_;
  std::string text_;
};

std::string_view boolean(bool value) { return value ? "true" : "false"; }

void writeError(DocumentText& doc, const FailureDescription& failure) {
  doc << "{\"kind\": " << (failure.isBreak ? "\"break\"" : "\"failure\"") << ", \"code\": ";
  if (failure.isBreak) {
    doc << "null";
  } else {
    doc << static_cast<std::uint64_t>(failure.code);
  }
  doc << ", \"message\": ";
  doc.string(failure.message) << ", \"hint\": ";
  doc.string(failure.hint);
  // A zero row or column counts as unknown, and its key is left out rather than written as 0.
  if (failure.place.line) doc << ", \"row\": " << failure.place.line;
  if (failure.place.column) doc << ", \"column\": " << failure.place.column;
  doc << "}";
}

// Writes `items` as an array of one item a line, each written by `item`.
template <typename Items, typename Item>
void writeArray(DocumentText& doc, const Items& items, Item item) {
  if (items.empty()) {
    doc << "[]";
    return;
  }
  doc << "[\n";
  for (std::size_t k = 0; k < items.size(); ++k) {
    doc << "    ";
    item(items[k]);
    doc << (k + 1 < items.size() ? ",\n" : "\n");
  }
  doc << "  ]";
}

void writeColumns(DocumentText& doc, const ColumnTables& columns) {
  const auto& names = columns.headerNames;
  // Entry 0 of the names is not a column: four names give the indices 1, 2, 3. The test for empty
  // keeps the unsigned size from wrapping below zero.
  std::vector<std::size_t> indices(names.empty() ? 0 : names.size() - 1);
  for (std::size_t k = 0; k < indices.size(); ++k) indices[k] = k + 1;
  writeArray(doc, indices, [&](std::size_t k) {
    doc << "{\"column\": " << k << ", \"name\": ";
    doc.string(names[k]) << ", \"filled\": " << columns.filledCounts[k] << "}";
  });
}

void writeFindings(DocumentText& doc, const std::vector<NameFinding>& findings,
                   const std::vector<std::string>& names) {
  // Millions of findings name a few thousand columns: each name's string is made once.
  std::vector<std::string> quoted(names.size());
  // Entry 0 is quoted too, so that a finding's column numbers index this list directly.
  for (std::size_t k = 0; k < names.size(); ++k) appendJsonString(quoted[k], names[k]);
  writeArray(doc, findings, [&](const NameFinding& f) {
    doc << (f.kind == FindingKind::caseOnly ? "{\"kind\": \"case\"" : "{\"kind\": \"similar\"")
        << ", \"columns\": [" << std::uint64_t{f.first} << ", " << std::uint64_t{f.second}
        << "], \"names\": [" << quoted[f.first] << ", " << quoted[f.second] << "]}";
  });
}

}  // namespace

void writeJsonDocument(const RunRecord& record, int status, const FailureDescription* failure,
                       const DocumentSink& out) {
  DocumentText doc(out);
  doc << "{\n  \"file\": ";
  doc.string(record.file) << ",\n  \"status\": " << static_cast<std::uint64_t>(status)
                          << ",\n  \"error\": ";
  if (failure) {
    writeError(doc, *failure);
  } else {
    doc << "null";
  }
  doc << ",\n  \"headerCount\": ";
  if (record.headerCount) {
    doc << static_cast<std::uint64_t>(*record.headerCount);
  } else {
    doc << "null";
  }
  doc << ",\n  \"dataRows\": ";
  if (record.columns) {
    doc << record.columns->dataRowCount;
  } else {
    doc << "null";
  }
  doc << ",\n  \"lfEndsLines\": " << (record.lineRules ? boolean(record.lineRules->lfEndsLines) : "null")
      << ",\n  \"byteOrderMark\": "
      << (record.lineRules ? boolean(record.lineRules->byteOrderMark) : "null")
      << ",\n  \"columns\": ";
  if (record.columns) {
    writeColumns(doc, *record.columns);
  } else {
    doc << "null";
  }
  doc << ",\n  \"findings\": ";
  // Findings hold only column numbers; without the column tables there are no names to write, so
  // the value is null.
  if (record.findings && record.columns) {
    writeFindings(doc, *record.findings, record.columns->headerNames);
  } else {
    doc << "null";
  }
  doc << ",\n  \"alphabetical\": ";
  if (record.alphabetical) {
    writeArray(doc, *record.alphabetical, [&](const std::string& name) { doc.string(name); });
  } else {
    doc << "null";
  }
  doc << "\n}\n";
  // Sends what is left below the piece size; without this call a short document would never reach
  // the sink.
  doc.flush();
}

}  // namespace darvelo
