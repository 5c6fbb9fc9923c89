// Reading back the JSON documents DARVELO writes: which kind a JSON value is, and what
// a run's document, or a set document's entry of one table, holds, as the run held
// it. Written again, what is read gives the same text.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "documents/json_document.h"
#include "failure/failure_hint.h"

namespace darvelo {

// Objects keep their keys in the document's order: a language map's first entry is
// the first one written.
using JsonValue = nlohmann::ordered_json;

enum class DocumentKind {
  none,  // no DARVELO document
  run,   // a single run's (json_document.h)
  set,   // a set's: "kind": "set", with its reference and tables
};

// Return the kind of document `value` is, told by its keys.
DocumentKind documentKind(const JsonValue& value);

struct RunReading {
  int status = 0;                             // of the reading: 0, the failure's code or 130
  std::optional<FailureDescription> failure;  // the "error"
  RunRecord record;
};

// Return what `entry`, a run's document or a set document's entry of one table,
// holds: each part a key gives, the names in their code page's bytes and the run's own
// texts as the run held them (code page 437 where that is what the document shows).
// A key left out leaves its part empty. Nullopt when a key holds a value of another
// form than the documents write.
std::optional<RunReading> readRunEntry(const JsonValue& entry);

}  // namespace darvelo
