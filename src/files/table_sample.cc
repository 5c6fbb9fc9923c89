/*
 * Copies the input's windows one after another into a sample, stopping at the limit, at a byte 26
 * or when no more bytes come.
 */
#include "files/table_sample.h"

#include <algorithm>
#include <cstring>

#include "text/line_rules.h"

namespace darvelo {

TableSample readTableSample(InputFile& input, std::size_t limit) {
  input.decideLineRules();
  TableSample sample;
  sample.bytes.reserve(limit);
  for (;;) {
    // Taken anew each round: after extendWindow succeeds on an empty window, this round copies
    // nothing and the next looks again.
    const std::span<const unsigned char> window = input.window();
    if (window.empty() && !input.extendWindow()) return sample;
    const unsigned char* const start = window.data();
    // With a limit of 100 and 90 bytes held, only 10 bytes of a 64-byte window are searched.
    const unsigned char* const last = start + std::min(window.size(), limit - sample.bytes.size());
    const void* const stop =
        std::memchr(start, endOfDataByte, static_cast<std::size_t>(last - start));
    const unsigned char* const end = stop ? static_cast<const unsigned char*>(stop) : last;
    sample.bytes.append(start, end);
    input.consume(static_cast<std::size_t>(end - start));
    if (end != last) return sample;  // a byte 26 ends the data
    if (sample.bytes.size() == limit) {
      sample.cut = !input.atEndOfFile();
      return sample;
    }
  }
}

}  // namespace darvelo
