/*
 * Reads the sample's lines as records and hands the values of each to the callback. Without quotes
 * a line is a record, cut at every separator. With quotes a state machine gathers values that may
 * run over several lines, while a line without a quote mark, met between records, takes a shorter
 * path. The spans handed over view buffers that the next record reuses, so a callback must copy
 * what it keeps.
 */
#include "dialect/sample_records.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/field_splitter.h"
#include "text/text_rules.h"

namespace darvelo {
namespace {

// Holds one record at a time. The order of calls is startRecord, takeLine for each line with
// continueValue in between while open() holds, then finishRecord; quoting() lacks the last value
// until finishRecord has ended it.
class QuotedSampleReader {
 public:
  explicit QuotedSampleReader(const Dialect& dialect) : dialect_(dialect) {}

  // Takes one line into the record; return false when a value outgrows the limit.
  bool takeLine(std::string_view line) {
    std::size_t k = 0;
    while (k < line.size()) {
      // The state outlives the line: one that continues a quoted value begins in `quoted` and
      // keeps its leading blanks from being skipped here.
      if (state_ == State::start) {
        // Blanks that separate are no leading blanks.
        if (dialect_.separator != blank)
          k = std::min(line.find_first_not_of(blank, k), line.size());
        if (k == line.size()) break;
        const bool opens = static_cast<unsigned char>(line[k]) == dialect_.quoteMark;
        state_ = opens ? State::quoted : State::plain;
        if (opens) ++k;
      } else if (state_ == State::quoted) {
        k = takeQuoted(line, k);
      } else {
        const std::size_t cut =
            std::min(line.find(static_cast<char>(dialect_.separator), k), line.size());
        const std::string_view bytes = line.substr(k, cut - k);
        // Bytes after the closing quote mark join the value: `"a"b` gives ab and counts as stray,
        // while blanks alone, as in `"a" ,`, leave it whole.
        if (state_ == State::afterQuote && !holdsOnlyBlanks(bytes)) closedQuote_ = false;
        values_.append(bytes);
        // The last field stays unfinished until finishRecord, which is also how `a,` gets its
        // empty second value.
        if (cut == line.size()) break;
        endField();
        k = cut + 1;
      }
      if (valueSize() > maxTextLength) return false;
    }
    // An empty line never enters the loop, so the LF added by continueValue is checked here.
    return valueSize() <= maxTextLength;
  }
  bool open() const { return state_ == State::quoted; }
  // Lines arrive without their line ends, so an LF stands for whichever one the table held.
  void continueValue() { values_ += '\n'; }
  std::span<const ValueQuoting> quoting() const { return quoting_; }
  std::span<const std::string_view> finishRecord() {
    endField();
    // Views are made only now that values_ has stopped growing, as an append could move its bytes.
    // For the values ab and c, values_ holds `abc` and ends_ holds 2 and 3.
    fields_.clear();
    std::size_t start = 0;
    for (const std::size_t end : ends_) {
      fields_.push_back(trimSpaces(std::string_view(values_).substr(start, end - start)));
      start = end;
    }
    return fields_;
  }
  void startRecord() {
    values_.clear();
    ends_.clear();
    quoting_.clear();
    valueStart_ = 0;
    state_ = State::start;
  }

 private:
  enum class State { start, plain, quoted, afterQuote };

  // Return where reading goes on after the quoted bytes from `k` on.
  std::size_t takeQuoted(std::string_view line, std::size_t k) {
    const auto quote = static_cast<char>(dialect_.quoteMark);
    const auto escape = static_cast<char>(dialect_.escape);
    const std::size_t mark =
        std::min(dialect_.escape != 0 ? line.find_first_of(std::string{quote, escape}, k)
                                      : line.find(quote, k),
                 line.size());
    values_.append(line.substr(k, mark - k));
    if (mark == line.size()) return mark;
    const bool hasNext = mark + 1 < line.size();
    if (line[mark] != quote) {  // the escape
      // With a backslash as escape, `\"` adds a quote mark and skips both bytes; `\d` adds the
      // backslash alone and leaves the d for the next call.
      const bool escapes = hasNext && (line[mark + 1] == quote || line[mark + 1] == escape);
      values_ += line[escapes ? mark + 1 : mark];
      return mark + (escapes ? 2 : 1);
    }
    // A doubled quote mark stands for one, so `"a""b"` gives a"b. One at the end of the line has
    // no next byte and closes the value.
    if (hasNext && line[mark + 1] == quote) {
      values_ += quote;
      return mark + 2;
    }
    state_ = State::afterQuote;
    closedQuote_ = true;
    return mark + 1;
  }
  std::size_t valueSize() const { return values_.size() - valueStart_; }
  void endField() {
    // Judged before the state is reset. A quote mark inside a plain value, as in `a"b`, leaves it
    // at none.
    quoting_.push_back(state_ != State::afterQuote ? ValueQuoting::none
                       : closedQuote_              ? ValueQuoting::whole
                                                   : ValueQuoting::stray);
    closedQuote_ = false;
    ends_.push_back(values_.size());
    valueStart_ = values_.size();
    state_ = State::start;
  }

