/*
 * Turns a run's record into JSON keys, one method per key, so the order of the calls is the order
 * of the keys in the document. Each method first writes its key through the shared JsonKeys, which
 * keeps track of the commas, and then its value into the same document. An optional part of the
 * record that has no value comes out as null instead of the key being dropped. Keys, document and
 * record are held by reference and must outlive the JsonReading.
 */
#include "documents/json_reading.h"

#include <cstdint>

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

// The pointer leads into the optional itself, so it holds only as long as that optional lives and
// keeps its value.
template <typename Value>
const Value* given(const std::optional<Value>& value) {
  return value ? &*value : nullptr;
}

void writeError(DocumentText& doc, const FailureDescription& failure) {
  doc << "{\"kind\": " << (failure.isBreak ? "\"break\"" : "\"failure\"") << ", \"code\": ";
  if (failure.isBreak) {
    doc << "null";
  } else {
    // The cast makes the code print as a number, whatever integer or enumeration type it has.
    doc << static_cast<std::uint64_t>(failure.code);
  }
  doc << ", \"message\": ";
  doc.string(failure.message) << ", \"hint\": ";
  doc.string(failure.hint);
  // A row or column of 0 means that none is known; its key is then left out, not written as null.
  if (failure.place.line) doc << ", \"row\": " << failure.place.line;
  if (failure.place.column) doc << ", \"column\": " << failure.place.column;
  doc << "}";
}

void writeWords(DocumentText& doc, const std::vector<std::string>& words) {
  doc << "[";
  for (const std::string& word : words) {
    // The test compares addresses, not texts, so a word that occurs twice still gets its comma. An
    // empty list never enters the loop, so front() is not called on it.
    if (&word != &words.front()) doc << ", ";
    doc.string(word);
  }
  doc << "]";
}

// A byte of the dialect as a one-character string, or null for none.
void writeDialectByte(DocumentText& doc, bool present, unsigned char byte) {
  if (present) {
    // Built from a count and a character, the text has length one even for byte 0, which a C
    // string would lose.
    doc.string(std::string(1, static_cast<char>(byte)));
  } else {
    doc << "null";
  }
}

}  // namespace

// The indent is copied, so a temporary will do; the document is only referred to.
JsonKeys::JsonKeys(DocumentText& doc, std::string_view indent) : doc_(doc), indent_(indent) {}

// The comma goes before a key instead of after a value, so the last value needs no special case.
// The caller must write exactly one value before it asks for the next key. The first key starts at
// its indent; a second one is preceded by a comma and a line end.
DocumentText& JsonKeys::key(std::string_view name) {
  doc_ << (first_ ? "" : ",\n") << indent_ << "\"" << name << "\": ";
  first_ = false;
  return doc_;
}

// The page for names is fixed here, so a code page that enters the record later does not reach
// them. Code page 437 serves as a stopgap when the record has none; codePage() asks the record
// itself and still writes null then.
JsonReading::JsonReading(JsonKeys& keys, const RunRecord& record)
    : keys_(keys),
      doc_(keys.doc()),
      record_(record),
      page_(record.codePage.value_or(CodePage::cp437)) {}

void JsonReading::source() {
  keys_.key("source");
  valueOrNull(doc_, given(record_.source), [&](const std::string& name) { doc_.string(name); });
}

// The status must not be negative: the cast to an unsigned type would turn -1 into a huge number.
void JsonReading::status(int status) { keys_.key("status") << static_cast<std::uint64_t>(status); }

void JsonReading::error(const FailureDescription* failure) {
  keys_.key("error");
  valueOrNull(doc_, failure, [&](const FailureDescription& f) { writeError(doc_, f); });
}

void JsonReading::suggestion() {
  keys_.key("suggestion");
  valueOrNull(doc_, given(record_.hint),
              [&](const DialectHint& hint) { writeWords(doc_, hint.words); });
}

void JsonReading::headerCount() {
  keys_.key("headerCount");
  valueOrNull(doc_, given(record_.headerCount),
              [&](int count) { doc_ << static_cast<std::uint64_t>(count); });
}

// The row count is part of the column tables, so it is null exactly when the columns are missing.
void JsonReading::dataRows() {
  keys_.key("dataRows");
  valueOrNull(doc_, given(record_.columns), [&](const ColumnTables& c) { doc_ << c.dataRowCount; });
}

void JsonReading::lfEndsLines() {
  keys_.key("lfEndsLines");
  valueOrNull(doc_, given(record_.lineRules),
              [&](const LineRules& r) { doc_ << boolean(r.lfEndsLines); });
}

