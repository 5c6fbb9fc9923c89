// Straightforward readings of the byte rules, written apart from the code they check:
// the line reader's byte step, line and end-of-file rules, the byte order mark and the
// line-end rule its header line decides, the field rules and the quoted reading. The
// unit tests and the fuzz targets compare the real components with these, byte for
// byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "failure/run_time_error.h"

namespace darvelo::reference {

// The bytes of a quoted reading: the separator, the quote mark and the escape byte,
// 0 for none.
struct Quoting {
  char separator = ';';
  char mark = '"';
  char escape = 0;
};

// Reads `data` as a work input file, one byte at a time. Three bytes EF BB BF at its
// very start are skipped. The header line is read by the CR rules first: unless that
// reading ends with a line-ending CR, an LF among its first 32,767 kept bytes makes
// every LF end a line, for the whole file.
class LineReader {
 public:
  explicit LineReader(std::string_view data) : data_(data) {
    if (data_.starts_with("\xEF\xBB\xBF")) start_ = 3;
    restart();
    std::string header;
    const int code = readLine(header);
    lfEndsLines_ = code != 62 && !endedByCr_ && header.find('\n') != std::string::npos;
    restart();
  }

  // The same, with the quoted reading's rule: the first CR or LF that no quoted value
  // holds decides, LF for the LF rules; without one, the rule above holds.
  LineReader(std::string_view data, const Quoting& quoting) : LineReader(data) {
    bool inQuotes = false;
    bool atFieldStart = true;
    for (int byte = nextKept(); byte >= 0; byte = nextKept()) {
      if (inQuotes) {
        if (quoting.escape != 0 && byte == quoting.escape) {
          // It stands for the byte after it when that is the mark or itself.
          const int following = nextKept();
          if (following < 0) break;
          if (following != quoting.mark && following != quoting.escape) --position_;
          continue;
        }
        if (byte != quoting.mark) continue;
        const int following = nextKept();
        if (following == quoting.mark) continue;
        inQuotes = false;
        atFieldStart = false;
        if (following < 0) break;
        byte = following;
      }
      if (byte == '\r' || byte == '\n') {
        lfEndsLines_ = byte == '\n';
        break;
      }
      if (byte == quoting.separator) {
        atFieldStart = true;
      } else if (atFieldStart && byte == quoting.mark) {
        inQuotes = true;
      } else if (byte != ' ') {
        atFieldStart = false;
      }
    }
    restart();
  }

  // Return 0 and the next line, or the code of the run-time error: 62 when no byte
  // is left, 5 when the line would exceed 32,766 bytes.
  int readLine(std::string& line) {
    line.clear();
    endedByCr_ = false;
    int byte = next();
    if (byte < 0) return 62;
    bool lastCollectedIsLf = false;
    for (;;) {
      if (byte == '\r' && (lfEndsLines_ || !lastCollectedIsLf)) {
        const int following = next();
        if (following >= 0 && following != '\n') --position_;
        endedByCr_ = true;
        return 0;
      }
      if (byte == '\n' && lfEndsLines_) return 0;
      if (byte != 0) {
        line.push_back(static_cast<char>(byte));
        if (line.size() > 32766) return 5;
        lastCollectedIsLf = byte == '\n';
      }
      byte = next();
      if (byte < 0) return 0;
    }
  }

  bool lfEndsLines() const { return lfEndsLines_; }

  bool atEndOfFile() {
    if (next() < 0) return true;
    --position_;
    return false;
  }

  std::size_t position() const { return position_; }

 private:
  void restart() {
    position_ = start_;
    morePending_ = true;
  }

  // The next byte but NUL, as the line rules drop it.
  int nextKept() {
    int byte = next();
    while (byte == 0) byte = next();
    return byte;
  }

  // The byte step: -1 for the end (the data's end, or a byte 26, which stays unread).
  int next() {
    if (!morePending_) return -1;
    if (position_ == data_.size()) {
      morePending_ = false;
      return -1;
    }
    const auto byte = static_cast<unsigned char>(data_[position_++]);
    if (byte == 26) {
      --position_;
      morePending_ = false;
      return -1;
    }
    return byte;
  }

