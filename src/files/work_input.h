// The work input file as the run's passes read it: the file itself, or, for a table
// written in UTF-16, its transcoding into UTF-8 (utf16_text.h). The transcoding is kept
// in a file of the current folder that no name reaches and that vanishes with the run
// however it ends, so that DARVELO.INP stays the byte copy and nothing else is left.
// A table read in place is its own work input: then the name is the table's path.
#pragma once

#include <optional>
#include <string>

#include "files/channel_table.h"
#include "files/work_files.h"
#include "platform/platform.h"
#include "text/utf16_text.h"

namespace darvelo {

// When the work input file is read through its UTF-8 transcoding.
enum class Utf16Reading {
  whenMarked,  // it starts with a UTF-16 byte order mark (--auto)
  always,      // it is UTF-16, with or without a mark (--code-page=utf-16)
};

// Whether the work input's name is looked up as the run looks up names, or is a path
// that the look-up found already (a table read in place).
enum class InputName { spelled, found };

class WorkInput {
 public:
  explicit WorkInput(std::string name = std::string(workInputName),
                     InputName kind = InputName::spelled)
      : name_(std::move(name)), kind_(kind) {}
  ~WorkInput();
  WorkInput(const WorkInput&) = delete;
  WorkInput& operator=(const WorkInput&) = delete;

  // Reads the work input file, opened on `channel` during the call, through its
  // transcoding when `reading` asks for it; return true when it does. Raises the open
  // codes of ChannelTable::openInput, 75, 70 or 67 when the transcoding's file cannot
  // be made, 61, 70, 75 or 57 for its reads and writes, and the break request.
  bool readAsUtf16(ChannelTable& channels, int channel, Utf16Reading reading);
  bool transcoded() const { return transcoding_ != platform::invalidHandle; }
  // The byte order that the mark of a table read through its transcoding named; none
  // for a table read as bytes or one without a mark.
  std::optional<Utf16Order> utf16Mark() const { return utf16Mark_; }
  // Opens the input on `channel`, from its first byte: for the passes, the detection's
  // sample and the hints. Raises what ChannelTable::openInput raises.
  void openOn(ChannelTable& channels, int channel) const;
  const std::string& name() const { return name_; }

 private:
  // Opens the file itself on `channel`.
  void openFile(ChannelTable& channels, int channel) const;

  std::string name_;
  InputName kind_;
  platform::FileHandle transcoding_ = platform::invalidHandle;
  std::optional<Utf16Order> utf16Mark_;
};

}  // namespace darvelo
