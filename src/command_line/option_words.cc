/*
 * Peels option words off the front of the prepared command-line text and writes what they say into
 * RunOptions, until "--" or a word that is no option. takeOptionWords drives this: takeWords cuts
 * out one word at a time, optionOf looks it up in the name table, and OptionReader records it and
 * parses its value. The reader's check for equal dialect bytes runs last, since any order of words
 * is allowed and the bytes are final only then. An empty optional means success and a filled one
 * holds the error. The advice functions apply the same name table to a table's name or a path, to
 * find options typed too late.
 */
#include "command_line/option_words.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/line_rules.h"
#include "text/shell_words.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

using Word = std::string_view;

constexpr std::string_view endOfOptions = "--";

// The values index the reader's arrays, whose size is the number of rows in optionNames. So they
// must stay 0, 1, 2 and so on, with one row for each enumerator.
enum class Option {
  json,
  quotes,
  escape,
  separator,
  skip,
  codePage,
  html,
  expect,
  autoDialect,
  strict,
  each,
};

struct OptionName {
  Option option;
  std::string_view name;  // upper case, as compared
  // False makes optionOf turn down a word with "=". True does not demand a value: "--quotes" alone
  // passes, and takeValue decides whether a missing one is an error.
  bool takesValue;
};

constexpr std::array optionNames{
    OptionName{Option::json, "--JSON", false},
    OptionName{Option::quotes, "--QUOTES", true},
    OptionName{Option::escape, "--ESCAPE", true},
    OptionName{Option::separator, "--SEP", true},
    OptionName{Option::skip, "--SKIP", true},
    OptionName{Option::codePage, "--CODE-PAGE", true},
    OptionName{Option::html, "--HTML", true},
    OptionName{Option::expect, "--EXPECT", true},
    OptionName{Option::autoDialect, "--AUTO", false},
    OptionName{Option::strict, "--STRICT", false},
    OptionName{Option::each, "--EACH", false},
};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A word such as -x or --json, which a user means as an option wherever it stands:
// dashes, a letter, then letters, digits and hyphens up to the end or an "=".
bool looksLikeAnyOption(Word word) {
  const std::size_t dashes = word.starts_with(endOfOptions) ? 2 : word.starts_with('-') ? 1 : 0;
  if (dashes == 0 || word.size() <= dashes || !isAsciiLetter(word[dashes])) return false;
  // Without an "=", find gives npos, and npos less the dashes still reaches past the end, so the
  // whole rest is tested. For "--sep=;" the count is 5 - 2 = 3, which leaves "sep".
  for (const char c : word.substr(dashes, word.find('=') - dashes)) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-') return false;
  }
  return true;
}

// A word the user meant as an option: "--", a letter, then letters, digits and
// hyphens up to the end or an "=". Table names such as "--x.csv" are none.
bool looksLikeOption(Word word) {
  return word.starts_with(endOfOptions) && looksLikeAnyOption(word);
}

// Compares the whole word, so "--help=x" does not ask for information and ends up as an unknown
// option.
bool asksForInformation(Word word) {
  const std::string upper = upperCased(word);
  return upper == "--HELP" || upper == "--VERSION";
}

std::string usageError(std::string_view what) { return "darvelo: " + std::string(what); }

