// The findings on the page: by kind, each linked to its two columns, the first
// pageFindingLimit of them one by one and the rest of each kind counted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "documents/document_text.h"
#include "documents/name_finding.h"
#include "documents/page_markup.h"

namespace darvelo {

// The findings the page lists one by one; the rest it counts and leaves to DARVELO.OUT.
inline constexpr std::size_t pageFindingLimit = 10000;

// Writes the section of the findings, or that the run did not compare the names.
void writeFindingList(DocumentText& doc, const PageContent& content);
// Writes the opening tag of a link to the finding `number` (1-based, in report order)
// of kind `kind`: to its item, or past the limit to the count of its kind's rest.
void openFindingLink(DocumentText& doc, std::uint64_t number, FindingKind kind);

}  // namespace darvelo
