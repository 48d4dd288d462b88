// The POSCAR layout, which grid files begin with too: a comment, a scale, three lattice vectors, the species (since
// VASP 5), their counts, an optional "Selective dynamics", "Direct" or "Cartesian", and the positions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "readers/reader_context.h"

namespace osprey {

struct PoscarData {
  std::string comment;
  CellRecord cell;
  std::vector<std::string> symbols;  // empty in the old layout
  std::vector<int> counts;
  std::vector<Vector3> positions;  // Cartesian
};

// Leaves the reader on the last position.
PoscarData ParsePoscar(TextFileReader& lines);

struct VaspSpecies {
  std::string symbol;
  std::optional<double> mass;
  std::optional<double> valence;
};

// The element of a potential's name: "Fe_pv", "Si/1a2b3c" and "H.75" begin with it.
std::string SymbolOfPotential(std::string_view name);
// Takes a line "POMASS = 55.847; ZVAL = 8.000 mass and valenz".
void ReadMassAndValence(std::string_view line, VaspSpecies& species);
std::vector<VaspSpecies> ReadPotcarSpecies(const Path& path);

// The atoms of these species and counts, without positions.
std::vector<AtomSite> SitesOfSpecies(ReaderContext& context, const std::vector<VaspSpecies>& species,
                                     const std::vector<int>& counts);
// Gives the record's atoms, which are those sites, their masses and core charges.
void ApplySpecies(molData& record, const std::vector<VaspSpecies>& species, const std::vector<int>& counts);

// The structure alone, without the companions. `runFolder` is a further place to look for the POTCAR.
void ReadPoscarStructure(ReaderContext& context, const Path& runFolder = {});

}  // namespace osprey
