// What the readers of property files share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_numbers.h"
#include "base/tokens.h"
#include "readers/properties/property_readers.h"

namespace osprey {

// Every report of a file that cannot be read begins so.
inline constexpr std::string_view kCorruptFile = "Corrupt File?\nAborting!";

// Whether the title, the current line, says that the energies count from the Fermi level. A title that begins to say
// where they count from ("... by LOBSTER. Energy is shifted ...") and is cut short before it says so is refused: read
// as it stands, every energy would lose the shift.
bool CountsFromFermiLevel(const TextFileReader& lines);

// A count from a header, which must be at least 1.
int RequireCount(const TextFileReader& lines, int count, std::string_view what);
// The product of the counts; none when it is too large to count, or a count is negative.
std::optional<std::int64_t> ProductOf(std::span<const int> counts);
// "999 x 3 x 2".
std::string CountsText(std::span<const int> counts);
// Fails unless the rest of the file has room for as many numbers as the product of the counts.
void CheckRoomFor(const TextFileReader& lines, std::initializer_list<int> counts, std::string_view what);

// The problem with the file's name and the current line before it, unless it names its place already.
std::string Placed(const TextFileReader& lines, const Error& problem);
// The same for a problem that the reader itself words.
std::string Placed(const TextFileReader& lines, std::string_view problem);

// Fails when the energy does not rise above the one before: a row that is repeated or out of place.
void RequireRising(const TextFileReader& lines, std::span<const double> energies);
// Fails when another row of numbers follows a table of the `count` rows that a header announced.
void RequireNoFurtherRow(TextFileReader& lines, std::int64_t count);

// Adds the numbers of the following lines until `numbers` has `count`, which must end a line.
void ReadNumbers(TextFileReader& lines, std::size_t count, std::vector<double>& numbers, std::string_view what);

// For the status line; empty when the mean step of the energies, in eV, is fine enough.
std::string SpacingWarning(double step, std::string_view fileWord);

// Takes the window from the data. Throws when they hold no point.
PropertyItems OnlyItem(PropertyItem item);

}  // namespace osprey
