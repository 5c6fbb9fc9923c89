// The machine-readable result of a run over a set of tables (--each --json): one JSON
// document, UTF-8, ended by one LF, in which each table's reading reads as the single
// run's document gives it.
#pragma once

#include "documents/document_text.h"
#include "sets/set_record.h"

namespace darvelo {

// Hands the document of `set` to `out`, in pieces of a bounded size.
void writeSetDocument(const SetRecord& set, const DocumentSink& out);

}  // namespace darvelo
