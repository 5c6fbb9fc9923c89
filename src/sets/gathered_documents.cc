#include "sets/gathered_documents.h"

#include <utility>

#include "documents/json_document_reading.h"
#include "failure/run_time_error.h"
#include "files/file_bytes.h"
#include "files/work_files.h"
#include "run/failure_stop.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

constexpr std::string_view documentEnding = ".JSON";

// A single run read its staged copy, and its failure's hint names that copy where a
// set's reading names the table itself.
void nameTableForWorkInput(FailureDescription& failure, std::string_view table) {
  std::string& hint = failure.hint;
  for (std::size_t at = hint.find(workInputName); at != std::string::npos;
       at = hint.find(workInputName, at + table.size())) {
    hint.replace(at, workInputName.size(), table);
  }
}

std::string_view afterBlanks(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// Return true when `bytes` begin as a DARVELO document does: "{", then a run's "file"
// or a set's "kind" as the first key, or nothing more.
bool beginsAsDocument(std::string_view bytes) {
  std::string_view rest = afterBlanks(bytes);
  if (!rest.starts_with('{')) return false;
  rest = afterBlanks(rest.substr(1));
  return rest.empty() || rest.starts_with("\"file\"") || rest.starts_with("\"kind\"");
}

// Return true when the document tells of a run that a break ended.
bool interrupted(const JsonValue& document) {
  const auto status = document.find("status");
  return status != document.end() && *status == breakExitStatus;
}

std::optional<SetTable> gatheredTable(const JsonValue& entry, const std::string& path,
                                      DocumentKind kind) {
  std::optional<RunReading> reading = readRunEntry(entry);
  if (!reading) return std::nullopt;
  if (kind == DocumentKind::run && reading->failure && reading->record.source) {
    nameTableForWorkInput(*reading->failure, *reading->record.source);
  }
  SetTable table;
  table.source = reading->record.source.value_or(path);
  table.status = reading->status;
  table.failure = std::move(reading->failure);
  table.reading = std::move(reading->record);
  // A set's readings leave their alphabetical names out, as a run's document has them.
  table.reading.alphabetical.reset();
  return table;
}

std::optional<std::vector<SetTable>> setTables(const JsonValue& document,
                                               const std::string& path) {
  const auto entries = document.find("tables");
  if (!entries->is_array()) return std::nullopt;
  std::vector<SetTable> tables;
  tables.reserve(entries->size());
  for (const JsonValue& entry : *entries) {
    std::optional<SetTable> table = gatheredTable(entry, path, DocumentKind::set);
    if (!table) return std::nullopt;
    tables.push_back(std::move(*table));
  }
  return tables;
}

}  // namespace

bool mayHoldDocument(std::string_view path) {
  return path.size() >= documentEnding.size() &&
         upperCased(path.substr(path.size() - documentEnding.size())) == documentEnding;
}

std::optional<std::vector<SetTable>> gatheredTables(const std::string& path) {
  std::string bytes;
  if (readFileBytes(path, bytes) != platform::Fault::none) return std::nullopt;
  const JsonValue document = JsonValue::parse(bytes, nullptr, false);
  const DocumentKind kind = documentKind(document);
  if (kind == DocumentKind::none || interrupted(document)) return std::nullopt;
  if (kind == DocumentKind::set) return setTables(document, path);
  std::optional<SetTable> table = gatheredTable(document, path, DocumentKind::run);
  if (!table) return std::nullopt;
  return std::vector<SetTable>{std::move(*table)};
}

void refuseBrokenDocument(const std::string& path) {
  std::string bytes;
  if (readFileBytes(path, bytes) != platform::Fault::none) return;
  const JsonValue document = JsonValue::parse(bytes, nullptr, false);
  const bool broken = document.is_discarded()
                          ? afterBlanks(bytes).empty() || beginsAsDocument(bytes)
                          : documentKind(document) != DocumentKind::none && interrupted(document);
  if (broken) throw RunTimeError(ErrorCode::inputPastEnd);
}

}  // namespace darvelo
