/*
 * Checks the text that dateStamp and timeStamp make of a local time, whose fields are given from
 * the year down to the hundredths.
 */
#include "text/stamps.h"

#include <gtest/gtest.h>

namespace darvelo {
namespace {

TEST(Stamps, DateIsMonthDayYearWithLeadingZeros) {
  EXPECT_EQ(dateStamp({2007, 8, 3, 14, 5, 9, 0}), "08-03-2007");
  EXPECT_EQ(dateStamp({1999, 12, 31, 23, 59, 59, 99}), "12-31-1999");
  EXPECT_EQ(dateStamp({987, 1, 1, 0, 0, 0, 0}), "01-01-0987");
}

// The time rounds to the nearest second and carries into minutes and hours; the
// hour is not wrapped.
TEST(Stamps, TimeRoundsToTheNearestSecond) {
  // From 50 hundredths up the second advances, so 9:59:59.99 carries through both lower fields to
  // 10:00:00, while 49 hundredths are dropped.
  const struct {
    int hour, minute, second, hundredths;
    std::string_view stamp;
  } cases[] = {
      {0, 0, 0, 0, "00:00:00"},     {0, 0, 0, 49, "00:00:00"},    {0, 0, 0, 50, "00:00:01"},
      {14, 5, 9, 0, "14:05:09"},    {12, 0, 59, 49, "12:00:59"},  {12, 0, 59, 50, "12:01:00"},
      {9, 59, 59, 99, "10:00:00"},  {23, 59, 59, 49, "23:59:59"}, {23, 59, 59, 50, "24:00:00"},
      {23, 59, 59, 75, "24:00:00"},
  };
  for (const auto& c : cases) {
    const platform::LocalTime now{2007, 8, 3, c.hour, c.minute, c.second, c.hundredths};
    EXPECT_EQ(timeStamp(now), c.stamp)
        << c.hour << ":" << c.minute << ":" << c.second << "." << c.hundredths;
    // The date takes no part in the carry: even where the time reads 24:00:00, the day stays the
    // 3rd.
    EXPECT_EQ(dateStamp(now), "08-03-2007");
  }
}

}  // namespace
}  // namespace darvelo
