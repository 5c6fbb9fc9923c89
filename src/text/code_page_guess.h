// The guess of the code page a table's names are written in, from its header line
// alone, for a run that --code-page does not name it for.
#pragma once

#include <string_view>

#include "text/code_pages.h"

namespace darvelo {

// Return the page of a table whose header line, without its byte order mark, is
// `headerLine`: utf-8 when it is valid UTF-8. Else each of 1252, 437, 1250, 1251 and
// mac reads the line, and its letters (ASCII letters, and the Latin, Greek and
// Cyrillic letters of the pages) make words, runs of letters. Each letter from a byte
// of 128 on counts -1 beside a letter of another script or as a capital right after a
// small letter; else +1 in a word of two letters or more of one script, a Latin word
// counting only with an ASCII letter in it (a Cyrillic word read by a Latin page is
// Latin letters from 128 on alone). The page with the higher sum ranks higher; on
// equal sums, 1252 or 1250 ranks above the other when it reads Latin letters from
// bytes of 128 on, the alphabet of one language written in these pages holds them all,
// and the other's letters are not so. The best of 1250, 1251 and mac, in that order on
// a tie, is the page when it ranks above both 1252 and 437; else 1252 when more of the
// line's bytes read as Latin letters (U+00C0 to U+017F, but not × and ÷) in 1252 than
// in 437, else 437.
CodePage chooseCodePage(std::string_view headerLine);

}  // namespace darvelo
