// "defaults_pref": one "key=value" line a setting, in any order; "#" begins a comment line.
#pragma once

#include <string>

#include "base/text_file_reader.h"
#include "preferences/preference_set.h"

namespace osprey {

// Changes the settings that the lines name. Unknown keys, and choices outside their range, change nothing.
void ReadDefaults(TextFileReader& lines, PreferenceSet& set);

// The two differ in the place of one line and in empty lines.
enum class DefaultsLayout { FirstStart, Saved };

std::string FormatDefaults(const PreferenceSet& set, DefaultsLayout layout);

}  // namespace osprey
