// Writing an output file through a buffer: the file is cut to length zero when the
// buffer is first written out (or at close), so after the close it holds exactly the
// bytes written to it, whatever it held before.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace darvelo {

class OutputFile {
 public:
  // Takes over a handle open for writing; the file's contents are not touched yet.
  explicit OutputFile(platform::FileHandle handle);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends the bytes. Raises 61 on a short write (the file is closed at once and the
  // buffered bytes are lost), 70, 75 or 57 when the platform's write fails.
  void write(std::string_view bytes);
  // Writes out what is buffered and closes the file, which is closed afterwards
  // also when this raises 61, 70, 75 or 57.
  void close();

 private:
  void writeOut();

  platform::FileHandle handle_;
  std::string buffer_;
  bool truncatePending_ = true;
};

}  // namespace darvelo
