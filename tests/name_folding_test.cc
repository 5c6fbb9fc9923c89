#include "reference/name_folding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace darvelo {
namespace {

// Simple case folding from Unicode's data: beyond ASCII, final sigma, the title-case
// and compatibility letters; ß and İ have only full foldings, so they stay.
TEST(CaseFolded, FoldsByUnicodesSimpleFolding) {
  const struct {
    std::string_view name, folded;
  } cases[] = {
      {"PLZ", "plz"},       {"Ärger", "ärger"},   {"ΣΟΦΙΑ", "σοφια"},   {"ΟΔΟΣ", "οδοσ"},
      {"οδος", "οδοσ"},     {"STRAẞE", "straße"}, {"Straße", "straße"}, {"İ", "İ"},
      {"ǅ", "ǆ"},           {"\u212A", "k"},      {"ЁЛКА", "ёлка"},     {"", ""},
      {"a1_-. ", "a1_-. "},
  };
  for (const auto& c : cases) EXPECT_EQ(caseFolded(c.name), c.folded) << c.name;
}

// Bytes outside any well-formed sequence are kept as they are, the rest folded.
TEST(CaseFolded, KeepsBytesOfNoCharacter) {
  EXPECT_EQ(caseFolded("\xFF"
                       "A\xC3"),
            "\xFF"
            "a\xC3");
  EXPECT_EQ(caseFolded("\xC3\x84\xE2\x82"), "\xC3\xA4\xE2\x82");
  EXPECT_EQ(caseFolded("\xED\xA0\x80Z"), "\xED\xA0\x80z");  // a surrogate's bytes
  EXPECT_EQ(caseFolded("\xC0\xC1Z"), "\xC0\xC1z");          // an overlong form
}

TEST(SpellingReadings, DropAccentsBlanksAndMarksAndSpellOutUmlauts) {
  const struct {
    std::string_view name, plain, spelledOut;
  } cases[] = {
      {"Straße", "strasse", "strasse"},
      {"STRASSE", "strasse", "strasse"},
      {"STRAẞE", "strasse", "strasse"},
      {"Länge", "lange", "laenge"},
      {"La\u0308nge", "lange", "laenge"},  // the diaeresis apart from its vowel
      {"Ölförderung", "olforderung", "oelfoerderung"},
      {"Über", "uber", "ueber"},
      {"Ëxtra", "extra", "extra"},  // a diaeresis on e is only an accent
      {"Café", "cafe", "cafe"},
      {"Cafe\u0301", "cafe", "cafe"},
      {"first_name", "firstname", "firstname"},
      {"First Name", "firstname", "firstname"},
      {"E-Mail.", "email", "email"},
      {"Kunden\u00A0Nr\tx", "kundennrx", "kundennrx"},  // no-break space and tab
      {"Ångström", "angstrom", "angstroem"},
      {"\u212Bngstr\u00F6m", "angstrom", "angstroem"},  // the Ångström sign
      {"ΆΛΦΑ", "αλφα", "αλφα"},
      {"\u0301_-", "", ""},
      {"\xFF"
       "ä",
       "\xFF"
       "a",
       "\xFF"
       "ae"},
  };
  for (const auto& c : cases) {
    const SpellingReadings readings = spellingReadings(c.name);
    EXPECT_EQ(readings.plain, c.plain) << c.name;
    EXPECT_EQ(readings.umlautsSpelledOut, c.spelledOut) << c.name;
  }
}

}  // namespace
}  // namespace darvelo