  Dialect dialect_;
  State state_ = State::start;
  std::string values_;  // the record's values one after another, the one being read last
  std::size_t valueStart_ = 0;
  std::vector<std::size_t> ends_;
  std::vector<ValueQuoting> quoting_;
  bool closedQuote_ = false;
  std::vector<std::string_view> fields_;
};

// A quote mark at one end of a field only is one the field rule strips in vain.
ValueQuoting plainQuoting(std::string_view raw) {
  const std::string_view trimmed = trimSpaces(raw);
  if (trimmed.empty()) return ValueQuoting::none;
  const bool opens = trimmed.front() == quoteMark;
  // The size test makes a field of a single quote mark count as opened but not closed, hence
  // stray.
  const bool closes = trimmed.size() > 1 && trimmed.back() == quoteMark;
  if (opens != closes) return ValueQuoting::stray;
  return opens ? ValueQuoting::whole : ValueQuoting::none;
}

// Sets `fields` to the values of `line` between its separators, blank-trimmed: what the
// quoted reader gives for a line that holds no quote mark, without copying its bytes.
void splitUnquoted(std::string_view line, char separator, std::vector<std::string_view>& fields) {
  fields.clear();
  for (;;) {
    // An empty line gives one empty value, and a separator at the end gives an empty last one, as
    // in the quoted reader.
    const std::size_t cut = std::min(line.find(separator), line.size());
    fields.push_back(trimSpaces(line.substr(0, cut)));
    if (cut == line.size()) return;
    line.remove_prefix(cut + 1);
  }
}

bool readQuoted(const SampleLines& sample, const Dialect& dialect, const RecordTaker& take) {
  QuotedSampleReader reader(dialect);
  const std::vector<std::string>& lines = sample.lines;
  std::vector<std::string_view> unquotedFields;
  std::vector<ValueQuoting> unquoted;
  std::size_t k = dialect.skip;
  while (k < lines.size()) {
    const std::size_t first = k;
    // Most lines hold no quote mark: one record each, no value quoted (the escape stands
    // only in quoted values).
    if (lines[k].find(static_cast<char>(dialect.quoteMark)) == std::string::npos) {
      // `k` moves on before the test, so a last line that may be incomplete is dropped, not
      // counted as a record.
      if (++k == lines.size() && sample.lastCut) return true;
      splitUnquoted(lines[first], static_cast<char>(dialect.separator), unquotedFields);
      unquoted.assign(unquotedFields.size(), ValueQuoting::none);
      take(unquotedFields, unquoted, 1);
      continue;
    }
    reader.startRecord();
    if (!reader.takeLine(lines[k++])) return false;
    while (reader.open() && k < lines.size()) {
      reader.continueValue();
      if (!reader.takeLine(lines[k++])) return false;
    }
    const bool atCutEnd = k == lines.size() && sample.lastCut;
    // A value still open fails the reading only when the data is complete; in a cut sample its
    // closing quote mark may lie beyond the cut.
    if (reader.open()) return atCutEnd;
    if (atCutEnd) return true;
    const std::span<const std::string_view> fields = reader.finishRecord();
    // A record read from the lines at indexes 3 and 4 leaves `k` at 5 and reports 2 lines.
    take(fields, reader.quoting(), static_cast<std::uint32_t>(k - first));
  }
  return true;
}

}  // namespace

bool readSampleRecords(const SampleLines& sample, const Dialect& dialect,
                       const RecordTaker& takeRecord) {
  if (dialect.quotes) return readQuoted(sample, dialect, takeRecord);
  std::vector<std::string_view> fields;
  std::vector<ValueQuoting> quoting;
  // The emptiness test keeps the unsigned difference from wrapping. If `skip` is at or past `end`,
  // no record is given and the reading still succeeds.
  const std::size_t end = sample.lines.size() - (sample.lastCut && !sample.lines.empty() ? 1 : 0);
  for (std::size_t k = dialect.skip; k < end; ++k) {
    fields.clear();
    quoting.clear();
    std::string_view rest = sample.lines[k];
    for (bool more = true; more;) {
      const std::size_t cut =
          std::min(rest.find(static_cast<char>(dialect.separator)), rest.size());
      const std::string_view raw = rest.substr(0, cut);
      fields.push_back(cleanField(raw));
      // Takes the raw bytes, because cleaning strips the quote marks this has to see.
      quoting.push_back(plainQuoting(raw));
      more = cut < rest.size();
      if (more) rest.remove_prefix(cut + 1);
    }
    takeRecord(fields, quoting, 1);
  }
  return true;
}

std::uint32_t reachOf(std::span<const std::string_view> values) {
  // Counts up to the last filled value, gaps included: `a,,b,,` holds five values and reaches 3.
  std::size_t reach = values.size();
  while (reach > 0 && values[reach - 1].empty()) --reach;
  return static_cast<std::uint32_t>(reach);
}

}  // namespace darvelo
