/*
 * Reads a file through one 256 KB buffer and cuts it into lines. nextByte hands out single bytes,
 * refills the buffer when it is used up and ends the data for good at the end-of-data byte.
 * readLine takes control bytes through nextByte and copies the ordinary bytes between them
 * straight from the buffer.
 */
#include "textio/input_file.h"

#include "textio/file_faults.h"
#include "textio/run_time_error.h"

namespace darvelo {
namespace {

constexpr std::size_t bufferSize = std::size_t{1} << 18;
constexpr std::size_t bufferAlignment = 64;
constexpr unsigned char cr = 13, lf = 10, nul = 0;

unsigned char* allocateBuffer() {
  void* memory = platform::allocateAligned(bufferSize, bufferAlignment);
  if (memory == nullptr) throw RunTimeError(7);
  return static_cast<unsigned char*>(memory);
}

// Bytes that end a run of ordinary line bytes.
bool isLineControl(unsigned char byte) {
  return byte == cr || byte == lf || byte == nul || byte == endOfDataByte;
}

}  // namespace

InputFile::InputFile(platform::FileHandle handle)
    : handle_(handle), buffer_(allocateBuffer(), platform::freeAligned) {}

InputFile::~InputFile() {
  if (handle_ != platform::invalidHandle) platform::closeFile(handle_);
}

void InputFile::close() {
  const platform::FileHandle handle = handle_;
  // Cleared before the close, so the destructor does not close the handle again when this raises.
  handle_ = platform::invalidHandle;
  const platform::Fault fault = platform::closeFile(handle);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
}

bool InputFile::refill() {
  std::size_t got = 0;
  const platform::Fault fault = platform::readBlock(handle_, buffer_.get(), bufferSize, got);
  if (fault != platform::Fault::none) throw RunTimeError(transferCode(fault));
  // Counts the bytes fetched, so it marks the end of the buffer, not the next unread byte.
  fileOffset_ += got;
  count_ = got;
  position_ = 0;
  if (got == 0) morePending_ = false;
  return got > 0;
}

bool InputFile::nextByte(unsigned char& byte) {
  if (!morePending_) return false;
  if (position_ == count_ && !refill()) return false;
  byte = buffer_[position_++];
  if (byte == endOfDataByte) {
    putBack();
    morePending_ = false;
    return false;
  }
  return true;
}

void InputFile::readLine(std::string& line) {
  line.clear();
  unsigned char byte;
  if (!nextByte(byte)) throw RunTimeError(62);
  bool lastCollectedIsLf = false;
  for (;;) {
    // A CR right after a collected LF is data: a, LF, CR, b, CR, LF gives one line of a, LF, CR,
    // b. A NUL between LF and CR is dropped and does not change this.
    if (byte == cr && !lastCollectedIsLf) {
      // An LF after the CR is used up with it; any other byte starts the next line.
      if (nextByte(byte) && byte != lf) putBack();
      return;
    }
    if (byte != nul) {
      if (line.size() == maxLineLength) throw RunTimeError(5);
      line.push_back(static_cast<char>(byte));
      lastCollectedIsLf = byte == lf;
    }
    // Ordinary bytes up to the next control byte go over in one piece.
    const unsigned char* run = buffer_.get() + position_;
    const unsigned char* end = buffer_.get() + count_;
    const unsigned char* stop = run;
    while (stop < end && !isLineControl(*stop)) ++stop;
    if (stop > run) {
      const std::size_t length = static_cast<std::size_t>(stop - run);
      if (line.size() + length > maxLineLength) throw RunTimeError(5);
      line.append(reinterpret_cast<const char*>(run), length);
      position_ += length;
      // Cleared only when bytes were copied, since an empty run may stand between an LF and its
      // CR.
      lastCollectedIsLf = false;
    }
    // Data that ends without a CR still completes its last line.
    if (!nextByte(byte)) return;
  }
}

bool InputFile::atEndOfFile() {
  unsigned char byte;
  if (!nextByte(byte)) return true;
  putBack();
  return false;
}

}  // namespace darvelo
