// The entries of the property window's "Export as..." choice.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/files.h"
#include "plot/plot.h"
#include "preferences/preference_set.h"

class wxWindow;

namespace osprey {

std::vector<std::string> ExportChoices();

// Asks for the file names and writes the files. The first entry is the choice's caption and does nothing.
void PrintProperty(wxWindow* parent, int choice, std::span<const Plot> plots, const PreferenceSet& preferences);

// All the plots in one image.
void ExportJpeg(std::span<const Plot> plots, const Path& path, int scale = 1);

}  // namespace osprey
