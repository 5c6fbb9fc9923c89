// Reading a work input file line by line, by its line rules (line_rules.h), from
// blocks read into one buffer that block scanners may look into as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/platform.h"
#include "text/line_rules.h"

namespace darvelo {

// The bytes an InputFile reads at a time: a line may stand across a block's end.
inline constexpr std::size_t inputBlockSize = std::size_t{1} << 18;

// Whether an InputFile closes its handle: readers of one slice of a file share it.
enum class HandleUse { owned, shared };

// While one lives on a thread, the input files of that thread take their buffers from
// it and give them back, so that a thread that reads thousands of files does not
// scatter the heap between the small summaries that stay: a set's workers keep one
// each. Its end frees the buffers.
class KeptInputBuffers {
 public:
  KeptInputBuffers();
  ~KeptInputBuffers();
  KeptInputBuffers(const KeptInputBuffers&) = delete;
  KeptInputBuffers& operator=(const KeptInputBuffers&) = delete;

  // Return a kept buffer, or nullptr when none is kept.
  unsigned char* take();
  // Return false when enough are kept: the caller frees the buffer.
  bool keep(unsigned char* buffer);

 private:
  static constexpr std::size_t limit = 4;
  unsigned char* kept_[limit] = {};
  std::size_t count_ = 0;
  KeptInputBuffers* outer_;  // the one this thread kept before, restored at the end
};

class InputFile {
 public:
  // Reading starts at `startOffset`, which must be the first byte of a line, and
  // takes the lines by `rules` (whose byteOrderMark only startReadingBy looks at).
  explicit InputFile(platform::FileHandle handle, std::uint64_t startOffset = 0,
                     HandleUse use = HandleUse::owned, LineRules rules = {});
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Return the rules of the file, decided from its first bytes and its header line,
  // and start reading again at the header line by them. The header line is read by
  // the CR rules; when that reading does not end with a line-ending CR (it meets the
  // end of the data or runs past 32,766 bytes) and an LF is among its first 32,767
  // kept bytes, LF ends lines too. Raises 70, 75 or 57 as readLine.
  // REQUIRES: nothing has been read yet.
  LineRules decideLineRules();
  // Reading starts again at the header line, past the mark when `rules` has one,
  // and takes the lines by `rules`.
  void startReadingBy(LineRules rules);
  const LineRules& lineRules() const { return rules_; }

  // Replace `line` with the next line, without its line end. Raises run-time error
  // 62 when no byte is left, 5 (placed at `lineNumber`) when the line would exceed
  // 32,766 bytes, and 70, 75 or 57 when the platform's read fails.
  void readLine(std::string& line, std::uint64_t lineNumber = 0);
  // Return true when the next readLine would find no byte at all.
  bool atEndOfFile();
  // Take the next byte of the data before the line rules see it (a NUL too); false,
  // taking nothing, at the end of the data.
  bool readByte(unsigned char& byte) { return nextByte(byte); }

  // For block scanners that take whole lines at a time: the bytes read but not yet
  // handed out, raw (a byte 26 among them is not yet seen as the end). The byte
  // before the first and the 64 bytes after the last may be read; they mean nothing.
  std::span<const unsigned char> window() const {
    return {buffer_.get() + position_, count_ - position_};
  }
  // Reading starts again at `offset`, which must be the first byte of a line, as if
  // the reader had just been made there.
  void restartAt(std::uint64_t offset);
  // Hands out the first `count` bytes of the window, taken by the caller.
  void consume(std::size_t count) { position_ += count; }
  // Reads the next block behind the window, whose bytes stay in view in front of
  // it. Return false, changing nothing, when the window is too long to keep
  // (longer than a line can be) or the data has ended; raises 70 or 75 as readLine.
  bool extendWindow();

  // The offset of the next byte readLine would look at, and whether the data may go
  // on past it.
  std::uint64_t nextOffset() const { return fileOffset_ - (count_ - position_); }
  bool morePending() const { return morePending_; }
  platform::FileHandle handle() const { return handle_; }
  // Closes the file; raises 70, 75 or 57 when the platform's close fails.
  void close();

 private:
  enum class LineEnding { noByte, lineEnd, dataEnd, tooLong };
  // Collects the next line into `line`; one byte more than a line can hold when it
  // is too long.
  LineEnding collectLine(std::string& line, bool lfEndsLines);
  bool startsWithByteOrderMark();
  std::size_t readAt(std::size_t destination);
  bool refill();
  bool nextByte(unsigned char& byte);
  void putBack() { --position_; }

  // The file's bytes that the block at the buffer's block start holds.
  struct HeldBlock {
    std::uint64_t offset;
    std::size_t bytes;
  };

  platform::FileHandle handle_;
  HandleUse use_;
  std::unique_ptr<unsigned char[], void (*)(void*)> buffer_;
  std::size_t count_ = 0;
  std::size_t position_ = 0;
  std::uint64_t fileOffset_;
  bool morePending_ = true;
  LineRules rules_;
  std::optional<HeldBlock> heldBlock_;
};

}  // namespace darvelo