void JsonReading::byteOrderMark() {
  keys_.key("byteOrderMark");
  valueOrNull(doc_, given(record_.lineRules),
              [&](const LineRules& r) { doc_ << boolean(r.byteOrderMark); });
}

// The dialect is always in the record, so of its parts only the quote, the escape and the found
// words can be null. With quotes off, both quote and escape are null whatever bytes the dialect
// holds; with quotes on, an escape of 0 still means none.
void JsonReading::dialect() {
  const Dialect& dialect = record_.dialect;
  keys_.key("dialect") << "{\"separator\": ";
  writeDialectByte(doc_, true, dialect.separator);
  doc_ << ", \"quotes\": " << boolean(dialect.quotes)
       << ", \"skip\": " << std::uint64_t{dialect.skip} << ", \"quote\": ";
  writeDialectByte(doc_, dialect.quotes, dialect.quoteMark);
  doc_ << ", \"escape\": ";
  writeDialectByte(doc_, dialect.quotes && dialect.escape != 0, dialect.escape);
  doc_ << ", \"found\": ";
  valueOrNull(doc_, given(record_.found),
              [&](const std::vector<std::string>& words) { writeWords(doc_, words); });
  doc_ << "}";
}

void JsonReading::codePage() {
  keys_.key("codePage");
  valueOrNull(doc_, given(record_.codePage),
              [&](CodePage page) { doc_.string(codePageName(page)); });
}

// Takes lists whose first name is at index 0, unlike headerNames, where the first column's name is
// at index 1.
void JsonReading::nameArray(const std::vector<std::string>& names) {
  keys_.array(names.size(), [&](std::size_t k) { doc_.name(names[k], page_); });
}

void JsonReading::header() {
  keys_.key("header");
  if (!record_.header && record_.columns) {
    // A set keeps each table's names once, in its columns (sets/set_record.h).
    const std::vector<std::string>& names = record_.columns->headerNames;
    // Entry 0 of headerNames belongs to no column, so four entries give three items, names[1] to
    // names[3].
    keys_.array(names.size() - 1, [&](std::size_t k) { doc_.name(names[k + 1], page_); });
    return;
  }
  valueOrNull(doc_, given(record_.header),
              [&](const std::vector<std::string>& header) { nameArray(header); });
}

void JsonReading::columns() {
  keys_.key("columns");
  valueOrNull(doc_, given(record_.columns), [&](const ColumnTables& columns) {
    const std::vector<std::string>& names = columns.headerNames;
    // An empty list has no entry 0 to leave out; without this test 0 - 1 would wrap around to a
    // huge count.
    keys_.array(names.empty() ? 0 : names.size() - 1, [&](std::size_t k) {
      const std::size_t column = k + 1;
      doc_ << "{\"column\": " << column << ", \"name\": ";
      doc_.name(names[column], page_) << ", \"filled\": " << columns.filledCounts[column] << "}";
    });
  });
}

void JsonReading::findings() {
  keys_.key("findings");
  // The findings name their columns, which the scan gives: both or neither.
  const ColumnTables* columns = given(record_.columns);
  // Without columns the pointer passed on is null whatever the findings hold, so the writer below
  // can use `columns` without a test.
  valueOrNull(doc_, columns ? given(record_.findings) : nullptr,
              [&](const std::vector<NameFinding>& findings) {
                // Millions of findings name a few thousand columns: each name's string
                // is made once.
                const std::vector<std::string>& names = columns->headerNames;
                // One entry per entry of headerNames, index 0 included, so a finding's column
                // number is the index. The strings already carry their quote marks and escapes and
                // are streamed as they stand.
                std::vector<std::string> quoted(names.size());
                for (std::size_t k = 0; k < names.size(); ++k) {
                  appendJsonString(quoted[k], names[k], page_);
                }
                keys_.array(findings.size(), [&](std::size_t k) {
                  const NameFinding& f = findings[k];
                  doc_ << "{\"kind\": \"" << findingKindWord(f.kind) << "\", \"columns\": ["
                       << std::uint64_t{f.first} << ", " << std::uint64_t{f.second}
                       << "], \"names\": [" << quoted[f.first] << ", " << quoted[f.second] << "]}";
                });
              });
}

void JsonReading::alphabetical() {
  keys_.key("alphabetical");
  valueOrNull(doc_, given(record_.alphabetical),
              [&](const std::vector<std::string>& sorted) { nameArray(sorted); });
}

}  // namespace darvelo
