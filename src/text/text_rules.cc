/*
 * Applies the case, trim, compare and join rules byte by byte, without asking the locale. joinText
 * is joinTextInto on a fresh string; joinTextInto adds up the piece lengths first, so it sizes the
 * target once and then copies the pieces in order.
 */
#include "text/text_rules.h"

#include <algorithm>

#include "failure/run_time_error.h"

namespace darvelo {

std::string lowerCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return result;
}

std::string upperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return result;
}

std::string_view trimSpaces(std::string_view text) {
  // Loops of their own: every value detection reads is trimmed, and most have no blank
  // at either end, which the library's searches take longer to tell.
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == blank) --end;
  // An empty or all-blank text ends here, so the next loop is sure to meet a non-blank byte and
  // needs no bound.
  if (end == 0) return {};
  std::size_t start = 0;
  while (text[start] == blank) ++start;
  return text.substr(start, end - start);
}

int compareText(std::string_view a, std::string_view b) { return a.compare(b); }

std::string joinText(std::initializer_list<std::string_view> pieces, std::source_location site) {
  std::string joined;
  joinTextInto(joined, pieces, site);
  return joined;
}

void joinTextInto(std::string& joined, std::initializer_list<std::string_view> pieces,
                  std::source_location site) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  if (length > maxTextLength) throw RunTimeError(ErrorCode::invalidFunctionCall, site);
  // The resize comes before the copying, so no piece may view into `joined`: its bytes could move
  // or be overwritten first.
  joined.resize(length);
  char* end = joined.data();
  for (std::string_view piece : pieces) end = std::copy(piece.begin(), piece.end(), end);
}

}  // namespace darvelo
