// GULP inputs (.gin) and outputs, and the BIOSYM car/arc files that GULP and others write.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/reader_context.h"

namespace osprey {

void ReadGinFile(ReaderContext& context);
void ReadGulpOutput(ReaderContext& context);
void ReadCarFile(ReaderContext& context);

// A line of an atom block: "label [core|shel] x y z [charge [occupancy ...]]", in an input or an output. A "*" after a
// number (a variable coordinate in an output) is skipped.
struct GulpSite {
  std::string label;
  AtomKind kind = AtomKind::Core;
  Vector3 position;  // fractional or Cartesian, as the block says
  std::optional<double> charge;
  double occupancy = 1;
  bool hasOccupancy = false;  // whether the line gives one
  std::string garbled;        // the word where the charge, the occupancy or the radius belongs, when it is none
};

// The kind that a core/shell word names: "core", "c", "shel", "s" and the breathing "bcor" and "bshe", in any case.
std::optional<AtomKind> GulpKindOfWord(std::string_view word);

// Nothing when the line is no atom line: a label, an optional core/shell word and three numbers.
std::optional<GulpSite> ScanGulpSite(std::string_view line);

// Whether a line that ScanGulpSite refuses was meant as an atom line: it begins with an element's label ("O", "Ti2")
// and then a core/shell word or a number, as no option line does.
bool IsMeantAsGulpSite(std::string_view line);

// How a configuration is completed into a record.
struct GulpConfiguration {
  std::optional<CellRecord> cell;  // with the space-group setting; none for a molecule
  bool fractional = true;          // the sites' positions; Cartesian ones are converted with the cell
  std::vector<GulpSite> sites;     // an asymmetric unit under cell->setting
  // The atoms and shells of the primitive cell, as an output counts them. When neither they nor they times the
  // centring's lattice points are what the operations make, only the sites are shown.
  std::optional<int> expectedCount;
};

// Expands the sites with the cell's operations (each image once), makes the atoms with label, kind, charge and
// occupancy, and pairs every shell with the nearest core of its label within 0.5 angstrom; shells stay hidden.
// False when only the sites are shown, since the expansion gave another count than expected.
bool CompleteGulpRecord(ReaderContext& context, const GulpConfiguration& configuration);

}  // namespace osprey
