/*
 * Formats the two report stamps from a local time the caller passes in.
 */
#include "text/stamps.h"

#include <cstdio>

namespace darvelo {

std::string dateStamp(const platform::LocalTime& now) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year % 10000);
  return text;
}

std::string timeStamp(const platform::LocalTime& now) {
  // Rounding the day's total seconds carries into minutes and hours: 09:59:59.50 gives 36000,
  // printed as 10:00:00.
  int seconds = now.hour * 3600 + now.minute * 60 + now.second + (now.hundredths >= 50 ? 1 : 0);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60,
                seconds % 60);
  return text;
}

}  // namespace darvelo
