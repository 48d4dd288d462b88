// Numbers that people type into a field, a script line or a settings line. The whole text must read: "2*0.05",
// "0.5abc" and "4x" are no numbers, and what is no number is refused rather than taken as 0 or in part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace osprey {

// One finite number, or two or more joined by "+", "-" and "/" with "/" binding first, such as "1/3" or "0.5-1/3".
// "," may stand for the decimal point, and "D" marks an exponent like "E". A division by zero gives none.
std::optional<double> ReadTypedNumber(std::string_view text);

// A whole number within the range of an int, decimal or with a "0x" prefix.
std::optional<int> ReadTypedInteger(std::string_view text);

// The message for a text that is no number: `what: "text" is not a number.` (or "is not a whole number"), worded as
// NumberRefusal in base/numbers.h words it for a data file.
std::string NotANumberMessage(std::string_view what, std::string_view text, bool whole = false);

// As above, but throw an Error with that message.
double RequireTypedNumber(std::string_view text, std::string_view what);
int RequireTypedInteger(std::string_view text, std::string_view what);

}  // namespace osprey
