/*
 * Turns a parsed JSON value back into a RunReading. readRunEntry puts an EntryReader on the entry,
 * whose read() settles the code page first, since names go back to bytes through it, and then
 * fills the record part by part. A value of the wrong form clears the shared valid_, and read()
 * gives up the whole entry at its end. Nested objects get a reader of their own just to look up
 * keys; the outer reader converts the values, so that its page_ and valid_ count. documentKind
 * looks at keys and leaves the forms of a run's values to the reader.
 */
#include "documents/json_document_reading.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/code_pages.h"

namespace darvelo {
namespace {

constexpr int breakStatus = 130;
// Holds while utf16 is the last code page and the values run from 0 without a gap; a page added
// behind it would index past the array in inverseOf.
constexpr std::size_t pageCount = static_cast<std::size_t>(CodePage::utf16) + 1;

// Of a single-byte page, each character above ASCII back to its byte.
using PageInverse = std::unordered_map<std::string, unsigned char>;

// Built for all pages at the first call and kept. In code page 437 byte 0x81 reads as "ü", so "ü"
// leads back to 0x81. If two bytes of a page read as the same character, emplace keeps the lower
// one.
const PageInverse& inverseOf(CodePage page) {
  static const std::array<PageInverse, pageCount> inverses = [] {
    std::array<PageInverse, pageCount> made;
    for (std::size_t k = 0; k < pageCount; ++k) {
      for (unsigned byte = 128; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        made[k].emplace(utf8FromCodePage(static_cast<CodePage>(k), std::string_view(&c, 1)),
                        static_cast<unsigned char>(byte));
      }
    }
    return made;
  }();
  return inverses[static_cast<std::size_t>(page)];
}

// Expects the first byte of a valid UTF-8 character above ASCII: C3 gives 2, E2 gives 3, F0 gives
// 4.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0xE0) return 2;
  return lead < 0xF0 ? 3 : 4;
}

// Return the bytes that read as `text` by the single-byte `page`; nullopt when a
// character of it is none of the page's.
std::optional<std::string> singleBytePageBytes(std::string_view text, CodePage page) {
  const PageInverse& inverse = inverseOf(page);
  std::string bytes;
  bytes.reserve(text.size());
  // ASCII bytes are copied and longer characters looked up whole: "aü" by code page 437 gives 61,
  // then C3 BC is found as 81. The result is never longer than the text, so the reserve is enough.
  for (std::size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const std::size_t length = lead < 0x80 ? 1 : sequenceLength(lead);
    if (length == 1) {
      bytes += text[k++];
      continue;
    }
    const auto found = inverse.find(std::string(text.substr(k, length)));
    if (found == inverse.end()) return std::nullopt;
    bytes += static_cast<char>(found->second);
    k += length;
  }
  return bytes;
}

// The names of a UTF-16 table are held as UTF-8, so both pages need no way back.
bool isUtf8Page(CodePage page) { return page == CodePage::utf8 || page == CodePage::utf16; }

// A run's own text: the document shows it as it is when it is UTF-8, else read as
// code page 437; this gives back the 437 bytes where those are no UTF-8.
std::string runTextBytes(const std::string& text) {
  // ASCII reads the same both ways. "ü" gives the 437 byte 81, which is no UTF-8, so that byte is
  // returned. "├╝" gives C3 BC, which is valid UTF-8 and would have been shown as "ü", so the text
  // must have been UTF-8 and stays. So does a text with a character that code page 437 lacks.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return text;
  std::optional<std::string> bytes = singleBytePageBytes(text, CodePage::cp437);
  return bytes && !isValidUtf8(*bytes) ? *bytes : text;
}

// Reads the parts of one entry; a value of another form than the documents write
// makes the whole entry unreadable.
class EntryReader {
 public:
  explicit EntryReader(const JsonValue& entry) : entry_(entry) {}

  std::optional<RunReading> read();

