/*
 * Hands out a file's bytes from one buffer and builds lines from them. Blocks are always read to
 * the same place in the buffer, and the space in front of it takes the unread tail when a scanner
 * asks for more. `position_` and `count_` bound the unread bytes, while `fileOffset_` is the file
 * offset just after them, where the next read begins. Line reading, block scanning and restarts
 * share these three, so each must leave them in step. Buffers can be reused between files through
 * a per-thread store.
 */
#include "files/input_file.h"

#include <algorithm>

#include "failure/run_time_error.h"
#include "files/file_faults.h"

namespace darvelo {
namespace {

// The buffer: a guard, room to keep the unread end of the last block in view, the
// block that is read (aligned: reads from the page cache into an unaligned buffer
// are several times slower), and slack for scanners that read past the last byte.
constexpr std::size_t guardSize = 64;
constexpr std::size_t keepSize = std::size_t{1} << 16;
// 64 + 65,536 = 65,600, a multiple of 64, so the block itself is as aligned as the buffer.
constexpr std::size_t blockStart = guardSize + keepSize;
constexpr std::size_t slackSize = 64;
constexpr std::size_t bufferAlignment = 64;

// The buffers this thread keeps, if any. A plain pointer: a thread's own objects with
// destructors are not ended alike on every platform's threads.
thread_local KeptInputBuffers* keptBuffers = nullptr;

unsigned char* allocateBuffer() {
  unsigned char* bytes = keptBuffers ? keptBuffers->take() : nullptr;
  if (bytes == nullptr) {
    void* memory =
        platform::allocateAligned(blockStart + inputBlockSize + slackSize, bufferAlignment);
    if (memory == nullptr) throw RunTimeError(ErrorCode::outOfMemory);
    bytes = static_cast<unsigned char*>(memory);
  }
  // A reused buffer still holds another file's bytes; clearing the part before the block keeps
  // them out of a scanner's look-back.
  std::fill(bytes, bytes + blockStart, 0);
  return bytes;
}

void releaseBuffer(void* buffer) {
  if (!keptBuffers || !keptBuffers->keep(static_cast<unsigned char*>(buffer))) {
    platform::freeAligned(buffer);
  }
}

// Bytes that end a run of ordinary line bytes.
bool isLineControl(unsigned char byte) {
  return byte == crByte || byte == lfByte || byte == nulByte || byte == endOfDataByte;
}

}  // namespace

// Stores nest like a stack: the newest serves the thread and its end brings back the outer one, so
// they must end in reverse order of their making.
KeptInputBuffers::KeptInputBuffers() : outer_(keptBuffers) { keptBuffers = this; }

KeptInputBuffers::~KeptInputBuffers() {
  keptBuffers = outer_;
  for (std::size_t k = 0; k < count_; ++k) platform::freeAligned(kept_[k]);
}

unsigned char* KeptInputBuffers::take() { return count_ == 0 ? nullptr : kept_[--count_]; }

bool KeptInputBuffers::keep(unsigned char* buffer) {
  if (count_ == limit) return false;
  kept_[count_++] = buffer;
  return true;
}

InputFile::InputFile(platform::FileHandle handle, std::uint64_t startOffset, HandleUse use,
                     LineRules rules)
    : handle_(handle),
      use_(use),
      buffer_(allocateBuffer(), releaseBuffer),
      count_(blockStart),
      position_(blockStart),
      fileOffset_(startOffset),
      rules_(rules) {}

// Empties the window without touching `heldBlock_`, so that the next refill can reuse the block if
// it starts at `offset`. It also lifts an end of data met earlier.
void InputFile::restartAt(std::uint64_t offset) {
  count_ = blockStart;
  position_ = blockStart;
  fileOffset_ = offset;
  morePending_ = true;
}

InputFile::~InputFile() {
  if (handle_ != platform::invalidHandle && use_ == HandleUse::owned) platform::closeFile(handle_);
}

void InputFile::close() {
  const platform::FileHandle handle = handle_;
  // Cleared before the close, so that the destructor does not close the handle again if the close
  // raises.
  handle_ = platform::invalidHandle;
  if (use_ == HandleUse::shared) return;
  const platform::Fault fault = platform::closeFile(handle);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
}

std::size_t InputFile::readAt(std::size_t destination) {
  std::size_t got = 0;
  // Forgotten before the read, because the read overwrites the block; a failed read must not leave
  // the old offset paired with new bytes.
  heldBlock_.reset();
  const platform::Fault fault =
      platform::readBlockAt(handle_, buffer_.get() + destination, inputBlockSize, fileOffset_, got);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  if (destination == blockStart) heldBlock_ = HeldBlock{fileOffset_, got};
  fileOffset_ += got;
  return got;
}

bool InputFile::refill() {
  // Reading starts again where the block in the buffer starts (the header line read
  // once more, a table read in place from its start): the block is there already.
  const bool held = heldBlock_ && heldBlock_->offset == fileOffset_;
  const std::size_t got = held ? heldBlock_->bytes : readAt(blockStart);
  // A reused block must move the offset on as a real read would, or the next refill would deliver
  // the same bytes again.
  if (held) fileOffset_ += got;
  count_ = blockStart + got;
  position_ = blockStart;
  if (got == 0) morePending_ = false;
  return got > 0;
}

bool InputFile::extendWindow() {
  const std::size_t kept = count_ - position_;
  if (!morePending_ || kept > keepSize) return false;
  unsigned char* const bytes = buffer_.get();
  // Moves the unread tail to end exactly where the next block begins: 100 bytes go to 65,500
  // through 65,599 and the block follows at 65,600, so a line across the border lies in one piece.
  std::copy(bytes + position_, bytes + count_, bytes + blockStart - kept);
  position_ = blockStart - kept;
  count_ = blockStart;
  const std::size_t got = readAt(blockStart);
  count_ += got;
  return got > 0;
}

bool InputFile::nextByte(unsigned char& byte) {
  if (!morePending_) return false;
  if (position_ == count_ && !refill()) return false;
  byte = buffer_[position_++];
  // The end-of-data byte is put back and never handed out. Clearing `morePending_` makes the end
  // last until a restart, even if more bytes follow in the file.
  if (byte == endOfDataByte) {
    putBack();
    morePending_ = false;
    return false;
  }
  return true;
}

bool InputFile::startsWithByteOrderMark() {
  restartAt(0);
  refill();
  const std::span<const unsigned char> start = window();
  return start.size() >= std::size(byteOrderMarkBytes) &&
         std::equal(std::begin(byteOrderMarkBytes), std::end(byteOrderMarkBytes), start.begin());
}

void InputFile::startReadingBy(LineRules rules) {
  rules_ = rules;
  restartAt(rules.byteOrderMark ? std::size(byteOrderMarkBytes) : 0);
}

// The file is read up to three times from the front, but restarts usually cost no read: without a
// mark, the block at offset 0 serves again each time. With a mark, the reading starts past it, so
// that block no longer fits and one more read is made.
LineRules InputFile::decideLineRules() {
  LineRules rules{.byteOrderMark = startsWithByteOrderMark()};
  startReadingBy(rules);
  std::string header;
  const LineEnding ending = collectLine(header, false);
  rules.lfEndsLines =
      ending != LineEnding::lineEnd && header.find(static_cast<char>(lfByte)) != std::string::npos;
  startReadingBy(rules);
  return rules;
}

InputFile::LineEnding InputFile::collectLine(std::string& line, bool lfEndsLines) {
  line.clear();
  unsigned char byte;
  if (!nextByte(byte)) return LineEnding::noByte;
  bool lastCollectedIsLf = false;
  for (;;) {
    // Under the CR rules a CR right after a collected LF is data, so LF CR CR keeps the first CR
    // and ends the line at the second. A NUL between LF and CR changes nothing, as it is dropped
    // without resetting the flag.
    if (byte == crByte && (lfEndsLines || !lastCollectedIsLf)) {
      // An LF after the CR belongs to the same line end; any other byte starts the next line and
      // goes back.
      if (nextByte(byte) && byte != lfByte) putBack();
      return LineEnding::lineEnd;
    }
    if (byte == lfByte && lfEndsLines) return LineEnding::lineEnd;
    if (byte != nulByte) {
      line.push_back(static_cast<char>(byte));
      if (line.size() > maxLineLength) return LineEnding::tooLong;
      lastCollectedIsLf = byte == lfByte;
    }
    // Ordinary bytes up to the next control byte go over in one piece.
    const unsigned char* run = buffer_.get() + position_;
    const unsigned char* end = buffer_.get() + count_;
    const unsigned char* stop = run;
    while (stop < end && !isLineControl(*stop)) ++stop;
    if (stop > run) {
      // Capped at one byte over the limit: enough to prove the line too long without copying the
      // rest of the run.
      const std::size_t length =
          std::min(static_cast<std::size_t>(stop - run), maxLineLength + 1 - line.size());
      line.append(reinterpret_cast<const char*>(run), length);
      position_ += length;
      if (line.size() > maxLineLength) return LineEnding::tooLong;
      lastCollectedIsLf = false;
    }
    // Data that stops without a line end still makes a line; only a call that finds no byte at all
    // returns `noByte`.
    if (!nextByte(byte)) return LineEnding::dataEnd;
  }
}

void InputFile::readLine(std::string& line, std::uint64_t lineNumber) {
  switch (collectLine(line, rules_.lfEndsLines)) {
    case LineEnding::noByte: throw RunTimeError(ErrorCode::inputPastEnd);
    case LineEnding::tooLong:
      throw RunTimeError(ErrorCode::invalidFunctionCall, TablePlace{lineNumber, 0});
    case LineEnding::lineEnd:
    case LineEnding::dataEnd: return;
  }
}

bool InputFile::atEndOfFile() {
  unsigned char byte;
  if (!nextByte(byte)) return true;
  putBack();
  return false;
}

}  // namespace darvelo
