// Code page 437 as Unicode: the reading of a byte string for a reader that expects
// UTF-8. Bytes below 128 read as ASCII; the upper half as the code page's letters,
// symbols and box drawing characters.
#pragma once

#include <string>
#include <string_view>

namespace darvelo {

// Return the UTF-8 bytes of the character that `byte` stands for in code page 437.
std::string_view utf8OfCodePage437(unsigned char byte);
// Return `bytes` read as code page 437, in UTF-8. Bytes 0 to 127 stay as they are, so
// the control bytes keep their meaning.
std::string utf8FromCodePage437(std::string_view bytes);
// Return true when `bytes` are well-formed UTF-8: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view bytes);

}  // namespace darvelo
