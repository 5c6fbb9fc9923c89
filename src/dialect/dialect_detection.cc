#include "dialect/dialect_detection.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "dialect/cell_kinds.h"
#include "dialect/dialect_words.h"
#include "dialect/sample_lines.h"
#include "dialect/sample_records.h"
#include "text/text_rules.h"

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
  std::uint32_t reach;        // the number of the last field that holds a value
  bool firstEmpty;            // the first field holds none
  std::uint32_t typedCount;   // the values looked at
  std::uint32_t valueCount;   // those that look like a value of some kind
  std::uint32_t nameCount;    // those that look like a column's name
  std::uint32_t filledCount;  // those that are not empty
  std::uint32_t lines;
};

// What the values looked at show of a reading beyond their kinds.
struct ValueMarks {
  std::uint32_t records = 0;      // the records looked at
  std::uint32_t clockCuts = 0;    // places where ":" as separator cuts a clock value in two
  std::uint32_t clockValues = 0;  // clock values kept whole
  // Values that keep the other quote mark at both ends, which a reading by that mark strips;
  // values that hold this reading's quote mark inside (or at one end); values it quotes whole.
  std::uint32_t otherMarkKept = 0;
  std::uint32_t ownMarkInside = 0;
  std::uint32_t ownMarkWhole = 0;
  std::bitset<256> quotedBytes;  // the bytes that values quoted whole hold
};

struct SampleReading {
  std::vector<RecordShape> shapes;
  ValueMarks marks;
};

struct Reading {
  Dialect dialect;
  double score = 0;
  std::uint32_t commonCount = 0;
  double commonShare = 0;
  // Values stand in two columns or more: a separator that only ends the lines, after
  // values of one column, makes a second column that holds nothing.
  bool spread = false;
  ValueMarks marks;
  bool oneColumn = false;  // every record is one value
  // The header found below the first line, a row after it holds a value past its last
  // field: the run would stop there (error 9), so the header is a row itself.
  bool outgrowsHeader = false;
};

// The lines at the table's start that begin with "#" after blanks, and the blank lines
// among them: a data set's notes, its licence, its fields explained.
struct CommentBlock {
  std::uint32_t lines = 0;      // up to the last "#" line
  std::uint32_t hashLines = 0;  // those that begin with "#"
  bool reachesEnd = false;      // no other line follows in the lines looked at
};

CommentBlock commentBlockOf(const std::vector<std::string>& lines) {
  CommentBlock block;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = trimSpaces(lines[k]);
    if (line.empty()) continue;
    if (line.front() != '#') return block;
    ++block.hashLines;
    block.lines = static_cast<std::uint32_t>(k + 1);
  }
  block.reachesEnd = true;
  return block;
}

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
  // The lines detection scores (those of a comment block at the start that other lines
  // follow, and as many again as without one), or all the sample's lines.
  const SampleLines& lines(bool lfEndsLines, bool all = false) {
    std::optional<SampleLines>& lines = lines_[all ? 1 : 0][lfEndsLines ? 1 : 0];
    const CommentBlock& block = commentBlock();
    const std::size_t above = block.reachesEnd ? 0 : block.lines;
    const std::size_t limit = all ? sample_.size() + 1 : above + detectionLineLimit;
    if (!lines) lines = splitSampleLines(sample_, lfEndsLines, cut_, limit);
    return *lines;
  }
  // The comment block at the start, by the rules of a run that skips lines; a block that
  // fills all the lines looked at is looked for in the whole sample.
  const CommentBlock& commentBlock() {
    if (!commentBlock_) {
      SampleLines first = splitSampleLines(sample_, plainLfEndsLines_, cut_, detectionLineLimit);
      commentBlock_ = commentBlockOf(first.lines);
      if (commentBlock_->reachesEnd && first.lastCut) {
        const std::size_t all = sample_.size() + 1;
        commentBlock_ =
            commentBlockOf(splitSampleLines(sample_, plainLfEndsLines_, cut_, all).lines);
      }
      if (commentBlock_->lines == 0) lines_[0][plainLfEndsLines_ ? 1 : 0] = std::move(first);
    }
    return *commentBlock_;
  }

 private:
  std::string_view sample_;
  bool cut_;
  bool plainLfEndsLines_;
  bool holdsLineEnd_;
  std::optional<SampleLines> lines_[2][2];  // by [all][lfEndsLines]
  std::optional<CommentBlock> commentBlock_;
};

