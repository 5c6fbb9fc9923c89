#include "dialect/dialect_detection.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "dialect/cell_kinds.h"
#include "dialect/dialect_words.h"
#include "dialect/sample_lines.h"
#include "dialect/sample_records.h"

namespace darvelo {
namespace {

constexpr std::array<unsigned char, 9> usualSeparators{';', ',', '\t', '|', ':',
                                                       ' ', '#', '^',  '~'};
constexpr std::array<unsigned char, 2> quoteMarks{'"', '\''};
constexpr unsigned char backslash = '\\';
// The header line found stands within the first lines, as the lines of a title do.
constexpr std::size_t preambleLineLimit = 20;
// Values looked at per reading: enough to tell the kinds, few enough to stay fast.
constexpr std::size_t typedRecordLimit = 128;
constexpr double tieMargin = 1e-9;

struct RecordShape {
  std::uint32_t fieldCount;
  std::uint32_t reach;       // the number of the last field that holds a value
  bool firstEmpty;           // the first field holds none
  std::uint32_t typedCount;  // the values looked at
  std::uint32_t valueCount;  // those that look like a value of some kind
  std::uint32_t nameCount;   // those that look like a column's name
  std::uint32_t lines;
};

struct Reading {
  Dialect dialect;
  double score = 0;
  std::uint32_t commonCount = 0;
  double commonShare = 0;
  // Values stand in two columns or more: a separator that only ends the lines, after
  // values of one column, makes a second column that holds nothing.
  bool spread = false;
};

// The sample's lines by both line rules, each split once.
class SampleText {
 public:
  SampleText(std::string_view sample, bool cut)
      : sample_(sample),
        cut_(cut),
        plainLfEndsLines_(plainLfEndsLines(sample)),
        holdsLineEnd_(sample.find_first_of("\r\n") != std::string_view::npos) {}
  std::string_view bytes() const { return sample_; }
  bool plainRules() const { return plainLfEndsLines_; }
  // The rules a run reading `dialect` decides; without a CR or LF there is no line end to
  // look for past the quote marks.
  bool rulesOf(const Dialect& dialect) const {
    if (!dialect.quotes || dialect.skip > 0 || !holdsLineEnd_) return plainLfEndsLines_;
    return quotedLfEndsLines(sample_, dialect);
  }
  // The lines detection scores, or all the sample's lines.
  const SampleLines& lines(bool lfEndsLines, bool all = false) {
    std::optional<SampleLines>& lines = lines_[all ? 1 : 0][lfEndsLines ? 1 : 0];
    const std::size_t limit = all ? sample_.size() + 1 : detectionLineLimit;
    if (!lines) lines = splitSampleLines(sample_, lfEndsLines, cut_, limit);
    return *lines;
  }

