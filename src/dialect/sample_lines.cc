/*
 * Cuts a sample into lines and decides whether an LF alone ends them. That decision comes first,
 * since the split takes it as an argument: the plain test reads one line with LF kept as data, the
 * quoted one follows the quote marks to the first line end outside them. A cursor then walks the
 * bytes up to the end-of-data byte and reports how each line ended, from which the split tells
 * whether the last line may be incomplete.
 */
#include "dialect/sample_lines.h"

#include "text/line_rules.h"

namespace darvelo {
namespace {

// Reads lines from the sample as InputFile::collectLine does.
class LineCursor {
 public:
  explicit LineCursor(std::string_view sample)
      : data_(sample.substr(
            0, std::min(sample.find(static_cast<char>(endOfDataByte)), sample.size()))) {}

  enum class Ending { noByte, lineEnd, dataEnd, tooLong };

  // After tooLong the cursor stands inside a line, so reading must stop there. A sample that ends
  // with a line end gives noByte on the next call, not an extra empty line.
  Ending next(std::string& line, bool lfEndsLines) {
    line.clear();
    if (position_ == data_.size()) return Ending::noByte;
    bool lastCollectedIsLf = false;
    while (position_ < data_.size()) {
      const std::size_t plainEnd = plainRunEnd();
      if (plainEnd > position_) {
        line.append(data_.substr(position_, plainEnd - position_));
        position_ = plainEnd;
        if (line.size() > maxLineLength) return Ending::tooLong;
        lastCollectedIsLf = false;
        continue;
      }
      const auto byte = static_cast<unsigned char>(data_[position_++]);
      // With LF kept as data, a CR right after a collected LF is data too: `a LF CR b` stays one
      // line of four bytes.
      if (byte == crByte && (lfEndsLines || !lastCollectedIsLf)) {
        // CR LF is one line end; left in place, the LF would open the next line.
        if (position_ < data_.size() && data_[position_] == static_cast<char>(lfByte)) ++position_;
        return Ending::lineEnd;
      }
      if (byte == lfByte && lfEndsLines) return Ending::lineEnd;
      // The LF flag is left as it was, so LF NUL CR is treated like LF CR.
      if (byte == nulByte) continue;
      line.push_back(static_cast<char>(byte));
      if (line.size() > maxLineLength) return Ending::tooLong;
      lastCollectedIsLf = byte == lfByte;
    }
    return Ending::dataEnd;
  }

 private:
  // Return the end of the bytes from the position on that are none of CR, LF and NUL:
  // a line's bytes taken at once.
  std::size_t plainRunEnd() const {
    std::size_t k = position_;
    while (k < data_.size()) {
      const auto byte = static_cast<unsigned char>(data_[k]);
      if (byte == crByte || byte == lfByte || byte == nulByte) break;
      ++k;
    }
    return k;
  }

  std::string_view data_;
  std::size_t position_ = 0;
};

}  // namespace

SampleLines splitSampleLines(std::string_view sample, bool lfEndsLines, bool cut,
                             std::size_t maxLines) {
  SampleLines result;
  LineCursor cursor(sample);
  std::string line;
  const bool endsEarly = sample.find(static_cast<char>(endOfDataByte)) != std::string_view::npos;
  for (;;) {
    if (result.lines.size() == maxLines) {
      // Lines left unread may continue the last record.
      result.lastCut = true;
      break;
    }
    const LineCursor::Ending ending = cursor.next(line, lfEndsLines);
    if (ending == LineCursor::Ending::noByte || ending == LineCursor::Ending::tooLong) break;
    result.lines.push_back(line);
    if (ending == LineCursor::Ending::dataEnd) {
      // An end-of-data byte ends the table inside the sample, so the last line is whole even when
      // the sample was cut.
      result.lastCut = cut && !endsEarly;
      break;
    }
  }
  return result;
}

bool plainLfEndsLines(std::string_view sample) {
  LineCursor cursor(sample);
  std::string header;
  const LineCursor::Ending ending = cursor.next(header, false);
  // `a LF b LF` runs to the data end with its LFs collected and gives true; `a LF b CR LF` stops
  // at the CR and gives false.
  return ending != LineCursor::Ending::lineEnd &&
         header.find(static_cast<char>(lfByte)) != std::string::npos;
}

bool quotedLfEndsLines(std::string_view sample, const Dialect& dialect) {
  enum class State { start, plain, quoted, quoteInQuoted };
  State state = State::start;
  const std::size_t end = std::min(sample.find(static_cast<char>(endOfDataByte)), sample.size());
  for (std::size_t k = 0; k < end; ++k) {
    const auto byte = static_cast<unsigned char>(sample[k]);
    if (byte == nulByte) continue;
    if (state == State::quoteInQuoted) {
      if (byte == dialect.quoteMark) {
        state = State::quoted;
        continue;
      }
      // The quote mark before this byte closed the value, so the byte is judged again below, as a
      // separator, a line end or plain data.
      state = State::plain;
    }
    if (state == State::quoted) {
      // An escape counts only before a quote mark or another escape; skipping that next byte keeps
      // it from closing the value.
      const bool escaping = dialect.escape != 0 && byte == dialect.escape && k + 1 < end &&
                            (static_cast<unsigned char>(sample[k + 1]) == dialect.quoteMark ||
                             static_cast<unsigned char>(sample[k + 1]) == dialect.escape);
      if (escaping) {
        ++k;
      } else if (byte == dialect.quoteMark) {
        state = State::quoteInQuoted;
      }
    } else if (byte == lfByte || byte == crByte) {
      // In `"a LF b",c CR LF` the quoted LF is passed over and the CR after c decides: false.
      return byte == lfByte;
    } else if (byte == dialect.separator) {
      state = State::start;
    } else if (state == State::start && byte != ' ') {
      state = byte == dialect.quoteMark ? State::quoted : State::plain;
    }
  }
  return plainLfEndsLines(sample);
}

}  // namespace darvelo