// Return `value` without the quote marks `mark` around its words (a mark after a blank or at
// the start, the next one before a blank or at the end); none when any other stands in it.
std::optional<std::string> withoutQuotedWords(std::string_view value, char mark) {
  std::string rest;
  for (std::size_t k = 0; k < value.size(); ++k) {
    if (value[k] != mark) {
      rest += value[k];
      continue;
    }
    const std::size_t close = value.find(mark, k + 1);
    const bool opens = k == 0 || value[k - 1] == ' ';
    if (!opens || close == std::string_view::npos ||
        (close + 1 < value.size() && value[close + 1] != ' ')) {
      return std::nullopt;
    }
    rest.append(value.substr(k + 1, close - k - 1));
    k = close;
  }
  return rest;
}

// Return true when `value` looks like a value of some kind. One quoted whole that holds
// the separator or a line end, which only quote marks protect, is a text its writer
// meant so; one with a stray quote mark is a piece of another. Under quotes, words quoted
// inside a value (`# "t_number"`) are words.
// `looksLike` is looksLikeValue(value).
bool isValue(const Dialect& dialect, std::string_view value, ValueQuoting quoting,
             bool looksLike) {
  if (quoting == ValueQuoting::stray) return false;
  const char protectable[] = {static_cast<char>(dialect.separator), '\n'};
  const bool protects =
      quoting == ValueQuoting::whole &&
      value.find_first_of(std::string_view(protectable, 2)) != std::string_view::npos;
  if (protects || looksLike) return true;
  if (!dialect.quotes || quoting != ValueQuoting::none) return false;
  if (value.find(static_cast<char>(dialect.quoteMark)) == std::string_view::npos) return false;
  const std::optional<std::string> unquoted =
      withoutQuotedWords(value, static_cast<char>(dialect.quoteMark));
  return unquoted && looksLikeValue(*unquoted);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Return true when ":" between `before` and `after` stands inside a clock value: a digit
// before it, two digits after and no third.
bool cutsClockValue(std::string_view before, std::string_view after) {
  return !before.empty() && isDigit(before.back()) && after.size() >= 2 && isDigit(after[0]) &&
         isDigit(after[1]) && (after.size() == 2 || !isDigit(after[2]));
}

// Adds what the values of one record, of the kinds `kinds`, show to `marks`.
void markValues(const Dialect& dialect, std::span<const std::string_view> fields,
                std::span<const ValueQuoting> quoting, std::span<const CellKinds> kinds,
                ValueMarks& marks) {
  const char own = static_cast<char>(fieldQuoteMark(dialect));
  const char other = own == '"' ? '\'' : '"';
  ++marks.records;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string_view value = fields[k];
    if (dialect.separator == ':') {
      marks.clockCuts += k + 1 < fields.size() && cutsClockValue(value, fields[k + 1]) ? 1 : 0;
    } else {
      marks.clockValues += kinds[k].clock ? 1 : 0;
    }
    marks.otherMarkKept += value.size() >= 2 && value.front() == other && value.back() == other;
    if (quoting[k] == ValueQuoting::whole) {
      ++marks.ownMarkWhole;
      for (const char c : value) marks.quotedBytes.set(static_cast<unsigned char>(c));
    } else {
      marks.ownMarkInside +=
          quoting[k] == ValueQuoting::stray || value.find(own) != std::string_view::npos;
    }
  }
}

