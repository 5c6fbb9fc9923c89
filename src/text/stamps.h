// The date and time stamps of the report: "MM-DD-YYYY" and "HH:MM:SS" rounded to the
// nearest second, the hour not wrapped (23:59:59.50 gives "24:00:00").
#pragma once

#include <string>

#include "platform/platform.h"

namespace darvelo {

std::string dateStamp(const platform::LocalTime& now);
std::string timeStamp(const platform::LocalTime& now);

}  // namespace darvelo
