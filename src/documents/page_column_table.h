// The column table of the page: per column its number, its name, its filled rows, their
// share as a bar and how many findings name it, linked to the first; the empty and the
// unnamed columns marked. Its headings sort it (the page's script).
#pragma once

#include "documents/document_text.h"
#include "documents/page_markup.h"

namespace darvelo {

// Writes the section of the columns, or that the run did not count their rows.
void writeColumnTable(DocumentText& doc, const PageContent& content);

}  // namespace darvelo