// Sets `kinds` to the kinds of `fields`, one for each.
void kindsOfValues(std::span<const std::string_view> fields, std::vector<CellKinds>& kinds) {
  kinds.clear();
  for (const std::string_view field : fields) kinds.push_back(cellKindsOf(field));
}

// Return the records of the sample's lines by the rules `lfEndsLines`, read by `dialect`
// from the line after those it skips, and what their values show; none when the reading
// fails.
std::optional<SampleReading> readShapes(SampleText& text, const Dialect& dialect, bool lfEndsLines,
                                        bool allLines = false) {
  const std::size_t typedLimit = allLines ? std::size_t(-1) : typedRecordLimit;
  SampleReading reading;
  std::vector<RecordShape>& shapes = reading.shapes;
  std::vector<CellKinds> kinds;  // of one record's values, its buffer kept for the next
  const bool read = readSampleRecords(
      text.lines(lfEndsLines, allLines), dialect,
      [&](std::span<const std::string_view> fields, std::span<const ValueQuoting> quoting,
          std::uint32_t lines) {
        // Blanks that align columns make empty values between them: no evidence.
        std::uint32_t values = 0, typed = 0, names = 0, filled = 0;
        const bool looked = shapes.size() < typedLimit;
        if (looked) kindsOfValues(fields, kinds);
        for (std::size_t k = 0; looked && k < fields.size(); ++k) {
          if (dialect.separator == ' ' && fields[k].empty()) continue;
          ++typed;
          filled += fields[k].empty() ? 0 : 1;
          values += isValue(dialect, fields[k], quoting[k], kinds[k].value) ? 1 : 0;
          names += quoting[k] != ValueQuoting::stray && kinds[k].name ? 1 : 0;
        }
        if (looked) markValues(dialect, fields, quoting, kinds, reading.marks);
        shapes.push_back({static_cast<std::uint32_t>(fields.size()), reachOf(fields),
                          fields.front().empty(), typed, values, names, filled, lines});
      });
  if (!read) return std::nullopt;
  return reading;
}

