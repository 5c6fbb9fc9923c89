// The lines of a detection sample as the line reader reads the work input file
// (line_rules.h), so that detection counts what the run then reads: CR LF or CR ends a
// line, an LF alone too under LF line ends; NUL bytes are dropped; byte 26 ends the data;
// reading stops before a line over 32,766 bytes, which the run refuses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/dialect.h"

namespace darvelo {

struct SampleLines {
  std::vector<std::string> lines;
  bool lastCut = false;  // the last line may go on past the sample
};

// Return the first `maxLines` lines of `sample`; `cut` says the table goes on past it.
SampleLines splitSampleLines(std::string_view sample, bool lfEndsLines, bool cut,
                             std::size_t maxLines);
// Return whether an LF alone ends lines as the run without quotes decides it: the first
// line, read by the CR rules, does not end with a CR and holds an LF.
bool plainLfEndsLines(std::string_view sample);
// Return whether an LF alone ends lines as a run reading `dialect`'s quotes without
// skipped lines decides it: by the first line end outside quote marks, else as above.
bool quotedLfEndsLines(std::string_view sample, const Dialect& dialect);

}  // namespace darvelo
