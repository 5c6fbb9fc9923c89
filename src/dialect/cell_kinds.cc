#include "dialect/cell_kinds.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace darvelo {
namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Return true when the few bytes of `set` hold `c`: a loop, cheaper than a search call
// for sets of two to four bytes looked up for every byte of a value.
bool holds(std::string_view set, char c) {
  return std::any_of(set.begin(), set.end(), [c](char s) { return s == c; });
}
constexpr bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// Reads text from the front of a view, giving back what it matched.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool done() const { return k_ == text_.size(); }
  char peek(std::size_t ahead = 0) const {
    return k_ + ahead < text_.size() ? text_[k_ + ahead] : '\0';
  }
  bool take(char c) {
    if (peek() != c || done()) return false;
    ++k_;
    return true;
  }
  bool takeAny(std::string_view set) {
    if (done() || !holds(set, peek())) return false;
    ++k_;
    return true;
  }
  bool takeText(std::string_view word) {
    if (text_.substr(k_).substr(0, word.size()) != word) return false;
    k_ += word.size();
    return true;
  }
  std::size_t digits() {
    const std::size_t start = k_;
    while (!done() && isDigit(peek())) ++k_;
    return k_ - start;
  }
  void skipBlanks() {
    while (take(' ')) {}
  }
  std::size_t position() const { return k_; }
  void reset(std::size_t k) { k_ = k; }

 private:
  std::string_view text_;
  std::size_t k_ = 0;
};

constexpr std::array<std::string_view, 7> currencySigns{
    "$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5", "\x80", "\xA3", "EUR"};

// The first bytes of the signs: most values start with none of them.
constexpr std::string_view currencyStarts = "$\xE2\xC2\x80\xA3" "E";

bool takeCurrency(Scanner& in) {
  if (in.done() || !holds(currencyStarts, in.peek())) return false;
  for (std::string_view sign : currencySigns) {
    if (in.takeText(sign)) return true;
  }
  return false;
}

// Takes the group marks after up to three leading digits: `mark` and three digits,
// at least once. Return true when it took any.
bool takeGroups(Scanner& in, char mark) {
  bool took = false;
  while (in.peek() == mark && isDigit(in.peek(1)) && isDigit(in.peek(2)) && isDigit(in.peek(3)) &&
         !isDigit(in.peek(4))) {
    in.reset(in.position() + 4);
    took = true;
  }
  return took;
}

// Digits, perhaps grouped by threes with "," "." "'" or a blank, then perhaps a decimal
// part after the other of "." and ","; an exponent may follow.
bool takeNumber(Scanner& in) {
  const std::size_t leading = in.digits();
  char group = '\0';
  if (leading > 0 && leading <= 3) {
    for (const char mark : {',', '.', '\'', ' '}) {
      if (takeGroups(in, mark)) {
        group = mark;
        break;
      }
    }
  }
  const char mark = in.peek();
  const bool decimals = (mark == '.' || mark == ',') && mark != group && isDigit(in.peek(1));
  if (decimals) {
    in.take(mark);
    in.digits();
  }
  if (leading == 0 && !decimals) return false;
  const std::size_t beforeExponent = in.position();
  if (in.takeAny("eE")) {
    in.takeAny("+-");
    if (in.digits() == 0) in.reset(beforeExponent);
  }
  return true;
}

// Return true when a number may start with `c`: after its sign, its currency sign or
// blanks, or with its digits or decimal mark.
bool mayStartNumber(char c) {
  return isDigit(c) || holds("+-., ", c) || holds(currencyStarts, c);
}

bool isNumberLike(std::string_view value) {
  if (value.empty() || !mayStartNumber(value.front())) return false;
  Scanner in(value);
  in.takeAny("+-");
  const bool signBefore = takeCurrency(in);
  in.skipBlanks();
  in.takeAny("+-");
  if (!takeNumber(in)) return false;
  in.skipBlanks();
  if (!signBefore) {
    if (!in.take('%')) takeCurrency(in);
  }
  return in.done();
}

bool takeTime(Scanner& in) {
  if (in.digits() == 0 || !in.take(':') || in.digits() != 2) return false;
  if (in.take(':') && in.digits() != 2) return false;
  if (in.takeAny(".,") && in.digits() == 0) return false;
  in.skipBlanks();
  if (in.takeAny("AaPp")) in.takeAny("Mm");
  if (in.take('Z')) return true;
  if (in.takeAny("+-")) {
    in.digits();
    if (in.take(':')) in.digits();
  }
  return true;
}

