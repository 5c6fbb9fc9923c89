// The one shape of every failure of the run: a code from 1 to 255 and the place that
// raised it. Thrown where the failure arises; caught only by the failure stop.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

namespace darvelo {

class RunTimeError {
 public:
  // Code 0 marks the user's break request; every other code is a run-time error.
  static constexpr int breakRequest = 0;

  explicit RunTimeError(int code, std::source_location site = std::source_location::current())
      : code_(code), site_(site) {}

  int code() const { return code_; }
  bool isBreak() const { return code_ == breakRequest; }
  // The two halves of the failure location: the raising file and line.
  std::uint16_t moduleAddress() const;
  std::uint16_t stepAddress() const { return static_cast<std::uint16_t>(site_.line()); }

 private:
  int code_;
  std::source_location site_;
};

// Return the message of a run-time error code (code page 437); codes without a row
// of their own get the message of code 255.
std::string errorMessage(int code);

}  // namespace darvelo
