// Number parsers of typed text, shared by every dialog field that takes a
// number: a decimal (digits with at most one point) and a whole number
// (digits only). Neither accepts a sign, a space or an exponent.
#pragma once

#include <string>

// Digits before the point accumulate as value * 10 + digit; each digit after
// it adds digit * w, with w starting at 0.1 and multiplied by 0.1 after each
// digit. An empty text is 0. False for any other character or a second point
// (value is then left as it was).
bool ParseDecimal(const std::string& text, double& value);

// Digits only, accumulated as value * 10 + digit; an empty text is 0. False
// for any other character (value is then left as it was).
bool ParseWholeNumber(const std::string& text, double& value);
