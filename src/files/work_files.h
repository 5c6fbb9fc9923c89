// The run's four fixed files in the current folder, and the channel each is open on.
#pragma once

#include <string_view>

namespace darvelo {

inline constexpr std::string_view workInputName = "DARVELO.INP";
inline constexpr std::string_view reportName = "DARVELO.OUT";
inline constexpr std::string_view statisticsName = "DARVELO.STA";
inline constexpr std::string_view listName = "darvelo.lis";

inline constexpr int inputChannel = 1;
inline constexpr int reportChannel = 2;
inline constexpr int listChannel = 3;
inline constexpr int statisticsChannel = 4;

}  // namespace darvelo
