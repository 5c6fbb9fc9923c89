#include "documents/json_document.h"

#include "documents/json_text.h"

namespace darvelo {
namespace {

std::string_view boolean(bool value) { return value ? "true" : "false"; }

// Writes the value by `write`, or null when the run did not get as far.
template <typename Value, typename Write>
void valueOrNull(DocumentText& doc, const Value* value, Write write) {
  if (value) {
    write(*value);
  } else {
    doc << "null";
  }
}

template <typename Value>
const Value* given(const std::optional<Value>& value) {
  return value ? &*value : nullptr;
}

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
  if (failure.place.line) doc << ", \"row\": " << failure.place.line;
  if (failure.place.column) doc << ", \"column\": " << failure.place.column;
  doc << "}";
}

// Writes an array of `count` items, one a line, item k written by itemAt(k).
template <typename ItemAt>
void writeArray(DocumentText& doc, std::size_t count, ItemAt itemAt) {
  if (count == 0) {
    doc << "[]";
    return;
  }
  doc << "[\n";
  for (std::size_t k = 0; k < count; ++k) {
    doc << "    ";
    itemAt(k);
    doc << (k + 1 < count ? ",\n" : "\n");
  }
  doc << "  ]";
}

void writeColumns(DocumentText& doc, const ColumnTables& columns, CodePage page) {
  const std::vector<std::string>& names = columns.headerNames;
  writeArray(doc, names.empty() ? 0 : names.size() - 1, [&](std::size_t k) {
    const std::size_t column = k + 1;
    doc << "{\"column\": " << column << ", \"name\": ";
    doc.name(names[column], page) << ", \"filled\": " << columns.filledCounts[column] << "}";
  });
}

void writeFindings(DocumentText& doc, const std::vector<NameFinding>& findings,
                   const std::vector<std::string>& names, CodePage page) {
  // Millions of findings name a few thousand columns: each name's string is made once.
  std::vector<std::string> quoted(names.size());
  for (std::size_t k = 0; k < names.size(); ++k) appendJsonString(quoted[k], names[k], page);
  writeArray(doc, findings.size(), [&](std::size_t k) {
    const NameFinding& f = findings[k];
    doc << "{\"kind\": \"" << findingKindWord(f.kind) << "\", \"columns\": ["
        << std::uint64_t{f.first} << ", " << std::uint64_t{f.second} << "], \"names\": ["
        << quoted[f.first] << ", " << quoted[f.second] << "]}";
  });
}

// A byte of the dialect as a one-character string, or null for none.
void writeDialectByte(DocumentText& doc, bool present, unsigned char byte) {
  if (present) {
    doc.string(std::string(1, static_cast<char>(byte)));
  } else {
    doc << "null";
  }
}

void writeDialect(DocumentText& doc, const Dialect& dialect,
                  const std::vector<std::string>* found) {
  doc << "{\"separator\": ";
  writeDialectByte(doc, true, dialect.separator);
  doc << ", \"quotes\": " << boolean(dialect.quotes)
      << ", \"skip\": " << std::uint64_t{dialect.skip} << ", \"quote\": ";
  writeDialectByte(doc, dialect.quotes, dialect.quoteMark);
  doc << ", \"escape\": ";
  writeDialectByte(doc, dialect.quotes && dialect.escape != 0, dialect.escape);
  doc << ", \"found\": ";
  valueOrNull(doc, found, [&](const std::vector<std::string>& words) {
    doc << "[";
    for (const std::string& word : words) {
      if (&word != &words.front()) doc << ", ";
      doc.string(word);
    }
    doc << "]";
  });
  doc << "}";
}

}  // namespace

void writeJsonDocument(const RunRecord& record, int status, const FailureDescription* failure,
                       const DocumentSink& out) {
  DocumentText doc(out, appendJsonString, appendJsonString);
  doc << "{\n  \"file\": ";
  doc.string(record.file) << ",\n  \"source\": ";
  valueOrNull(doc, given(record.source), [&](const std::string& name) { doc.string(name); });
  doc << ",\n  \"status\": " << static_cast<std::uint64_t>(status);
  doc << ",\n  \"error\": ";
  valueOrNull(doc, failure, [&](const FailureDescription& f) { writeError(doc, f); });
  doc << ",\n  \"suggestion\": ";
  valueOrNull(doc, given(record.hint), [&](const DialectHint& hint) {
    doc << "[";
    for (const std::string& word : hint.words) {
      if (&word != &hint.words.front()) doc << ", ";
      doc.string(word);
    }
    doc << "]";
  });
  doc << ",\n  \"headerCount\": ";
  valueOrNull(doc, given(record.headerCount),
              [&](int count) { doc << static_cast<std::uint64_t>(count); });
  const ColumnTables* columns = given(record.columns);
  doc << ",\n  \"dataRows\": ";
  valueOrNull(doc, columns, [&](const ColumnTables& c) { doc << c.dataRowCount; });
  const LineRules* rules = given(record.lineRules);
  doc << ",\n  \"lfEndsLines\": ";
  valueOrNull(doc, rules, [&](const LineRules& r) { doc << boolean(r.lfEndsLines); });
  doc << ",\n  \"byteOrderMark\": ";
  valueOrNull(doc, rules, [&](const LineRules& r) { doc << boolean(r.byteOrderMark); });
  doc << ",\n  \"dialect\": ";
  writeDialect(doc, record.dialect, given(record.found));
  doc << ",\n  \"codePage\": ";
  valueOrNull(doc, given(record.codePage), [&](CodePage page) { doc.string(codePageName(page)); });
  // The first pass gives the code page before any name is read.
  const CodePage page = record.codePage.value_or(CodePage::cp437);
  doc << ",\n  \"header\": ";
  valueOrNull(doc, given(record.header), [&](const std::vector<std::string>& names) {
    writeArray(doc, names.size(), [&](std::size_t k) { doc.name(names[k], page); });
  });
  doc << ",\n  \"columns\": ";
  valueOrNull(doc, columns, [&](const ColumnTables& c) { writeColumns(doc, c, page); });
  doc << ",\n  \"findings\": ";
  // The findings name their columns, which the scan gives: both or neither.
  valueOrNull(doc, columns ? given(record.findings) : nullptr,
              [&](const std::vector<NameFinding>& findings) {
                writeFindings(doc, findings, columns->headerNames, page);
              });
  doc << ",\n  \"alphabetical\": ";
  valueOrNull(doc, given(record.alphabetical), [&](const std::vector<std::string>& names) {
    writeArray(doc, names.size(), [&](std::size_t k) { doc.name(names[k], page); });
  });
  doc << "\n}\n";
  doc.flush();
}

}  // namespace darvelo
