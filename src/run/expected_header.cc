/*
 * Turns the file given to --expect into a list of expected column names, or into one line saying
 * why it cannot. namesOfFile looks at the kind of entry and its first bytes, then sends a JSON
 * object to jsonNames, which picks a reader by the keys it finds, and anything else to the table
 * reader. Each reader returns either an ExpectedHeader with its source still unset or a bare
 * Refusal, passed up unchanged. readExpectedHeader alone adds the message prefix, rejects an empty
 * list of names and fills in the source.
 */
#include "run/expected_header.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "documents/json_document_reading.h"
#include "files/file_bytes.h"
#include "run/table_reading.h"
#include "text/code_pages.h"
#include "text/shell_words.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

// Enough of a file's start to tell JSON from a table.
constexpr std::size_t firstBytesLimit = 4096;
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

using Refusal = std::string;  // why the file holds no expected header

// The names and their match, the source given at the end.
using NamesOrRefusal = std::variant<ExpectedHeader, Refusal>;

// The file's name on the usage error's one line: a control byte shows as "?".
std::string shownName(std::string_view file) {
  // The cast matters where char is signed: bytes from 128 up, as in UTF-8 letters, would otherwise
  // be negative, count as below 32 and turn into "?".
  std::string shown(file);
  std::replace_if(
      shown.begin(), shown.end(),
      [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }, '?');
  return shown;
}

// The words complete a sentence that begins with the option and file name. Callers ask only once
// there is a fault, since Fault::none would also get the default text.
std::string faultWords(platform::Fault fault) {
  switch (fault) {
    case platform::Fault::notFound:
    case platform::Fault::pathNotFound: return "no such file";
    case platform::Fault::accessDenied: return "cannot be read: access denied";
    case platform::Fault::isDirectory: return "a folder, not a file";
    case platform::Fault::sharingViolation: return "cannot be read: it is locked";
    case platform::Fault::nameTooLong: return "no such file: the name is too long";
    default: return "cannot be read";
  }
}

// JSON when its first byte other than blanks and line ends, past a byte order mark,
// opens an object.
bool startsAsJsonObject(std::string_view bytes) {
  if (bytes.starts_with(utf8ByteOrderMark)) bytes.remove_prefix(utf8ByteOrderMark.size());
  // An empty file, or one whose bytes read so far are all blanks, gives npos and is treated as a
  // table, and so is JSON that opens with a list.
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '{';
}

// A name of the schema's, trimmed as the run trims the header's.
std::string trimmedName(const std::string& name) { return std::string(trimSpaces(name)); }

// Expects `schema` to be an object. A schema without fieldsMatch keeps the default, exact, while
// one with an unknown word or a value that is no string is refused instead of falling back to it.
NamesOrRefusal tableSchemaNames(const JsonValue& schema) {
  const auto fields = schema.find("fields");
  if (fields == schema.end() || !fields->is_array()) {
    return Refusal("its fields are no list of fields");
  }
  ExpectedHeader read;
  if (const auto match = schema.find("fieldsMatch"); match != schema.end()) {
    const std::optional<FieldsMatch> named =
        match->is_string() ? fieldsMatchNamed(match->get_ref<const std::string&>()) : std::nullopt;
    if (!named) {
      return Refusal("its fieldsMatch is none of exact, equal, subset, superset and partial");
    }
    read.fieldsMatch = *named;
  }
  for (const JsonValue& field : *fields) {
    // The object test comes first in the condition below, so `name` is compared and dereferenced
    // only where it came from a find on an object.
    const auto name = field.is_object() ? field.find("name") : field.end();
    if (!field.is_object() || name == field.end() || !name->is_string()) {
      // Each earlier field added exactly one name, so the count of names plus one is this field's
      // position.
      return Refusal("field " + std::to_string(read.names.size() + 1) + " has no name");
    }
    read.names.push_back(trimmedName(name->get_ref<const std::string&>()));
  }
  return read;
}

// A CSV on the Web column's title: a string, the first of a list, or the first of a
// language map (whose values are strings or lists of them).
std::optional<std::string> firstTitle(const JsonValue& titles) {
  if (titles.is_string()) return titles.get<std::string>();
  // An empty list yields no title, which lets columnName fall back to the column's name. A map
  // such as {"en": ["Length", "Size"]} goes through its first value, the list, to "Length".
  if (titles.is_array()) return titles.empty() ? std::nullopt : firstTitle(titles.front());
  if (titles.is_object() && !titles.empty()) {
    const JsonValue& first = titles.begin().value();
    // A map directly inside a language map is no title, so the descent stops here.
    return first.is_object() ? std::nullopt : firstTitle(first);
  }
  return std::nullopt;
}

