// The one shape of every failure of the run: a code from 1 to 255 and the place that
// raised it. Thrown where the failure arises; caught only by the failure stop.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

namespace darvelo {

// Where in the work input file a failure lies, as far as the run knows it: the line
// (the header line is 1) and the column (the first is 1); 0 where it is not known.
struct TablePlace {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

class RunTimeError {
 public:
  // Code 0 marks the user's break request; every other code is a run-time error.
  static constexpr int breakRequest = 0;

  explicit RunTimeError(int code, std::source_location site = std::source_location::current())
      : code_(code), site_(site) {}
  RunTimeError(int code, TablePlace place,
               std::source_location site = std::source_location::current())
      : code_(code), place_(place), site_(site) {}

  int code() const { return code_; }
  const TablePlace& place() const { return place_; }
  bool isBreak() const { return code_ == breakRequest; }
  // The two halves of the failure location: the raising file and line.
  std::uint16_t moduleAddress() const;
  std::uint16_t stepAddress() const { return static_cast<std::uint16_t>(site_.line()); }

 private:
  int code_;
  TablePlace place_;
  std::source_location site_;
};

// Return the message of a run-time error code (code page 437); codes without a row
// of their own get the message of code 255.
std::string errorMessage(int code);

}  // namespace darvelo
