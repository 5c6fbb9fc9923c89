// Straightforward readings of the byte rules, written apart from the code they check:
// the line reader's byte step, line and end-of-file rules, and the field rules. The
// fuzz targets compare the real components with these, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "textio/run_time_error.h"

namespace darvelo::reference {

// Reads `data` as a work input file, one byte at a time.
class LineReader {
 public:
  explicit LineReader(std::string_view data) : data_(data) {}

  // Return 0 and the next line, or the code of the run-time error: 62 when no byte
  // is left, 5 when the line would exceed 32,766 bytes.
  int readLine(std::string& line) {
    line.clear();
    int byte = next();
    if (byte < 0) return 62;
    bool lastCollectedIsLf = false;
    for (;;) {
      if (byte == '\r' && !lastCollectedIsLf) {
        const int following = next();
        if (following >= 0 && following != '\n') --position_;
        return 0;
      }
      if (byte != 0) {
        if (line.size() == 32766) return 5;
        line.push_back(static_cast<char>(byte));
        lastCollectedIsLf = byte == '\n';
      }
      byte = next();
      if (byte < 0) return 0;
    }
  }

  bool atEndOfFile() {
    if (next() < 0) return true;
    --position_;
    return false;
  }

  std::size_t position() const { return position_; }

 private:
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
  std::size_t position_ = 0;
  bool morePending_ = true;
};

// The raw fields of a line: the pieces between separators, at least one.
inline std::vector<std::string_view> rawFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= line.size(); ++k) {
    if (k == line.size() || line[k] == ';') {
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

// Return the code of the run-time error that `step` raises, or 0.
inline int failureCode(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunTimeError& failure) {
    return failure.code();
  }
  return 0;
}

}  // namespace darvelo::reference