// Titles take precedence over the name. Titles without a usable string do not refuse the column;
// its name is tried next, and nullopt means that neither gave one.
std::optional<std::string> columnName(const JsonValue& column) {
  if (const auto titles = column.find("titles"); titles != column.end()) {
    if (std::optional<std::string> title = firstTitle(*titles)) return title;
  }
  const auto name = column.find("name");
  if (name != column.end() && name->is_string()) return name->get<std::string>();
  return std::nullopt;
}

bool isVirtual(const JsonValue& column) {
  const auto flag = column.find("virtual");
  // Only the boolean true counts; a string "true" leaves the column an expected one.
  return flag != column.end() && flag->is_boolean() && flag->get<bool>();
}

NamesOrRefusal csvwColumnNames(const JsonValue& tableSchema) {
  const auto columns = tableSchema.is_object() ? tableSchema.find("columns") : tableSchema.end();
  if (!tableSchema.is_object() || columns == tableSchema.end() || !columns->is_array()) {
    return Refusal("its tableSchema holds no list of columns");
  }
  ExpectedHeader read;
  // Counted apart from the names because virtual columns add none: with a virtual first column, a
  // good second and a nameless third, the refusal says column 3, where the count of names would
  // give 2.
  std::size_t position = 0;
  for (const JsonValue& column : *columns) {
    ++position;
    if (!column.is_object()) return Refusal("column " + std::to_string(position) + " has no name");
    if (isVirtual(column)) continue;
    const std::optional<std::string> name = columnName(column);
    if (!name)
      return Refusal("column " + std::to_string(position) + " has neither titles nor a name");
    read.names.push_back(trimmedName(*name));
  }
  return read;
}

// Decodes in a single pass: "%41" becomes 4 * 16 + 1 = 65, "A", and "%2541" becomes "%41" without
// being decoded again. A percent sign without two hex digits after it stays as it is.
std::string percentDecoded(std::string_view text) {
  const auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '%' && k + 2 < text.size() && hexValue(text[k + 1]) >= 0 &&
        hexValue(text[k + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(text[k + 1]) * 16 + hexValue(text[k + 2]));
      // Skips the two digits; the loop's own step passes the percent sign.
      k += 2;
    } else {
      decoded += text[k];
    }
  }
  return decoded;
}

// The last segment of a path or url, without a url's query and fragment.
std::string_view lastSegment(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Compares last segments only, in upper case, so folders play no part: the url
// "data/my%20table.csv?v=2" names the table "in/My Table.csv". An empty `tableFile` matches no
// url.
bool urlNamesTable(const JsonValue& table, std::string_view tableFile) {
  const auto url = table.is_object() ? table.find("url") : table.end();
  if (tableFile.empty() || !table.is_object() || url == table.end() || !url->is_string()) {
    return false;
  }
  // The segment is cut out before decoding, so an encoded slash or question mark stays part of the
  // file name instead of splitting it.
  const std::string segment =
      upperCased(percentDecoded(lastSegment(url->get_ref<const std::string&>())));
  return !segment.empty() && segment == upperCased(lastSegment(tableFile));
}

// A group's tables each have a tableSchema of their own or the group's.
NamesOrRefusal csvwGroupNames(const JsonValue& group, std::string_view tableFile) {
  // Indexing a const JSON value requires the key to exist; jsonNames has checked for "tables", and
  // the lookups of "tableSchema" below are guarded by contains.
  const JsonValue& tables = group["tables"];
  if (!tables.is_array() || tables.empty()) return Refusal("its tables are no list of tables");
  const auto named = std::find_if(tables.begin(), tables.end(), [&](const JsonValue& table) {
    return urlNamesTable(table, tableFile);
  });
  // Without a matching url the first table stands in, so a group still gives a header for a table
  // whose file has another name.
  const JsonValue& table = named == tables.end() ? tables.front() : *named;
  if (table.is_object() && table.contains("tableSchema")) {
    return csvwColumnNames(table["tableSchema"]);
  }
  if (group.contains("tableSchema")) return csvwColumnNames(group["tableSchema"]);
  return Refusal("its table has no tableSchema");
}

// A set keeps its names under its reference, any other kind in its header. The pointer stays null
// when the key is absent, which leads to the same refusal as a value that is no list.
NamesOrRefusal darveloDocumentNames(const JsonValue& document, DocumentKind kind) {
  const JsonValue* names = nullptr;
  if (kind == DocumentKind::set) {
    const JsonValue& reference = document["reference"];
    if (reference.contains("names")) names = &reference["names"];
  } else if (document.contains("header")) {
    names = &document["header"];
  }
  if (!names || !names->is_array()) return Refusal("the run it tells of read no header");
  ExpectedHeader read;
  for (const JsonValue& name : *names) {
    if (!name.is_string()) return Refusal("its header holds a name that is no string");
    read.names.push_back(trimmedName(name.get_ref<const std::string&>()));
  }
  return read;
}

// The order of the tests decides between documents that hold several of these keys. "tables" must
// come before "tableSchema", since a group may carry both and its own tableSchema is just the
// default for tables without one.
NamesOrRefusal jsonNames(const JsonValue& document, std::string_view tableFile) {
  if (const DocumentKind kind = documentKind(document); kind != DocumentKind::none) {
    return darveloDocumentNames(document, kind);
  }
  if (document.contains("tables")) return csvwGroupNames(document, tableFile);
  if (document.contains("tableSchema")) return csvwColumnNames(document["tableSchema"]);
  if (document.contains("fields")) return tableSchemaNames(document);
  return Refusal(
      "a JSON object that is no Table Schema, CSV on the Web metadata or DARVELO document");
}

NamesOrRefusal namesOfJsonText(const std::string& bytes, std::string_view tableFile) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value and
  // ends as a refusal.
  const JsonValue document = JsonValue::parse(bytes, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    return Refusal("it starts as a JSON object but holds no valid JSON");
  }
  return jsonNames(document, tableFile);
}

