#include "files/table_sample.h"

namespace darvelo {

std::string readTableSample(InputFile& input, std::size_t limit) {
  input.decideLineRules();
  std::string sample;
  unsigned char byte;
  while (sample.size() < limit && input.readByte(byte)) sample.push_back(static_cast<char>(byte));
  return sample;
}

}  // namespace darvelo
