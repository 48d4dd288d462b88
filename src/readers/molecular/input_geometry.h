// The atoms of an input file, as Gaussian and GAMESS both write them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "readers/reader_context.h"

namespace osprey {

// `rows` are "label [atom distance [atom angle [atom dihedral]]]", where an atom is an earlier row's number or label
// and a value is a number or a name, with or without a sign. `definitions` are "name = value" or "name value"; those
// after "Constants:" are static. Distances are in units of `angstromPerUnit`. `rowLines`, where given, are the rows'
// numbers in the file, which a refusal names.
void ReadZMatrixRows(ReaderContext& context, const std::vector<std::string>& rows,
                     const std::vector<std::string>& definitions, double angstromPerUnit,
                     std::span<const std::int64_t> rowLines = {});

// The element of a label such as "C1", "C(Iso=13)" or "C-CT-0.1"; "Bq" is a ghost.
int ElementOfLabel(ReaderContext& context, std::string_view label);

// From the one to three translation vectors of a periodic run; the missing ones span vacuum.
Matrix3 CompleteLattice(std::vector<Vector3> translations, std::span<const AtomSite> sites);
// Makes a record with a cell a crystal, whose sites are the atoms of the step shown.
void MakeCrystalOfStep(ReaderContext& context);

}  // namespace osprey
