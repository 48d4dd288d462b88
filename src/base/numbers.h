// Text to numbers, in any locale. "D" marks an exponent like "E". These are for data files, where a garbled number must
// not pass as 0; what people type, script or set is read by base/typed_numbers.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace osprey {

// The whole text, white space aside, must be one finite number. Fortran's "0.3456-101" is 0.3456e-101.
std::optional<int> ParseInt(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// The refusal of a text in a data file that is no number: `The energy "1.2.3" is not a number`, or without `what`
// `"1.2.3" is not a number` ("is not a whole number" when `whole`).
std::string NumberRefusal(std::string_view what, std::string_view text, bool whole = false);

// As ParseInt and ParseDouble, but throw an Error with that refusal. A reader that stands on a line reads with
// base/line_numbers.h instead, which names the file and the line; these are for text without lines, such as an XML
// element's.
int RequireInt(std::string_view text, std::string_view what = {});
double RequireDouble(std::string_view text, std::string_view what = {});
// Every word of the text, each of which must be a number.
std::vector<double> RequireDoubles(std::string_view text, std::string_view what = {});

// Read the number that begins at `first`, as std::from_chars does, and return where it ends; `first` when there is
// none.
const char* ScanInt(const char* first, const char* last, int& value);
const char* ScanDouble(const char* first, const char* last, double& value);

}  // namespace osprey
