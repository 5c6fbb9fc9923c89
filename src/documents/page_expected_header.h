// The part of the page that --expect adds: the expected header's file and match, and
// each change from it to the table's header, linked to the table's column.
#pragma once

#include "documents/document_text.h"
#include "documents/page_markup.h"
#include "reference/header_expectation.h"

namespace darvelo {

// Writes the section of the expected header's changes, or that the run did not read
// the table's header.
void writeExpectedHeaderSection(DocumentText& doc, const ExpectedHeaderCheck& check,
                                const PageContent& content);

}  // namespace darvelo