// A date, perhaps with a time after it (a time alone is a clock value).
bool isDateAfterClock(std::string_view value) {
  Scanner in(value);
  const std::size_t first = in.digits();
  const char mark = in.peek();
  if (first == 0 || first > 4 || !in.takeAny("-/.")) return false;
  const std::size_t second = in.digits();
  if (second == 0 || second > 2 || !in.take(mark)) return false;
  const std::size_t third = in.digits();
  if (third == 0 || third > 4 || (first > 2 && third > 2) || (first <= 2 && third < 2))
    return false;
  if (in.done()) return true;
  if (!in.take('T')) {
    if (!in.take(' ')) return false;
    in.skipBlanks();
  }
  return takeTime(in) && in.done();
}

bool isAddress(std::string_view value) {
  if (value.find(' ') != std::string_view::npos) return false;
  for (std::string_view start : {"http://", "https://", "ftp://", "www."}) {
    if (value.substr(0, start.size()) == start) return value.size() > start.size();
  }
  const std::size_t at = value.find('@');
  if (at == 0 || at == std::string_view::npos) return false;
  const std::size_t dot = value.find('.', at);
  return dot != std::string_view::npos && dot > at + 1 && dot + 1 < value.size();
}

// Numbers one after another, each after a comma: a list in one value.
bool isNumberList(std::string_view value) {
  Scanner in(value);
  do {
    in.takeAny("+-");
    if (in.digits() == 0) return false;
  } while (in.take(','));
  return in.done();
}

// What each byte is to a word, as a table by byte: a word's every byte is looked up.
enum class WordByte : unsigned char { other, letter, plain };  // plain: a digit or punctuation
constexpr std::array<WordByte, 256> wordBytes = [] {
  std::array<WordByte, 256> bytes{};
  for (unsigned c = 0; c < 256; ++c) {
    if (isLetter(static_cast<char>(c))) bytes[c] = WordByte::letter;
  }
  // Digits and the punctuation of ordinary text.
  for (const char c : std::string_view("0123456789 -_./()&+'!?*#@%$[]:=<>~^")) {
    bytes[static_cast<unsigned char>(c)] = WordByte::plain;
  }
  return bytes;
}();

// Letters, digits and the punctuation of ordinary text, a comma before a blank among
// it; no quote mark at either end and no double quote mark or separator anywhere.
bool isWord(std::string_view value) {
  if (value.front() == '\'' || value.back() == '\'') return false;
  // A word holds a letter; digits and punctuation alone make none, but for the dash of a
  // missing value.
  bool spelt = false;
  for (std::size_t k = 0; k < value.size(); ++k) {
    const char c = value[k];
    const WordByte byte = wordBytes[static_cast<unsigned char>(c)];
    if (byte == WordByte::letter) {
      spelt = true;
      continue;
    }
    if (byte == WordByte::plain) continue;
    if ((c == ',' || c == ';') && k + 1 < value.size() && value[k + 1] == ' ') continue;
    return false;
  }
  return spelt || value == "-";
}

}  // namespace

bool isClockValue(std::string_view value) {
  // A clock value starts with its sign or its first digit.
  if (value.empty() || !(isDigit(value.front()) || holds("+-", value.front()))) return false;
  Scanner in(value);
  in.takeAny("+-");
  return takeTime(in) && in.done();
}

bool looksLikeName(std::string_view value) {
  // Tabs that align a name are no part of it.
  value.remove_prefix(std::min(value.find_first_not_of('\t'), value.size()));
  value.remove_suffix(value.size() - std::min(value.find_last_not_of('\t') + 1, value.size()));
  return !value.empty() && value != "-" && isWord(value) && !isNumberLike(value);
}

bool looksLikeValue(std::string_view value) { return cellKindsOf(value).value; }

CellKinds cellKindsOf(std::string_view value) {
  if (value.empty()) return {true, false, false};
  CellKinds kinds;
  kinds.clock = isClockValue(value);
  const bool number = isNumberLike(value);
  // Tabs at the ends make a name other than the value; else both ask whether it is a word.
  const bool tabAtEnd = value.front() == '\t' || value.back() == '\t';
  const bool word = !number && isWord(value);
  // The kinds most values are come first.
  kinds.value = number || word || kinds.clock || isDateAfterClock(value) || isAddress(value) ||
                isNumberList(value);
  kinds.name = tabAtEnd ? looksLikeName(value) : !number && value != "-" && word;
  return kinds;
}

}  // namespace darvelo
