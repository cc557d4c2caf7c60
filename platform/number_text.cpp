// Number parsers of typed text: decimal and whole number, digit by digit.
#include "number_text.h"

// Turns typed text into a double in one pass, writing the caller's value only after the last
// character is accepted. For "12.5" the result goes 1, 12, then 12 + 5 * 0.1 = 12.5; a lone "."
// gives 0.
bool ParseDecimal(const std::string& text, double& value) {
    double result = 0.0, weight = 0.1;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point) {
                result += (c - '0') * weight;
                weight *= 0.1;
            } else {
                result = result * 10.0 + (c - '0');
            }
        } else {
            return false;
        }
    }
    value = result;
    return true;
}

// Accumulating in a double means long input cannot wrap round, though beyond 2^53 the lowest
// digits are no longer exact.
bool ParseWholeNumber(const std::string& text, double& value) {
    double result = 0.0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10.0 + (c - '0');
    }
    value = result;
    return true;
}
