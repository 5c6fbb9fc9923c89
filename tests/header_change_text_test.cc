/*
 * Pins the one-line text of a header change, from its kind and the name and column on the table's
 * and the reference's side, either of which may be absent.
 */
#include "reference/header_change_text.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

using enum HeaderChangeKind;

// A name or column equal on both sides is written once: plz for PLZ, both in column 3, ends in
// "(col. 3)", while columns 5 and 4 are both given, the second marked as the reference's. An empty
// name appears as two quote marks, so it stays visible.
TEST(HeaderChangeText, SaysEachSideOnceWhereTheyAgree) {
  const struct {
    HeaderChange change;
    std::string text;
  } cases[] = {
      {{missing, std::nullopt, std::nullopt, "PLZ", 3}, "missing: PLZ (col. 3 of the reference)"},
      {{extra, "Land", 7, std::nullopt, std::nullopt}, "extra: Land (col. 7)"},
      {{duplicate, "Ort", 6, std::nullopt, std::nullopt}, "duplicate: Ort (col. 6)"},
      {{caseOnly, "plz", 3, "PLZ", 3}, "case: plz for PLZ (col. 3)"},
      {{spelling, "Strasse", 4, "Straße", 4}, "spelling: Strasse for Straße (col. 4)"},
      {{renamed, "Strasse", 5, "Straße", 4},
       "renamed: Strasse (col. 5) for Straße (col. 4 of the reference)"},
      {{moved, "Ort", 2, "Ort", 5}, "moved: Ort (col. 2, col. 5 of the reference)"},
      {{moved, "plz", 2, "PLZ", 1}, "moved: plz (col. 2) for PLZ (col. 1 of the reference)"},
      {{emptied, "Ort", 2, "Ort", 2}, "emptied: Ort (col. 2)"},
      {{extra, "", 2, std::nullopt, std::nullopt}, "extra: \"\" (col. 2)"},
      {{renamed, "", 1, "Nr", 1}, "renamed: \"\" for Nr (col. 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(headerChangeText(c.change), c.text);
}

}  // namespace
}  // namespace darvelo
