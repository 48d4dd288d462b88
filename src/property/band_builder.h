// The curves of one slot of a band page: one for every band and spin, with energies in the unit of the data.
#pragma once

#include <vector>

#include "model/property_item.h"
#include "plot/plot.h"
#include "property/page_settings.h"

namespace osprey {

// The selected segments one after the other. `specialPoints` is replaced by the names of their ends.
std::vector<PlotCurve> BuildBands(const PropertyRecord& record, const PageSettings& settings, const SlotSettings& slot,
                                  std::vector<PlotLabel>& specialPoints);

// The selected projections one after the other.
std::vector<PlotCurve> BuildFatBands(const PropertyRecord& record, const SlotSettings& slot);

// Weighted by the sum over the selected pairs of orbitals.
std::vector<PlotCurve> BuildKspaceCohpBands(const PropertyRecord& record, const SlotSettings& slot);

// Whether an atom, counted from 1, has clearly more than its share of an orbital of kProjectionNames.
bool TestAtomOrbitalWeight(const BandWeights& weights, int kIndex, int band, int spin, int atom, int orbital);

}  // namespace osprey
