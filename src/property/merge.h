// Joins pages of one kind, so that their curves can be selected and summed together.
#pragma once

#include <vector>

#include "property/property_book.h"

namespace osprey {

// The other pages of the selected page's type and energy range. Throws when there is none.
std::vector<int> MergeCandidates(const PropertyBook& book);

struct MergeOptions {
  int target = 0;
  bool relativeToFermi = false;  // shifts both pages so that their Fermi levels lie at 0
  bool makeNewTab = true;        // otherwise the selected page is appended to the target
};

MergeOptions DefaultMergeOptions(const PropertyBook& book);

// Merges the selected page with the target. For a DOSCAR page it joins all DOSCAR pages but the first, which holds the
// total, with their Fermi levels aligned; the options are not used then.
void MergeSelectedPage(PropertyBook& book, const MergeOptions& options, const PreferenceSet& preferences);

// Appends one page's data to another's, both relative to their Fermi levels. The source stays as it is.
void MergeProperties(PropertyBook& book, int sourceIndex, int targetIndex);

}  // namespace osprey
