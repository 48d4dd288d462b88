// A site of the asymmetric unit as a line of text: symbol, x, y, z and occupancy.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/atom.h"

namespace osprey {

std::vector<std::string> SiteColumns(const AtomRecord& site);

// Takes the line into `site`. A column that still reads as it was shown keeps its exact value. False for a blank
// line; throws for a line of fewer than four words and for an unknown element.
bool ReadSiteLine(std::string_view line, AtomRecord& site);

// The first site with the symbol and position of `like`, to the digits shown.
std::optional<int> FindSite(std::span<const AtomRecord> sites, const AtomRecord& like);

}  // namespace osprey