// Return the number of fields most records of `fewest` fields or more have, the larger one
// on a tie; 0 for none.
std::uint32_t commonFieldCount(std::span<const RecordShape> shapes, std::uint32_t fewest = 0) {
  std::map<std::uint32_t, std::size_t> tally;
  for (const RecordShape& shape : shapes) {
    if (shape.fieldCount >= fewest) ++tally[shape.fieldCount];
  }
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
  Reading reading;
  reading.dialect = dialect;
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
  // Values in the first field alone, the separator only padding or ending them, are one
  // column: no reading of columns.
  if (records == 0 || reading.commonCount < 2 || fields == 0 || !reading.spread) return reading;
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

// Return the lines that a comment block at the table's start stands for, by `dialect`: all
// of them when the line after fits the table and no line of the block does, or when the
// line after holds names and the block is more than one line (one that fits is a header
// whose first name begins with "#"); else, when the line after fits, those before the last
// lines of the block that all fit (the header, and rows whose first values begin with "#"
// too); none when the line after does not fit, in a table "#" separates, and where the
// block would keep no line. A line fits the table when it has the number of
// fields most records of more than one field after the block have.
std::optional<std::uint32_t> commentLines(SampleText& text, Dialect dialect) {
  const CommentBlock& block = text.commentBlock();
  if (block.lines == 0 || block.reachesEnd || dialect.separator == '#') return std::nullopt;
  dialect.skip = block.lines;
  const std::optional<SampleReading> after = readShapes(text, dialect, text.plainRules());
  dialect.skip = 0;
  const std::optional<SampleReading> all = readShapes(text, dialect, text.plainRules());
  if (!after || !all || after->shapes.empty() || all->shapes.size() < block.lines) {
    return std::nullopt;
  }
  const std::uint32_t common = commonFieldCount(after->shapes, 2);
  const RecordShape& next = after->shapes.front();
  if (common == 0 || next.fieldCount != common) return std::nullopt;
  // The block's lines are one record each, unless a quote mark opens a value in them.
  const std::span<const RecordShape> comments = std::span(all->shapes).first(block.lines);
  if (std::any_of(comments.begin(), comments.end(),
                  [](const RecordShape& s) { return s.lines != 1; })) {
    return std::nullopt;
  }
  std::uint32_t fitting = block.lines;
  while (fitting > 0 && comments[fitting - 1].fieldCount == common) --fitting;
  const bool nextIsHeader = 2 * next.nameCount > next.filledCount;
  if (fitting == block.lines || (nextIsHeader && block.hashLines > 1)) return block.lines;
  if (fitting < block.lines && fitting > 0) return fitting;
  return std::nullopt;
}

// Return the records that a comment block of two lines or more at the start holds, which a
// reading that does not skip it reads as rows; 0 without one.
std::size_t recordsInComments(SampleText& text, const Dialect& dialect,
                              const std::vector<RecordShape>& shapes) {
  const CommentBlock& block = text.commentBlock();
  if (block.hashLines < 2 || block.reachesEnd || dialect.separator == '#') return 0;
  std::size_t records = 0;
  for (std::uint32_t lines = 0; records < shapes.size() && lines < block.lines; ++records) {
    lines += shapes[records].lines;
  }
  return records;
}

Reading scored(const Dialect& dialect, const SampleReading& read, std::size_t first) {
  Reading reading = scoreShapes(dialect, read.shapes, first);
  reading.marks = read.marks;
  reading.oneColumn = read.shapes.size() >= 2 &&
                      std::all_of(read.shapes.begin(), read.shapes.end(),
                                  [](const RecordShape& shape) { return shape.fieldCount == 1; });
  if (reading.oneColumn) reading.commonShare = 1;
  return reading;
}

// Return true when a record after the header, the record `header`, holds a value past the
// header's last field.
bool rowsOutgrowHeader(std::span<const RecordShape> shapes, std::size_t header) {
  return std::any_of(shapes.begin() + static_cast<std::ptrdiff_t>(header) + 1, shapes.end(),
                     [&](const RecordShape& shape) { return shape.reach > shapes[header].fieldCount; });
}

// Return the reading of `dialect`, its skip found unless `skipGiven`; none when it fails.
std::optional<Reading> readBy(SampleText& text, Dialect dialect, bool skipGiven) {
  const bool plainLines = text.plainRules();
  if (!skipGiven) {
    if (const std::optional<std::uint32_t> comments = commentLines(text, dialect)) {
      dialect.skip = *comments;
      const std::optional<SampleReading> read = readShapes(text, dialect, text.rulesOf(dialect));
      if (!read) return std::nullopt;
      return scored(dialect, *read, 0);
    }
  }
  // The run decides the line ends by quote marks only when it skips no line.
  const bool firstLines = text.rulesOf(dialect);
  std::optional<SampleReading> read = readShapes(text, dialect, firstLines);
  if (!read) return std::nullopt;
  if (skipGiven) return scored(dialect, *read, 0);
  std::size_t above = recordsAboveHeader(read->shapes, commonFieldCount(read->shapes));
  if (above > 0 && firstLines != plainLines) {
    read = readShapes(text, dialect, plainLines);
    if (!read) return std::nullopt;
    above = recordsAboveHeader(read->shapes, commonFieldCount(read->shapes));
    // Read without skipped lines, the run would read the lines otherwise.
    if (above == 0) return std::nullopt;
  }
  dialect.skip = linesAbove(read->shapes, above);
  Reading reading =
      scored(dialect, *read, std::max(above, recordsInComments(text, dialect, read->shapes)));
  reading.outgrowsHeader = above > 0 && rowsOutgrowHeader(read->shapes, above);
  return reading;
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
// with a backslash escape when it holds one; quotes when only they make LF end the lines
// (`onlyQuotesEndAtLf`), the sample holding no quote mark.
std::vector<Dialect> quotingCandidates(std::string_view sample, const Dialect& given,
                                       const DialectParts& parts, bool onlyQuotesEndAtLf) {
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
  if (onlyQuotesEndAtLf && quotings.size() == 1) quotings.push_back(Dialect{.quotes = true});
  return quotings;
}

// Return the score of `dialect` over all the sample's records, from the line after those
// it skips; 0 when the reading fails.
double scoreOfAll(SampleText& text, const Dialect& dialect) {
  const std::optional<SampleReading> read = readShapes(text, dialect, text.rulesOf(dialect), true);
  return read ? scoreShapes(dialect, read->shapes, 0, std::size_t(-1)).score : 0;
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
         std::to_string(reading.commonCount) + (reading.commonCount == 1 ? " field" : " fields");
}

// Return the readings that are left once those that misread some values are out, when any
// of those left reads the table; else all of them.
std::vector<Reading> withoutMisreadings(std::vector<Reading> readings,
                                        bool (*misreads)(const Reading&,
                                                         const std::vector<Reading>&)) {
  std::vector<Reading> left;
  for (const Reading& reading : readings) {
    if (!misreads(reading, readings)) left.push_back(reading);
  }
  const bool reads =
      std::any_of(left.begin(), left.end(), [](const Reading& r) { return r.score > 0; });
  return reads ? left : readings;
}

// ":" as separator cuts clock values in two where another reading keeps them whole, as
// many as one for every other record or more: a column of times.
bool cutsClockValues(const Reading& reading, const std::vector<Reading>& readings) {
  return reading.marks.clockCuts > 0 &&
         std::any_of(readings.begin(), readings.end(), [](const Reading& other) {
           return other.score > 0 && 2 * other.marks.clockValues >= other.marks.records;
         });
}

// A reading whose quote mark stands only inside values (it quotes none whole) while it
// keeps the other mark at both ends of values: the other is the table's quote mark.
bool keepsTheOtherQuoteMark(const Reading& reading, const std::vector<Reading>&) {
  const ValueMarks& marks = reading.marks;
  return marks.otherMarkKept > 0 && marks.ownMarkWhole == 0 && marks.ownMarkInside > 0;
}

std::size_t wordCount(const Reading& reading) { return dialectWords(reading.dialect).size(); }

// Return the reading that reads the sample best: values in two columns or more before
// others, then the highest score, then the fewest option words; none when none scores.
std::optional<Reading> bestReading(const std::vector<Reading>& readings) {
  std::optional<Reading> best;
  for (const Reading& reading : readings) {
    if (reading.score <= 0) continue;
    const bool better =
        !best || (reading.spread && !best->spread) ||
        (reading.spread == best->spread &&
         (reading.score > best->score + tieMargin ||
          (reading.score >= best->score - tieMargin && wordCount(reading) < wordCount(*best))));
    if (better) best = reading;
  }
  return best;
}

// Return the quoted reading of fewest words whose records are one value each, some quoted
// whole around a byte that might separate, `separators`: the values of a table of one
// column, which quote marks keep whole.
std::optional<Reading> oneColumnReading(const std::vector<Reading>& readings,
                                        const std::vector<unsigned char>& separators) {
  std::optional<Reading> best;
  for (const Reading& reading : readings) {
    const bool protects = std::any_of(separators.begin(), separators.end(), [&](unsigned char c) {
      return reading.marks.quotedBytes.test(c);
    });
    if (!reading.dialect.quotes || !reading.oneColumn || !protects) continue;
    if (!best || wordCount(reading) < wordCount(*best)) best = reading;
  }
  return best;
}

// Return the usual separator that most of the lines scored hold, the default on a tie:
// what the writer of a table whose records read as one column most likely meant; none of
// `refused`, by which the run would stop at a row.
unsigned char separatorOfMostLines(const std::vector<std::string>& lines,
                                   std::span<const unsigned char> refused) {
  std::optional<unsigned char> found;
  std::size_t most = 0;
  for (const unsigned char separator :
       {defaultSeparator, static_cast<unsigned char>(','), static_cast<unsigned char>('\t'),
        static_cast<unsigned char>('|')}) {
    if (std::find(refused.begin(), refused.end(), separator) != refused.end()) continue;
    const auto holding = static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
          return line.find(static_cast<char>(separator)) != std::string::npos;
        }));
    if (!found || holding > most) {
      found = separator;
      most = holding;
    }
  }
  return found.value_or(defaultSeparator);
}

