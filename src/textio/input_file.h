// Reading a work input file by the line rules: CR LF or CR alone ends a line; an LF
// alone, and a CR right after such an LF, are data; NUL bytes are dropped; a byte 26
// or the end of the file ends the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace darvelo {

inline constexpr std::size_t maxLineLength = 32766;
inline constexpr unsigned char endOfDataByte = 26;

class InputFile {
 public:
  // Takes over an open handle; reading starts at the file's first byte.
  explicit InputFile(platform::FileHandle handle);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Replace `line` with the next line, without its line end. Raises run-time error
  // 62 when no byte is left, 5 when the line would exceed 32,766 bytes, and 70 or 75
  // when the platform's read fails.
  void readLine(std::string& line);
  // Return true when the next readLine would find no byte at all.
  bool atEndOfFile();

  // For scanners that take over the rest of the file: the offset of the next byte
  // readLine would look at, and whether the data may go on past it.
  std::uint64_t nextOffset() const { return fileOffset_ - (count_ - position_); }
  bool morePending() const { return morePending_; }
  platform::FileHandle handle() const { return handle_; }
  // Closes the file; raises 70 or 75 when the platform's close fails.
  void close();

 private:
  bool refill();
  bool nextByte(unsigned char& byte);
  void putBack() { --position_; }

  platform::FileHandle handle_;
  std::unique_ptr<unsigned char[], void (*)(void*)> buffer_;
  std::size_t count_ = 0;
  std::size_t position_ = 0;
  std::uint64_t fileOffset_ = 0;
  bool morePending_ = true;
};

}  // namespace darvelo
