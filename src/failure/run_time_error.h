// The one shape of every failure of the run: a code from 1 to 255 and the place that
// raised it. Thrown where the failure arises; caught only by the failure stop.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

namespace darvelo {

// The codes the run raises, named for their messages; the number is the exit status
// and the code in the failure report. 0 marks the user's break request.
enum class ErrorCode : int {
  breakRequest = 0,
  invalidFunctionCall = 5,  // a text or line past its length limit
  overflow = 6,
  outOfMemory = 7,
  indexOutOfRange = 9,  // more header fields than a table may have, or a value past them
  divisionByZero = 11,
  incompatibleTypes = 13,
  outOfTextSpace = 14,  // memory that runs out while the run works
  deviceRunTimeError = 24,
  deviceError = 25,
  outOfPaper = 27,
  badFileNameOrNumber = 52,
  fileNotFound = 53,
  badFileMode = 54,
  fileAlreadyOpen = 55,
  deviceIoError = 57,
  diskFull = 61,
  inputPastEnd = 62,
  tooManyFiles = 67,
  deviceUnavailable = 68,
  accessDenied = 70,
  diskNotReady = 71,
  mediumError = 72,
  pathFileAccessError = 75,
  pathNotFound = 76,
  unprintable = 255,
};

constexpr int number(ErrorCode code) { return static_cast<int>(code); }

// Where in the work input file a failure lies, as far as the run knows it: the line
// (the header line is 1) and the column (the first is 1); 0 where it is not known.
struct TablePlace {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

class RunTimeError {
 public:
  explicit RunTimeError(ErrorCode code, std::source_location site = std::source_location::current())
      : code_(code), site_(site) {}
  RunTimeError(ErrorCode code, TablePlace place,
               std::source_location site = std::source_location::current())
      : code_(code), place_(place), site_(site) {}

  ErrorCode code() const { return code_; }
  const TablePlace& place() const { return place_; }
  bool isBreak() const { return code_ == ErrorCode::breakRequest; }
  // The two halves of the failure location: a hash of the raising file's name, and
  // the raising line.
  std::uint16_t fileHash() const;
  std::uint16_t lineNumber() const { return static_cast<std::uint16_t>(site_.line()); }

 private:
  ErrorCode code_;
  TablePlace place_;
  std::source_location site_;
};

// Return the message of a run-time error code (code page 437); codes without a row
// of their own get the message of code 255.
std::string errorMessage(ErrorCode code);

}  // namespace darvelo
