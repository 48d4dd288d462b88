// The two ends of a reaction path must list their atoms alike. This gives the atoms to be written the order of another
// open structure, the partner, in which one atom has moved far and the others little.
#pragma once

#include "base/error.h"
#include "export/export_panel.h"
#include "export/periodic_contents.h"

namespace osprey {

struct Synchronisation {
  Format format = Format::None;  // of the structures that can be partners
  bool wanted = false;
  Path partner;  // its file
};

// More than one atom has no counterpart. The text ends in a question.
struct AtomsDiffer : Error {
  using Error::Error;
};

// Atoms closer than `tolerance`, in fractions, are counterparts; then the closest of the rest, until one is left.
ExportAtoms InOrderOf(const ExportAtoms& partner, const ExportAtoms& own, double tolerance);

// Does nothing unless it is wanted. Throws when the partner has been closed.
void Synchronize(PeriodicContents& contents, const ExportSource& source, const Synchronisation& synchronisation,
                 const ImageOptions& images);

// Chooses the first candidate. Both controls are disabled when there is none.
OptionRow SynchronisationRow(Synchronisation& synchronisation, const ExportSource& source);

}  // namespace osprey
