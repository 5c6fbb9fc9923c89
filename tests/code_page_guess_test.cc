#include "text/code_page_guess.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "text/code_pages.h"

namespace darvelo {
namespace {

using namespace std::string_view_literals;

// utf-8 when the bytes are valid UTF-8; else, where no other page reads the line
// better, the one of 1252 and 437 that reads more of its bytes as Latin letters, 437 on
// a tie.
TEST(CodePageGuess, Utf8Else1252Or437) {
  const struct {
    std::string_view header;
    CodePage page;
  } cases[] = {
      {"", CodePage::utf8},
      {"Name;Vorname;Ort", CodePage::utf8},
      {"Stra\xC3\x9F"
       "e;L\xC3\xA4nge",
       CodePage::utf8},
      {"\xEF\xBB\xBFStra\xC3\x9F"
       "e",
       CodePage::utf8},  // a mark that the reading did not take off is a character
      {"Stra\xDF"
       "e;L\xE4nge;Kantonsk\xFCrzel",
       CodePage::cp1252},  // 1252 German: ß ä ü, in 437 ▀ Σ ⁿ
      {"Temp\xE9rature;Pr\xE9vision;Ann\xE9"
       "e",
       CodePage::cp1252},                         // 1252 French: é, in 437 Θ
      {"Gar\xE7on;\xC9t\xE9", CodePage::cp1252},  // ç É é, in 437 τ ╔ Θ
      {"M\x81ller;Stra\xE1"
       "e",
       CodePage::cp437},  // 437 German: ü and ß, in 1252 a control and á
      {"Stra\xE1"
       "e",
       CodePage::cp437},  // ß in 437 and á in 1252: a tie, which 437 wins
      {"Gr\x94\xE1"
       "e;\x8E"
       "nderung",
       CodePage::cp437},                    // ö ß Ä, in 1252 a quote mark, á and Ž: 3 to 2
      {"\xD7;\xF7;\xB0", CodePage::cp437},  // × ÷ ° are no letters: 0 to 0
      {"Stra\xC3\x9F"
       "e;L\xE4nge",
       CodePage::cp1252},               // mixed: in 1252 Ã Ÿ ä, in 437 ├ ƒ Σ
      {"\x80;Preis", CodePage::cp437},  // € is no letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codePageName(chooseCodePage(c.header)), codePageName(c.page)) << c.header;
  }
}

// `utf8` in `charset` by the C library's converter; empty when it has no converter
// for the charset or no byte for one of the characters.
std::string encodedIn(const char* charset, std::string_view utf8) {
  const iconv_t converter = iconv_open(charset, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in(utf8), out(4 * utf8.size(), '\0');
  char* inAt = in.data();
  char* outAt = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const bool converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != std::size_t(-1);
  iconv_close(converter);
  if (!converted) return {};
  out.resize(out.size() - outLeft);
  return out;
}

// Header lines of each language in the code pages its tables are saved in.
TEST(CodePageGuess, LanguagesInTheirCodePages) {
  const struct {
    std::string_view header;
    const char* charset;
    CodePage page;
  } cases[] = {
      {"Город;Население;Площадь;Дата основания", "CP1251", CodePage::cp1251},
      {"ГОРОД;НАСЕЛЕНИЕ", "CP1251", CodePage::cp1251},
      {"Прізвище;Ім'я;Місто;Область;Європа;Їжа;Ґанок", "CP1251", CodePage::cp1251},
      {"Województwo;Powiat;Gmina;Łączna liczba;Ludność", "CP1250", CodePage::cp1250},
      {"Jméno;Příjmení;Město;Počet obyvatel;Šířka", "CP1250", CodePage::cp1250},
      {"Obec;Okres;Počet obyvatel;Výměra", "CP1250", CodePage::cp1250},
      {"Név;Születési idő;Település;Főváros", "CP1250", CodePage::cp1250},
      {"Obec;Okres;Počet obyvateľov;Rozloha", "CP1250", CodePage::cp1250},  // Slovak
      // Letters that 1250 and 1252 read alike: 1252, which shows them as 1250 does.
      {"Név;Település;Irányítószám", "CP1250", CodePage::cp1252},
      {"Straße;Größe;Höhe über NN;Fläche", "CP1250", CodePage::cp1252},
      // ś and ć read as œ and æ in 1252, which French writes: a tie, which 1252 wins.
      {"Gmina;Ludność;Miejscowość", "CP1250", CodePage::cp1252},
      {"Straße;Größe;Höhe über NN;Fläche", "CP1252", CodePage::cp1252},
      {"Straße;Größe;Höhe über NN;Fläche", "MACINTOSH", CodePage::mac},
      {"Straße;Größe;Höhe über NN;Fläche", "IBM437", CodePage::cp437},
      {"Straße;Größe;Höhe über NN;Fläche", "IBM850", CodePage::cp437},  // 437's letters there
      {"Prénom;Département;Température;Élève;Âge;Où", "CP1252", CodePage::cp1252},
      {"Prénom;Département;Température;Élève;Âge;Où", "MACINTOSH", CodePage::mac},
      {"Type de tendance barométrique;Température;Point de rosée", "MACINTOSH", CodePage::mac},
      {"Type de tendance barométrique;Température;Point de rosée", "IBM437", CodePage::cp437},
      {"Città;Più;Perché;Qualità", "CP1252", CodePage::cp1252},
      {"Città;Più;Perché;Qualità", "MACINTOSH", CodePage::mac},
      {"Año;Población;Teléfono", "CP1252", CodePage::cp1252},
      {"Højde;Længde;Årstal", "CP1252", CodePage::cp1252},
      {"Città;Straße;Año;Øresund", "CP1252", CodePage::cp1252},  // no one language
  };
  for (const auto& c : cases) {
    const std::string bytes = encodedIn(c.charset, c.header);
    ASSERT_FALSE(bytes.empty()) << c.charset << ": " << c.header;
    EXPECT_EQ(codePageName(chooseCodePage(bytes)), codePageName(c.page))
        << c.charset << ": " << c.header;
  }
}

// Short 1252 headers, where one or two letters decide: a letter that another page reads
// as a letter of its own must not carry the line there.
TEST(CodePageGuess, ShortHeadersStay1252) {
  for (const std::string_view header :
       {"Café", "Straße", "Année", "Größe;Höhe", "Prix à payer", "à", "Ä;Ö;Ü", "À;É", "Naïve",
        "Crème brûlée", "Æble;Øl;Ål", "Señor", "Zähler", "Ø", "Übersicht", "Maß"}) {
    EXPECT_EQ(codePageName(chooseCodePage(encodedIn("CP1252", header))), "1252") << header;
  }
}

// The pieces of the count, each deciding a line of bytes.
TEST(CodePageGuess, WordsOfOneScript) {
  const struct {
    std::string_view header;
    CodePage page;
  } cases[] = {
      // é as Mac OS Roman writes it: in 1252 the capital Ž inside small letters.
      {"barom\x8Etrique", CodePage::mac},
      // The capital after a small letter counts against mac: 437's é is mac's Ç.
      {"barom\x82trique", CodePage::cp437},
      // A Cyrillic word read by 1252 is Latin letters without an ASCII one: no word.
      {"\xC3\xEE\xF0\xEE\xE4", CodePage::cp1251},
      // Beside ASCII letters, 1251's letters are of another script: 1252.
      {"Stra\xDF"
       "e",
       CodePage::cp1252},
      // One letter is no word: 1251's а alone does not outweigh nothing.
      {"\xE0", CodePage::cp1252},
      // ł and ą are no letters in 1252 (³ and ¹).
      {"\xB3\xB9"
       "czna",
       CodePage::cp1250},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codePageName(chooseCodePage(c.header)), codePageName(c.page)) << c.header;
  }
}

}  // namespace
}  // namespace darvelo
