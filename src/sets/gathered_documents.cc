#include "sets/gathered_documents.h"

#include <utility>

#include "documents/json_document_reading.h"
#include "files/file_bytes.h"
#include "files/work_files.h"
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
  switch (documentKind(document)) {
    case DocumentKind::none: return std::nullopt;
    case DocumentKind::set: return setTables(document, path);
    case DocumentKind::run: break;
  }
  std::optional<SetTable> table = gatheredTable(document, path, DocumentKind::run);
  if (!table) return std::nullopt;
  return std::vector<SetTable>{std::move(*table)};
}

}  // namespace darvelo
