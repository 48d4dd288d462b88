// The files of a VASP calculation. Each reader also takes what belongs to the run from the same folder: charges,
// phonons, the INCAR, and the grid files, which are only noted.
#pragma once

#include <optional>
#include <vector>

#include "readers/reader_context.h"
#include "readers/vasp/incar.h"

namespace osprey {

void ReadOutcar(ReaderContext& context);
// Whether the line is one that the header of every OUTCAR has: a potential, or the ions per type. An OUTCAR whose
// first lines were lost is known by them.
bool IsOutcarHeaderLine(std::string_view line);
// Also a CONTCAR, and the structure at the top of a grid file.
void ReadPoscar(ReaderContext& context);
void ReadVasprunXml(ReaderContext& context);
// The INCAR of a chain of images, such as a nudged elastic band: one step for each image folder.
void ReadIncarChain(ReaderContext& context);
// The set-up file of a phonon calculation by finite displacements: the structure, and its dispersion as a property.
void ReadPhononCalc(ReaderContext& context);

// CHGCAR, PARCHG, AECCAR, CHG, ELFCAR, LOCPOT and LOBSTER wave functions. Charges come per cubic angstrom.
std::vector<IsoDataSet> LoadVaspGrid(const GridSource& source, const molData& record, const Progress& progress);
// Fails when the point counts that follow a grid file's structure cannot fit into the rest of the file, so that a
// damaged file is refused when it is opened rather than when its grid is first shown.
void CheckVaspGridCounts(TextFileReader& lines);

// Applies MAGMOM and RWIGS of the INCAR beside the record's file to the step shown, and says which it found.
std::string ReadIncarMoments(molData& record);

struct FermiBand {
  int spin = 0;                  // from 0
  int band = 0;                  // from 0
  std::vector<double> energies;  // by k-point
};

// What a record keeps of its run, in source.inputSettings.
struct VaspRun {
  std::optional<IncarSettings> incar;
  std::optional<Matrix3> reciprocalVectors;  // without the factor 2 pi
  std::vector<Vector3> irreducibleKPoints;
  std::optional<double> fermiEnergy;
  std::vector<FermiBand> fermiBands;  // those that cross the Fermi energy
};

}  // namespace osprey
