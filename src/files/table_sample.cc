#include "files/table_sample.h"

#include <algorithm>

#include "text/line_rules.h"

namespace darvelo {

std::string readTableSample(InputFile& input, std::size_t limit) {
  input.decideLineRules();
  std::string sample;
  while (sample.size() < limit) {
    const std::span<const unsigned char> window = input.window();
    if (window.empty()) {
      if (!input.extendWindow()) break;
      continue;
    }
    const std::size_t wanted = std::min(window.size(), limit - sample.size());
    const unsigned char* const start = window.data();
    const unsigned char* const end = std::find(start, start + wanted, endOfDataByte);
    sample.append(start, end);
    if (end != start + wanted) break;
    input.consume(wanted);
  }
  return sample;
}

}  // namespace darvelo
