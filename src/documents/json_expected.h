// The part of a run's JSON document that --expect adds, and the one form in which a
// change of a header shows in every document.
#pragma once

#include "documents/document_text.h"
#include "documents/json_reading.h"
#include "reference/header_comparison.h"
#include "reference/header_expectation.h"

namespace darvelo {

// Writes the key "expected" among the run's `keys`, with its object: "source",
// "names", "fieldsMatch" and "changes" (null until the table's header was read).
void writeExpectedKey(JsonKeys& keys, const ExpectedHeaderCheck& check);
// Writes `change` as {"kind", "name", "position", "reference", "referencePosition"},
// null where the change has no such part.
void writeHeaderChange(DocumentText& doc, const HeaderChange& change);

}  // namespace darvelo
