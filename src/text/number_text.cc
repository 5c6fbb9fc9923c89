/*
 * Writes a double by way of at most seven decimal digits and a power of ten, and right-aligns
 * counts in fixed fields. Rounding comes first and both forms are built from its result, so the
 * choice of form depends on the rounded digits.
 */
#include "text/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace darvelo {
namespace {

constexpr int significantDigits = 7;

struct Decimal {
  std::string digits;  // without trailing zeros, at most seven
  int exponent;        // value = digits * 10^exponent
};

// Round to 16 significant digits first, then to seven by the eighth digit alone.
Decimal decimalOf(double magnitude) {
  char buffer[40];
  // A finite value prints as one digit, the point, 15 digits and "e", so the exponent with its
  // sign starts at offset 18.
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  std::string digits{buffer[0]};
  digits.append(buffer + 2, 15);
  int pointExponent = std::atoi(buffer + 18);
  const bool roundUp = digits[significantDigits] >= '5';
  digits.resize(significantDigits);
  if (roundUp) {
    int k = significantDigits - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      // All seven digits were 9 and are now 0: 99999995 becomes 1000000 with the exponent one
      // higher.
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++pointExponent;
    }
  }
  // 1200 leaves "12" with exponent 2. The first digit is not 0, so at least one digit stays.
  digits.erase(digits.find_last_not_of('0') + 1);
  const int count = static_cast<int>(digits.size());
  return {digits, pointExponent - (count - 1)};
}

std::string plainForm(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  // The count of digits before the point: "125" with exponent -1 has 2 and gives 12.5; "5" with
  // exponent -2 has -1 and gives .05.
  const int whole = n + d.exponent;
  std::string text;
  if (whole <= 0) {
    text.push_back('.');
    text.append(static_cast<std::size_t>(-whole), '0');
    text.append(d.digits);
  } else if (d.exponent >= 0) {
    text.append(d.digits);
    text.append(static_cast<std::size_t>(d.exponent), '0');
  } else {
    text.append(d.digits, 0, static_cast<std::size_t>(whole));
    text.push_back('.');
    text.append(d.digits, static_cast<std::size_t>(whole));
  }
  return text;
}

std::string exponentForm(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  const int x = d.exponent + n - 1;
  std::string text = d.digits.substr(0, 1);
  if (n > 1) {
    text.push_back('.');
    text.append(d.digits, 1);
  }
  char power[16];
  std::snprintf(power, sizeof power, "E%c%02d", x < 0 ? '-' : '+', std::abs(x));
  return text + power;
}

}  // namespace

std::string numberText(double value) {
  std::string text(1, value < 0 ? '-' : ' ');
  const double magnitude = std::fabs(value);
  // Zero has no digit that the trimming would keep, so it is answered here.
  if (magnitude == 0) return text + '0';
  const Decimal d = decimalOf(magnitude);
  const int n = static_cast<int>(d.digits.size());
  // 1234567 is plain, but 10000000 would need eight places and becomes 1E+07.
  const bool plain =
      std::abs(d.exponent) <= significantDigits && n + d.exponent <= significantDigits;
  text.append(plain ? plainForm(d) : exponentForm(d));
  return text;
}

std::string formatField(std::uint64_t value, FieldPattern pattern) {
  const std::string digits = std::to_string(value);
  const auto places = static_cast<std::size_t>(pattern.places);
  std::string field;
  if (digits.size() <= places)
    field.append(places - digits.size(), ' ');
  else
    field.push_back('%');
  field.append(digits);
  field.append(pattern.after);
  return field;
}

}  // namespace darvelo