 private:
  std::string_view sample_;
  bool cut_;
  bool plainLfEndsLines_;
  bool holdsLineEnd_;
  std::optional<SampleLines> lines_[2][2];  // by [all][lfEndsLines]
};

// Return true when `value` looks like a value of some kind. One quoted whole that holds
// the separator or a line end, which only quote marks protect, is a text its writer
// meant so; one with a stray quote mark is a piece of another.
bool isValue(const Dialect& dialect, std::string_view value, ValueQuoting quoting) {
  if (quoting == ValueQuoting::stray) return false;
  const char protectable[] = {static_cast<char>(dialect.separator), '\n'};
  const bool protects =
      quoting == ValueQuoting::whole &&
      value.find_first_of(std::string_view(protectable, 2)) != std::string_view::npos;
  return protects || looksLikeValue(value);
}

// Return the records of the sample's lines by the rules `lfEndsLines`, read by `dialect`
// from the line after those it skips; none when the reading fails.
std::optional<std::vector<RecordShape>> readShapes(SampleText& text, const Dialect& dialect,
                                                   bool lfEndsLines, bool allLines = false) {
  const std::size_t typedLimit = allLines ? std::size_t(-1) : typedRecordLimit;
  std::vector<RecordShape> shapes;
  const bool read = readSampleRecords(
      text.lines(lfEndsLines, allLines), dialect,
      [&](std::span<const std::string_view> fields, std::span<const ValueQuoting> quoting,
          std::uint32_t lines) {
        // Blanks that align columns make empty values between them: no evidence.
        std::uint32_t values = 0, typed = 0, names = 0;
        for (std::size_t k = 0; shapes.size() < typedLimit && k < fields.size(); ++k) {
          if (dialect.separator == ' ' && fields[k].empty()) continue;
          ++typed;
          values += isValue(dialect, fields[k], quoting[k]) ? 1 : 0;
          names += quoting[k] != ValueQuoting::stray && looksLikeName(fields[k]) ? 1 : 0;
        }
        shapes.push_back({static_cast<std::uint32_t>(fields.size()), reachOf(fields),
                          fields.front().empty(), typed, values, names, lines});
      });
  if (!read) return std::nullopt;
  return shapes;
}

// Return the number of fields most records have, the larger one on a tie.
std::uint32_t commonFieldCount(const std::vector<RecordShape>& shapes) {
  std::map<std::uint32_t, std::size_t> tally;
  for (const RecordShape& shape : shapes) ++tally[shape.fieldCount];
  std::uint32_t common = 0;
  std::size_t most = 0;
  for (const auto& [count, records] : tally) {
    if (records >= most) {
      common = count;
      most = records;
    }
  }
  return common;
}

// Return the number of records above the header: the first records that have fewer
// fields than the common count, then those that hold a value in their first field alone
// (title lines whose separators trail), when the header after them stands within the
// first lines; 0 when a record above has more fields.
std::size_t recordsAboveHeader(const std::vector<RecordShape>& shapes, std::uint32_t common) {
  std::size_t k = 0;
  std::size_t lines = 0;
  while (k < shapes.size() && shapes[k].fieldCount < common) lines += shapes[k++].lines;
  if (k == 0 || k == shapes.size() || shapes[k].fieldCount > common) return 0;
  while (k + 1 < shapes.size() && shapes[k].reach <= 1 && shapes[k + 1].fieldCount == common) {
    lines += shapes[k++].lines;
  }
  return lines < preambleLineLimit ? k : 0;
}

// The lines above the header: those of the records above it.
std::uint32_t linesAbove(const std::vector<RecordShape>& shapes, std::size_t records) {
  std::uint32_t lines = 0;
  for (std::size_t k = 0; k < records; ++k) lines += shapes[k].lines;
  return lines;
}

Reading scoreShapes(const Dialect& dialect, const std::vector<RecordShape>& shapes,
                    std::size_t first, std::size_t typedLimit = typedRecordLimit) {
  Reading reading{dialect};
  reading.commonCount = commonFieldCount(shapes);
  // Records of one field (blank lines, notes) read alike by every separator: they
  // tell no reading from another, by their shape or by their values.
  std::size_t records = 0, common = 0, fields = 0, values = 0, names = 0;
  bool leadingColumn = false;
  for (std::size_t k = first; k < shapes.size(); ++k) {
    leadingColumn |= shapes[k].fieldCount > 1 && !shapes[k].firstEmpty;
    reading.spread |= shapes[k].reach > 1;
    records += shapes[k].fieldCount > 1 ? 1 : 0;
    common += shapes[k].fieldCount == reading.commonCount ? 1 : 0;
    if (k - first < typedLimit && shapes[k].fieldCount > 1) {
      fields += shapes[k].typedCount;
      values += shapes[k].valueCount;
      names += shapes[k].nameCount;
    }
  }
  if (records == 0 || reading.commonCount < 2 || fields == 0) return reading;
  reading.commonShare = static_cast<double>(common) / static_cast<double>(records);
  // The lines above the header are no part of the table, but lines it did not explain;
  // and most tables start with their header.
  const double explained =
      static_cast<double>(records) / static_cast<double>(records + first) * (first > 0 ? 0.9 : 1.0);
  // A separator that starts every line marks the lines: the empty column before it is none.
  const std::uint32_t columns = reading.commonCount - (leadingColumn ? 0 : 1);
  if (columns < 2) return reading;
  const double manyFields = 1.0 - 1.0 / columns;
  // A header alone still shows its separator, though no row confirms it: one of the
  // four that tables use most, which names seldom hold.
  if (records == 1 && std::string_view(",;\t|").find(static_cast<char>(dialect.separator)) ==
                          std::string_view::npos) {
    return reading;
  }
  // A table of one line is a header alone, so its values tell its reading by how many
  // look like names.
  const double evidence = records == 1 ? 0.5 : 1.0;
  const std::size_t telling = records == 1 && first == 0 ? names : values;
  reading.score = evidence * explained * reading.commonShare * manyFields *
                  static_cast<double>(telling) / static_cast<double>(fields);
  return reading;
}

// Return the reading of `dialect`, its skip found unless `skipGiven`; none when it fails.
std::optional<Reading> readBy(SampleText& text, Dialect dialect, bool skipGiven) {
  const bool plainLines = text.plainRules();
  // The run decides the line ends by quote marks only when it skips no line.
  const bool firstLines = text.rulesOf(dialect);
  std::optional<std::vector<RecordShape>> shapes = readShapes(text, dialect, firstLines);
  if (!shapes) return std::nullopt;
  if (skipGiven) return scoreShapes(dialect, *shapes, 0);
  std::size_t above = recordsAboveHeader(*shapes, commonFieldCount(*shapes));
  if (above > 0 && firstLines != plainLines) {
    shapes = readShapes(text, dialect, plainLines);
    if (!shapes) return std::nullopt;
    above = recordsAboveHeader(*shapes, commonFieldCount(*shapes));
    // Read without skipped lines, the run would read the lines otherwise.
    if (above == 0) return std::nullopt;
  }
  dialect.skip = linesAbove(*shapes, above);
  return scoreShapes(dialect, *shapes, above);
}

bool isCandidateByte(unsigned char byte) {
  const bool letterOrDigit =
      (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
  // Marks that stand inside numbers, dates, names and addresses separate nothing.
  constexpr std::string_view inValues = "\"'\\.,/-_()+@%$&*=!?[]{}<>";
  return byte > ' ' && byte < 127 && !letterOrDigit &&
         inValues.find(static_cast<char>(byte)) == std::string_view::npos;
}

// The usual separators that the lines scored hold, then other punctuation that stands in
// them about once a line or more, the most frequent first.
std::vector<unsigned char> separatorCandidates(const std::vector<std::string>& sampleLines) {
  std::array<std::size_t, 256> tally{};
  for (const std::string& line : sampleLines) {
    for (const char c : line) ++tally[static_cast<unsigned char>(c)];
  }
  const std::size_t lines = sampleLines.size();
  std::vector<unsigned char> candidates;
  for (const unsigned char separator : usualSeparators) {
    if (tally[separator] > 0) candidates.push_back(separator);
  }
  std::vector<unsigned char> others;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<unsigned char>(byte);
    const bool usual =
        std::find(usualSeparators.begin(), usualSeparators.end(), c) != usualSeparators.end();
    if (!usual && isCandidateByte(c) && tally[c] >= std::max<std::size_t>(lines, 2)) {
      others.push_back(c);
    }
  }
  std::sort(others.begin(), others.end(), [&](unsigned char a, unsigned char b) {
    return tally[a] != tally[b] ? tally[a] > tally[b] : a < b;
  });
  if (others.size() > 3) others.resize(3);
  candidates.insert(candidates.end(), others.begin(), others.end());
  return candidates;
}

// The quoting candidates: none, then each quote mark the sample holds, without and
// with a backslash escape when it holds one.
std::vector<Dialect> quotingCandidates(std::string_view sample, const Dialect& given,
                                       const DialectParts& parts) {
  std::vector<Dialect> quotings;
  if (parts.quotes || parts.escape) {
    Dialect quoting = given;
    quoting.quotes = true;
    if (parts.escape) return {quoting};
    quotings.push_back(quoting);
    if (sample.find(static_cast<char>(backslash)) != std::string_view::npos) {
      quoting.escape = backslash;
      quotings.push_back(quoting);
    }
    return quotings;
  }
  quotings.push_back(Dialect{});
  const bool holdsBackslash = sample.find(static_cast<char>(backslash)) != std::string_view::npos;
  for (const unsigned char mark : quoteMarks) {
    if (sample.find(static_cast<char>(mark)) == std::string_view::npos) continue;
    Dialect quoting{.quotes = true, .quoteMark = mark};
    quotings.push_back(quoting);
    if (holdsBackslash) {
      quoting.escape = backslash;
      quotings.push_back(quoting);
    }
  }
  return quotings;
}

// Return the score of `dialect` over all the sample's records, from the line after those
// it skips; 0 when the reading fails.
double scoreOfAll(SampleText& text, const Dialect& dialect) {
  const std::optional<std::vector<RecordShape>> shapes =
      readShapes(text, dialect, text.rulesOf(dialect), true);
  return shapes ? scoreShapes(dialect, *shapes, 0, std::size_t(-1)).score : 0;
}

// An escaped quote mark may stand only past the lines scored: where the sample holds a
// backslash before a quote mark, all its records tell whether quotes with that escape read
// it better than `found`.
Dialect withEscapeFound(SampleText& text, const Dialect& found) {
  if (found.escape != 0 || text.bytes().find("\\\"") == std::string_view::npos) return found;
  Dialect escaping = found;
  escaping.quotes = true;
  escaping.quoteMark = defaultQuoteMark;
  escaping.escape = backslash;
  if (escaping.separator == escaping.quoteMark) return found;
  return scoreOfAll(text, escaping) > scoreOfAll(text, found) + tieMargin ? escaping : found;
}

std::string reasonFor(const Reading& reading) {
  const auto percent = static_cast<int>(reading.commonShare * 100.0);
  return "then " + std::to_string(percent) + " % of the rows have " +
         std::to_string(reading.commonCount) + " fields";
}

}  // namespace

DetectedDialect detectDialect(std::string_view sample, bool cut, const Dialect& given,
                              const DialectParts& givenParts) {
  SampleText text(sample, cut);
  std::vector<unsigned char> separators;
  if (givenParts.separator) {
    separators.push_back(given.separator);
  } else {
    separators = separatorCandidates(text.lines(text.plainRules()).lines);
  }
  Dialect fallback = given;
  if (!givenParts.separator) fallback.separator = defaultSeparator;
  if (!givenParts.quotes && !givenParts.escape) {
    fallback.quotes = false;
    fallback.quoteMark = defaultQuoteMark;
    fallback.escape = 0;
  }
  if (!givenParts.skip) fallback.skip = 0;
  std::optional<Reading> best;
  std::size_t bestWords = 0;
  for (const unsigned char separator : separators) {
    for (Dialect dialect : quotingCandidates(sample, given, givenParts)) {
      dialect.separator = separator;
      dialect.skip = givenParts.skip ? given.skip : 0;
      // A byte is one of separator, quote mark and escape at most, as the option words say.
      const bool clash =
          dialect.quotes && (dialect.quoteMark == separator || dialect.escape == separator);
      if (clash) continue;
      const std::optional<Reading> reading = readBy(text, dialect, givenParts.skip);
      if (!reading || reading->score <= 0) continue;
      const std::size_t words = dialectWords(reading->dialect).size();
      const bool better = !best || (reading->spread && !best->spread) ||
                          (reading->spread == best->spread &&
                           (reading->score > best->score + tieMargin ||
                            (reading->score >= best->score - tieMargin && words < bestWords)));
      if (better) {
        best = reading;
        bestWords = words;
      }
    }
  }
  if (!best) return {fallback, {}, 0, 0};
  const bool quotingGiven = givenParts.quotes || givenParts.escape;
  const Dialect dialect = quotingGiven ? best->dialect : withEscapeFound(text, best->dialect);
  return {dialect, reasonFor(*best), best->commonCount, best->commonShare};
}

}  // namespace darvelo
