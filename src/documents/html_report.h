// The result of a run as one self-contained HTML page (darvelo --html=FILE): the run's
// facts, the columns with their fill as bars, the findings linked to their columns and
// the alphabetical list, made at the end of the run from what the run had finished.
// The page loads nothing: its one style sheet and its one script are inline, and its
// Content-Security-Policy allows those two alone.
#pragma once

#include "command_line/option_words.h"
#include "documents/document_text.h"
#include "documents/json_document.h"
#include "failure/failure_hint.h"

namespace darvelo {

// Hands the page of a run that ended with exit status `status` to `out`, in pieces of
// a bounded size; `failure` is the first failure, nullptr after a normal end.
void writeHtmlReport(const RunRecord& record, const RunOptions& options, int status,
                     const FailureDescription* failure, const DocumentSink& out);

}  // namespace darvelo