// A word with a control byte would break the error's one line: it is shown by its
// option name alone, before any "=".
bool showsOnOneLine(std::string_view text) {
  // The cast matters where char is signed: bytes from 128 up would be negative there and count as
  // control bytes.
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

// The "./" in front keeps a name that starts with dashes from being read as an option word when
// the user types the suggested command.
std::string tableOfThatName(std::string_view name) {
  if (!showsOnOneLine(name)) return "";
  return " (a table of that name: darvelo " + shellWord("./" + std::string(name)) + ")";
}

// Expects a word that passed looksLikeOption: its part before "=" then holds no control byte and
// can be shown even when the value cannot.
std::string unknownOption(Word word) {
  if (!showsOnOneLine(word)) {
    return usageError("unknown option " + std::string(word.substr(0, word.find('='))) +
                      " (darvelo --help lists the options)");
  }
  return usageError("unknown option " + shellWord(word) +
                    " (darvelo --help lists the options; a table of that name: darvelo " +
                    shellWord("./" + std::string(word)) + ")");
}

// The word as typed leads the rule it breaks, unless it would break the error's line.
std::string refusedWord(Word word, std::string_view rule) {
  // The word is empty when clashingBytes names an option that was not typed; the rule then stands
  // alone.
  if (word.empty() || !showsOnOneLine(word)) return usageError(rule);
  return usageError(shellWord(word) + " refused: " + std::string(rule));
}

// The bytes no reading option takes: they end lines or the data, or vanish.
bool endsOrDrops(unsigned char byte) {
  return byte == crByte || byte == lfByte || byte == nulByte || byte == endOfDataByte;
}

// A blank can be chosen only by the word "space", since a blank byte would already have ended the
// option word in takeWords.
std::optional<unsigned char> separatorNamed(Word value) {
  if (upperCased(value) == "TAB") return '\t';
  if (upperCased(value) == "SPACE") return blank;
  if (value.size() != 1) return std::nullopt;
  const auto byte = static_cast<unsigned char>(value[0]);
  if (byte == blank || byte == '"' || endsOrDrops(byte)) return std::nullopt;
  return byte;
}

// The quote mark and the escape byte: one byte that can stand next to a value's own
// bytes and the separator unmistakably.
std::optional<unsigned char> markNamed(Word value) {
  // Counts bytes, not characters: a mark outside ASCII typed in UTF-8 has at least two and is
  // refused.
  if (value.size() != 1) return std::nullopt;
  const auto byte = static_cast<unsigned char>(value[0]);
  // A clash with the separator is not tested here, because a later --sep may still change it;
  // clashingBytes does that.
  const bool refused =
      byte == blank || isAsciiLetter(value[0]) || isAsciiDigit(value[0]) || endsOrDrops(byte);
  if (refused) return std::nullopt;
  return byte;
}

std::optional<std::uint32_t> lineCountNamed(Word value) {
  constexpr std::uint64_t largest = 2147483647;
  if (value.empty()) return std::nullopt;
  std::uint64_t count = 0;
  for (const char c : value) {
    if (!isAsciiDigit(c)) return std::nullopt;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after every digit keeps count small enough that the next multiplication cannot
    // overflow, however long the value is. "2147483648" fails at its last digit: 214748364 * 10 +
    // 8 is one above the limit.
    if (count > largest) return std::nullopt;
  }
  return static_cast<std::uint32_t>(count);
}

// This text and the next serve both takeValue and clashingBytes, so they name the refused bytes as
// well as the bytes that must differ.
constexpr std::string_view quotesError =
    "--quotes=C takes one byte C other than a blank, a letter, a digit, the separator, CR, LF, "
    "NUL and byte 26";
constexpr std::string_view escapeError =
    "--escape=C takes one byte C other than a blank, a letter, a digit, the separator, the "
    "quote mark, CR, LF, NUL and byte 26";

// One reader serves one whole command line, as a repeated option is noticed only by what earlier
// words left in given_. It keeps a reference to the options, which must outlive it.
class OptionReader {
 public:
  explicit OptionReader(RunOptions& options) : options_(options) {}

  // Takes `word` as an option; return the usage error's line when it is wrong.
  std::optional<std::string> take(const OptionName& option, Word word) {
    const auto flag = static_cast<std::size_t>(option.option);
    // Goes by the option, not its spelling, so "--json --JSON" is refused too, and a repeated word
    // is reported before its value is looked at.
    if (given_[flag]) {
      return usageError("option " + lowerCased(option.name) + " given twice");
    }
    given_[flag] = true;
    // Keeps a copy, because word is a view into the text that takeWords erases, while
    // clashingBytes needs the word after the last one is read.
    typed_[flag] = word;
    const std::size_t equals = word.find('=');
    // No "=" and nothing after "=" are different cases: "--quotes" gives no value and is accepted,
    // "--quotes=" gives an empty one and is refused. Only the first "=" splits, so "--sep==" names
    // "=" as the separator.
    const std::optional<Word> value =
        equals == Word::npos ? std::nullopt : std::optional<Word>(word.substr(equals + 1));
    if (const std::optional<std::string_view> rule = takeValue(option.option, value)) {
      return refusedWord(word, *rule);
    }
    return std::nullopt;
  }

  // The bytes of the dialect must differ, whichever of them its words named first: the
  // word refused is the quote mark's or the escape's.
  std::optional<std::string> clashingBytes() const {
    const Dialect& dialect = options_.dialect;
    if (dialect.quoteMark == dialect.separator)
      return refusedWord(typedWord(Option::quotes), quotesError);
    // Comes after the quote mark's test, so when all three bytes are equal the error names the
    // --quotes word.
    if (dialect.escape == dialect.separator || dialect.escape == dialect.quoteMark) {
      return refusedWord(typedWord(Option::escape), escapeError);
    }
    return std::nullopt;
  }

 private:
  // Return the rule that `value` breaks, if it does.
  std::optional<std::string_view> takeValue(Option option, std::optional<Word> value);
  std::string_view typedWord(Option option) const {
    return typed_[static_cast<std::size_t>(option)];
  }

  RunOptions& options_;
  std::array<bool, optionNames.size()> given_{};
  std::array<std::string, optionNames.size()> typed_{};  // the words as typed
};

// A filled result is the broken rule, an empty one means the value was taken. The rules are string
// constants, so the returned view stays valid.
std::optional<std::string_view> OptionReader::takeValue(Option option, std::optional<Word> value) {
  switch (option) {
    case Option::json: options_.json = true; return std::nullopt;
    case Option::quotes:
      options_.dialect.quotes = true;
      options_.given.quotes = true;
      // A bare --quotes turns quoting on and keeps the mark the dialect already has.
      if (!value) return std::nullopt;
      if (const auto mark = markNamed(*value)) {
        options_.dialect.quoteMark = *mark;
        return std::nullopt;
      }
      return quotesError;
    case Option::escape:
      // An escape byte implies quoting, so --escape=C works without --quotes and marks the quotes
      // as given as well.
      options_.dialect.quotes = true;
      options_.given.quotes = true;
      options_.given.escape = true;
      // A missing value and a refused one both become an empty optional here, so they share one
      // error.
      if (const auto escape = value ? markNamed(*value) : std::nullopt) {
        options_.dialect.escape = *escape;
        return std::nullopt;
      }
      return escapeError;
    case Option::separator:
      options_.given.separator = true;
      if (const auto separator = value ? separatorNamed(*value) : std::nullopt) {
        options_.dialect.separator = *separator;
        return std::nullopt;
      }
      return "--sep=C takes one byte C other than a blank, a quote mark, CR, LF, NUL and byte 26, "
             "or the word tab or space";
    case Option::skip:
      options_.given.skip = true;
      // Tests whether there is a count, not whether it is nonzero: --skip=0 is accepted.
      if (const auto count = value ? lineCountNamed(*value) : std::nullopt) {
        options_.dialect.skip = *count;
        return std::nullopt;
      }
      return "--skip=N takes a whole number N from 0 to 2147483647";
    case Option::codePage:
      if (const auto page = value ? codePageNamed(*value) : std::nullopt) {
        options_.codePage = *page;
        return std::nullopt;
      }
      return "--code-page=NAME takes 437, 850, 1250, 1251, 1252, latin-1, latin-9, mac, utf-8 or "
             "utf-16 (or cp437, cp850, cp1250, cp1251, cp1252, windows-1250, windows-1251, "
             "windows-1252)";
    case Option::html:
      if (!value || value->empty()) return "--html=FILE takes the page's file name";
      options_.htmlFile = *value;
      return std::nullopt;
    case Option::expect:
      if (!value || value->empty()) {
        return "--expect=FILE takes the name of the file with the expected header";
      }
      options_.expectFile = *value;
      return std::nullopt;
    case Option::autoDialect: options_.autoDialect = true; return std::nullopt;
    case Option::strict: options_.strict = true; return std::nullopt;
    case Option::each: options_.each = true; return std::nullopt;
  }
  return std::nullopt;
}

// Names match whole, never by prefix: "--js" is no option. The pointer leads into the constant
// table and stays valid.
const OptionName* optionOf(Word word) {
  const std::string name = upperCased(word.substr(0, word.find('=')));
  for (const OptionName& option : optionNames) {
    if (name != option.name) continue;
    // "--json=x" and "--auto=x" are no values of theirs.
    if (!option.takesValue && name.size() != word.size()) return nullptr;
    return &option;
  }
  return nullptr;
}

// Expects tail to start with the word. "--json  a.csv" with size 6 finds the "a" at 8 and leaves
// "a.csv"; when only blanks or nothing follow, npos makes erase empty the text. Views into tail
// are invalid afterwards.
void dropWord(std::string& tail, std::size_t wordSize) {
  tail.erase(0, tail.find_first_not_of(blank, wordSize));
}

std::optional<std::string> takeWords(std::string& tail, RunOptions& options, OptionReader& reader) {
  while (!tail.empty()) {
    const Word word = Word(tail).substr(0, tail.find(blank));
    // The loop ends here, so whatever follows stays in tail unread, even when it looks like an
    // option.
    if (word == endOfOptions) {
      dropWord(tail, word.size());
      options.optionsEnded = true;
      return std::nullopt;
    }
    if (const OptionName* option = optionOf(word)) {
      if (auto error = reader.take(*option, word)) return error;
      // Must come before dropWord, which erases the bytes that word views.
      options.typedWords.emplace_back(word);
      dropWord(tail, word.size());
      continue;
    }
    // The first word that does not look like an option starts the table's name; "-x" and "--x.csv"
    // count as such here.
    if (!looksLikeOption(word)) return std::nullopt;
    if (asksForInformation(word)) {
      // Standing last, the word is left in tail for the caller to find. With more text after it
      // the run is refused, and the hint quotes all of tail, since a table's name may hold blanks.
      if (tail.find_first_not_of(blank, word.size()) == std::string::npos) return std::nullopt;
      return usageError(std::string(word) + " takes no table name" + tableOfThatName(tail));
    }
    return unknownOption(word);
  }
  return std::nullopt;
}

bool asksForHelp(Word word) { return asksForInformation(word) || upperCased(word) == "-H"; }

// The words of a table's name between its blanks, sorted into option words of this
// program, other option-like words and the rest, in their order.
struct NameWords {
  std::vector<std::string> options;
  std::vector<std::string> strangers;
  std::string rest;
};

// The first word is never sorted as a misplaced option, as nothing stands before it. "a.csv --json
// -x b" gives the option "--json", the stranger "-x" and the rest "a.csv b".
NameWords sortedNameWords(std::string_view name) {
  NameWords words;
  bool first = true;
  for (std::size_t start = 0; start < name.size();) {
    // The last word has no blank after it: min turns npos into the size, and start then lands past
    // the end and stops the loop.
    const std::size_t end = std::min(name.find(blank, start), name.size());
    const Word word = name.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!first && optionOf(word) != nullptr) {
      words.options.emplace_back(word);
    } else if (looksLikeAnyOption(word) && !optionOf(word) && !asksForHelp(word)) {
      words.strangers.emplace_back(word);
    } else {
      if (!words.rest.empty()) words.rest += blank;
      words.rest += word;
    }
    first = false;
  }
  return words;
}

