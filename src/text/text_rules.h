// The byte-string rules every text of the run follows: code page 437 bytes, at most
// 32,767 of them, case changes of "A" to "Z" only, blanks are byte 32 only.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace darvelo {

inline constexpr std::size_t maxTextLength = 32767;
inline constexpr char blank = ' ';

// Return `text` with "A" to "Z" replaced by "a" to "z"; every other byte unchanged.
std::string lowerCased(std::string_view text);
// Return `text` with "a" to "z" replaced by "A" to "Z"; every other byte unchanged.
std::string upperCased(std::string_view text);
// Return `text` without its trailing, then its leading blanks.
std::string_view trimSpaces(std::string_view text);
// Return <0, 0 or >0 as `a` sorts before, with or after `b`, byte by byte unsigned.
int compareText(std::string_view a, std::string_view b);
// Return the pieces joined; raises run-time error 5 when the result would exceed
// the text limit.
std::string joinText(std::initializer_list<std::string_view> pieces,
                     std::source_location site = std::source_location::current());
// The same into `joined`, whose memory serves again when a loop joins many texts;
// `joined` is unchanged when this raises.
void joinTextInto(std::string& joined, std::initializer_list<std::string_view> pieces,
                  std::source_location site = std::source_location::current());

}  // namespace darvelo
