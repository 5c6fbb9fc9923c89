/*
 * Checks how two headers are compared and which differences a chosen strictness still reports.
 * compareHeaders pairs the names of reference and table and returns a list of changes;
 * changesBeyond takes that list with the reference's size and keeps what the match does not allow.
 * The small cases spell out whole lists, order included, while the widest header is checked by
 * properties, against a longest increasing run worked out separately. Columns count from 1
 * throughout.
 */
#include "reference/header_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "reference/header_change_text.h"
#include "text/code_pages.h"

namespace darvelo {

// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the namespace of
// HeaderChange; inside the unnamed namespace below it would not be found, and failures would not
// show the readable text.
void PrintTo(const HeaderChange& change, std::ostream* out) { *out << headerChangeText(change); }

namespace {

using enum HeaderChangeKind;
using Names = std::vector<std::string>;
using Changes = std::vector<HeaderChange>;

// The table's side stays empty, as nothing there stands for the name; the column is the
// reference's.
HeaderChange missingName(std::string reference, std::size_t at) {
  return {missing, std::nullopt, std::nullopt, std::move(reference), at};
}
// Serves extra and duplicate, whose reference side is empty: a surplus second copy has no partner
// left to name.
HeaderChange tableOnly(HeaderChangeKind kind, std::string name, std::size_t at) {
  return {kind, std::move(name), at, std::nullopt, std::nullopt};
}
HeaderChange paired(HeaderChangeKind kind, std::string name, std::size_t at, std::string reference,
                    std::size_t referenceAt) {
  return {kind, std::move(name), at, std::move(reference), referenceAt};
}

// Turns code page 1252 bytes into UTF-8, the form of the other names here: DF becomes the two
// bytes of ß, so that name equals the reference's Straße and yields no change.
std::string in1252(std::string_view bytes) { return utf8FromCodePage(CodePage::cp1252, bytes); }

struct ComparisonCase {
  const char* what;
  Names reference;
  Names header;
  Changes changes;
};

// The expected lists are ordered by the table's column, with missing names last in the reference's
// order. One pair can give two changes, its case, spelling or rename before its move. A rename
// needs exactly one unpaired name on each side between the same paired neighbours: Adresse for
// Straße between Kunde and Ort is one, but Fax and Land against Telefon are two against one, so
// they stay extra and missing.
TEST(CompareHeaders, PairsNamesAndTellsTheirChanges) {
  // Pairing goes by strength, not by position: for reference plz, PLZ, P_L_Z and table P_L_Z, Plz,
  // plz, the equal names pair first, which leaves Plz to PLZ. The reference positions then read 3,
  // 2, 1, so only one name can stay; the table's earliest does, and the other two are moved.
  const ComparisonCase cases[] = {
      {"the same header", {"Kunde", "PLZ", "Ort"}, {"Kunde", "PLZ", "Ort"}, {}},
      {"no names at all", {}, {}, {}},
      {"case, ASCII", {"PLZ", "Ort"}, {"plz", "Ort"}, {paired(caseOnly, "plz", 1, "PLZ", 1)}},
      {"case beyond ASCII",
       {"Ärger", "ΣΟΦΙΑ", "ΟΔΟΣ"},
       {"ärger", "σοφια", "οδος"},
       {paired(caseOnly, "ärger", 1, "Ärger", 1), paired(caseOnly, "σοφια", 2, "ΣΟΦΙΑ", 2),
        paired(caseOnly, "οδος", 3, "ΟΔΟΣ", 3)}},
      {"capital sharp s is case",
       {"Straße"},
       {"STRAẞE"},
       {paired(caseOnly, "STRAẞE", 1, "Straße", 1)}},
      {"sharp s against ss is spelling",
       {"Straße", "Nr"},
       {"STRASSE", "Nr"},
       {paired(spelling, "STRASSE", 1, "Straße", 1)}},
      {"spellings",
       {"Straße", "Länge", "Breite", "first_name", "E-Mail", "Café"},
       {"Strasse", "Laenge", "Breite", "First Name", "EMail", "Cafe"},
       {paired(spelling, "Strasse", 1, "Straße", 1), paired(spelling, "Laenge", 2, "Länge", 2),
        paired(spelling, "First Name", 4, "first_name", 4),
        paired(spelling, "EMail", 5, "E-Mail", 5), paired(spelling, "Cafe", 6, "Café", 6)}},
      {"an umlaut read either way",
       {"Länge", "X"},
       {"Lange", "X"},
       {paired(spelling, "Lange", 1, "Länge", 1)}},
      {"Lange and Laenge are not spelled alike, but are a rename alone",
       {"Lange", "X"},
       {"Laenge", "X"},
       {paired(renamed, "Laenge", 1, "Lange", 1)}},
      {"equal before case before spelling",
       {"plz", "PLZ", "P_L_Z"},
       {"P_L_Z", "Plz", "plz"},
       {paired(caseOnly, "Plz", 2, "PLZ", 2), paired(moved, "Plz", 2, "PLZ", 2),
        paired(moved, "plz", 3, "plz", 1)}},
      {"renamed between paired neighbours",
       {"Kunde", "Straße", "Ort"},
       {"Kunde", "Adresse", "Ort"},
       {paired(renamed, "Adresse", 2, "Straße", 2)}},
      {"renamed at the start", {"A", "B"}, {"X", "B"}, {paired(renamed, "X", 1, "A", 1)}},
      {"renamed at the end", {"A", "B"}, {"A", "X"}, {paired(renamed, "X", 2, "B", 2)}},
      {"renamed where nothing pairs", {"A"}, {"X"}, {paired(renamed, "X", 1, "A", 1)}},
      {"two left on one side are no rename",
       {"A", "B", "C", "D"},
       {"A", "X", "Y", "D"},
       {tableOnly(extra, "X", 2), tableOnly(extra, "Y", 3), missingName("B", 2),
        missingName("C", 3)}},
      {"other neighbours are no rename",
       {"A", "B", "C", "D"},
       {"A", "C", "X", "D"},
       {tableOnly(extra, "X", 3), missingName("B", 2)}},
      {"a lone name on each side, after one pair but before others, is no rename",
       {"A", "B", "C", "D"},
       {"A", "X", "D", "C"},
       {tableOnly(extra, "X", 2), paired(moved, "C", 4, "C", 3), missingName("B", 2)}},
      {"missing", {"A", "B", "C"}, {"A", "C"}, {missingName("B", 2)}},
      {"extra", {"A", "C"}, {"A", "B", "C"}, {tableOnly(extra, "B", 2)}},
      {"an insertion moves nothing",
       {"A", "B", "C"},
       {"A", "X", "Y", "B", "C"},
       {tableOnly(extra, "X", 2), tableOnly(extra, "Y", 3)}},
      {"moved to the front",
       {"A", "B", "C", "D"},
       {"D", "A", "B", "C"},
       {paired(moved, "D", 1, "D", 4)}},
      {"moved to the back",
       {"A", "B", "C", "D"},
       {"B", "C", "D", "A"},
       {paired(moved, "A", 4, "A", 1)}},
      {"a swap keeps the table's earlier name",
       {"A", "B"},
       {"B", "A"},
       {paired(moved, "A", 2, "A", 1)}},
      {"case and a move of one pair",
       {"PLZ", "Ort"},
       {"Ort", "plz"},
       {paired(caseOnly, "plz", 2, "PLZ", 1), paired(moved, "plz", 2, "PLZ", 1)}},
      {"duplicate in the table", {"A", "B"}, {"A", "B", "A"}, {tableOnly(duplicate, "A", 3)}},
      {"duplicates on both sides pair in order",
       {"A", "A", "B"},
       {"A", "B", "A"},
       {paired(moved, "A", 3, "A", 2)}},
      {"a duplicate in the reference alone is missing", {"A", "A"}, {"A"}, {missingName("A", 2)}},
      {"a duplicate takes no part in renames",
       {"Y"},
       {"X", "X"},
       {paired(renamed, "X", 1, "Y", 1), tableOnly(duplicate, "X", 2)}},
      {"empty names", {"A", "", "", "B"}, {"A", "", "", "B"}, {}},
      {"an empty name missing",
       {"A", "", "B", "C"},
       {"A", "B"},
       {missingName("", 2), missingName("C", 4)}},
      {"an empty name twice in the table", {"", "A"}, {"", "A", ""}, {tableOnly(duplicate, "", 3)}},
      {"a 1252 name against its UTF-8 twin",
       {"Straße", "Größe"},
       {in1252("Stra\xDF"
               "e"),
        in1252("GR\xD6SSE")},
       {paired(spelling, "GRÖSSE", 2, "Größe", 2)}},
      {"bytes of no character",
       {"\xFF"
        "A",
        "\xC3"},
       {"\xFF"
        "a",
        "\xC3"},
       {paired(caseOnly,
               "\xFF"
               "a",
               1,
               "\xFF"
               "A",
               1)}},
      {"several at once",
       {"Kunde", "PLZ", "Ort", "Straße", "Telefon", "E-Mail"},
       {"kunde", "Ort", "PLZ", "Strasse", "Fax", "Land", "EMail"},
       {paired(caseOnly, "kunde", 1, "Kunde", 1), paired(moved, "PLZ", 3, "PLZ", 2),
        paired(spelling, "Strasse", 4, "Straße", 4), tableOnly(extra, "Fax", 5),
        tableOnly(extra, "Land", 6), paired(spelling, "EMail", 7, "E-Mail", 6),
        missingName("Telefon", 5)}},
  };
  for (const ComparisonCase& c : cases) {
    EXPECT_EQ(compareHeaders(c.reference, c.header), c.changes) << c.what;
  }
}

// The number in a name is its position in the reference counted from 0. The tests read it back
// with substr(7), past the seven characters of "Spalte ", so the prefix and that offset must
// change together.
Names numberedNames(std::size_t count) {
  Names names;
  for (std::size_t k = 0; k < count; ++k) names.push_back("Spalte " + std::to_string(k));
  return names;
}

// The widest header against a shuffled and a reversed copy: every name pairs as it
// is, and the fewest move: those off one longest increasing run of positions.
TEST(CompareHeaders, WidestHeaderAgainstItsReorderings) {
  const Names reference = numberedNames(16383);
  Names shuffled = reference;
  // The seed is fixed so that a failure can be repeated. Another library may shuffle differently
  // from the same seed, which does no harm, as the expected count is worked out from the order
  // actually obtained.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  // Entry k holds the smallest position that can end an increasing run of k + 1 names. Positions
  // 2, 0, 1 give {2}, then {0}, then {0, 1}: length 2. Only the length is meaningful; the entries
  // need not form a run themselves.
  std::vector<std::size_t> tails;  // a longest increasing run's length, found apart
  for (const std::string& name : shuffled) {
    const std::size_t at = std::stoul(name.substr(7));
    const auto slot = std::lower_bound(tails.begin(), tails.end(), at);
    if (slot == tails.end())
      tails.push_back(at);
    else
      *slot = at;
  }
  const Changes changes = compareHeaders(reference, shuffled);
  // Both headers hold the same names, so each name off the kept run gives exactly one move and
  // nothing else. A larger count would mean that more names were moved than necessary.
  EXPECT_EQ(changes.size(), reference.size() - tails.size());
  // The count alone could hide wrong pairs, so each move is also traced back to its name in both
  // headers. Positions count from 1, hence the - 1 at each index.
  std::vector<bool> isMoved(shuffled.size(), false);
  for (const HeaderChange& change : changes) {
    ASSERT_EQ(change.kind, moved);
    ASSERT_EQ(change.name, change.reference);
    ASSERT_EQ(shuffled[*change.position - 1], *change.name);
    ASSERT_EQ(reference[*change.referencePosition - 1], *change.name);
    isMoved[*change.position - 1] = true;
  }
  // The names not reported as moved must stand in the reference's order. Adding 1 to their
  // positions lets 0 serve as the start, which even the reference's first name exceeds.
  std::size_t last = 0;
  for (std::size_t k = 0; k < shuffled.size(); ++k) {
    if (isMoved[k]) continue;
    const std::size_t at = std::stoul(shuffled[k].substr(7)) + 1;
    EXPECT_GT(at, last) << "kept out of order at col. " << k + 1;
    last = at;
  }

  // Reversed, no two names keep their order, so the longest run is a single name and the other
  // 16382 move.
  const Names reversed(reference.rbegin(), reference.rend());
  EXPECT_EQ(compareHeaders(reference, reversed).size(), reference.size() - 1);
  EXPECT_TRUE(compareHeaders(shuffled, shuffled).empty());
}

// The headers are chosen to give one change each of five kinds. Telefon and Land do not become a
// rename, because Telefon follows Ort in the reference while Land follows PLZ in the table.
TEST(ChangesBeyond, AllowsWhatEachFieldsMatchAllows) {
  const Names reference{"Kunde", "PLZ", "Ort", "Telefon"};
  const Names header{"kunde", "Ort", "PLZ", "Land", "Land"};
  const Changes all = compareHeaders(reference, header);
  const HeaderChange caseChange = paired(caseOnly, "kunde", 1, "Kunde", 1);
  const HeaderChange moveChange = paired(moved, "PLZ", 3, "PLZ", 2);
  const HeaderChange extraChange = tableOnly(extra, "Land", 4);
  const HeaderChange duplicateChange = tableOnly(duplicate, "Land", 5);
  const HeaderChange missingChange = missingName("Telefon", 4);
  // Stops here if the comparison itself differs, since the cases below would then be judged on the
  // wrong list.
  ASSERT_EQ(all, (Changes{caseChange, moveChange, extraChange, duplicateChange, missingChange}));
  // Moves count only under exact. Subset also lets extra names pass, superset missing ones, and
  // partial both as well as the case change, since PLZ and Ort are in common as they are. A
  // duplicate is reported under each of the five.
  const struct {
    FieldsMatch match;
    Changes beyond;
  } cases[] = {
      {FieldsMatch::exact, all},
      {FieldsMatch::equal, {caseChange, extraChange, duplicateChange, missingChange}},
      {FieldsMatch::subset, {caseChange, duplicateChange, missingChange}},
      {FieldsMatch::superset, {caseChange, extraChange, duplicateChange}},
      {FieldsMatch::partial, {duplicateChange}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(changesBeyond(c.match, all, reference.size()), c.beyond) << static_cast<int>(c.match);
  }
}

// Partial asks for one name in common as it is: pairs by case, spelling or rename
// are not, and then every change counts.
TEST(ChangesBeyond, PartialWithoutANameInCommonAllowsNothing) {
  // The reference's size is needed because unchanged pairs leave no entry in the list. A, B, C
  // against X, Y, C loses two of three names, so one is in common. A, B against B, a gives two
  // changes, case and move, but both concern A: B still counts, so changes must not simply be
  // subtracted from the size.
  const struct {
    Names reference, header;
    bool allowed;
  } cases[] = {
      {{"A", "B"}, {"X", "Y", "Z"}, false},
      {{"PLZ", "Straße"}, {"plz", "Strasse"}, false},
      {{"A"}, {"X"}, false},
      {{"A", "B"}, {"X", "B", "Y"}, true},
      {{"A", "B"}, {"B", "a"}, true},
      {{"A", "B", "C"}, {"X", "Y", "C"}, true},
  };
  for (const auto& c : cases) {
    const Changes all = compareHeaders(c.reference, c.header);
    // With no changes at all the result would be empty whatever the rule, and the check below
    // would prove nothing.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(changesBeyond(FieldsMatch::partial, all, c.reference.size()).empty(), c.allowed)
        << c.reference.front() << " / " << c.header.front();
  }
}

}  // namespace
}  // namespace darvelo
