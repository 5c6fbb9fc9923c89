// The result of a run over a set of tables as one self-contained HTML page (--each
// --html=FILE), written as the single run's page is: the reference and the totals;
// a matrix of one row per group of tables of one header and one column per name, each
// cell telling by a letter and a colour how the group holds the name, shaded by how
// full its tables keep the column; the tables that failed; and a table of all tables.
#pragma once

#include "documents/document_text.h"
#include "sets/set_record.h"

namespace darvelo {

// Hands the page of `set` to `out`, in pieces of a bounded size.
void writeSetPage(const SetRecord& set, const DocumentSink& out);

}  // namespace darvelo
