// A table's header held against the expected one (--expect): the changes its
// fieldsMatch does not allow, and the console lines that tell them after the run's
// last line.
#pragma once

#include <string>
#include <vector>

#include "console/line_writer.h"
#include "reference/header_expectation.h"
#include "text/code_pages.h"

namespace darvelo {

// Return the changes from `expected` to `header`, the names as the run read them by
// `page`, that the expected header's fieldsMatch does not allow.
std::vector<HeaderChange> expectedHeaderChanges(const ExpectedHeader& expected,
                                                const std::vector<std::string>& header,
                                                CodePage page);
// Writes on the console the line "Expected header of FILE: N changes" (with the
// fieldsMatch other than exact beside FILE; "no change" for none), then each change
// in English on a line of its own. The names are UTF-8.
// REQUIRES: check.changes is given.
void writeExpectedHeaderLines(LineWriter& writer, const ExpectedHeaderCheck& check);

}  // namespace darvelo