// Reads the file afresh, because the bytes namesOfFile tested may stop at firstBytesLimit, in the
// middle of the JSON.
NamesOrRefusal namesOfJsonFile(const std::string& file, std::string_view tableFile) {
  std::string bytes;
  if (const platform::Fault fault = readFileBytes(file, bytes); fault != platform::Fault::none) {
    return Refusal(faultWords(fault));
  }
  return namesOfJsonText(bytes, tableFile);
}

// Reads the header line with the run's own options, so the same separator and quoting choices
// apply to both tables. The match stays exact, as a table has no way to state another.
NamesOrRefusal namesOfTable(const std::string& file, const RunOptions& options) {
  const TableReading reading = readHeaderLineInPlace(file, options);
  const std::optional<std::vector<std::string>>& header = reading.record.header;
  if (!header) {
    return Refusal("no header line could be read" +
                   (reading.failure ? ": " + reading.failure->hint : std::string()));
  }
  const CodePage page = reading.record.codePage.value_or(CodePage::cp437);
  ExpectedHeader read;
  // The names arrive in the table's code page, taken as 437 when the reading settled on none, and
  // must become UTF-8 because compareHeaders expects both sides in it.
  for (const std::string& name : *header) read.names.push_back(utf8FromCodePage(page, name));
  return read;
}

NamesOrRefusal namesOfFile(const std::string& file, const RunOptions& options,
                           std::string_view tableFile) {
  // Settled before any read, so that a missing file or a folder gets its own words; regular files
  // and pipes pass through the default.
  const platform::EntryKind kind = platform::entryKind(file);
  switch (kind) {
    case platform::EntryKind::missing: return Refusal("no such file");
    case platform::EntryKind::directory: return Refusal("a folder, not a file");
    case platform::EntryKind::nameTooLong: return Refusal(faultWords(platform::Fault::nameTooLong));
    default: break;
  }
  // A pipe (--expect=<(...)) gives its bytes once: they are read whole at once, and
  // only a JSON file can come so, since a table's header is read where the table lies.
  const bool pipe = kind == platform::EntryKind::other;
  // For a regular file this holds at most 4096 bytes, enough to choose the reader; for a pipe it
  // holds the whole content, which is parsed directly since a second read would find nothing.
  std::string firstBytes;
  if (const platform::Fault fault = readFileBytes(
          file, firstBytes, pipe ? std::numeric_limits<std::size_t>::max() : firstBytesLimit);
      fault != platform::Fault::none) {
    return Refusal(faultWords(fault));
  }
  if (startsAsJsonObject(firstBytes)) {
    return pipe ? namesOfJsonText(firstBytes, tableFile) : namesOfJsonFile(file, tableFile);
  }
  if (pipe) return Refusal("a pipe, from which only a JSON file is read: name the table's file");
  return namesOfTable(file, options);
}

}  // namespace

std::variant<ExpectedHeader, std::string> readExpectedHeader(const std::string& file,
                                                             const RunOptions& options,
                                                             std::string_view table) {
  NamesOrRefusal read = namesOfFile(file, options, table);
  const std::string prefix = "darvelo: " + shellWord("--expect=" + shownName(file)) + ": ";
  if (const Refusal* refusal = std::get_if<Refusal>(&read)) return prefix + *refusal;
  ExpectedHeader& expected = std::get<ExpectedHeader>(read);
  // Reached by an empty list of fields, or by columns that are all virtual; such a file is refused
  // instead of making every column of the table an extra one.
  if (expected.names.empty()) return prefix + "it names no column";
  // Keeps the name as given, not the form with "?" that the message shows.
  expected.source = file;
  // `expected` is a reference into `read`, so without the move the names would be copied into the
  // result.
  return std::move(expected);
}

}  // namespace darvelo
