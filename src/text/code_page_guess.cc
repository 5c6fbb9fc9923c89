#include "text/code_page_guess.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace darvelo {
namespace {

// The scripts the guess tells apart; every character of none ends a word.
enum class Script : std::uint8_t { none, latin, greek, cyrillic };

bool isAsciiLetter(char16_t point) {
  return (point >= 'A' && point <= 'Z') || (point >= 'a' && point <= 'z');
}

Script scriptOf(char16_t point) {
  if (point < 0x80) return isAsciiLetter(point) ? Script::latin : Script::none;
  if (point >= 0x00C0 && point <= 0x024F && point != 0x00D7 && point != 0x00F7) {
    return Script::latin;
  }
  if (point >= 0x0370 && point <= 0x03FF) return Script::greek;
  if (point >= 0x0400 && point <= 0x04FF) return Script::cyrillic;
  return Script::none;
}

// Whether a letter of the pages is a capital: in Latin Extended-A capitals and small
// letters alternate, with the pairs shifted by one from U+0139 to U+0148 and from
// U+0179 on.
bool isCapital(char16_t point) {
  if (point < 0x80) return point >= 'A' && point <= 'Z';
  if (point >= 0x00C0 && point <= 0x00DE) return point != 0x00D7;
  if (point >= 0x0100 && point <= 0x0137) return point % 2 == 0;
  if (point >= 0x0139 && point <= 0x0148) return point % 2 == 1;
  if (point >= 0x014A && point <= 0x0177) return point % 2 == 0;
  if (point == 0x0178) return true;
  if (point >= 0x0179 && point <= 0x017E) return point % 2 == 1;
  if (point >= 0x0391 && point <= 0x03A9) return true;
  if (point >= 0x0400 && point <= 0x042F) return true;
  if (point >= 0x0460 && point <= 0x04FF) return point % 2 == 0;
  return false;
}

// The small letter of a Latin letter from U+00C0 on.
char16_t smallOf(char16_t point) {
  if (!isCapital(point)) return point;
  if (point == 0x0178) return 0x00FF;
  return static_cast<char16_t>(point < 0x0100 ? point + 0x20 : point + 1);
}

// The letters from U+00C0 on of the Latin-script languages these pages are written
// for, one alphabet each, small letters only.
constexpr std::array<std::u16string_view, 20> alphabets = {
    u"äöüß",               // German
    u"àâæçéèêëîïôœùûüÿ",   // French
    u"áéíñóúü",            // Spanish
    u"áâãàçéêíóôõú",       // Portuguese
    u"àèéìíîòóù",          // Italian
    u"áéíóúàèëïöü",        // Dutch
    u"æøåéèêóòô",          // Danish and Norwegian
    u"åäöé",               // Swedish
    u"åäöšž",              // Finnish
    u"áðéíóúýþæö",         // Icelandic
    u"àçéèíïóòúü",         // Catalan
    u"äöõüšž",             // Estonian
    u"ąćęłńóśźż",          // Polish
    u"áčďéěíňóřšťúůýž",    // Czech
    u"áäčďéíĺľňóôŕšťúýž",  // Slovak
    u"áéíóöőúüű",          // Hungarian
    u"čšž",                // Slovene
    u"čćđšž",              // Croatian
    u"ăâîşţ",              // Romanian
    u"çë",                 // Albanian
};

// One byte of a header line as the guess sees it under one page.
struct Letter {
  Script script = Script::none;
  bool capital = false;
  bool upperHalf = false;  // a byte from 128 on: the bytes the pages read apart
};

// Every byte as `page` reads it for the guess.
using Letters = std::array<Letter, 256>;

Letters lettersOf(CodePage page) {
  Letters letters{};
  for (std::size_t byte = 0; byte < letters.size(); ++byte) {
    const char16_t point = characterOf(page, static_cast<unsigned char>(byte));
    letters[byte] = {scriptOf(point), isCapital(point), byte >= 0x80};
  }
  return letters;
}

// The count of one word, its letters at least one: each letter from a byte of 128 on
// counts -1 beside a letter of another script or as a capital right after a small
// letter, else +1 when the word has two letters or more, all of one script, and if
// Latin, an ASCII one among them.
int wordCount(std::span<const Letter> word) {
  const Script script = word.front().script;
  const bool oneScript = std::all_of(word.begin(), word.end(),
                                     [&](const Letter& letter) { return letter.script == script; });
  const bool spelt =
      script != Script::latin ||
      std::any_of(word.begin(), word.end(), [](const Letter& letter) { return !letter.upperHalf; });
  const bool counts = oneScript && spelt && word.size() > 1;
  int count = 0;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (!word[k].upperHalf) continue;
    const bool otherScriptBeside = (k > 0 && word[k - 1].script != word[k].script) ||
                                   (k + 1 < word.size() && word[k + 1].script != word[k].script);
    const bool capitalAfterSmall = k > 0 && word[k].capital && !word[k - 1].capital;
    if (otherScriptBeside || capitalAfterSmall) {
      --count;
    } else if (counts) {
      ++count;
    }
  }
  return count;
}

