// The lines of the measure window: coordinates, distances and angles of the picked atoms and faces.
#pragma once

#include <string>
#include <vector>

#include "document/osprey_molecule.h"

namespace osprey {

struct MeasureText {
  std::vector<std::string> atomsPage;
  std::vector<std::string> planePage;
};

MeasureText UpdateMeasureText(const OspreyMolecule& document, int decimals);

}  // namespace osprey