 private:
  // Return the value of `key`, or nullptr when it is left out or null.
  const JsonValue* given(std::string_view key) const;
  std::optional<std::string> text(const JsonValue& value);
  std::optional<std::uint64_t> count(const JsonValue& value);
  std::string name(const JsonValue& value);
  std::vector<std::string> names(const JsonValue& value);
  unsigned char dialectByte(const JsonValue& value);
  void readError(RunReading& reading);
  void readDialect(RunRecord& record);
  void readHeader(RunRecord& record);
  void readColumns(RunRecord& record);
  void readFindings(RunRecord& record);
  void readLineRules(RunRecord& record);
  void readSuggestion(RunRecord& record);

  const JsonValue& entry_;
  // Replaced in read() before a name is converted; a nested reader keeps this default, so it must
  // not read names.
  CodePage page_ = CodePage::cp437;
  bool valid_ = true;
};

// Null counts as left out because the documents write null for a step not reached. On a value that
// is no object find() gives end(), so the result is nullptr as well.
const JsonValue* EntryReader::given(std::string_view key) const {
  const auto found = entry_.find(key);
  if (found == entry_.end() || found->is_null()) return nullptr;
  return &*found;
}

// On a wrong form the callers go on with a substitute such as an empty string; it does not get
// out, because read() tests valid_ before it returns the record.
std::optional<std::string> EntryReader::text(const JsonValue& value) {
  if (value.is_string()) return runTextBytes(value.get_ref<const std::string&>());
  valid_ = false;
  return std::nullopt;
}

std::optional<std::uint64_t> EntryReader::count(const JsonValue& value) {
  // Refuses negative numbers and those with a fraction; the parser stores whole numbers from 0 up
  // as unsigned.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  valid_ = false;
  return std::nullopt;
}

std::string EntryReader::name(const JsonValue& value) {
  if (!value.is_string()) {
    valid_ = false;
    return {};
  }
  const std::string& utf8 = value.get_ref<const std::string&>();
  if (isUtf8Page(page_)) return utf8;
  std::optional<std::string> bytes = singleBytePageBytes(utf8, page_);
  if (!bytes) valid_ = false;
  return bytes.value_or(std::string());
}

std::vector<std::string> EntryReader::names(const JsonValue& value) {
  std::vector<std::string> read;
  if (!value.is_array()) {
    valid_ = false;
    return read;
  }
  read.reserve(value.size());
  for (const JsonValue& item : value) read.push_back(name(item));
  return read;
}

std::optional<RunReading> EntryReader::read() {
  if (!entry_.is_object()) return std::nullopt;
  RunReading reading;
  // Comes first whatever the order of the keys. An unknown page ends the reading at once, as no
  // name could be turned back without it.
  if (const JsonValue* codePage = given("codePage")) {
    const std::optional<std::string> pageName = text(*codePage);
    const std::optional<CodePage> page = pageName ? codePageNamed(*pageName) : std::nullopt;
    if (!page) return std::nullopt;
    page_ = *page;
    reading.record.codePage = page_;
  }
  RunRecord& record = reading.record;
  if (const JsonValue* file = given("file")) record.file = text(*file).value_or("");
  if (const JsonValue* source = given("source")) record.source = text(*source);
  // Checked for its form alone; the status of the reading comes from readError, and stays 0
  // without an error.
  if (const JsonValue* status = given("status")) count(*status);
  readError(reading);
  readSuggestion(record);
  if (const JsonValue* headerCount = given("headerCount")) {
    const std::optional<std::uint64_t> value = count(*headerCount);
    // The limit is tested before the cast to int; a value that is no count ends in the same
    // branch.
    if (value && *value <= static_cast<std::uint64_t>(maxHeaderCount)) {
      record.headerCount = static_cast<int>(*value);
    } else {
      valid_ = false;
    }
  }
  readLineRules(record);
  readDialect(record);
  readHeader(record);
  readColumns(record);
  readFindings(record);
  if (const JsonValue* alphabetical = given("alphabetical")) {
    record.alphabetical = names(*alphabetical);
  }
  if (!valid_) return std::nullopt;
  return reading;
}

void EntryReader::readError(RunReading& reading) {
  const JsonValue* error = given("error");
  if (!error) return;
  if (!error->is_object()) {
    valid_ = false;
    return;
  }
  FailureDescription& failure = reading.failure.emplace();
  // Looks up keys only. text() and count() below are this reader's own, so that a bad value clears
  // the valid_ that read() tests.
  const EntryReader parts(*error);
  const JsonValue* kind = parts.given("kind");
  // Comparing a JSON value that is no string with a literal gives false and does not throw.
  failure.isBreak = kind && *kind == "break";
  if (const JsonValue* code = parts.given("code")) {
    const std::optional<std::uint64_t> value = count(*code);
    // Clamped before the cast: 300 becomes 255.
    failure.code = static_cast<int>(std::min<std::uint64_t>(value.value_or(0), 255));
  }
  if (const JsonValue* message = parts.given("message"))
    failure.message = text(*message).value_or("");
  if (const JsonValue* hint = parts.given("hint")) failure.hint = text(*hint).value_or("");
  if (const JsonValue* row = parts.given("row")) failure.place.line = count(*row).value_or(0);
  if (const JsonValue* column = parts.given("column")) {
    failure.place.column = count(*column).value_or(0);
  }
  // A failure without its code would read as a table read to its end.
  if (!kind || (!failure.isBreak && (*kind != "failure" || failure.code == 0))) valid_ = false;
  reading.status = failure.isBreak ? breakStatus : failure.code;
}

void EntryReader::readSuggestion(RunRecord& record) {
  const JsonValue* suggestion = given("suggestion");
  if (!suggestion) return;
  DialectHint& hint = record.hint.emplace();
  if (!suggestion->is_array()) valid_ = false;
  // valid_ may have been cleared by an earlier part too; the entry is then given up anyway, so
  // nothing is lost by leaving.
  if (!valid_) return;
  for (const JsonValue& word : *suggestion) hint.words.push_back(text(word).value_or(""));
}

void EntryReader::readLineRules(RunRecord& record) {
  const JsonValue* lfEndsLines = given("lfEndsLines");
  const JsonValue* byteOrderMark = given("byteOrderMark");
  // The two keys go together: one without the other makes the entry unreadable.
  if (!lfEndsLines && !byteOrderMark) return;
  if (!lfEndsLines || !byteOrderMark || !lfEndsLines->is_boolean() ||
      !byteOrderMark->is_boolean()) {
    valid_ = false;
    return;
  }
  // Both members are bool, so exchanging the two values would compile unnoticed.
  record.lineRules = LineRules{byteOrderMark->get<bool>(), lfEndsLines->get<bool>()};
}

unsigned char EntryReader::dialectByte(const JsonValue& value) {
  // Must be one byte after conversion, not one before it: a separator 0xB3 is shown as the three
  // UTF-8 bytes of "│", and text() brings it back to one.
  const std::optional<std::string> bytes = text(value);
  if (bytes && bytes->size() == 1) return static_cast<unsigned char>((*bytes)[0]);
  valid_ = false;
  return 0;
}

void EntryReader::readDialect(RunRecord& record) {
  const JsonValue* dialect = given("dialect");
  if (!dialect) return;
  if (!dialect->is_object()) {
    valid_ = false;
    return;
  }
  const EntryReader parts(*dialect);
  // Written in place, so a key left out keeps the value Dialect starts with.
  Dialect& read = record.dialect;
  if (const JsonValue* separator = parts.given("separator"))
    read.separator = dialectByte(*separator);
  if (const JsonValue* quotes = parts.given("quotes")) {
    if (!quotes->is_boolean()) valid_ = false;
    read.quotes = quotes->is_boolean() && quotes->get<bool>();
  }
  if (const JsonValue* skip = parts.given("skip")) {
    read.skip =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count(*skip).value_or(0), UINT32_MAX));
  }
  if (const JsonValue* quote = parts.given("quote")) read.quoteMark = dialectByte(*quote);
  if (const JsonValue* escape = parts.given("escape")) read.escape = dialectByte(*escape);
  if (const JsonValue* found = parts.given("found")) {
    // Set even for an empty array: --auto ran and found nothing, which differs from a run without
    // --auto.
    std::vector<std::string>& words = record.found.emplace();
    if (!found->is_array()) valid_ = false;
    if (!valid_) return;
    for (const JsonValue& word : *found) words.push_back(text(word).value_or(""));
  }
}

