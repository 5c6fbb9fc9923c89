// The code pages a table's names may be written in, and their reading as Unicode for
// a reader that expects UTF-8: a terminal, a document. Every page reads each byte as
// one character of its own, so the bytes come back from the characters and the page.
// The run's own bytes are code page 437 and are never converted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace darvelo {

// utf16: the table is UTF-16, and its names are read from their UTF-8 transcoding as
// under utf8.
enum class CodePage : std::uint8_t {
  cp437,
  cp850,
  cp1252,
  cp1250,
  cp1251,
  latin1,
  latin9,
  mac,
  utf8,
  utf16
};

// Return the page `name` names, in any letter case: 437, 850, 1252, 1250 (Central
// European), 1251 (Cyrillic), latin-1 (ISO 8859-1), latin-9 (ISO 8859-15), mac (Mac OS
// Roman), utf-8, utf-16, or one of the aliases cp437, cp850, cp1252, windows-1252,
// cp1250, windows-1250, cp1251 and windows-1251; nullopt for any other name.
std::optional<CodePage> codePageNamed(std::string_view name);
// Return the name that stands for `page` in the result: "437", "850", "1252", "1250",
// "1251", "latin-1", "latin-9", "mac", "utf-8" or "utf-16".
std::string_view codePageName(CodePage page);

// Return the character `byte` stands for in `page`; under utf-8 and utf-16, in 1252.
char16_t characterOf(CodePage page, unsigned char byte);

// Return `bytes` read by `page`, in UTF-8. Bytes 0 to 127 stay as they are, so the
// control bytes keep their meaning. Under utf-8 and utf-16, every byte that is no part of a
// well-formed sequence reads as in 1252, so the result is always valid UTF-8.
std::string utf8FromCodePage(CodePage page, std::string_view bytes);
// Return true when `bytes` are well-formed UTF-8: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view bytes);

}  // namespace darvelo
