#include "files/table_sample.h"

#include <algorithm>

#include "text/line_rules.h"

namespace darvelo {

TableSample readTableSample(InputFile& input, std::size_t limit, std::size_t lineLimit) {
  input.decideLineRules();
  TableSample sample;
  std::size_t crBytes = 0, lfBytes = 0;
  for (;;) {
    const std::span<const unsigned char> window = input.window();
    if (window.empty() && !input.extendWindow()) return sample;
    const unsigned char* const start = window.data();
    const unsigned char* end = start;
    const unsigned char* const last = start + std::min(window.size(), limit - sample.bytes.size());
    while (end != last && *end != endOfDataByte && crBytes < lineLimit && lfBytes < lineLimit) {
      crBytes += *end == crByte ? 1 : 0;
      lfBytes += *end == lfByte ? 1 : 0;
      ++end;
    }
    sample.bytes.append(start, end);
    input.consume(static_cast<std::size_t>(end - start));
    if (end != last || sample.bytes.size() == limit) {
      sample.cut = (end == last || *end != endOfDataByte) && !input.atEndOfFile();
      return sample;
    }
  }
}

}  // namespace darvelo