void EntryReader::readHeader(RunRecord& record) {
  if (const JsonValue* header = given("header")) record.header = names(*header);
}

void EntryReader::readColumns(RunRecord& record) {
  const JsonValue* columns = given("columns");
  if (!columns) return;
  // The limit comes before the cast to int and before tables of that size are made.
  if (!columns->is_array() || columns->size() > static_cast<std::size_t>(maxHeaderCount)) {
    valid_ = false;
    return;
  }
  ColumnTables tables = createTables(static_cast<int>(columns->size()));
  std::size_t column = 0;
  // Columns count from 1, also as index into the tables, and the numbers must run 1, 2, 3 in the
  // array's order; a gap or an exchange is refused.
  for (const JsonValue& item : *columns) {
    ++column;
    const EntryReader parts(item);
    const JsonValue* number = item.is_object() ? parts.given("column") : nullptr;
    const JsonValue* columnName = item.is_object() ? parts.given("name") : nullptr;
    const JsonValue* filled = item.is_object() ? parts.given("filled") : nullptr;
    if (!number || !columnName || !filled || *number != column) {
      valid_ = false;
      return;
    }
    tables.headerNames[column] = name(*columnName);
    tables.filledCounts[column] = count(*filled).value_or(0);
    // Not in the document, so worked out again, in bytes of the table's code page.
    tables.longestNameLength =
        std::max(tables.longestNameLength, tables.headerNames[column].size());
  }
  // Needed as soon as there are columns, because the tables hold the row count; without columns a
  // "dataRows" key is not looked at.
  const JsonValue* dataRows = given("dataRows");
  if (!dataRows) valid_ = false;
  if (!valid_) return;
  tables.dataRowCount = count(*dataRows).value_or(0);
  record.columns = std::move(tables);
}