// How well the letters of `line` read by `page` make words of one script: the sum of
// its words' counts.
int scriptCount(CodePage page, std::string_view line) {
  const Letters letters = lettersOf(page);
  std::vector<Letter> word;
  int count = 0;
  for (const unsigned char byte : line) {
    const Letter& letter = letters[byte];
    if (letter.script != Script::none) {
      word.push_back(letter);
    } else if (!word.empty()) {
      count += wordCount(word);
      word.clear();
    }
  }
  if (!word.empty()) count += wordCount(word);
  return count;
}

// The bytes from 128 on that a header line holds.
using UpperBytes = std::array<bool, 128>;

UpperBytes upperBytesOf(std::string_view line) {
  UpperBytes present{};
  for (const unsigned char byte : line) {
    if (byte >= 0x80) present[byte - 0x80] = true;
  }
  return present;
}

// Return true when `page` reads Latin letters from the bytes `present` and one alphabet
// holds them all.
bool isSpeltInOneLanguage(CodePage page, const UpperBytes& present) {
  std::vector<char16_t> letters;
  for (std::size_t k = 0; k < present.size(); ++k) {
    const char16_t point = characterOf(page, static_cast<unsigned char>(0x80 + k));
    if (present[k] && scriptOf(point) == Script::latin) letters.push_back(smallOf(point));
  }
  return !letters.empty() &&
         std::any_of(alphabets.begin(), alphabets.end(), [&](std::u16string_view alphabet) {
           return std::all_of(letters.begin(), letters.end(), [&](char16_t letter) {
             return alphabet.find(letter) != std::u16string_view::npos;
           });
         });
}

// How a page reads a header line, the better reading ranking higher.
struct Reading {
  int scriptCount;
  bool oneLanguage;
  auto operator<=>(const Reading&) const = default;
};

// Only 1252 and 1250 are told apart by alphabets: they read most letters alike, and
// where they differ, both read letters of the one script.
Reading readingOf(CodePage page, std::string_view line, const UpperBytes& present) {
  const bool byAlphabet = page == CodePage::cp1252 || page == CodePage::cp1250;
  return {scriptCount(page, line), byAlphabet && isSpeltInOneLanguage(page, present)};
}

std::size_t latinLetterCount(CodePage page, std::string_view bytes) {
  std::size_t count = 0;
  for (const unsigned char byte : bytes) {
    if (byte < 0x80) continue;
    const char16_t point = characterOf(page, byte);
    count += point >= 0x00C0 && point <= 0x017F && point != 0x00D7 && point != 0x00F7;
  }
  return count;
}

}  // namespace

CodePage chooseCodePage(std::string_view headerLine) {
  if (isValidUtf8(headerLine)) return CodePage::utf8;
  const UpperBytes present = upperBytesOf(headerLine);
  Reading best = std::max(readingOf(CodePage::cp1252, headerLine, present),
                          readingOf(CodePage::cp437, headerLine, present));
  CodePage bestPage = CodePage::cp1252;
  for (const CodePage page : {CodePage::cp1250, CodePage::cp1251, CodePage::mac}) {
    const Reading reading = readingOf(page, headerLine, present);
    if (reading > best) {
      best = reading;
      bestPage = page;
    }
  }
  if (bestPage != CodePage::cp1252) return bestPage;
  const bool latin = latinLetterCount(CodePage::cp1252, headerLine) >
                     latinLetterCount(CodePage::cp437, headerLine);
  return latin ? CodePage::cp1252 : CodePage::cp437;
}

}  // namespace darvelo
