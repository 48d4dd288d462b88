// Text to numbers, in any locale. "D" marks an exponent like "E". These are for data files, where a garbled number must
// not pass as 0; what people type, script or set is read by base/typed_numbers.h.
#pragma once

#include <optional>
#include <string_view>

namespace osprey {

// The whole text, white space aside, must be one finite number. Fortran's "0.3456-101" is 0.3456e-101.
std::optional<int> ParseInt(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// As above, but throw an Error that quotes the text.
int RequireInt(std::string_view text);
double RequireDouble(std::string_view text);

// Read the number that begins at `first`, as std::from_chars does, and return where it ends; `first` when there is
// none.
const char* ScanInt(const char* first, const char* last, int& value);
const char* ScanDouble(const char* first, const char* last, double& value);

}  // namespace osprey
