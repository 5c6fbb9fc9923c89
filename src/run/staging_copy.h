// Stages the table file named on the command line, or standard input, as the work
// input file: the program copies it itself, into a temporary file of the current
// directory that replaces the work input file only when complete. No command
// interpreter is run.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace darvelo {

// The source of a work input file made as a clone. Until the source changes, its
// bytes are the work input file's, and they are usually in memory while the clone's
// are not yet. Empty when the work input file was copied or left as it was.
class ClonedSource {
 public:
  ClonedSource() = default;
  ClonedSource(platform::FileHandle handle, const platform::FileVersion& version)
      : handle_(handle), version_(version) {}
  ClonedSource(ClonedSource&& other) noexcept { *this = std::move(other); }
  ClonedSource& operator=(ClonedSource&& other) noexcept;
  ~ClonedSource();

  bool present() const { return handle_ != platform::invalidHandle; }
  platform::FileHandle handle() const { return handle_; }
  // True while the source is as it was when it was cloned.
  bool unchanged() const;

 private:
  platform::FileHandle handle_ = platform::invalidHandle;
  platform::FileVersion version_;
};

// Copies `source`, the name as the user typed it, over the work input file
// `workInputName` (found case-blind, its spelling kept). Nothing is copied when both
// name the same file. Raises 52 for a name the platform refuses as too long, the open
// codes (53, 76, 75, 70, 57) for the source, 75, 70 or 67 when
// the temporary file cannot be made, 61, 70, 75 or 57 for the copy, and the break request;
// the work input file is then as it was, and no temporary file is left. Where the
// file system clones files, the work input file is a clone, and its source is
// returned.
ClonedSource stageWorkInput(std::string_view source, std::string_view workInputName);

// Copies standard input, to its end, over the work input file as stageWorkInput copies
// a table. Raises 75, 70 or 67 when the temporary file cannot be made, 61, 70, 75 or 57
// for the copy, and the break request (a hang-up too); the work input file is then as
// it was, and no temporary file is left.
void stageStandardInput(std::string_view workInputName);

}  // namespace darvelo