std::string noSuchOptionAdvice(const std::vector<std::string>& words, std::string_view before) {
  return "; darvelo has no option " + shellWords(words) +
         " (darvelo --help lists the options, which go before " + std::string(before) + ")";
}

}  // namespace

std::string misplacedOptionsAdvice(std::string_view name, const std::vector<std::string>& leading) {
  if (name.find(blank) == std::string_view::npos || !showsOnOneLine(name)) return "";
  const NameWords words = sortedNameWords(name);
  std::string advice;
  // With no rest, as in "-x --json", there is no table's name to build a command line from, so
  // only the unknown words are reported.
  if (!words.options.empty() && !words.rest.empty()) {
    std::vector<std::string> options = leading;
    options.insert(options.end(), words.options.begin(), words.options.end());
    advice = "; options go before the table's name: darvelo " + shellWords(options) + " " +
             shellWord(words.rest);
  }
  if (!words.strangers.empty()) advice += noSuchOptionAdvice(words.strangers, "the table's name");
  return advice;
}

// Takes the path as one word and does not split it at blanks, unlike the advice for a single
// table's name.
std::string misplacedPathAdvice(std::string_view path, const std::vector<std::string>& leading) {
  if (optionOf(path) != nullptr) {
    std::vector<std::string> options = leading;
    options.emplace_back(path);
    return "; options go before the paths: darvelo " + shellWords(options) + " PATH...";
  }
  if (looksLikeAnyOption(path) && !asksForHelp(path)) {
    return noSuchOptionAdvice({std::string(path)}, "the paths");
  }
  return "";
}

// The text must not start with a blank: the first word would then be empty and the options after
// it would be left in tail as a name.
std::optional<std::string> takeOptionWords(std::string& tail, RunOptions& options) {
  OptionReader reader(options);
  if (auto error = takeWords(tail, options, reader)) return error;
  return reader.clashingBytes();
}

}  // namespace darvelo