  std::string_view data_;
  std::size_t start_ = 0;
  std::size_t position_ = 0;
  bool morePending_ = true;
  bool lfEndsLines_ = false;
  bool endedByCr_ = false;
};

// The raw fields of a line: the pieces between separators, at least one.
inline std::vector<std::string_view> rawFields(std::string_view line, char separator = ';') {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= line.size(); ++k) {
    if (k == line.size() || line[k] == separator) {
      fields.push_back(line.substr(start, k - start));
      start = k + 1;
    }
  }
  return fields;
}

// One quote mark off the front, then one off the back, then blanks off the end and
// then off the start.
inline std::string cleanField(std::string_view raw) {
  std::string field(raw);
  if (!field.empty() && field.front() == '"') field.erase(0, 1);
  if (!field.empty() && field.back() == '"') field.pop_back();
  while (!field.empty() && field.back() == ' ') field.pop_back();
  while (!field.empty() && field.front() == ' ') field.erase(0, 1);
  return field;
}

// A record read by the quoted reading, or the failure that stopped it: its code, and
// its line and field (0 where the failure has none).
struct QuotedRecord {
  std::vector<std::string> fields;
  std::uint64_t lines = 0;
  int code = 0;
  std::uint64_t line = 0;
  std::uint64_t field = 0;
};

// Reads the record at line `firstLine` byte by byte from the lines of `reader`: a
// quote mark after a field's leading blanks opens a quoted value, two quote marks in
// one stand for one, the escape byte and the mark or the escape byte stand for the
// second, a lone mark closes it; a line end inside it stands as one LF and continues
// the record on the next line. 5 for a value over 32,767 bytes, 62 for a value open
// at the end, both at the opening quote mark; readLine's codes first.
inline QuotedRecord readQuotedRecord(LineReader& reader, std::uint64_t firstLine,
                                     const Quoting& quoting = {}) {
  const char separator = quoting.separator, mark = quoting.mark, escape = quoting.escape;
  QuotedRecord record;
  std::string line;
  std::uint64_t lineNumber = firstLine;
  int code = reader.readLine(line);
  if (code != 0) return {{}, 0, code, code == 5 ? lineNumber : 0, 0};
  std::vector<std::string> values(1);
  bool inQuotes = false;
  bool atFieldStart = true;
  std::uint64_t openingLine = 0;
  const auto tooLong = [&] { return values.back().size() > 32767; };
  for (;;) {
    for (std::size_t k = 0; k < line.size(); ++k) {
      const char byte = line[k];
      const bool pairs =
          k + 1 < line.size() && (line[k + 1] == mark || (escape != 0 && line[k + 1] == escape));
      if (inQuotes) {
        if (escape != 0 && byte == escape && pairs) {
          values.back() += line[++k];
        } else if (byte != mark) {
          values.back() += byte;
        } else if (k + 1 < line.size() && line[k + 1] == mark) {
          values.back() += mark;
          ++k;
        } else {
          inQuotes = false;
        }
      } else if (byte == separator) {
        values.emplace_back();
        atFieldStart = true;
      } else if (atFieldStart && byte == mark) {
        inQuotes = true;
        atFieldStart = false;
        openingLine = lineNumber;
      } else if (!atFieldStart || byte != ' ') {
        values.back() += byte;
        atFieldStart = false;
      }
      if (tooLong()) return {{}, 0, 5, openingLine, values.size()};
    }
    if (!inQuotes) break;
    if (reader.atEndOfFile()) return {{}, 0, 62, openingLine, values.size()};
    values.back() += '\n';
    if (tooLong()) return {{}, 0, 5, openingLine, values.size()};
    ++lineNumber;
    code = reader.readLine(line);
    if (code != 0) return {{}, 0, code, lineNumber, 0};
  }
  for (std::string& value : values) {
    while (!value.empty() && value.back() == ' ') value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  }
  return {values, lineNumber - firstLine + 1, 0, 0, 0};
}

// Return the code of the run-time error that `step` raises, or 0.
inline int failureCode(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunTimeError& failure) {
    return number(failure.code());
  }
  return 0;
}

}  // namespace darvelo::reference