void EntryReader::readFindings(RunRecord& record) {
  const JsonValue* findings = given("findings");
  if (!findings) return;
  std::vector<NameFinding>& read = record.findings.emplace();
  if (!findings->is_array()) valid_ = false;
  if (!valid_) return;
  for (const JsonValue& item : *findings) {
    const JsonValue* kind = item.is_object() ? EntryReader(item).given("kind") : nullptr;
    const JsonValue* columns = item.is_object() ? EntryReader(item).given("columns") : nullptr;
    // The size is tested before the two elements are reached.
    const bool pair = columns && columns->is_array() && columns->size() == 2 &&
                      (*columns)[0].is_number_unsigned() && (*columns)[1].is_number_unsigned();
    const std::optional<FindingKind> kindNamed =
        kind && kind->is_string() ? findingKindNamed(kind->get<std::string>()) : std::nullopt;
    if (!kindNamed || !pair) {
      valid_ = false;
      return;
    }
    const auto first = (*columns)[0].get<std::uint64_t>();
    const auto second = (*columns)[1].get<std::uint64_t>();
    // Tested before the casts to 16 bits, where 65537 would turn into 1.
    if (first > maxHeaderCount || second > maxHeaderCount) {
      valid_ = false;
      return;
    }
    read.push_back(
        {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second), *kindNamed});
  }
}

}  // namespace

DocumentKind documentKind(const JsonValue& value) {
  if (!value.is_object()) return DocumentKind::none;
  // A "kind" at the top settles it: a value that has one is a set or nothing, even with the keys
  // of a run beside it.
  const auto kind = value.find("kind");
  if (kind != value.end()) {
    const auto reference = value.find("reference");
    const bool set = *kind == "set" && reference != value.end() && reference->is_object() &&
                     value.contains("tables");
    return set ? DocumentKind::set : DocumentKind::none;
  }
  // contains() is true for a null value too, so the document of a run that stopped early still
  // counts as a run's.
  for (const char* key : {"file", "status", "error", "headerCount", "dialect", "codePage", "header",
                          "columns", "findings"}) {
    if (!value.contains(key)) return DocumentKind::none;
  }
  return DocumentKind::run;
}

std::optional<RunReading> readRunEntry(const JsonValue& entry) { return EntryReader(entry).read(); }

}  // namespace darvelo