// The dialect read when no candidate reads a table of two columns or more: the parts given,
// the separator most lines hold (none of `refused`), no quotes, and the lines of a comment
// block at the start.
Dialect fallbackOf(SampleText& text, const Dialect& given, const DialectParts& givenParts,
                   std::span<const unsigned char> refused) {
  Dialect fallback = given;
  if (!givenParts.separator)
    fallback.separator = separatorOfMostLines(text.lines(text.plainRules()).lines, refused);
  if (!givenParts.quotes && !givenParts.escape) {
    fallback.quotes = false;
    fallback.quoteMark = defaultQuoteMark;
    fallback.escape = 0;
  }
  if (!givenParts.skip) fallback.skip = commentLines(text, fallback).value_or(0);
  return fallback;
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
  std::vector<unsigned char> tried = separators;
  // A table of one column reads by the default separator when its quote marks keep the
  // others in its values.
  if (std::find(tried.begin(), tried.end(), defaultSeparator) == tried.end() &&
      !givenParts.separator) {
    tried.push_back(defaultSeparator);
  }
  // Lines that end with LF alone, a CR further on: without quotes the run reads all of them
  // up to the CR as its header line, with quotes it ends lines where the first one ends.
  const bool onlyQuotesEndAtLf =
      !text.plainRules() && quotedLfEndsLines(sample, Dialect{.quotes = true});
  std::vector<Reading> readings;
  for (const unsigned char separator : tried) {
    for (Dialect dialect : quotingCandidates(sample, given, givenParts, onlyQuotesEndAtLf)) {
      dialect.separator = separator;
      dialect.skip = givenParts.skip ? given.skip : 0;
      // A byte is one of separator, quote mark and escape at most, as the option words say.
      const bool clash =
          dialect.quotes && (dialect.quoteMark == separator || dialect.escape == separator);
      if (clash) continue;
      if (std::optional<Reading> reading = readBy(text, dialect, givenParts.skip)) {
        readings.push_back(*reading);
      }
    }
  }
  // A header found below the first line that rows outgrow is a row: the run would stop at the
  // first wider one, where the lines read as one column read to the end.
  std::vector<unsigned char> refused;
  std::erase_if(readings, [&](const Reading& reading) {
    if (reading.outgrowsHeader) refused.push_back(reading.dialect.separator);
    return reading.outgrowsHeader;
  });
  readings = withoutMisreadings(std::move(readings), cutsClockValues);
  readings = withoutMisreadings(std::move(readings), keepsTheOtherQuoteMark);
  std::optional<Reading> best = bestReading(readings);
  // Quote marks around the values of one column protect the separator another reading cuts
  // them at.
  const std::optional<Reading> oneColumn = oneColumnReading(readings, separators);
  if (oneColumn && (!best || oneColumn->marks.quotedBytes.test(best->dialect.separator))) {
    best = oneColumn;
  }
  if (!best) return {fallbackOf(text, given, givenParts, refused), {}, 0, 0};
  const bool quotingGiven = givenParts.quotes || givenParts.escape;
  const Dialect dialect = quotingGiven ? best->dialect : withEscapeFound(text, best->dialect);
  return {dialect, reasonFor(*best), best->commonCount, best->commonShare};
}

}  // namespace darvelo
