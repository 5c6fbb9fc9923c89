#include "reference/name_folding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace darvelo {
namespace {

// What Unicode's data says of a character that differs from itself in some way.
struct FoldingRow {
  char32_t code;
  char32_t folded;  // simple case folding
  char32_t base;    // the folded character's letter, its accents set apart
  std::uint8_t marks;
};

constexpr std::uint8_t droppedMark = 1;  // an accent that a decomposition puts after its letter
constexpr std::uint8_t blank = 2;        // a space separator
constexpr std::uint8_t withDiaeresis = 4;

constexpr FoldingRow foldingRows[] = {
#include "reference/name_folding_table.inc"
};

constexpr char32_t diaeresis = 0x0308;
constexpr char32_t sharpS = 0x00DF;

FoldingRow rowOf(char32_t code) {
  const auto found =
      std::lower_bound(std::begin(foldingRows), std::end(foldingRows), code,
                       [](const FoldingRow& row, char32_t c) { return row.code < c; });
  if (found != std::end(foldingRows) && found->code == code) return *found;
  return {code, code, code, 0};
}

// One step through a name: a character, or a byte that starts no well-formed sequence
// (`isCharacter` false), which is kept as it is.
struct NameStep {
  char32_t code;
  std::size_t length;
  bool isCharacter;
};

NameStep stepAt(std::string_view name, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  }
  if (length == 0 || at + length > name.size()) return {lead, 1, false};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0u) != 0x80) return {lead, 1, false};
    code = (code << 6) | (byte(k) & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {lead, 1, false};
  }
  return {code, length, true};
}

void appendUtf8(std::string& out, char32_t code) {
  const auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6)), put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12)), put(0x80 | ((code >> 6) & 0x3F)), put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18)), put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F)), put(0x80 | (code & 0x3F));
  }
}

// Hands each step of `name` to `visit`, with the row of its character; a byte outside
// any well-formed sequence comes as a row of its own with `isCharacter` false.
template <typename Visit>
void forEachStep(std::string_view name, Visit&& visit) {
  for (std::size_t at = 0; at < name.size();) {
    const NameStep step = stepAt(name, at);
    if (!step.isCharacter) {
      visit(FoldingRow{step.code, step.code, step.code, 0}, false);
    } else if (step.code < 0x80) {
      const char32_t lower = step.code >= 'A' && step.code <= 'Z' ? step.code + 32 : step.code;
      visit(FoldingRow{step.code, lower, lower, 0}, true);
    } else {
      visit(rowOf(step.code), true);
    }
    at += step.length;
  }
}

void appendStep(std::string& out, char32_t code, bool isCharacter) {
  if (isCharacter) {
    appendUtf8(out, code);
  } else {
    out += static_cast<char>(code);
  }
}

bool isLeftOutOfSpelling(const FoldingRow& row) {
  const char32_t c = row.folded;
  return (row.marks & blank) != 0 || c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.';
}

bool isUmlautVowel(char32_t base) { return base == 'a' || base == 'o' || base == 'u'; }

}  // namespace

std::string caseFolded(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  forEachStep(name, [&](const FoldingRow& row, bool isCharacter) {
    appendStep(folded, row.folded, isCharacter);
  });
  return folded;
}

SpellingReadings spellingReadings(std::string_view name) {
  SpellingReadings readings;
  char32_t lastBase = 0;
  forEachStep(name, [&](const FoldingRow& row, bool isCharacter) {
    if (isLeftOutOfSpelling(row)) return;
    if ((row.marks & droppedMark) != 0) {
      // A diaeresis written apart from its vowel still spells the vowel out.
      if (row.folded == diaeresis && isUmlautVowel(lastBase)) {
        readings.umlautsSpelledOut += 'e';
      }
      lastBase = 0;
      return;
    }
    lastBase = row.base;
    if (row.base == sharpS) {
      readings.plain += "ss";
      readings.umlautsSpelledOut += "ss";
      return;
    }
    appendStep(readings.plain, row.base, isCharacter);
    appendStep(readings.umlautsSpelledOut, row.base, isCharacter);
    if ((row.marks & withDiaeresis) != 0 && isUmlautVowel(row.base)) {
      readings.umlautsSpelledOut += 'e';
    }
  });
  return readings;
}

}  // namespace darvelo
