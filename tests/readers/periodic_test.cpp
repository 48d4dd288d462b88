#include <ranges>

#include "base/constants.h"
#include "base/text.h"
#include "geometry/lattice.h"
#include "loader/load_grid.h"
#include "readers/open_text.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/sphinx.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

struct File {
  std::string name;
  std::string text;
};

std::vector<Vector3> Positions(const molData& record, int frame = 0) {
  std::vector<Vector3> positions;
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.isLatticeImage) positions.push_back(atom.GetPosition(frame));
  }
  return positions;
}

double ShortestDistance(const molData& record) {
  const std::vector<Vector3> positions = Positions(record, record.Frame());
  double shortest = 1e9;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j)
      shortest = std::min(shortest, NearestImage(record.cell.value(), positions[i] - positions[j]).Length());
  }
  return shortest;
}

molData OpenPath(const Path& path, const TrajectorySelection& selection = {}) {
  return LoadFile(path, {}, {}, selection).at(0)->Current();
}

std::string Fixture(const Path& name) { return ReadWholeFile(FixturePath("periodic" / name)); }

// The text up to the end of its line `count`, as a run cut there leaves it.
std::string FirstLines(std::string_view text, std::size_t count) {
  std::string cut;
  for (const std::string_view line : Split(text, '\n') | std::views::take(count)) cut += std::string{line} + "\n";
  return cut;
}

// Silicon with a = 5.43 angstrom = 10.26121 bohr, in many spellings.
const std::string kFcc = "0 .5 .5\n.5 0 .5\n.5 .5 0\n";
const std::string kFccAngstrom = "0 2.715 2.715\n2.715 0 2.715\n2.715 2.715 0\n";
const std::string kFccBohr = "0 5.130606 5.130606\n5.130606 0 5.130606\n5.130606 5.130606 0\n";

File Siesta(const std::string& format, const std::string& x, const std::string& constant = "5.43 Ang") {
  return {"si.fdf", Sprintf("SystemName Si\n%%block Atomic_Coordinates.And-AtomicSpecies\n0 0 0 2\n%s\t%s %s 2 # two\n"
                            "%%endblock\n # NumberOfAtoms 1\n%s\n%%block LatticeVectors\n%s%%endblock LatticeVectors\n"
                            "latticeconstant %s\n%%block ChemicalSpeciesLabel\n2 14 Si\n1 8 O\n%%endblock\n",
                            x, x, x, format.empty() ? "" : "AtomicCoordinatesFormat " + format, kFcc, constant)};
}

// A structure of FPLO's output, and `more` after the group's line.
File Fplo(const std::string& more) {
  return {"a.out", "|    FULL-POTENTIAL LOCAL-ORBITAL MINIMUM BASIS BANDSTRUCTURE CODE     |\n" + more +
                       "lattice vectors\n a1 : 4 0 0\n a2 : 0 4 0\n a3 : 0 0 4\nNumber of sites :    1\n"
                       "No.  Element WPS CPA-Block    X   Y   Z\n   1   Ti     1      1   0.0 0.0 0.0\n" +
                       more};
}

File OpenMx(const std::string& unit, const std::string& x) {
  return {"si.dat", Sprintf("Species.Number 1\nAtoms.Number 2\n<Atoms.SpeciesAndCoordinates\n1 Si 0 0 0 2 2\n"
                            "2\tSi1 %s %s %s 2 2\nAtoms.SpeciesAndCoordinates>\natoms.speciesandcoordinates.unit %s\n"
                            "<Atoms.UnitVectors\n%sAtoms.UnitVectors>\nAtoms.UnitVectors.Unit AU\n"
                            "# Atoms.UnitVectors.Unit Ang\n",
                            x, x, x, unit, kFccBohr)};
}

File Abinit(const std::string& text) { return {"si.abi", "# ABINIT input\nznucl 14 natom 2 typat *1\n" + text + "\n"}; }

File Cpmd(const std::string& system, const std::string& second) {
  return {"si.inp", "&CPMD\n&END\n&SYSTEM\n" + system +
                        "\n&END\n&ATOMS\n*Si_MT.psp KLEINMAN-BYLANDER\n LMAX=P\n 2\n0 0 0\n" + second + "\n&END\n"};
}

const std::string kCrystalHead = R"( * CRYSTAL14 *
 SPACE GROUP (CENTROSYMMETRIC)        :  F D 3 M
 LATTICE PARAMETERS  (ANGSTROMS AND DEGREES) - CONVENTIONAL CELL
   A B C ALPHA BETA GAMMA
   5.43 5.43 5.43 90 90 90
 NUMBER OF IRREDUCIBLE ATOMS IN THE CONVENTIONAL CELL:    1
 ATOM AT. N.              COORDINATES
   1  14  1.25E-01 1.25E-01 1.25E-01
)";

std::string CrystalGeometry(double a, double x1, double x2, int number = 14) {
  const std::string atoms =
      Sprintf("     ATOM  X/A  Y/B  Z/C\n ********************\n 1 T %d SI %f %f %f\n 2 F %d SI %f %f %f\n\n", number,
              x1, x1, x1, number, x2, x2, x2);
  const double p = a / std::sqrt(2);
  return Sprintf(
      " PRIMITIVE CELL - CENTRING CODE 5/0\n A B C ALPHA BETA GAMMA\n %f %f %f 60 60 60\n"
      " ATOMS IN THE ASYMMETRIC UNIT    1 - ATOMS IN THE UNIT CELL:    2\n%s"
      " CRYSTALLOGRAPHIC CELL (VOLUME= 1)\n A B C ALPHA BETA GAMMA\n %f %f %f 90 90 90\n\n"
      " COORDINATES IN THE CRYSTALLOGRAPHIC CELL\n%s T = ATOM BELONGING TO THE ASYMMETRIC UNIT\n",
      p, p, p, atoms, a, a, a, atoms);
}

const std::string kCrystalEnd = " EEEEEEEEEE TERMINATION  DATE 10 10 2016 TIME 13:59:46.1\n";

struct SiliconCase {
  File file;
  int atoms = 2;
};

std::vector<SiliconCase> SiliconFiles() {
  const std::string head06 = ReplaceAll(kCrystalHead, "CRYSTAL14", "CRYSTAL06");
  return {
      {Siesta("", "2.565303")},
      {Siesta("Bohr", "2.565303")},
      {Siesta("NotScaledCartesianBohr", "2.565303", "10.26121 Bohr")},
      {Siesta("Ang", "1.3575", "10.26121Bohr")},
      {Siesta("NotScaledCartesianAng", "1.3575", "0.543 nm")},
      {Siesta("ScaledCartesian", ".25")},
      {Siesta("Fractional", ".25")},
      {Siesta("ScaledByLatticeVectors", ".25")},
      {OpenMx("ang", "1.3575")},
      {OpenMx("AU", "2.565303")},
      {OpenMx("FRAC", "0.25")},
      {{"INPUT", "Si\nCRYSTAL\n0 0 0\n227\n5.43\n1\n14 .125 .125 .125\nEND\n"}, 8},
      {{"INPUT", "Si\nCRYSTAL\n1 0 1\nF D 3 M\n5.43\n1\n214\t0 0 0\nEND\n"}, 8},
      {{"INPUT", "Si\nCRYSTAL\n0 1 1\n166\n3.83959 60\n1\n14 .125 .125 .125\nEND\n"}},
      {{"INPUT", "Si\nCRYSTAL\n0 0 0\n166\n3.83959 9.40504\n1\n14 0 0 .125\nEND\n"}, 6},
      {{"si.out", kCrystalHead + kCrystalEnd}, 8},
      {{"si.out", kCrystalHead + CrystalGeometry(5.2, .1, -.1) + CrystalGeometry(5.43, .125, -.125) + kCrystalEnd}},
      {{"si.out", head06 + CrystalGeometry(5.2, .1, -.1) + CrystalGeometry(5.43, .125, -.125, 214) + kCrystalEnd}, 8},
      {{"si.out", head06 + CrystalGeometry(5.43, 0, .25) + kCrystalEnd}, 8},
      {{"si.out", ReplaceAll(head06, "(CENTROSYMMETRIC)        :  F D 3 M", "(NONCENTROSYMMETRIC) :  F -4 3 M") +
                      CrystalGeometry(5.43, 0, .25) + kCrystalEnd},
       8},
      {{"si", "crystal torino SPCGRP=227 IORIGIN=2 ATUNITS=T A=10.26121\nATOM=Si1 Z=14 X=.125 .125 1/8\n"}, 8},
      {{"CTRL",
        "HEADER x\nSYMGRP SPCGRP=Fd-3m\nSTRUC ALAT=10.26121\n  PLAT=0 .5 .5 .5 0 .5\n   .5 .5 0 FIXLAT=T\nDIM NBAS=2\n"
        "CLASS ATOM=A Z=14 R=2.5\nSITE ATOM=A POS=0 0 0\n   ATOM=A POS=-.25-.25-.25\nSCELL PLAT=1 0 0 0 1 0 0 0 1\n"}},
      {Abinit("acell 3*5.43 Angstr rprim " + kFcc + "xred 3*0 1/4 1/4 1/4")},
      {Abinit("ndtset 2 acell2 3*9 acell1 3*10.26121 rprim " + kFcc + "xangst 0 0 0 3*1.3575 ! xred 6*0")},
      {Abinit("scalecart 3*10.26121 rprim " + kFcc + "xcart=0 0 0 3*2.565303")},
      {Abinit("acell 3*3.83959 angstrom angdeg 3*60 xcart 0 0 0 0 0 2.351259 angstrom")},
      {Abinit("acell 3*7.255771 rprim 0 sqrt(0.5) sqrt(1/2) sqrt(.5) 0 sqrt(.5) -sqrt(.5) -sqrt(.5) 0 xred 3*0 2*.25 "
              "-.25")},
      {Abinit("acell 3*10.26121 spgroup 227 spgorig 2 natrd 1 brvltt -1 xred 3*1/8"), 8},
      {{"elk.in",
        "! scale\nscale\n 5.130606\nscale2\n 2\navec\n0 1 1\n.5 0 .5\n1, 1, 0\n\natoms\n1 : nspecies\n"
        "'../Si.in'\n2\n0 0 0 0 0 0\n.25 .25 .25\n"}},
      {Cpmd("SYMMETRY\n FACE CENTERED CUBIC\nCELL\n10.26121 1 1 0 0 0", "2.565303 2.565303 2.565303")},
      {Cpmd("ANGSTROM\nSCALE\nCELL VECTORS\n" + kFccAngstrom, ".25 .25 .25")},
      {Cpmd("ANGSTROM\nSYMMETRY\n5\nCELL ABSOLUTE DEGREE\n3.83959 0 0 60 0 0", "0 0 2.351259")},
      {{"si.ascii",
        "v_sim\n7.255771 7.255771 7.255771\n60 60 60\n#keyword: angdeg, bohr\n!keyword: reduced\n"
        "0 0 0 Si\n.25 .25 .25 Si # the second\n"}},
      {{"si.log", "TITL x\nCELL 5.43 5.43 5.43\nATOM Si1 .125 .125 .125\nSPGR F d -3 m\nEND\n"}, 8},
      {{"si.cro",
        "* CRITIC2: analysis\n+ List of atoms in the unit cell (cryst):\n0 0 0 Si\n.25 .25 .25 Si_2\n\n"
        "Crys to car (xcar = B * xcrys)\n3.83959 1.919795 1.919795\n0 3.325182 1.108394\n0 0 3.135012\n"}},
      // The program works in bohr and states the lengths in angstrom too: the matrix is then converted.
      {{"si.cro",
        "* CRITIC2: analysis\n+ Lattice parameters (bohr): 7.2558 7.2558 7.2558\n"
        "+ Lattice parameters (ang): 3.8396 3.8396 3.8396\n+ List of atoms in the unit cell (cryst):\n"
        "0 0 0 Si\n.25 .25 .25 Si\n\n+ Cartesian/crystallographic transformation matrices:\n"
        "Crys to car (xcar = B * xcrys)\n7.255773 3.627887 3.627887\n0 6.283683 2.094561\n0 0 5.924314\n"}},
      // As later versions print it: numbered atoms with Z, the matrix named in lower case and its unit given.
      {{"si.cro",
        "* CRITIC2: analysis\n  Lattice parameters (bohr): 7.255773  7.255773  7.255773\n"
        "  Lattice parameters (ang): 3.839590  3.839590  3.839590\n"
        "+ List of atoms in the unit cell (cryst. coords.): \n# at x y z name Z\n"
        "   1   0.00 0.00 0.00   Si   14\n   2   0.25 0.25 0.25   Si   14\n\n"
        "  B = crys to car (xcar = B * xcrys, bohr)\n 7.255773 3.627887 3.627887\n 0 6.283683 2.094561\n"
        " 0 0 5.924314\n"}},
      // Its matrix names its unit: without the lengths in angstrom, it is still converted.
      {{"si.cro",
        "* CRITIC2: analysis\n+ List of atoms in the unit cell (cryst. coords.): \n# at x y z name Z\n"
        "   1   0.00 0.00 0.00   Si   14\n   2   0.25 0.25 0.25   Si   14\n\n"
        "  B = crys to car (xcar = B * xcrys, bohr)\n 7.255773 3.627887 3.627887\n 0 6.283683 2.094561\n"
        " 0 0 5.924314\n"}},
      // The latest also number the species before the name.
      {{"si.cro",
        "* CRITIC2: analysis\n  Lattice parameters (bohr): 7.255773  7.255773  7.255773\n"
        "  Lattice parameters (ang): 3.839590  3.839590  3.839590\n"
        "+ List of atoms in the unit cell (cryst. coords.):\n# at x y z spc name Z\n"
        "   1   0.00 0.00 0.00   1   Si   14\n   2   0.25 0.25 0.25   1   Si   14\n\n"
        "  B = crys to car (xcar = B * xcrys, bohr)\n 7.255773 3.627887 3.627887\n 0 6.283683 2.094561\n"
        " 0 0 5.924314\n"}},
      {{"si.cro",
        "* CRITIC2: analysis\n+ Lattice parameters (ang): 3.8396 3.8396 3.8396\n"
        "+ List of atoms in the unit cell (cryst):\n0 0 0 Si\n.25 .25 .25 Si\n\n"
        "Crys to car (xcar = B * xcrys)\n3.83959 1.919795 1.919795\n0 3.325182 1.108394\n0 0 3.135012\n"}},
      {{"si.out",
        "FULL-POTENTIAL LOCAL-ORBITAL\nSpace group : 227 - FD3M\nlattice vectors\n a1 : 0 5.130606 5.130606\n"
        " a2 : 5.130606 0 5.130606\n a3 : 5.130606 5.130606 0\nNumber of sites : 2\nNo. Element WPS X Y Z\n"
        "1 Si 1 1 0.0 0.0 0.0\n2 Si 1 2 2.565303 2.565303 2.565303\nTERMINATION: Finished : SCF calculation\n"}},
  };
}

TEST(PeriodicReaders, SiliconInEverySpelling) {
  for (const auto& [file, atoms] : SiliconFiles()) {
    SCOPED_TRACE(file.text);
    const CapturedMessages messages;
    molData record;
    EXPECT_NO_THROW(record = OpenText(file.name, file.text));
    if (!record.cell) continue;
    EXPECT_EQ(Symbols(record), Join(std::vector<std::string>(atoms, "Si"), " "));
    EXPECT_NEAR(ShortestDistance(record), 2.35126, 1e-4);
    EXPECT_NEAR(CellVolume(*record.cell) / atoms, std::pow(5.43, 3) / 8, 1e-3);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  // Without its unit the lattice constant is in bohr, as SIESTA reads it, and that is said.
  const CapturedMessages messages;
  const molData unitless = OpenText("si.fdf", Siesta("Ang", "1.3575", "10.26121").text);
  EXPECT_NEAR(CellVolume(*unitless.cell) / 2, std::pow(5.43, 3) / 8, 1e-3);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("has no unit and is read in bohr")));
}

TEST(PeriodicReaders, WhatCannotBeReadWholeIsRefused) {
  const auto without = [](File file, std::string_view part) {
    return File{file.name, ReplaceAll(file.text, part, "")};
  };
  const std::pair<File, std::string> cases[] = {
      {{"geom.out.gen", "1 S\nSi\n1 1 0 0 0\n"}, "before the origin"},
      {{"si.cro",
        "* CRITIC2: analysis\n+ List of atoms in the unit cell (cryst. coords.): \n# at x y z name Z\n"
        "   1   0.00 0.00 0.00   Si   14\n   2   0.25 0.25   Si   14\n\n"},
       "si.cro, line 5: The atom's row has 5 columns, and the first 6"},
      {{"si.cro",
        "* CRITIC2: analysis\n+ List of atoms in the unit cell (cryst. coords.): \n# at x y z name Z\n"
        "   2   0.25 0.25 0.25   Si   14\n\n"},
       "si.cro, line 4: The row of atom 1 is out of its place"},
      {{"si.cro",
        "* CRITIC2: analysis\n  Number of atoms in the unit cell: 2\n+ List of atoms in the unit cell (cryst):\n"
        "0 0 0 Si\n\n"},
       "si.cro, line 5: The cell has 2 atoms, and the list 1"},
      {{"geom.out.gen", "1 C\nSi\n1 2 0 0 0\n"}, "no species 2"},
      {{"geom.out.gen", "2000000000 C\nSi\n"}, "cannot hold"},
      {{"geom.out.gen", "2 C\nO H\n1 1 0 0 0\n1 1 0 0 0\n2 2 0 0 1\n"},
       "line 4: The line of atom 2 is out of its place"},
      {{"geom.out.gen", "1 C\nO\n1 1 0 0 0\n2 1 0 0 1\n"}, "line 4: More lines follow the 1 atoms"},
      {{"geom.out.gen", "1 S\nSi\n1 1 0 0 0\n1 1 0 0 0\n5 0 0\n0 5 0\n0 0 5\n"},
       "line 4: The line of the origin holds more than three numbers"},
      {{"geom.out.gen", "2 C\nSi\n1 1 0 0 0\n2 1 0 **** 0\n"},
       "geom.out.gen, line 4: A coordinate \"****\" is not a number"},
      {{"CONFIG", "t\n0 abc\nAr 1\n0 0 0\n"}, "CONFIG, line 2: The boundary \"abc\" is not a whole number"},
      {{"CONFIG", "t\n0 0 2x\nAr 1\n0 0 0\n"}, "CONFIG, line 2: \"2x\" is not a number"},
      // "0 3 32" with the level cut out: the boundary key would pass for the level and the count for the key.
      {{"CONFIG", "t\n3 32\n8 0 0\n0 8 0\n0 0 8\nAl 1\n0 0 0\n"}, "CONFIG, line 2: The level of the configuration, 3,"},
      {{"CONFIG", "t\n0 32\nAl 1\n0 0 0\n"}, "CONFIG, line 2: The boundary key, 32, is not one of 0 to 7"},
      {{"CONFIG", "t\n0 1\n8 0 0\n0 8 x\n0 0 8\nAl 1\n0 0 0\n"},
       "CONFIG, line 4: A number of the cell vectors \"x\" is not a number"},
      {{"si.dat", ReplaceAll(OpenMx("Ang", "1").text, "\n1 Si 0 0 0", "\nSi 0 0 0")},
       "si.dat, line 4: The number of an atom \"Si\" is not a whole number"},
      // A block's first line lost: its rows are no keywords, and its last closes nothing.
      {without(OpenMx("Ang", "1"), "<Atoms.UnitVectors\n"), "si.dat, line 8: A row of numbers stands where a keyword"},
      {without(OpenMx("Ang", "1"), "<Atoms.SpeciesAndCoordinates\n"), "si.dat, line 3: A row of numbers stands"},
      {{"si.dat", " Si Si7.0-s2p2d1 Si_PBE19\nDefinition.of.Atomic.Species>\n" + OpenMx("Ang", "1").text},
       "si.dat, line 2: \"Definition.of.Atomic.Species>\" closes a block that does not begin"},
      {{"si.dat", "<Definition.of.Atomic.Species\n Si Si7.0-s2p2d1 Si_PBE19\n" + OpenMx("Ang", "1").text},
       "si.dat, line 5: The block Definition.of.Atomic.Species of line 1 has no closing line"},
      {{"si.dat", OpenMx("Ang", "1").text + "<Band.kpath\n15 0 0 0 .5 0 0 G X\n"}, "ends inside the block Band.kpath"},
      {{"si.dat", ReplaceAll(OpenMx("Ang", "1").text, kFccBohr, kFccBohr + "0 0 1\n")},
       "si.dat, line 12: The block Atoms.UnitVectors does not end after its three vectors"},
      {without(OpenMx("Ang", "1"), "1 Si 0 0 0 2 2\n"), "Atoms.Number is 2"},
      {{"a.dat", "Species.Number 1\n<Atoms.SpeciesAndCoordinates\n1 Si 0 0 0\n"}, "before the end of the atoms"},
      {{"si.dat", ReplaceAll(OpenMx("Ang", "1").text, "1 Si 0 0 0 2 2", "1 Si 0 0 2 2 on")},
       "si.dat, line 4: Expected the electrons of spin up and down"},
      {{"a.std", "\n Welcome to OpenMX\n"}, "Sorry, dont know what to read in from OpenMX-Outputfile..."},
      {{"a.fdf", "SystemName x\n"}, "could not find a valid set of coordinates"},
      {{"a.fdf", "SystemName x\n%include a.fdf\n"}, "without end"},
      {without(Siesta("Ang", "1"), "2 14 Si\n"), "Species 2 is not"},
      {{"a.fdf", Siesta("Ang", "1").text + "Number_Of_Atoms 3\n"}, "only 2 atoms"},
      {Siesta("Ang", "1", "Ang"), "si.fdf, line 13: LatticeConstant \"Ang\" is not a number"},
      {Siesta("Ang", "1", "****"), "si.fdf, line 13: LatticeConstant \"****\" is not a number"},
      {Siesta("Ang", "1", ""), "si.fdf, line 13: LatticeConstant has no value"},
      {{"a.fdf", Siesta("Ang", "1").text + "NumberOfAtoms\n"},
       "a.fdf, line 18: NumberOfAtoms \"\" is not a whole number"},
      {{"a.fdf", Siesta("Ang", "1").text + "NumberOfAtoms 2.5\n"}, "line 18: NumberOfAtoms \"2.5\" is not"},
      {{"a.fdf", ReplaceAll(Siesta("Ang", "1").text, ".5 0 .5\n", ".5 0 ****\n")},
       "line 10: A lattice vector \"****\" is not a number"},
      {{"a.fdf", ReplaceAll(Siesta("Ang", "1").text, ".5 0 .5\n", ".5 0 .5 .5\n")},
       "line 10: The row holds more than 3 numbers"},
      {Siesta("Ang", "1.2.3"), "si.fdf, line 4: A coordinate \"1.2.3\" is not a number"},
      {{"a.fdf", Siesta("Ang", "1").text + "NumberOfAtoms 1\n"}, "a.fdf, line 4: NumberOfAtoms is 1, but 2 atoms are"},
      {without(Siesta("Ang", "1"), "latticeconstant 5.43 Ang\n"), "si.fdf, line 9: The block LatticeVectors needs a"},
      {{"si.fdf", ReplaceAll(Siesta("Ang", "1").text, kFcc, "0 .5 .5\n" + kFcc)},
       "si.fdf, line 12: The block LatticeVectors has 4 lines, not 3"},
      // The same in SIESTA's log of the labels a run looked up, which is no input.
      {{"fdf.1700000000.log", ReplaceAll(Siesta("Ang", "1").text, kFcc, "0 .5 .5\n" + kFcc)},
       "The file is SIESTA's log of the labels that a run looked up, not an input, and does not read as one "
       "(fdf.1700000000.log, line 12: The block LatticeVectors has 4 lines, not 3)."},
      // A block's first or last line lost: its rows are no labels, its end closes nothing, or it runs into the next.
      {without(Siesta("Ang", "1"), "%block LatticeVectors\n"), "si.fdf, line 8: A row of numbers stands where a label"},
      {without(Siesta("Ang", "1"), "%block LatticeVectors\n" + kFcc),
       "si.fdf, line 8: \"%endblock LatticeVectors\" ends a block that does not begin"},
      {without(Siesta("Ang", "1"), "%endblock\n # NumberOfAtoms 1\n"),
       "si.fdf, line 6: The block Atomic_Coordinates.And-AtomicSpecies of line 2 has no %endblock"},
      // SIESTA passes over a "%" line that begins no block and the rows under it, and so does the reader; a row of
      // numbers under no line at all is a block that lost its first line.
      {{"si.fdf", ReplaceAll(Siesta("Ang", "1").text, "%block LatticeVectors\n",
                             "%PDOS.kgrid_Monkhorst_Pack\n 4 0 0 .5\n%endblock PDOS.kgrid_Monkhorst_Pack\n1 2 3\n"
                             "%block LatticeVectors\n")},
       "si.fdf, line 11: A row of numbers stands where a label belongs"},
      // SIESTA's log of the labels it looked up is no input, nor are the structure files that it writes.
      {{"fdf-37522.log", Fixture("siesta/fdf-37522.log")},
       "fdf-37522.log, line 13: The file is SIESTA's log of the labels that a run looked up"},
      {{"MgO.STRUCT_OUT", "  0 2.05 2.05\n 2.05 0 2.05\n 2.05 2.05 0\n 2\n 1 12 0 0 0\n 2 8 .5 .5 .5\n"},
       "The file is a SIESTA structure file (STRUCT_OUT or STRUCT_NEXT_ITER)"},
      {{"a.ascii", "v_sim\n4 0 4\n0 0 4\n1 1 1 Si\n#metaData: qpt=[0;0;0;7.5 \\\n#; 1; 0; 0; 0; 1; **** \\\n# ]"},
       "a.ascii, line 6: An imaginary displacement \"****\" is not a number"},
      {{"a.ascii", "v_sim\n4 0 4\n0 0 4\n1 1 1 Si\n#metaData: qpt=[0;0;0;7.5 \\\n#; 1; 0; 0; 0; 1; 0; 2 \\\n# ]"},
       "a.ascii, line 6: A line of the mode holds more than six numbers"},
      // A mode gives its imaginary parts on every row or on none: a row cut short after its real part lost them.
      {{"a.ascii", "v_sim\n4 0 4\n0 0 4\n1 1 1 Si\n0 0 0 Si\n#metaData: qpt=[.5;0;0;7.5 \\\n"
                   "#; 1; 0; 0; 0; 1; 0 \\\n#; 1; 0; 0\n# ]"},
       "a.ascii, line 8: A row of the mode leaves out the imaginary part that its first row gives"},
      {{"a.ascii", "v_sim\n4 0 4\n0 0 4\n1 1 1 Si\n0 0 0 Si\n#metaData: qpt=[.5;0;0;7.5 \\\n"
                   "#; 1; 0; 0\n#; 1; 0; 0; 0; 1; 0 \\\n# ]"},
       "a.ascii, line 8: A row of the mode gives an imaginary part, which its first row leaves out"},
      {Fplo("Space group      : 19x - P63/MMC\n"), "a.out, line 2: The space group \"19x\" is not a whole number"},
      {Fplo("EE:       -1707.8442O35\n"), "a.out, line 10: The energy \"-1707.8442O35\" is not a number"},
      {{"a.out", ReplaceAll(Fplo("").text, " a2 : 0 4 0", " a2 : 0 4x 0")},
       "a.out, line 4: A lattice vector \"4x\" is not a number"},
      {{"a.out", ReplaceAll(Fplo("").text, "1   0.0 0.0 0.0", "1   0.0 abc 0.0")},
       "a.out, line 8: A coordinate \"abc\" is not a number"},
      {{"si.out", kCrystalHead + ReplaceAll(CrystalGeometry(5.43, .125, -.125), "\n 2 F", "\n x F")},
       "si.out, line 16: The row of atom 2 is out of its place"},
      {{"si.out", kCrystalHead + ReplaceAll(CrystalGeometry(5.43, .125, -.125), "\n\n CRYSTALLOGRAPHIC CELL",
                                            "\n 3 F 14 SI .5 .5 .5\n\n CRYSTALLOGRAPHIC CELL")},
       "The atoms' rows run past the 2 that the heading counts"},
      {{"si.out", kCrystalHead + " LATTICE PARAMETERS (ANGSTROMS AND DEGREES) - BOHR = 0.5291772083 ANGSTROM\n" +
                      ReplaceAll(CrystalGeometry(5.43, .125, -.125), " PRIMITIVE CELL - CENTRING CODE 5/0\n", "")},
       "The lattice parameters are not followed by the cell they belong to"},
      {{"si.out", kCrystalHead + CrystalGeometry(5.43, .125, -.125) +
                      " TOTAL ENERGY(HF)(AU)(   6) -2.74664l9192575E+02 DE 4.7E-08\n" + kCrystalEnd},
       "si.out, line 29: The total energy \"-2.74664l9192575E+02\" is not a number"},
      {{"si.out", kCrystalHead + CrystalGeometry(5.43, .125, -.125) + " TOTAL ATOMIC SPINS  :\n  0.1  ****\n"},
       "si.out, line 30: A value of an atom \"****\" is not a number"},
      {Cpmd("CELL\n10.26121 1 **** 0 0 0", "1 1 1"), "si.inp, line 5: A value of the cell \"****\" is not a number"},
      {Cpmd("CELL\n10.26121 1 1 0 0 0", "1 abc 1"), "si.inp, line 12: A coordinate \"abc\" is not a number"},
      {{"si.inp", ReplaceAll(Cpmd("CELL\n10.26121 1 1 0 0 0", "1 1 1").text, " 2\n", " 2x\n")},
       "si.inp, line 10: The number of atoms \"2x\" is not a whole number"},
      {Cpmd("CELL\n10.26121 1 1 0 0 0", "1 1 1\n1 1 1"),
       "si.inp, line 13: A row of coordinates follows the 2 atoms of Si_MT.psp"},
      // Without its line "&SYSTEM" or "CELL" the input has no cell, which CPMD does not run without.
      {{"h2.inp",
        "&CPMD\n&END\n SYMMETRY\n  1\n CELL\n  8.00 1.0 1.0 0.0 0.0 0.0\n&END\n&ATOMS\n*H_MT_LDA.psp\n"
        " LMAX=S\n  1\n 4.371 4.000 4.000\n&END\n"},
       "h2.inp, line 8: The atoms have no cell: CELL is missing from the section &SYSTEM"},
      {Cpmd("SYMMETRY\n1\n10.26121 1 1 0 0 0", "1 1 1"),
       "si.inp, line 8: The atoms have no cell: CELL is missing from the section &SYSTEM"},
      {{"a.out",
        " PROGRAM CPMD STARTED\n NR TYPE X(BOHR) Y(BOHR) Z(BOHR) MBL\n 1 H 1.0 1.0 1.0 3\n ****\n"
        " *** GNMAX= 1.0 ETOT= -1.5O ***\n"},
       "a.out, line 5: ETOT \"-1.5O\" is not a number"},
      {{"CTRL", "STRUC ALAT=10 PLAT=1 0 0 0 1 0 0 0 1\nDIM NBAS=2x\nCLASS ATOM=A Z=14\nSITE ATOM=A POS=0 0 0\n"},
       "CTRL, line 2: NBAS= \"2x\" is not a whole number"},
      // A category goes on over lines: the refusal names the line of the word refused.
      {{"CTRL", "STRUC ALAT=10\n  PLAT=1 0 0 0 1 0\n  0 x 1\nCLASS ATOM=A Z=14\nSITE ATOM=A POS=0 0 0\n"},
       "CTRL, line 3: PLAT= \"x\" is not a number"},
      {{"CTRL", "STRUC ALAT=10\n  PLAT=1 0 0 0 1 0\n  0 0\nCLASS ATOM=A Z=14\nSITE ATOM=A POS=0 0 0\n"},
       "CTRL, line 3: PLAT= \"\" is not a number"},
      {{"CTRL", "STRUC ALAT=10 PLAT=1 0 0 0 1 0 0 0 1\nCLASS ATOM=A\n   Z=1.2.3\nSITE ATOM=A POS=0 0 0\n"},
       "CTRL, line 3: Z= \"1.2.3\" is not a number"},
      {{"CTRL",
        "STRUC ALAT=10 PLAT=1 0 0 0 1 0 0 0 1\nCLASS ATOM=A Z=14\nSITE ATOM=A POS=0 0 0\n  ATOM=A POS=0 abc 0\n"},
       "CTRL, line 4: POS= \"abc\" is not a number"},
      {{"CTRL", "STRUC ALAT=10 PLAT=1 0 0 0 1 0 0 0 1\nCLASS ATOM=A Z=14\nSITE ATOM=A POS=0 0 0\n  ATOM=B POS=0 0 0\n"},
       "CTRL, line 4: There is no class B"},
      // The category's first line lost, its space group would pass to the one above.
      {{"CTRL",
        "IO VERBOS=40\n          SPCGRP=Pm-3m USESYM=F\nSTRUC ALAT=10 PLAT=1 0 0 0 1 0 0 0 1\n"
        "CLASS ATOM=A Z=14\nSITE ATOM=A POS=0 0 0\n"},
       "CTRL, line 2: SPCGRP= stands in the category IO, not in SYMGRP"},
      {{"si", "crystal torino A=10\nATOM=Si1 Z=14 X=.1 .1 .1 (0.5x)\n"},
       "si, line 2: The occupancy \"0.5x\" is not a number"},
      {{"si", "crystal torino A=10\n B=1O\nATOM=Si1 Z=14 X=.1 .1 .1\n"}, "si, line 2: B= \"1O\" is not a number"},
      {{"si", "crystal torino A=10\nATOM=Si1 Z=14 X=.1 abc .1\n"}, "si, line 2: X= \"abc\" is not a number"},
      // The geometry's first keyword: EXTERNAL's is in fort.34, and those of fewer dimensions than three are not read.
      {{"INPUT", "x\nSLAB\n"}, "INPUT, line 2: The geometry of this input is SLAB, which is not read"},
      {{"INPUT", "x\nPOLYMER\n"}, "INPUT, line 2: The geometry of this input is POLYMER, which is not read"},
      {{"INPUT", "MgO bulk\nEXTERNAL\nEND\n"},
       "INPUT, line 2: The geometry of this input is EXTERNAL: it is read from fort.34"},
      {{"INPUT", "x\nOPTGEOM\n"}, "INPUT, line 2: Expected the keyword CRYSTAL"},
      {{"INPUT", "S2\nMOLECULE\n1\n2\n16 0 0 0\nOPTGEOM\n"},
       "INPUT, line 6: The atomic number \"OPTGEOM\" is not a whole number"},
      {{"INPUT", "x\nCRYSTAL\n0 0 0\n14\n5 6 7\n"}, "INPUT, line 5: A cell constant \"\" is not a number"},
      // A row of an atom given twice fills the count, and the last atom's row stands where a keyword belongs.
      {{"INPUT", "MgO\nCRYSTAL\n0 0 0\n225\n4.21\n2\n12 0. 0. 0.\n12 0. 0. 0.\n8 .5 .5 .5\nEND\n"},
       "INPUT, line 9: There are more atoms than the count, 2"},
      {Abinit("xred 0 0 0 1/4 1/4"), "si.abi, line 3: xred has 5 values, but needs 6"},
      {Abinit("xred 0 0 0\n0 0 0\n1/4 1/4 1/4"), "si.abi, line 5: xred has 9 values, but takes 6"},
      {Abinit("xred 5*0 1/0"), "divides by zero"},
      {Abinit("xred 5*0 1.2.3"), "si.abi, line 3: xred: \"1.2.3\" is not a number"},
      {Abinit("xred 0 0 0\n 1/4 1/4 1.2.3"), "si.abi, line 4: xred: \"1.2.3\" is not a number"},
      // The name of rprim lost: its values would go on acell's line and the cell would be cubic.
      {Abinit("acell 3*10.18\n0 .5 .5\n.5 0 .5\n.5 .5 0\nxred 0 0 0 1/4 1/4 1/4"), "acell has 12 values, but takes 3"},
      {Abinit("acell 3*10.18 occopt 3\n0 .5 .5\n.5 0 .5\n.5 .5 0\nxred 0 0 0 1/4 1/4 1/4"),
       "si.abi, line 4: The line goes on with occopt, which takes one value: the name of their variable is lost"},
      {Abinit("natom 2000000000"), "si.abi, line 3: natom cannot be"},
      {Abinit("acell 3*10 spgroup 227 natrd 1 xred .1 .2 .33"), "natom is 2"},
      {{"CONFIG", "t\n0 0 2\nAr 1\n0 0 0\n"}, "after 1 of 2 atoms"},
      // A REVCON's header, "levcfg imcon natms engcfg", cut after the whole record of an atom.
      {{"REVCON",
        "DL_POLY BENCHMARK2\n         2         2         2  -7372007.48742    \n"
        "     43.687000000000      0.000000000000      0.000000000000\n"
        "      0.000000000000     32.904100000000      0.000000000000\n"
        "      0.000000000000      0.000000000000     32.684100000000\n"
        "HC               1\n    -19.24935866         11.48551018        -5.780087769    \n"
        "   5.06465776321      -2.95161663558       7.65678898233    \n"
        "  -1.27838063336       2.01391453815      -4.54566264987    \n"},
       "REVCON, line 10: The file ends after 1 of 2 atoms"},
      {{"CONFIG", "t\n0 0\nAr 1\n0 0 0\n1 1 1\nAr 2\n"}, "name of an atom"},
      // Cut inside the last atom's lines: its force, or digits of its position.
      {{"CONFIG", "t\n2 0\nAr 1\n0 0 0\n1 1 1\n2 2"}, "CONFIG, line 6: A velocity or force of an atom \"\" is not"},
      {{"CONFIG", "t\n1 0\nAr 1\n0 0 0\n1 1 1\nAr 2\n0 0 0\n"}, "The file ends before the velocity or force"},
      {{"CONFIG", "t\n0 0\nAr 1\n  1.5000  2.5000  3.5000\nAr 2\n  1.5000  2.5000  3.5"},
       "CONFIG, line 6: The line is cut off"},
      {{"HISTORY", "t\n0 0 1\ntimestep 1 2000000000 0 0 0.1\nAr 1 40 0\n0 0 0\n"}, "before the last atom"},
      {{"a.log", "TITL x\nCELL 5 5 5\nATOM C 0 0 0\nSPGR Q 2\n"}, "no space group"},
      {{"si.out", ReplaceAll(kCrystalHead, "F D 3 M", "Q 9 9")}, "The space group \"Q 9 9\" is not known"},
      {{"si.out",
        " * CRYSTAL06 *\n CRYSTALLOGRAPHIC CELL (VOLUME= 1)\n A B C ALPHA BETA GAMMA\n 5.43 5.43 5.43 90 90 90\n\n"
        " COORDINATES IN THE CRYSTALLOGRAPHIC CELL\n ATOM X/A Y/B Z/C\n *****\n 1 T 14 SI .125 .125 .125\n\n"
        " T = ATOM BELONGING TO THE ASYMMETRIC UNIT\n"},
       "names no space group"},
      {{"a.gpr", "x\n"}, "recognised but not supported"},
      // The count of the first species' atoms lost: its position line would give it none.
      {{"elk.in", "avec\n1 0 0\n0 1 0\n0 0 1\natoms\n2\n'Li.in'\n\n0 0 0\n'H.in'\n1\n.5 .5 .5\n"},
       "elk.in, line 9: The number of atoms is 0; it must be at least 1."},
      // An atom line given twice: the programs take the second for a block's name and stop.
      {{"elk.in", "avec\n1 0 0\n0 1 0\n0 0 1\natoms\n1\n'Si.in'\n2\n0 0 0\n0 0 0\n.25 .25 .25\n"},
       "elk.in, line 11: A line of numbers follows the atoms that the block counts"},
      // The line "avec" lost, at the start, after a blank line or after a block's value; or a row of it repeated.
      {{"elk.in", "1 0 0\n0 1 0\n0 0 1\natoms\n1\n'Si.in'\n1\n0 0 0\n"},
       "elk.in, line 1: A line of numbers stands where the name of a block belongs"},
      {{"elk.in", "tasks\n0\n\n1 0 0\n0 1 0\n0 0 1\natoms\n1\n'Si.in'\n1\n0 0 0\n"},
       "elk.in, line 4: A line of numbers"},
      {{"elk.in", "scale\n2\n1 0 0\n0 1 0\n0 0 1\natoms\n1\n'Si.in'\n1\n0 0 0\n"}, "elk.in, line 3: A line of numbers"},
      {{"elk.in", "avec\n1 0 0\n0 1 0\n0 0 1\n0 0 1\natoms\n1\n'Si.in'\n1\n0 0 0\n"},
       "elk.in, line 5: A line of numbers"},
      {{"elk.in", "avec\n1 0 0\n0 1 0\n0 0 x\natoms\n1\n'Si.in'\n1\n0 0 0\n"},
       "elk.in, line 4: A lattice vector \"x\" is not a number"},
  };
  for (const auto& [file, message] : cases) EXPECT_THAT([&] { OpenText(file.name, file.text); }, FailsWith(message));
}

// The atoms are numbered in their order as everywhere; the numbers that the file gives stay in their labels.
TEST(OpenMx, AtomsKeepTheNumbersOfTheFileInTheirLabels) {
  const std::string atoms =
      "Atoms.Number 3\n<Atoms.SpeciesAndCoordinates\n7 Cr 0 0 0 7 7\n3 O 1.3 1.3 0 3 3\n9 O 2.9 2.9 0 3 3\n"
      "Atoms.SpeciesAndCoordinates>\n";
  const std::string cell =
      "Atoms.UnitVectors.Unit Ang\n<Atoms.UnitVectors\n4.4 0 0\n0 4.4 0\n0 0 2.9\nAtoms.UnitVectors>\n";
  for (const std::string& text : {atoms, atoms + cell}) {
    SCOPED_TRACE(text);
    const molData record = OpenText("cro2.dat", "Species.Number 2\n" + text);
    std::vector<std::string> labels, siteLabels;
    for (const AtomRecord& atom : record.atoms) {
      if (!atom.isLatticeImage) labels.push_back(atom.label);
    }
    for (const AtomRecord& site : record.CurrentStep().baseAtoms) siteLabels.push_back(site.label);
    EXPECT_THAT(labels, ElementsAre("Cr7", "O3", "O9"));
    if (record.cell) {
      EXPECT_THAT(siteLabels, ElementsAre("Cr7", "O3", "O9"));
    }
  }
}

// An output prints its input between the rules under its banner; the eigenvalues and the rest that follow are no
// input. The fixture is cut from a run of OpenMX 3.9.
TEST(OpenMx, AnOutputOpensWithTheInputItEchoes) {
  const std::string text = Fixture("openmx/cro2.out");
  {
    const CapturedMessages messages;
    const molData record = OpenText("CrO2.out", text);
    EXPECT_EQ(Symbols(record), "Cr Cr O O O O");
    EXPECT_EQ(record.cell->Constants(), (CellConstants{8.3336878 * kAngstromPerBohr, 8.3336878 * kAngstromPerBohr,
                                                       5.4991007 * kAngstromPerBohr, 90, 90, 90}));
    EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({2.204999, 2.204999, 1.4549995}));
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  // Inside the echo a block that lost its first line is refused as in an input, and an echo cut short is said. The
  // echo has no count of its keywords: one whose unit is lost or wrong is told by the cell of the grid and the atoms
  // that the run prints.
  const std::string vectorUnit = "Atoms.UnitVectors.Unit             AU\n";
  const std::string siteUnit = "Atoms.SpeciesAndCoordinates.Unit   Ang\n";
  ASSERT_TRUE(Contains(text, vectorUnit) && Contains(text, siteUnit));
  for (const auto& [damaged, message] : {
           std::pair{ReplaceAll(text, "<Atoms.UnitVectors\n", ""),
                     "CrO2.out, line 39: A row of numbers stands where a keyword belongs"},
           {ReplaceAll(text, vectorUnit, ""), "CrO2.out, line 70: The cell vectors of the input are not in the unit"},
           {ReplaceAll(text, siteUnit, "Atoms.SpeciesAndCoordinates.Unit   AU\n"),
            "CrO2.out, line 104: The atoms of the input are not in the unit of those that the run prints"},
       }) {
    EXPECT_THAT([&] { OpenText("CrO2.out", damaged); }, FailsWith(message)) << message;
  }
  const CapturedMessages messages;
  const molData cut = OpenText("CrO2.out", text.substr(0, text.find("scf.XcType")));
  EXPECT_EQ(Symbols(cut), "Cr Cr O O O O");
  EXPECT_THAT(messages.texts,
              ElementsAre("CrO2.out: The file ends inside the echo of the input, whose rest is missing."));
}

// The steps of a relaxation or dynamics run, each headed "SCF history at MD= 1" as in OpenMX 3.9, are not read: the
// output opens as its input, and says so.
TEST(OpenMx, AnOutputOfSeveralStepsSaysTheyAreNotRead) {
  const std::string text = Fixture("openmx/cro2.out");
  const std::string cycle = "\n***********************************************************\n"
                            "***********************************************************\n"
                            "                  SCF history at MD= %d                    \n"
                            "***********************************************************\n";
  const std::size_t at = text.find("\n***********************************************************\n"
                                   "***********************************************************\n"
                                   "           Eigenvalues");
  ASSERT_NE(at, std::string::npos);
  for (const int steps : {1, 3}) {
    std::string cycles;
    for (int step = 1; step <= steps; ++step) cycles += Sprintf(cycle, step);
    const CapturedMessages messages;
    EXPECT_EQ(Symbols(OpenText("CrO2.out", text.substr(0, at) + cycles + text.substr(at))), "Cr Cr O O O O");
    if (steps == 1) {
      EXPECT_THAT(messages.texts, ElementsAre());
    } else {
      EXPECT_THAT(messages.texts, ElementsAre("CrO2.out: The run has 3 steps (a relaxation or dynamics), which are not "
                                              "read: the structure shown is that of the input, without an energy."));
    }
  }
}

// LMTO reads NBAS sites: one given twice is no second atom.
TEST(Lmto, SitesBeyondNbasAreLeftOutWithAMessage) {
  const std::string ctrl =
      "HEADER x\nSTRUC ALAT=5.42 PLAT=1 0 0 0 1 0 0 0 1\nDIM NBAS=1\nCLASS ATOM=Fe Z=26 R=2.6\n"
      "SITE ATOM=Fe POS=0 0 0\n     ATOM=Fe POS=0 0 0\n";
  const CapturedMessages messages;
  EXPECT_EQ(Symbols(OpenText("CTRL", ctrl)), "Fe");
  EXPECT_THAT(messages.texts, ElementsAre("CTRL: NBAS is 1: the 1 sites listed after the first 1 are left out, as the "
                                          "program leaves them."));
}

TEST(DlPoly, IsKnownByItsTitleUnderAnyName) {
  EXPECT_EQ(Symbols(OpenText("argon", "DL_POLY argon\n0 0\nAr 1\n0 0 0\n")), "Ar");
  EXPECT_EQ(Symbols(OpenText("argon", "DL_POLY argon\n0 0 1\ntimestep 1 1 0 0 0.1\nAr 1 40 0\n0 0 0\n")), "Ar");
  // Some CONFIGs give the step's number and the time step after the boundary key, "nstep tstep", which count no atoms.
  EXPECT_EQ(Symbols(OpenText("CONFIG", "DL_POLY\n         0         0     49873    0.2000000000E-02\nAr 1\n0 0 0\n")),
            "Ar");
  // Told apart by the atoms that follow, not by the size of the time step; "natms engcfg" is held to its count.
  EXPECT_EQ(Symbols(OpenText("CONFIG", "DL_POLY\n         0         0        20    0.1500000000E+01\nAr 1\n0 0 0\n")),
            "Ar");
  EXPECT_EQ(Symbols(OpenText("REVCON", "DL_POLY\n         0         0         1    0.25\nAr 1\n0 0 0\n")), "Ar");
  EXPECT_THAT([] { OpenText("REVCON", "DL_POLY\n         0         0         2  -7372007.48742\nAr 1\n0 0 0\n"); },
              FailsWith("The file ends after 1 of 2 atoms"));
}

// Nothing but an Error may come of it, and whatever opens has whole geometries.
TEST(PeriodicReaders, AnOutputCutAnywhereOpensWithWholeStepsOrFails) {
  const CapturedMessages messages;
  for (const Path name : {"abinit/relax.abo", "elk/INFO.OUT"}) {
    const std::string text = Fixture(name);
    const molData whole = OpenText(name.filename(), text);
    int opened = 0;
    for (std::size_t size = 0; size < text.size(); size += 97) {
      try {
        const molData cut = OpenText(name.filename(), text.substr(0, size));
        ASSERT_EQ(Symbols(cut), Symbols(whole)) << size;
        EXPECT_THAT(cut.atoms[1].GetPosition(cut.Frame()), IsNear(whole.atoms[1].GetPosition(cut.Frame()), 1e-8))
            << size;
        ++opened;
      } catch (const LoadFailure&) {
        EXPECT_EQ(opened, 0) << size;
      }
    }
    EXPECT_GT(opened, 20);
  }
}

TEST(PeriodicReaders, AgreeWithAseOnATriclinicCell) {
  const TemporaryFolder folder;
  RunPython(R"(
import os, sys, ase, ase.io, numpy as np
from ase.calculators.singlepoint import SinglePointCalculator
os.chdir(sys.argv[1])
atoms = ase.Atoms('GaAsO', scaled_positions=[[.1, .2, .3], [.4, .45, .1], [.2, .05, .44]], cell=[5, 6, 7, 81, 97, 104], pbc=True)
atoms.set_velocities(np.ones((3, 3)))
atoms.calc = SinglePointCalculator(atoms, forces=np.ones((3, 3)))
ase.io.write('geom.out.gen', atoms)
ase.io.write('a.ascii', atoms, format='v-sim')
for level in range(3): ase.io.write(f'CONFIG{level}', atoms, format='dlp4', levcfg=level)
atoms.pbc = False
ase.io.write('CONFIG', atoms, format='dlp4')
ase.io.write('cluster.gen', atoms)
open('cluster.gen', 'a').write('\nmore\nlines\n')
)",
            {folder.path().string()});
  const CellRecord cell{CellConstants{5, 6, 7, 81, 97, 104}};
  for (const std::string name : {"geom.out.gen", "a.ascii", "CONFIG0", "CONFIG1", "CONFIG2", "CONFIG", "cluster.gen"}) {
    SCOPED_TRACE(name);
    const molData record = OpenPath(folder / name);
    const bool isCluster = name == "CONFIG" || name == "cluster.gen";
    const Vector3 shift = name.starts_with("CONFIG") && !isCluster ? Vector3{.5, .5, .5} : Vector3{};
    ASSERT_EQ(Symbols(record), "Ga As O");
    EXPECT_THAT(record.atoms[2].GetPosition(0), IsNear(cell.ToCartesian(Vector3{.2, .05, .44} + shift), 1e-8));
    ASSERT_EQ(record.cell.has_value(), !isCluster);
    EXPECT_THAT(record.cell.value_or(cell).Vectors(), IsNearMatrix(cell.Vectors(), 1e-8));
    EXPECT_EQ(record.source.dataKind, DataKind{name == "cluster.gen" ? Kind::Molecule : Kind::Dynamics});
  }
}

// With the right phases, each pattern is a normal mode of the enlarged cell at its zone centre.
TEST(VSim, PhonopyModesAreModesOfTheEnlargedCell) {
  const std::string model = R"(
import os, sys, ase, numpy as np, phonopy
from ase.calculators.emt import EMT
from phonopy.structure.atoms import PhonopyAtoms
os.chdir(sys.argv[1])
cells = int(sys.argv[2])
unit = PhonopyAtoms(symbols=['Cu', 'Au'], cell=[[2.8, 0, 0], [.1, 2.9, 0], [.2, .1, 3.6]], scaled_positions=[[0, 0, 0], [.45, .5, .5]])
model = phonopy.Phonopy(unit, [cells, 1, 1])
model.generate_displacements()
model.forces = [ase.Atoms(s.symbols, cell=s.cell, positions=s.positions, pbc=True, calculator=EMT()).get_forces()
                for s in model.supercells_with_displacements]
model.produce_force_constants()
model.symmetrize_force_constants()
model.write_animation([1 / cells, 0, 0], anime_type='v_sim')
)";
  const std::string judge = R"(
shown = np.loadtxt('shown').reshape(6, 2 * cells, 7)
order = [np.linalg.norm(shown[0, :, 1:4] - p, axis=1).argmin() for p in model.supercell.positions]
for mode in shown[:, order]:
    u, square = mode[:, 4:], mode[0, 0] * abs(mode[0, 0]) / phonopy.units.VaspToTHz ** 2
    acceleration = np.einsum('ijab,jb->ia', model.force_constants, u) / model.supercell.masses[:, None]
    assert np.abs(acceleration - square * u).max() < 1e-5, (acceleration, square * u)
assert np.abs(shown[:, :, 4:]).max() > 0.01
)";
  for (const int cells : {2, 3}) {
    const TemporaryFolder folder;
    RunPython(model, {folder.path().string(), std::to_string(cells)});
    const molData record = OpenPath(folder / "anime.ascii");
    ASSERT_EQ(std::ssize(Positions(record)), 2 * cells);
    EXPECT_EQ(record.vibrations.at(0).name, Sprintf("q %d.00 inf inf", cells));
    std::string shown;
    for (const VibrationMode& mode : record.vibrations[0].modes) {
      for (int i = 0; i < 2 * cells; ++i) {
        const Vector3 p = record.atoms[i].GetPosition(0), u = mode.displacements.at(record.atoms[i].fileIndex);
        shown += Sprintf("%.9f %f %f %f %.9f %.9f %.9f\n", mode.frequency, p.x, p.y, p.z, u.x, u.y, u.z);
      }
    }
    folder.Write("shown", shown);
    RunPython(model + judge, {folder.path().string(), std::to_string(cells)});
  }
}

TEST(VSim, ANegativeWaveVectorTurnsTheOtherWay) {
  const molData record = OpenText("a",
                                  "v_sim\n4 0 4\n0 0 4\n1 1 1 Si\n#metaData: x\n#metaData: qpt=[0;-0.25;0;7.5 \\\n"
                                  "#; 1; 0; 0; 0; 1; 0 \\\n# ]");
  EXPECT_NEAR(record.cell->Constants().b, 16, 1e-9);
  const VibrationMode& mode = record.vibrations.at(0).modes.at(0);
  EXPECT_EQ(mode.number, 1);
  EXPECT_EQ(mode.frequency * record.vibrations[0].factors.toWavenumber, 7.5);
  EXPECT_THAT(mode.displacements,
              ElementsAre(IsNear({1, 0, 0}), IsNear({0, 1, 0}), IsNear({-1, 0, 0}), IsNear({0, -1, 0})));
}

// Phonopy writes three modes for each atom, each with a row for each atom.
TEST(VSim, AModeOrARowLostIsSaidOrRefused) {
  const std::string head = "# Phonopy generated file for v_sim 3.6\n4 0 4\n0 0 4\n0 0 0 Si\n";
  const auto mode = [](const std::string& rows) { return "#metaData: qpt=[0;0;0;1.5 \\\n" + rows + "# ]\n"; };
  const std::string row = "#; 1; 0; 0; 0; 0; 0 \\\n";
  const std::string whole = head + mode(row) + mode(row) + mode(row);
  {
    const CapturedMessages messages;
    EXPECT_EQ(OpenText("anime.ascii", whole).vibrations.at(0).modes.size(), 3);
    EXPECT_THAT(messages.texts, IsEmpty());
  }
  const struct {
    std::string text, message;
  } said[] = {
      {head + mode(row) + mode(row),
       "anime.ascii: The file gives 2 of the 3 modes that phonopy writes for its atoms; the rest are left out."},
      {whole.substr(0, whole.size() - 4), "anime.ascii: The file ends inside a mode, which is left out."},
  };
  for (const auto& [text, message] : said) {
    const CapturedMessages messages;
    EXPECT_EQ(OpenText("anime.ascii", text).vibrations.at(0).modes.size(), 2);
    EXPECT_THAT(messages.texts, ElementsAre(message));
  }
  for (const std::string& rows : {std::string{}, row + row}) {
    EXPECT_THAT([&] { OpenText("anime.ascii", head + mode(rows) + mode(row) + mode(row)); },
                FailsWith("The mode gives"));
  }
}

// Force fields name atom types as gramicidin's FIELD does: CS a carbon, HO a hydroxyl hydrogen, NA an aromatic
// nitrogen, beside a caesium ion CS+ and a sodium ion NA. The masses, of a FIELD beside a CONFIG or of a HISTORY's atom
// lines, tell the type from the element of the same letters; without them the letters are read as a symbol.
TEST(DlPoly, AtomTypesAreToldFromElementsByTheirMasses) {
  const std::string config = "GRAMICIDIN A\n         0         0\n"
                             "O 1\n1 0 0\nCS 2\n2 0 0\nHO 3\n3 0 0\nNA 4\n4 0 0\nCS+ 5\n5 0 0\nNA 6\n6 0 0\n";
  const std::string field = "GRAMICIDIN A\nUNITS kcal\nMOLECULAR TYPES 2\nGRAMICIDIN\nNUMMOLS 1\nATOMS 4\n"
                            "    O        16.0000     -0.5000    1   0   1\n"
                            "    CS       12.0100      0.5000    1   0   1\n"
                            "    HO        1.0080      0.3700    1\n"
                            "    NA       14.0100     -0.5700\nFINISH\n"
                            "IONS\nNUMMOLS 2\nATOMS 2\nCS+ 132.905 1.0\nNA 14.0100 1.0\nFINISH\nCLOSE\n";
  const TemporaryFolder folder;
  const Path file = folder.Write("CONFIG", config);
  EXPECT_EQ(Symbols(OpenPath(file)), "O Cs Ho Na Cs Na");
  folder.Write("FIELD", field);
  EXPECT_EQ(Symbols(OpenPath(file)), "O C H N Cs N");
  // Bench 1's FIELD gives no charges; a block that holds fewer atoms than it counts is said and left out.
  folder.Write("FIELD", "Al\nmolecular types 1\nAluminium\nnummols 1\natoms 2\nCS 12.01\nHO 1.008\nfinish\nclose\n");
  EXPECT_EQ(Symbols(OpenPath(file)), "O C H Na Cs Na");
  folder.Write("FIELD", "Al\nmolecular types 1\nAluminium\nnummols 1\natoms 3\nCS 12.01\nHO 1.008 0 1\n");
  const CapturedMessages messages;
  EXPECT_EQ(Symbols(OpenPath(file)), "O Cs Ho Na Cs Na");
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("FIELD is left out: FIELD, line 8")));
  // A FIELD cut before its molecules, or one that lost a molecule's ATOMS, would tell HO as holmium unsaid.
  folder.Write("FIELD", field.substr(0, field.find("MOLECULAR")));
  EXPECT_EQ(Symbols(OpenPath(file)), "O Cs Ho Na Cs Na");
  folder.Write("FIELD", ReplaceAll(field, "ATOMS 4\n", ""));
  EXPECT_EQ(Symbols(OpenPath(file)), "O Cs Ho Na Cs Na");
  EXPECT_THAT(messages.texts,
              ElementsAre(testing::_, HasSubstr("The file ends before its closing line, \"close\""),
                          HasSubstr("The atoms of 1 molecules are given, of the 2 that the file counts")));

  const std::string history = "DL_POLY\n0 0 3\ntimestep 1 3 0 0 0.001\n"
                              "CS 1 12.01 0.5\n1 0 0\nHO 2 1.008 0.4\n2 0 0\nCS+ 3 132.905 1\n3 0 0\n";
  EXPECT_EQ(Symbols(OpenText("HISTORY", history)), "C H Cs");
}

// Five records with velocities, in a growing oblique cell. In the third the atoms have changed places.
std::string History() {
  std::string text = "timestep test\n1 3 2\n";
  for (int i = 0; i < 5; ++i) {
    const std::string oxygen = Sprintf("OW 1 16 -0.8\n%d.000 0.000 0.000\n9.000 9.000 9.000\n", i);
    const std::string hydrogen = "HW1 2 1 0.4\n0.000 1.000 0.000\n9.000 9.000 9.000\n";
    text += Sprintf("timestep %d 2 1 3 0.002 0.1\n%d 0 0\n2 10 0\n0 0 10\n", 100 * i, 10 + 2 * i);
    text += i == 2 ? hydrogen + oxygen : oxygen + hydrogen;
  }
  return text;
}

TEST(DlPoly, EachRecordHasItsOwnCell) {
  const molData record = OpenText("HISTORY", History());
  EXPECT_EQ(record.source.infoText,
            "DL_POLY\n2 Atoms found\n5 Steps found\nTimestep of 0.002000 ps found\nElementar Charge\n");
  EXPECT_EQ(Symbols(record), "O H");
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(record.CellOfFrame(i)->Constants().a, 10 + 2 * i, 1e-9);
    EXPECT_THAT(record.atoms[0].GetPosition(i), IsNear({6.0 + 2 * i, 5, 5}));
    EXPECT_EQ(record.atoms[0].GetCharge(i), -0.8);
    EXPECT_EQ(record.steps[i].stepIncrement, 100);
  }
}

TEST(DlPoly, SkipsAndStridesAndDropsACutRecord) {
  const TemporaryFolder folder;
  const Path file = folder.Write("HISTORY", History());
  const molData record = OpenPath(file, {.skip = 1, .stride = 3});
  ASSERT_EQ(record.NumberOfSteps(), 2);
  EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({8, 5, 5}));
  EXPECT_THAT(record.atoms[0].GetPosition(1), IsNear({14, 5, 5}));
  EXPECT_EQ(record.steps[0].stepIncrement, 300);
  EXPECT_THAT([&] { OpenPath(file, {.skip = 5}); }, FailsWith("The file has 5 frames, and -b 5 skips them all."));

  for (const int lost : {2, 30, 100}) {
    const CapturedMessages messages;
    EXPECT_EQ(OpenText("HISTORY", History().substr(0, History().size() - lost)).NumberOfSteps(), 4);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("ends inside step 5")));
  }
}

// Three records of DL_POLY 4, whose header counts them ("keytrj imcon natms nframes nrecords"): a record's lines are
// held to the atoms it announces, and the records to that count. A header of DL_POLY Classic counts no frames.
TEST(DlPoly, RecordsAreHeldToTheirHeaderAndToTheAtomsTheyAnnounce) {
  const std::string text = Fixture("dl_poly/HISTORY");
  const molData whole = OpenText("HISTORY", text);
  ASSERT_EQ(whole.NumberOfSteps(), 3);
  EXPECT_NEAR(whole.CellOfFrame(2)->Constants().a, 16.54357094, 1e-6);  // as ASE reads it
  const std::vector<std::string_view> lines = Split(text, '\n');
  const auto without = [&](int first, int count) {
    std::string cut;
    for (int i = 0; i + 1 < std::ssize(lines); ++i)
      if (i < first || i >= first + count) cut += std::string{lines[i]} + "\n";
    return cut;
  };
  for (const int line : {14, 9, 6})  // the second record's "timestep", an atom's force, its name line
    EXPECT_THAT([&] { OpenText("HISTORY", without(line, 1)); }, FailsWith("line")) << line;
  // An atom line that lost its charge would take the displacement after it (rsd) for the charge.
  const auto withoutCharge = [&](std::string_view charge) {
    return ReplaceAll(text, Sprintf("39.098300    0.994000    %s", charge), Sprintf("39.098300    %s", charge));
  };
  EXPECT_THAT([&] { OpenText("HISTORY", withoutCharge("0.008010")); },
              FailsWith("HISTORY, line 11: The atom line has 4 fields, where that of the first atom, line 7, has 5"));
  EXPECT_THAT([&] { OpenText("HISTORY", withoutCharge("0.025528")); },
              FailsWith("HISTORY, line 11: The atom line has 5 fields, where that of the first atom, line 7, has 4"));
  // Without the first record's "timestep" line it is no configuration, whose cell that record's would pass for.
  EXPECT_THAT([&] { OpenText("HISTORY", without(2, 1)); },
              FailsWith("HISTORY, line 3: Expected the \"timestep\" line that begins a record"));
  // A record's header that lost its time step would take the time for it, or have none: each record's is held to the
  // first's, so the first's loss shows at the second.
  EXPECT_THAT([&] { OpenText("HISTORY", ReplaceAll(text, "3            0.005000            0.005000", "3   0.005000")); },
              FailsWith("HISTORY, line 15: The record's header has 7 fields, not the 6 of"));
  EXPECT_THAT([&] { OpenText("HISTORY", "DL_POLY Classic\n 0 1 1\ntimestep 1 1 0 1\nAr 1 40 0\n0 0 0\n"); },
              FailsWith("HISTORY, line 3: The record's header has 5 fields, not the 6 of"));
  const CapturedMessages messages;
  EXPECT_EQ(OpenText("HISTORY", without(26, 12)).NumberOfSteps(), 2);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("ends after 2 of the 3 frames that its header counts")));
  std::string classic = without(26, 12);
  classic.replace(classic.find("\n") + 1, 72, "         2         3         2");
  EXPECT_EQ(OpenText("HISTORY", classic).NumberOfSteps(), 2);
  EXPECT_EQ(messages.texts.size(), 1);
}

// A block whose first line lacks "block", which SIESTA passes over with its rows and runs on, as the log of a run of
// an input with "%PDOS.kgrid_Monkhorst_Pack" shows.
TEST(Siesta, ALineOfPercentThatBeginsNoBlockIsPassedOverAndSaid) {
  const std::string mistyped = "%PDOS.kgrid_Monkhorst_Pack\n 4 0 0 .5\n 0 4 0 .5\n%endblock PDOS.kgrid_Monkhorst_Pack\n";
  const CapturedMessages messages;
  const molData record = OpenText("si.fdf", mistyped + Siesta("Ang", "1").text);
  EXPECT_EQ(Symbols(record), "Si Si");
  EXPECT_THAT(record.cell->Vectors(), IsNearMatrix(Matrix3{{0, 2.715, 2.715}, {2.715, 0, 2.715}, {2.715, 2.715, 0}},
                                                   1e-9));
  EXPECT_THAT(messages.texts, ElementsAre("si.fdf, line 1: \"%PDOS.kgrid_Monkhorst_Pack\" begins no block "
                                          "(\"%block\" does); SIESTA passes over it and the rows under it, and so "
                                          "does wxOsprey."));
}

TEST(Siesta, ZMatrixWithNamesIncludesAndPlainAtoms) {
  const TemporaryFolder folder;
  folder.Write("species.txt", "1 8 O\n2 1 H\n");
  folder.Write("units.fdf", "ZM.UnitsLength Ang\nZM.UnitsAngle deg\n");
  const std::string text = R"(SystemName water
%block Zmatrix
molecule
 1 0 0 0 .5 +1.0 2 0 0 0
 2 1 0 0 r1 90 37.743919 1 0 1
 2 1 2 0 r2 hoh 90 1 1 0
cartesian
 1 5 6 7 0 0 0
variables
 r1 0.957311
constants
 hoh 104.512162
constraints
 r2 r1 2.0 -0.957311
%endblock Zmatrix
%block ChemicalSpeciesLabel < species.txt
)";
  const molData record = OpenPath(folder.Write("a.fdf", text + "%include units.fdf\n"));
  const Vector3 o{.5, 1, 2};
  EXPECT_EQ(Symbols(record), "O H H O");
  EXPECT_THAT(Positions(record), ElementsAre(IsNear(o), IsNear(o + Vector3{.757, .586, 0}, 1e-5),
                                             IsNear(o + Vector3{-.757, .586, 0}, 1e-5), IsNear({5, 6, 7})));
  const ZMatrixLine& third = record.zMatrices.at(0).at(2);
  EXPECT_THAT((std::array{third.distance.isStatic, third.angle.isStatic, third.dihedral.isStatic}),
              ElementsAre(false, true, true));

  // A missing included file may hold only settings: the structure is read, and the line that names the file is said.
  const CapturedMessages messages;
  const molData without = OpenPath(folder.Write("c.fdf", text + "%include units.fdf\n%include gone.fdf\n"));
  EXPECT_EQ(Symbols(without), "O H H O");
  const std::string said =
      Sprintf("c.fdf, line %d: The included file gone.fdf is missing.", std::ranges::count(text, '\n') + 2);
  EXPECT_THAT(messages.texts, ElementsAre(said));
  EXPECT_THAT(without.source.infoText, HasSubstr(said));

  const molData inBohr = OpenPath(folder.Write("b.fdf", ReplaceAll(text, "104.512162", "1.5")));
  EXPECT_THAT(inBohr.atoms[0].GetPosition(0), IsNear(o * kAngstromPerBohr));
  EXPECT_NEAR(inBohr.zMatrices.at(0).at(2).angle.value, ToDegrees(1.5), 1e-9);
  // A factor that does not read is not taken for 1.
  EXPECT_THAT([&] { OpenPath(folder.Write("c.fdf", ReplaceAll(text, "r1 2.0 -0.957311", "r1 2.O -0.957311"))); },
              FailsWith("c.fdf, line 14: The factor of a constraint \"2.O\" is not a number"));
  // A line whose last value was cut names the line, not a name "".
  EXPECT_THAT([&] { OpenPath(folder.Write("d.fdf", ReplaceAll(text, "r2 hoh 90 1 1 0", "r2 hoh"))); },
              FailsWith("d.fdf, line 6: The Z-matrix line lacks a value."));
}

// An output dumps its input between two rules that say so; what follows, such as the rows of its cell, is no input.
// The fixture is cut from a run of SIESTA 4.0.
TEST(Siesta, AnOutputOpensWithTheInputItDumps) {
  const std::string text = Fixture("siesta/mgo.out");
  const Matrix3 printed{{0, 2.05, 2.05}, {2.05, 0, 2.05}, {2.05, 2.05, 0}};  // by "outcell: Unit cell vectors"
  {
    const CapturedMessages messages;
    const molData record = OpenText("out", text);
    EXPECT_EQ(Symbols(record), "Mg O");
    EXPECT_THAT(record.cell->Vectors(), IsNearMatrix(printed, 1e-9));
    EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear({2.05, 2.05, 2.05}));
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  // Inside the dump a block that lost a line is refused as in an input, and a dump cut short or without its first
  // line is said or refused. A dump that lost a label, which reads as SIESTA's default, is told by the coordinates that SIESTA read and the cell it took.
  const std::string format = "AtomicCoordinatesFormat ScaledCartesian # Format for coordinates\n";
  const std::string read = "siesta:      3.87394   3.87394   3.87394  2        2\n";
  const std::string took = "        2.050000    2.050000    0.000000\n";
  ASSERT_TRUE(Contains(text, format) && Contains(text, read) && Contains(text, took));
  const std::pair<std::string, const char*> damaged[] = {
      {ReplaceAll(text, "%block LatticeVectors\n", ""), "out, line 35: A row of numbers stands where a label belongs"},
      {ReplaceAll(text, "%endblock LatticeVectors\n", ""),
       "out, line 45: The dump of the input ends inside the block LatticeVectors of line 35"},
      {ReplaceAll(text, format, ""),
       "out, line 67: SIESTA read atom 2 at (3.87394, 3.87394, 3.87394) bohr, but the "
       "dump of the input puts it elsewhere"},
      {ReplaceAll(text, read, ""), "out, line 68: SIESTA read 1 atoms, but the dump of the input lists 2"},
      {ReplaceAll(text, took, "        2.050000    2.050000    0.100000\n"),
       "out, line 87: The cell that SIESTA took is not that of the dump of the input"},
      // Without its opening rule the dump would be passed over as SIESTA 5's output, which has none.
      {ReplaceAll(text, "************************** Dump of input data file ****************************\n", ""),
       "out, line 45: The dump of the input ends here, but the line that begins it (\"Dump of input data file\") is "
       "lost"},
  };
  for (const auto& [damagedText, message] : damaged)
    EXPECT_THAT([&] { OpenText("out", damagedText); }, FailsWith(message)) << message;
  const CapturedMessages messages;
  const molData cut = OpenText("out", text.substr(0, text.find("kgrid_cutoff")));
  EXPECT_THAT(cut.cell->Vectors(), IsNearMatrix(printed, 1e-9));
  EXPECT_THAT(messages.texts,
              ElementsAre(HasSubstr("out, line 15: The file ends inside the dump of the input that begins here")));
}

// A restart (MD.UseSaveXV or MD.UseStructFile) prints the atoms and cell of its file, which the dump does not hold,
// under the line that says so; the restart of this fixture is written into the run of SIESTA 4.0 above as SIESTA's
// source prints it, atom 2 moved. AtomicCoordinatesOrigin shifts the atoms in their format, and SuperCell repeats
// them; each step of a relaxation begins "Begin CG opt. move". Each opens as the input, what is not read said.
TEST(Siesta, RestartsOriginsSuperCellsAndStepsOfAnOutput) {
  const std::string text = Fixture("siesta/mgo.out");
  const std::string dumpEnd = "************************** End of input data file";
  const std::string coordinates = "\nsiesta: Atomic coordinates (Bohr) and species\n";
  const std::string atom2 = "siesta:      3.87394   3.87394   3.87394  2        2\n";
  const std::string cell = "outcell: Unit cell vectors (Ang):\n        0.000000    2.050000    2.050000\n";
  ASSERT_TRUE(Contains(text, dumpEnd) && Contains(text, coordinates) && Contains(text, atom2) && Contains(text, cell));
  const auto withDump = [&](const std::string& labels) { return ReplaceAll(text, dumpEnd, labels + dumpEnd); };
  const std::string restart =
      ReplaceAll(ReplaceAll(ReplaceAll(withDump("MD.UseSaveXV   T\n"), coordinates,
                                       "\n! Info in XV file prevails over previous structure input\n" + coordinates),
                            atom2, "siesta:      3.80000   3.87394   3.87394  2        2\n"),
                 cell, "outcell: Unit cell vectors (Ang):\n        0.000000    2.040000    2.050000\n");
  const std::string origin = ReplaceAll(
      ReplaceAll(withDump("%block AtomicCoordinatesOrigin\n  .010 0 0\n%endblock AtomicCoordinatesOrigin\n"),
                 "siesta:      0.00000   0.00000   0.00000  1        1\n",
                 "siesta:      0.07748   0.00000   0.00000  1        1\n"),
      atom2, "siesta:      3.95142   3.87394   3.87394  2        2\n");
  const std::string repeated =
      ReplaceAll(withDump("%block SuperCell\n 2 0 0\n 0 1 0\n 0 0 1\n%endblock SuperCell\n"), atom2,
                 atom2 + "siesta:      3.87394   7.74788   7.74788  1        3\n");
  const std::string move = "                        Begin CG opt. move =      %d\n";
  const std::string relaxed = ReplaceAll(text, "\noutcoor:", Sprintf(move, 0) + Sprintf(move, 1) + "\noutcoor:");
  const struct {
    std::string text;
    const char* note;
    double x1;  // of the first atom, angstrom
  } cases[] = {
      {restart,
       "out, line 67: SIESTA took the structure of its run from a restart file (\"! Info in XV file prevails over "
       "previous structure input\"); the structure shown is that of the input.",
       0},
      {origin, nullptr, 0.041},
      {repeated, "out: The block SuperCell is not applied: the cell that SIESTA repeats is shown.", 0},
      {relaxed,
       "out: The run has 2 steps (a relaxation or dynamics), which are not read: the structure shown is that of the "
       "input, without an energy.",
       0},
  };
  for (const auto& [output, note, x1] : cases) {
    const CapturedMessages messages;
    const molData record = OpenText("out", output);
    EXPECT_EQ(Symbols(record), "Mg O") << output;
    // Where the file puts each site, up to a vector of the cell.
    const auto isAt = [&](const AtomRecord& atom, const Vector3& place) {
      const Vector3 apart = record.cell->ToFractional(atom.GetPosition(0) - place);
      return (apart - Vector3{std::round(apart.x), std::round(apart.y), std::round(apart.z)}).Length() < 1e-9;
    };
    EXPECT_TRUE(isAt(record.atoms[0], {x1, 0, 0}));
    EXPECT_TRUE(isAt(record.atoms[1], {2.05 + x1, 2.05, 2.05}));
    if (note) {
      EXPECT_THAT(messages.texts, ElementsAre(note));
    } else {
      EXPECT_THAT(messages.texts, ElementsAre());
    }
  }
  // An origin that SIESTA finds itself is not read.
  const std::string found = "%block AtomicCoordinatesOrigin\n COP\n%endblock AtomicCoordinatesOrigin\n";
  EXPECT_THAT([&] { OpenText("out", withDump(found)); }, FailsWith("The origin \"COP\" is not supported"));
  // A restart whose atoms and cell are the input's shows the run's structure: nothing is said.
  const CapturedMessages messages;
  const molData same = OpenText("out", ReplaceAll(withDump("MD.UseSaveXV   T\n"), coordinates,
                                                  "\n! Info in XV file prevails over previous structure input\n" +
                                                      coordinates));
  EXPECT_EQ(Symbols(same), "Mg O");
  EXPECT_THAT(messages.texts, ElementsAre());
}

// SIESTA 5 dumps no input: the output names the fdf it read and prints the species, the atoms in bohr and the cell,
// which are read. The fixture is cut from a run of SIESTA 5.1 (a chain of six H, LatticeConstant 4 Ang, the vectors
// 6 5 5 and the first atom at -2 .5 .5 in ScaledCartesian, as its fdf gives them).
TEST(Siesta, AnOutputWithoutADumpOpensWithTheStructureItPrints) {
  const std::string text = Fixture("siesta/h_chain_siesta5.out");
  {
    const CapturedMessages messages;
    const molData record = OpenText("RUN.out", text);
    EXPECT_EQ(Symbols(record), "H H H H H H");
    EXPECT_THAT(record.cell->Vectors(), IsNearMatrix(Matrix3{{24, 0, 0}, {0, 20, 0}, {0, 0, 20}}, 1e-9));
    EXPECT_THAT(Positions(record)[0], IsNear({16, 2, 2}, 1e-4));  // -8 in the cell
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  const std::string species = "Species number:   1 Atomic number:    1 Label: H\n";
  const std::string atom6 = "siesta:     22.67671   3.77945   3.77945  1        6\n";
  const std::string count = "initatomlists: Number of atoms, orbitals, and projectors:      6     6    30\n";
  ASSERT_TRUE(Contains(text, species) && Contains(text, atom6) && Contains(text, count));
  const std::pair<std::string, const char*> damaged[] = {
      {ReplaceAll(text, species, ""), "RUN.out, line 46: Species 1 is not among those that the output lists"},
      {ReplaceAll(text, atom6, ""), "RUN.out, line 46: The output lists 5 atoms, but its count"},
      {ReplaceAll(text, "  1        2\n", "  1        3\n"), "RUN.out, line 48: The row of atom 3 is out of its place"},
      {ReplaceAll(text, "   3.77945  1        4\n", "   3.7**45  1        4\n"), "RUN.out, line 50: A coordinate \"3.7**45\" is not a number"},
      {text.substr(0, text.find("outcell:")),
       "The SIESTA output prints no cell (\"outcell: Unit cell vectors (Ang):\"): open the input it read "
       "(\"reinit: Reading from file h_chain_fc.fdf\") instead."},
  };
  for (const auto& [damagedText, message] : damaged)
    EXPECT_THAT([&] { OpenText("RUN.out", damagedText); }, FailsWith(message)) << message;
}

// A MOLECULE deck (aiida-crystal17's sulfur dimer): the atoms in angstrom, as its output prints them, "1 T 16 S
// 0.000000000000E+00 ..." and "2 T 16 S 1.890000000000E+00 ...". Of a point group other than C1 the images that the
// group makes are not, which is said.
TEST(Crystal, AMoleculeDeckGivesItsAtomsInAngstrom) {
  const std::string deck = "Sulfur Dimer Molecule\nMOLECULE\n1\n2\n16 0 0 0\n16 1.89 0 0 \nOPTGEOM\nPRINTOPT\nEND\n";
  {
    const CapturedMessages messages;
    const molData record = OpenText("INPUT", deck);
    EXPECT_THAT(messages.texts, IsEmpty());
    EXPECT_FALSE(record.cell);
    EXPECT_EQ(Symbols(record), "S S");
    EXPECT_THAT(Positions(record), ElementsAre(Vector3{0, 0, 0}, Vector3{1.89, 0, 0}));
  }
  const CapturedMessages messages;
  const molData record = OpenText("INPUT", ReplaceAll(deck, "MOLECULE\n1\n", "MOLECULE\n15\n"));
  EXPECT_EQ(Symbols(record), "S S");
  EXPECT_THAT(messages.texts,
              ElementsAre("INPUT, line 3: The atoms are those that the input gives: the images that its "
                          "point group 15 makes are not shown."));
  // Another program's input whose line begins with the word is no deck of a molecule.
  EXPECT_THAT([] { OpenText("INPUT", "# methylene\nmolecule ch2 {\n0 3\nC\nH 1 1.1\n}\n"); },
              FailsWith("Expected the keyword CRYSTAL"));
}

TEST(Crystal, TheMonoclinicAngleIsBeta) {
  const molData record = OpenText("INPUT", "x\nCRYSTAL\n0 0 1\n14\n5 6 7 105\n1\n8 .1 .2 .3\n");
  EXPECT_EQ(record.cell->Constants(), (CellConstants{5, 6, 7, 90, 105, 90}));
  EXPECT_EQ(record.source.infoText, "Crsytal-Input-File\n4 Atoms found\nSpcgrp P2_1/c\n");
}

TEST(Crystal, ChargesSpinsAndEnergies) {
  const std::string values =
      " TOTAL ATOMIC CHARGES:\n 13.2\n 14.8\n TOTAL ATOMIC SPINS  :\n 1.5 -0.5\n"
      " == SCF ENDED - CONVERGENCE ON ENERGY      E(AU) -1.5E+02 CYCLES   6\n TOTAL ENERGY(DFT)(AU)(  6) -1.5E+02 DE\n"
      " == SCF ENDED - CONVERGENCE ON ENERGY      E(AU) -2 CYCLES   2\n TOTAL ENERGY(DFT)(AU)(  2) -2 DE\n"
      " == SCF ENDED - CONVERGENCE ON ENERGY      E(AU) -3 CYCLES   2\n TOTAL ENERGY(HF)(AU)(  2) -3 DE\n";
  const std::string geometry = CrystalGeometry(5.43, .125, -.125);
  const molData record = OpenText("a.out", kCrystalHead + geometry + values + geometry);
  EXPECT_NEAR(record.atoms[0].GetCharge(0), 0.8, 1e-9);
  EXPECT_THAT(record.atoms[1].moments[0], IsNear({0, 0, -0.5}));
  EXPECT_EQ(record.values.energy1Name, "E(DFT/AU), first geometry");
  EXPECT_EQ(record.values.energy2Name, "E(HF/AU), last geometry");
  EXPECT_EQ(std::pair(record.steps[0].energy1.value(), record.steps[0].energy2.value()), std::pair(-150.0, -3.0));

  const std::string withCore = kCrystalHead + CrystalGeometry(5.43, .125, -.125, 214) + values;
  EXPECT_FALSE(OpenText("a.out", withCore).values.hasCharge1);
  EXPECT_NEAR(OpenText("a.out", withCore + " ATOMIC NUMBER 14, NUCLEAR CHARGE 12.0, X\n").atoms[0].GetCharge(0), -1.2,
              1e-9);

  // An SCF stopped at its limit of cycles gives the energy of its last cycle, and says so.
  {
    const CapturedMessages messages;
    const molData unconverged = OpenText(
        "main.out", kCrystalHead + geometry +
                        "\n == SCF ENDED - TOO MANY CYCLES            E(AU) -3.1282821683361E+03 CYCLES  10\n\n"
                        " TOTAL ENERGY(HF)(AU)(  10) -3.1282821683361E+03 DE-7.9E-05 tst 3.1E-04 PX 3.1E-02\n" +
                        kCrystalEnd);
    EXPECT_EQ(unconverged.steps[0].energy1, -3.1282821683361E+03);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("did not converge (\"TOO MANY CYCLES\")")));
  }

  // A run cut before its closing line lacks its last energy and charges, and says so.
  const CapturedMessages messages;
  OpenText("a.out", kCrystalHead + geometry + values + kCrystalEnd);
  OpenText("a.out", kCrystalHead + geometry);
  EXPECT_THAT(messages.texts, ElementsAre("a.out: The file ends inside the rest of the output, which is left out.",
                                          "a.out: The file ends before it prints the atomic charges, which are left "
                                          "out."));
}

// A CRYSTAL17 run of beryllium cut inside its SCF (cut from aiida-crystal17's cry17_incomplete_scf.out, without its
// k points and basis set): each cycle prints "TOTAL ATOMIC CHARGES:", populations of 4.0 for Be, so charges of 0. Cut
// anywhere, it says which charges it shows, or that it has none.
TEST(Crystal, ARunCutInsideItsScfSaysWhichChargesItShows) {
  const std::string text = Fixture("crystal/incomplete_scf.out");
  const std::size_t lineCount = Split(text, '\n').size() - 1;
  const struct {
    std::size_t lines;  // kept
    const char* said;   // the second message
    bool charges;
  } cuts[] = {
      {lineCount, "main.out, line 236: The atomic charges shown are the last that the file prints", true},
      {226, "main.out, line 224: The atomic charges shown are the last that the file prints", true},
      // Before the charges of the atomic guess.
      {200, "main.out: The file ends before it prints the atomic charges, which are left out.", false}};
  for (const auto& [count, said, charges] : cuts) {
    SCOPED_TRACE(count);
    const CapturedMessages messages;
    const molData record = OpenText("main.out", FirstLines(text, count));
    EXPECT_EQ(record.values.hasCharge1, charges);
    if (charges) EXPECT_NEAR(record.atoms[0].GetCharge(0), 0, 1e-9);
    EXPECT_THAT(messages.texts, ElementsAre("main.out: The file ends inside the rest of the output, which is left out.",
                                            HasSubstr(said)));
  }
}

// A CRYSTAL17 optimisation of NiO stopped by its wall time inside point 20, before that point's energy (cut from
// aiida-crystal17's nio_sto3g_afm_opt_walltime: the input geometry, the geometry for the wave function, the first
// cycle of point 1's SCF, points 2, 19 and 20). Cut sooner, it shows an earlier point: the message names the
// geometry shown, at the heading of its atoms, and the point whose energy the file does not give.
TEST(Crystal, AnOptimisationCutShortSaysWhichGeometryItShows) {
  const std::string text = Fixture("crystal/cut_optimisation.out");
  constexpr std::string_view kCut = "main.out: The file ends inside the rest of the output, which is left out.";
  constexpr std::string_view kCharges = "main.out, line 68: The atomic charges shown are the last that the file "
                                        "prints before it ends.";
  const struct {
    std::size_t lines;  // kept
    double a;
    std::vector<std::string_view> said;
  } cuts[] = {
      {201, 3.07205406,
       {kCut, "main.out, line 160: The optimisation point that begins here gives no total energy, which is left out.",
        "main.out, line 167: The geometry shown is the last that the file prints before it ends, that of "
        "optimisation point 20.",
        kCharges}},
      // After point 19's energy.
      {142, 3.07326637,
       {kCut,
        "main.out, line 132: The geometry shown is the last that the file prints before it ends, that of "
        "optimisation point 19.",
        kCharges}},
      // Before the first point: the geometry for the wave function, which follows the input's.
      {64, 2.94439264,
       {kCut, "main.out, line 55: The geometry shown is the last that the file prints before it ends, the input's.",
        "main.out: The file ends before it prints the atomic charges, which are left out."}},
      // A run that printed one geometry has no other to be taken for.
      {46, 2.94439264, {kCut, "main.out: The file ends before it prints the atomic charges, which are left out."}}};
  for (const auto& [count, a, said] : cuts) {
    SCOPED_TRACE(count);
    const CapturedMessages messages;
    const molData record = OpenText("main.out", FirstLines(text, count));
    EXPECT_NEAR(record.cell->Constants().a, a, 1e-8);
    EXPECT_THAT(messages.texts, ElementsAreArray(said));
  }
  // MgO prints one geometry before its first point: cut after that point's energy, it shows the input's, as a run cut
  // in a later point does not.
  const CapturedMessages messages;
  OpenText("main.out", FirstLines(Fixture("crystal/mgo_optimisation.out"), 64));
  EXPECT_THAT(messages.texts,
              ElementsAre(kCut, "main.out, line 40: The geometry shown is the last that the file prints before it ends, "
                                "the input's.",
                          HasSubstr("The file ends before it prints the atomic charges")));
}

// Each energy belongs to the SCF that ends before it, and the atoms of the primitive cell to their heading: a line of
// them lost or given twice must not give another energy or another cell unsaid.
TEST(Crystal, AnEnergyOrHeadingLostOrGivenTwiceIsSaid) {
  const std::string scf = " == SCF ENDED - CONVERGENCE ON ENERGY      E(AU) -2.7466419192575E+02 CYCLES   6\n";
  const std::string energy = " TOTAL ENERGY(HF)(AU)(   6) -2.7466419192575E+02 DE 4.7E-08 tst 1.5E-08 PX 6.5E-04\n";
  const std::string geometry = kCrystalHead + CrystalGeometry(5.43, .125, -.125);
  const molData whole = OpenText("a.out", geometry + scf + energy + kCrystalEnd);
  EXPECT_EQ(whole.steps[0].energy1, -274.66419192575);
  EXPECT_FALSE(whole.values.hasEnergy2);
  struct Case {
    std::string text, note;
  };
  const Case cases[] = {
      {geometry + scf + kCrystalEnd, "a.out, line 29: The SCF ended here gives no total energy, which is left out."},
      {geometry + scf + energy + energy + kCrystalEnd,
       "a.out, line 31: A total energy follows no end of an SCF and is left out."},
      {geometry + energy + kCrystalEnd, "a.out, line 29: A total energy follows no end of an SCF and is left out."},
  };
  for (const Case& c : cases) {
    const CapturedMessages messages;
    const molData record = OpenText("a.out", c.text);
    EXPECT_THAT(messages.texts, ElementsAre(c.note));
    EXPECT_FALSE(record.values.hasEnergy2);
    EXPECT_EQ(record.values.hasEnergy1, Contains(c.text, scf + energy));
  }

  // The heading of the primitive cell's atoms lost: the input's conventional cell is shown, and said to be.
  const CapturedMessages messages;
  const molData conventional = OpenText(
      "a.out", ReplaceAll(geometry, " ATOMS IN THE ASYMMETRIC UNIT    1 - ATOMS IN THE UNIT CELL:    2\n", "") + scf +
                   energy + kCrystalEnd);
  EXPECT_EQ(conventional.cell->Constants(), (CellConstants{5.43, 5.43, 5.43, 90, 90, 90}));
  EXPECT_THAT(messages.texts, ElementsAre("a.out: The table of the primitive cell's atoms is missing; the conventional "
                                          "cell of the input is shown."));
}

// Once an optimisation moves the SCF to its log, each point prints its energy after its geometry, with no end of an
// SCF before it. The last point's is the energy that the optimisation ends with.
TEST(Crystal, EachPointOfAnOptimisationKeepsItsOwnEnergy) {
  const std::string first = " COORDINATE AND CELL OPTIMIZATION - POINT    1\n" + CrystalGeometry(5.2, .1, -.1) +
                            " == SCF ENDED - CONVERGENCE ON ENERGY      E(AU) -3.1667551155490E+03 CYCLES  15\n"
                            " TOTAL ENERGY(DFT)(AU)( 15) -3.1667551155490E+03 DE-1.7E-07 tester 2.5E-09\n"
                            " - INFORMATION ON SCF MOVED TO SCFOUT.LOG\n";
  // A point without an energy has lost its line.
  const auto point = [](int n, double a, const std::string& energy) {
    return Sprintf(" COORDINATE AND CELL OPTIMIZATION - POINT    %d\n", n) + CrystalGeometry(a, .11, -.11) +
           (energy.empty() ? "" : Sprintf(" TOTAL ENERGY(DFT)(AU)(  7) %s     DE (AU)   -4.785E-05\n", energy));
  };
  const std::string second = point(2, 5.3, "-3.1667551633987E+03");
  const std::string end = " * OPT END - CONVERGED * E(AU):  -3.166755184129E+03  POINTS    3 *\n" +
                          CrystalGeometry(5.43, .11, -.11) + kCrystalEnd;
  {
    const CapturedMessages messages;
    const molData record =
        OpenText("a.out", kCrystalHead + first + second + point(3, 5.43, "-3.1667551841291E+03") + end);
    EXPECT_EQ(record.steps[0].energy1, -3166.7551155490);
    EXPECT_NEAR(record.steps[0].energy2.value(), -3166.755184129, 1e-9);  // as OPT END prints it
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  // The energy of the last points lost: the earlier one shown is said not to be theirs. An energy given twice is left
  // out. Each is said once for the file, however many points show it.
  const std::string twice = second + second.substr(second.find(" TOTAL ENERGY"));
  const struct {
    std::string text;
    const char* note;
  } cases[] = {
      {first + second + point(3, 5.4, "") + point(4, 5.43, ""),
       "a.out, line 55: The optimisation point that begins here gives no total energy, which is left out."},
      {first + twice + twice, "a.out, line 55: A total energy follows no end of an SCF and is left out."},
  };
  for (const auto& [text, note] : cases) {
    const CapturedMessages messages;
    const molData record = OpenText("a.out", kCrystalHead + text + end);
    EXPECT_EQ(record.steps[0].energy2, -3166.7551633987);
    EXPECT_THAT(messages.texts, ElementsAre(note)) << text;
  }
}

// An optimisation's last primitive table lost: a CRYSTAL06 output shows the last crystallographic cell, filled by its
// space group; without the group's line too, the primitive cell shown is an earlier geometry's, and said to be.
TEST(Crystal, AnEarlierPrimitiveCellShownInPlaceOfTheLastIsSaid) {
  const std::string head06 = ReplaceAll(kCrystalHead, "CRYSTAL14", "CRYSTAL06");
  const std::string group = " SPACE GROUP (CENTROSYMMETRIC)        :  F D 3 M\n";
  const std::string last = CrystalGeometry(5.43, .125, -.125);
  const std::string table = " ATOMS IN THE ASYMMETRIC UNIT    1 - ATOMS IN THE UNIT CELL:    2\n";
  const std::string atoms = last.substr(last.find(table), last.find(" CRYSTALLOGRAPHIC") - last.find(table));
  const std::string whole = CrystalGeometry(5.2, .1, -.1) + last + kCrystalEnd;
  const std::string tableLost = CrystalGeometry(5.2, .1, -.1) + ReplaceAll(last, table, "") + kCrystalEnd;
  const std::string rowsLost = CrystalGeometry(5.2, .1, -.1) + ReplaceAll(last, atoms, "") + kCrystalEnd;
  const std::string note = "The table of the last primitive cell's atoms is missing; an earlier geometry's is shown.";
  const struct {
    std::string text;
    double a;  // of the primitive cell shown
    bool said;
  } cases[] = {
      {ReplaceAll(head06, group, "") + whole, 5.43, false},
      {head06 + tableLost, 5.43, false},  // the crystallographic cell, filled by its group
      {ReplaceAll(head06, group, "") + tableLost, 5.2, true},
      {ReplaceAll(head06, group, "") + rowsLost, 5.2, true},
      {kCrystalHead + tableLost, 5.2, true},
  };
  for (const auto& [text, a, said] : cases) {
    const CapturedMessages messages;
    const molData record = OpenText("a.out", text);
    EXPECT_NEAR(record.cell->Constants().a,
                a / (Contains(text, "SPACE GROUP") && Contains(text, "CRYSTAL06") ? 1 : std::sqrt(2)), 1e-5)
        << text;
    if (said) {
      EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(note))) << text;
    } else {
      EXPECT_THAT(messages.texts, ElementsAre()) << text;
    }
  }
  // The heading of the last geometry's cell lost: its atoms would take the earlier cell's constants unsaid.
  const std::string primitive = " PRIMITIVE CELL - CENTRING CODE 5/0\n";
  const std::string crystallographic = " CRYSTALLOGRAPHIC CELL (VOLUME= 1)\n";
  const std::tuple<std::string, std::string, const char*> headings[] = {
      {ReplaceAll(head06, group, ""), primitive, "a.out, line 30: The atoms of the last primitive cell"},
      {kCrystalHead, primitive, "a.out, line 31: The atoms of the last primitive cell"},
      {head06, crystallographic, "a.out, line 41: The atoms of the last crystallographic cell"}};
  for (const auto& [start, heading, said] : headings) {
    const std::string text = start + CrystalGeometry(5.2, .1, -.1) + ReplaceAll(last, heading, "") + kCrystalEnd;
    const CapturedMessages messages;
    OpenText("a.out", text);
    EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr(said), HasSubstr("follow no constants of their own"))))
        << text;
  }
}

// The input's echo of a slab names only the constants of its plane ("A B GAMMA"), that of a polymer only "A". The
// structure is the primitive cell that follows, with its atoms.
TEST(Crystal, TheEchoOfASlabOrPolymerNamesItsConstants) {
  const std::string head = R"( * CRYSTAL14 *
 SLAB CALCULATION
 SPACE GROUP (CENTROSYMMETRIC)        :  P 4/M M M
 LATTICE PARAMETERS  (ANGSTROMS AND DEGREES) - CONVENTIONAL CELL
        A           B        GAMMA
     4.12800     4.12800    90.00000
 NUMBER OF IRREDUCIBLE ATOMS IN THE CONVENTIONAL CELL:    1
 ATOM AT. N.              COORDINATES
   1  74     0.000000000000E+00  0.000000000000E+00  0.000000000000E+00
 LATTICE PARAMETERS (ANGSTROMS AND DEGREES) - BOHR = 0.5291772083 ANGSTROM
 PRIMITIVE CELL
         A              B              C           ALPHA      BETA       GAMMA
     2.91893114     2.91893114   500.00000000    90.000000  90.000000  90.000000
 *******************************************************************************
 ATOMS IN THE ASYMMETRIC UNIT    2 - ATOMS IN THE UNIT CELL:    2
     ATOM                 X/A                 Y/B             Z(ANGSTROM)
 *******************************************************************************
      1 T  74 W     0.000000000000E+00  0.000000000000E+00  1.000000000000E+00
      2 T  74 W     5.000000000000E-01  5.000000000000E-01 -1.000000000000E+00
 EEEEEEEEEE TERMINATION  DATE 10 10 2016 TIME 13:59:46.1
)";
  const CapturedMessages messages;
  const molData slab = OpenText("slab.out", head);
  EXPECT_EQ(Symbols(slab), "W W");
  EXPECT_EQ(slab.cell->Constants(), (CellConstants{2.91893114, 2.91893114, 500, 90, 90, 90}));
  EXPECT_THAT(slab.atoms[1].GetPosition(0), IsNear({1.45946557, 1.45946557, -1}, 1e-6));

  const std::string polymer =
      ReplaceAll(ReplaceAll(ReplaceAll(head, "        A           B        GAMMA\n", "   A\n"),
                            "     4.12800     4.12800    90.00000\n", "   4.12800\n"),
                 "     2.91893114     2.91893114   500.00000000", "     2.91893114   500.00000000   500.00000000");
  const molData chain = OpenText(
      "chain.out", ReplaceAll(ReplaceAll(polymer, "Y/B ", "Y(ANGSTROM)"), "5.000000000000E-01  5.000000000000E-01",
                              "5.000000000000E-01  2.000000000000E+00"));
  EXPECT_EQ(chain.cell->Constants(), (CellConstants{2.91893114, 500, 500, 90, 90, 90}));
  EXPECT_THAT(chain.atoms[1].GetPosition(0), IsNear({1.45946557, 2, -1}, 1e-6));
  // A nanotube rolled from a slab: the echo is the slab's, the structure the tube's periodic along a.
  const std::string tube =
      ReplaceAll(ReplaceAll(ReplaceAll(head, "     2.91893114     2.91893114   500.00000000",
                                       "     2.91893114   500.00000000   500.00000000"),
                            "Y/B ", "Y(ANGSTROM)"),
                 "5.000000000000E-01  5.000000000000E-01", "5.000000000000E-01  2.000000000000E+00");
  EXPECT_EQ(OpenText("tube.out", tube).cell->Constants(), (CellConstants{2.91893114, 500, 500, 90, 90, 90}));
  EXPECT_THAT(messages.texts, ElementsAre());

  // A value lost from the names' row would give another its place.
  EXPECT_THAT([&] { OpenText("slab.out", ReplaceAll(head, "    90.00000\n", "\n")); },
              FailsWith("slab.out, line 6: The cell constant GAMMA \"\" is not a number"));
  EXPECT_THAT([&] { OpenText("slab.out", ReplaceAll(head, "        A           B        GAMMA\n", "")); },
              FailsWith("slab.out, line 5: The cell's constants are not under their names"));
  // A word of the names' row that is no name may stand for a constant whose value the next row lacks.
  EXPECT_THAT([&] { OpenText("slab.out", ReplaceAll(head, "GAMMA\n", "GAMMA VOLUMX\n")); },
              FailsWith("slab.out, line 5: The cell's constants are not under their names"));
}

// A slab names its cell "PRIMITIVE CELL" without a centring code; along its axis that is not periodic the
// coordinates are in angstrom and the cell has a nominal length.
TEST(Crystal, ASlabGivesItsAtomsAndCell) {
  const std::string slab = R"( * CRYSTAL14 *
 SLAB CALCULATION
 *******************************************************************************
 LATTICE PARAMETERS (ANGSTROMS AND DEGREES) - BOHR = 0.5291772083 ANGSTROM
 PRIMITIVE CELL
         A              B              C           ALPHA      BETA       GAMMA
     2.97691955     2.97691955   500.00000000    90.000000  90.000000  90.000000
 *******************************************************************************
 ATOMS IN THE ASYMMETRIC UNIT    4 - ATOMS IN THE UNIT CELL:    6
     ATOM                 X/A                 Y/B             Z(ANGSTROM)
 *******************************************************************************
      1 T  12 MG    0.000000000000E+00  0.000000000000E+00  2.105000000000E+00
      2 T   8 O     5.000000000000E-01  5.000000000000E-01  2.105000000000E+00
      3 T  12 MG    5.000000000000E-01  5.000000000000E-01  0.000000000000E+00
      4 T   8 O     0.000000000000E+00  0.000000000000E+00  0.000000000000E+00
      5 F  12 MG    0.000000000000E+00  0.000000000000E+00 -2.105000000000E+00
      6 F   8 O     5.000000000000E-01  5.000000000000E-01 -2.105000000000E+00
 EEEEEEEEEE TERMINATION  DATE 10 10 2016 TIME 13:59:46.1
)";
  const CapturedMessages messages;
  const molData record = OpenText("slab.out", slab);
  EXPECT_EQ(Symbols(record), "Mg O Mg O Mg O");
  EXPECT_EQ(record.cell->Constants(), (CellConstants{2.97691955, 2.97691955, 500, 90, 90, 90}));
  EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear({1.488459775, 1.488459775, 2.105}, 1e-6));
  EXPECT_THAT(messages.texts, ElementsAre());
}

// The line under the heading of the atoms names their columns: of a nanotube, y and z are in angstrom. The fixture is
// cut from a run of CRYSTAL14 that rolls a sheet of graphene into a tube; each row prints its distance from the axis.
TEST(Crystal, TheColumnsOfATubesAtomsAreNamedUnderTheirHeading) {
  const std::string text = Fixture("crystal/tube.out");
  const std::string heading = " ATOMS IN THE ASYMMETRIC UNIT    1 - ATOMS IN THE UNIT CELL:   24\n";
  const std::string cellHeading = " LATTICE PARAMETERS (ANGSTROMS AND DEGREES) - BOHR = 0.5291772083 ANGSTROM\n";
  const auto expectTube = [](const molData& record) {
    EXPECT_EQ(record.cell->Constants(), (CellConstants{2.47, 500, 500, 90, 90, 90}));
    const std::vector<Vector3> positions = Positions(record);
    ASSERT_EQ(positions.size(), 24);
    EXPECT_THAT(positions[0], IsNear({1.235, 4.0232815127, -0.70941308167}, 1e-9));
    // The atoms below the axis are shown at the far side of the nominal cell.
    for (const Vector3& p : positions)
      EXPECT_NEAR(std::hypot(std::remainder(p.y, 500), std::remainder(p.z, 500)), 4.085, 5e-4);  // "R(ANGS)"
  };
  for (const std::string& sound : {text, ReplaceAll(text, heading, heading + heading)}) {
    const CapturedMessages messages;
    expectTube(OpenText("tube.out", sound));
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  // The cell's first heading line lost: the constants under "PRIMITIVE CELL" are the tube's, and that is said.
  {
    const CapturedMessages messages;
    expectTube(OpenText("tube.out", ReplaceAll(text, cellHeading, "")));
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("tube.out, line 45: The line \"LATTICE PARAMETERS (ANGSTROMS AND "
                                                      "DEGREES) - BOHR = ...\" above the primitive cell is lost")));
  }
  // Without their cell, the atoms would take the sheet's; without the names of their columns, y and z would be
  // taken for fractions.
  const std::pair<std::string, const char*> damaged[] = {
      {ReplaceAll(text, cellHeading + " PRIMITIVE CELL\n", ""),
       "tube.out, line 48: The atoms follow no cell of their own"},
      {ReplaceAll(text, "     ATOM              X/A             Y(ANGSTROM)         Z(ANGSTROM)   R(ANGS)\n", ""),
       "tube.out, line 51: The table of atoms has lost the line that names its columns"},
      // A row that lost a coordinate, or its distance from the axis, would take the next column for z.
      {ReplaceAll(text, "0.26260105068E+01   4.085", "  4.085"),
       "tube.out, line 55: The atom's row holds 7 words where its table's columns call for 8"},
      {ReplaceAll(text, "0.26260105068E+01   4.085", "0.26260105068E+01"),
       "tube.out, line 55: The atom's row holds 7 words where its table's columns call for 8"},
  };
  for (const auto& [damagedText, message] : damaged)
    EXPECT_THAT([&] { OpenText("tube.out", damagedText); }, FailsWith(message)) << message;
}

// A job script that echoes the input deck before CRYSTAL09 starts: the deck must not be taken for the file. Cut from
// the end of a run on a 2x2x2 supercell of SrTiO3 with a vacancy (a ghost, atomic number 0) and two iron atoms.
void ExpectEchoedDeckRun(const molData& record) {
  EXPECT_EQ(record.source.infoText.substr(0, record.source.infoText.find('\n')), "CRYSTAL09");
  EXPECT_EQ(record.cell->Constants(), (CellConstants{7.84213992, 7.84213992, 7.83565847, 90, 90, 90}));
  const std::string symbols = Symbols(record);
  EXPECT_EQ(std::ranges::count(symbols, ' ') + 1, 40);
  EXPECT_THAT(symbols, testing::StartsWith("X O O O"));
  EXPECT_THAT(symbols, HasSubstr("O Fe Fe Ti"));
  EXPECT_THAT(Positions(record)[1], IsNear({0, 0, (1 - 4.989380436176E-01) * 7.83565847}, 1e-9));
  EXPECT_EQ(record.values.energy1Name, "E(DFT/AU)");
  EXPECT_EQ(record.steps[0].energy1, -4.8524571921947E+03);
}

TEST(Crystal, AnOutputAfterTheEchoOfItsDeckIsReadAsTheOutput) {
  // The banner tells the version; the echoed title may name another.
  for (const char* title : {"", " (deck from CRYSTAL06)", " (CRYSTAL14 basis)"}) {
    const CapturedMessages messages;
    const molData record =
        OpenText("vo.cryst.out", ReplaceAll(Fixture("crystal/echoed_deck.cryst.out"), "SFTO_50%Fe\n",
                                            Sprintf("SFTO_50%%Fe%s\n", title)));
    ExpectEchoedDeckRun(record);
    EXPECT_THAT(messages.texts, IsEmpty());
  }
}

// A version that no rule names, told by its banner and read in CRYSTAL14's layout. Cut from a CRYSTAL17 optimisation of
// MgO: its first geometry and point, its last point and the final geometry. Energy 1 is the first point's.
TEST(Crystal, ALaterVersionIsToldByItsBanner) {
  const std::string text = Fixture("crystal/mgo_optimisation.out");
  for (const std::string version : {"CRYSTAL17", "CRYSTAL23"}) {
    const CapturedMessages messages;
    const molData record = OpenText("main.out", ReplaceAll(text, "CRYSTAL17", version));
    EXPECT_EQ(record.source.infoText, version + "\n2 Atoms found\nSpcgrp P1\n");
    EXPECT_EQ(record.source.formatCode, Format::Crystal);
    EXPECT_NEAR(record.cell->Constants().a, 2.74665816, 1e-9);
    EXPECT_EQ(Symbols(record), "Mg O");
    EXPECT_EQ(record.values.energy1Name, "E(HF/AU), first geometry");
    EXPECT_EQ(record.values.energy2Name, "E(HF/AU), last geometry");
    EXPECT_EQ(std::pair(record.steps[0].energy1, record.steps[0].energy2),
              std::pair(std::optional{-2.7121814374988E+02}, std::optional{-2.7125962068879E+02}));
    EXPECT_THAT(messages.texts, IsEmpty());
  }
  // Cut before its closing line, the run is said to be cut; a box of other words is no banner.
  {
    const CapturedMessages messages;
    OpenText("main.out", text.substr(0, text.find(" EEEEEEEEEE TERMINATION")));
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The file ends inside the rest of the output"),
                                            HasSubstr("the final optimised one"),
                                            HasSubstr("The file ends before it prints the atomic charges")));
  }
  for (const std::string banner : {"CRYSTAL", "CRYSTAL 17", "CRYSTAL17 public", "CRYSTAL1"})
    EXPECT_THAT([&] { OpenText("main.out", ReplaceAll(text, "CRYSTAL17  ", banner + "  ")); },
                FailsWith("Can't recognize input file"))
        << banner;
}

// A properties run (here a Mulliken analysis, ppan, of CRYSTAL17) prints the cell and atoms of the wave function that
// it read: its vectors, and Cartesian positions in angstrom after the count of atoms.
TEST(Crystal, APropertiesRunGivesItsCellAndAtoms) {
  const std::string text = Fixture("crystal/mgo_ppan.out");
  {
    const CapturedMessages messages;
    const molData record = OpenText("main.out", text);
    EXPECT_THAT(record.source.infoText, testing::StartsWith("CRYSTAL17\n2 Atoms found\n"));
    EXPECT_THAT(record.cell->Vectors()[0], IsNear({0, 2.105, 2.105}, 1e-9));
    EXPECT_NEAR(record.cell->Constants().alpha, 60, 1e-9);
    ASSERT_EQ(record.CurrentStep().baseAtoms.size(), 2);
    EXPECT_EQ(Symbols(record).substr(0, 4), "Mg O");
    EXPECT_THAT(record.cell->ToCartesian(record.CurrentStep().baseAtoms[1].GetPosition(0)),
                IsNear({2.105, 2.105, 2.105}, 1e-9));
    EXPECT_THAT(messages.texts, IsEmpty());
  }
  // A row lost or given twice, or the count lost, is refused.
  const std::string row = "    2    8 O     2     2.105     2.105     2.105   3.804E-01       8.777\n";
  for (const std::string& damaged :
       {ReplaceAll(text, row, ""), ReplaceAll(text, row, row + row),
        ReplaceAll(text, " N. OF ATOMS PER CELL         2", " N. OF ATOM PER CELL         2")})
    EXPECT_THROW(OpenText("main.out", damaged), Error);
}

TEST(Crystal, TheGridsThirdAxisRunsFastest) {
  const TemporaryFolder folder;
  const IsoDataSet grid = LoadCrystalGrid(folder.Write("g", "2 1 3\n9 9\n1 2 3\n\n4 5 6\n"));
  EXPECT_THAT(grid.values, ElementsAre(1, 3, 5, 2, 4, 6));
  EXPECT_THAT([&] { LoadCrystalGrid(folder.Write("g", "2 1 3\nunused line\n1 2 3\n")); }, FailsWith("last value"));
  EXPECT_THAT([&] { LoadCrystalGrid(folder.Write("g", "99999 99999 99999\n")); }, FailsWith("cannot hold"));
}

// The fixtures are a run of ABINIT 9.6 (shortened) and one of Elk 8.4.
TEST(Abinit, ARelaxationStartsFromItsInputAndChangesItsCell) {
  const molData input = OpenPath(FixturePath("periodic/abinit/relax.abi"));
  const molData output = OpenPath(FixturePath("periodic/abinit/relax.abo"));
  ASSERT_EQ(output.NumberOfSteps(), 2);
  EXPECT_EQ(Symbols(output), "Si C");
  EXPECT_THAT(output.CellOfFrame(0)->Vectors(), IsNearMatrix(input.cell->Vectors(), 1e-6));
  EXPECT_THAT(output.atoms[1].GetPosition(0), IsNear(input.atoms[1].GetPosition(0), 1e-6));
  EXPECT_NEAR(output.CellOfFrame(1)->Constants().alpha, 63.1575445741, 1e-8);
  EXPECT_THAT(output.atoms[1].GetPosition(1), IsNear({2.1142112984, 1.1231164779, 0.8320263586}, 1e-6));
  EXPECT_NEAR(output.steps[1].energy1.value(), -8.9975933175, 1e-9);

  // Cut before the echo after the computation, the output has no final energy, and says so.
  const std::string text = Fixture("abinit/relax.abo");
  const CapturedMessages messages;
  OpenText("relax.abo", text.substr(0, text.find("echo values of variables after computation")));
  EXPECT_THAT(messages.texts,
              ElementsAre("relax.abo: The file ends inside the rest of the output, which is left out."));

  // The echo after the computation gives the cell again: without its acell line the input's is kept, and said.
  {
    const CapturedMessages lost;
    const molData record = OpenText(
        "relax.abo",
        ReplaceAll(text, "            acell      7.8976103395E+00  8.0948972344E+00  7.7081260635E+00 Bohr\n", ""));
    EXPECT_THAT(lost.texts,
                ElementsAre("relax.abo, line 113: The echo after the computation lacks acell; the values of "
                            "the input echo are shown."));
    EXPECT_THAT(record.CellOfFrame(1)->Vectors(), IsNearMatrix(output.CellOfFrame(1)->Vectors(), 1e-9));
    // So with its space group, which would otherwise fall to P1.
    const CapturedMessages group;
    const std::size_t after = text.find("echo values of variables after computation");
    OpenText("relax.abo",
             text.substr(0, after) + ReplaceAll(text.substr(after), "          spgroup           1\n", ""));
    EXPECT_THAT(group.texts, ElementsAre(HasSubstr("The echo after the computation lacks spgroup")));
  }

  // ABINIT echoes acell even at its default: the input echo without it says so.
  {
    const CapturedMessages lost;
    OpenText(
        "relax.abo",
        ReplaceAll(text, "            acell      8.1258223714E+00  8.3147949847E+00  7.9368497581E+00 Bohr\n", ""));
    EXPECT_THAT(lost.texts, ElementsAre("relax.abo, line 4: The echo of the input gives no acell; the cell is shown at "
                                        "1 bohr, ABINIT's default."));
  }

  // A step that prints no cell of its own starts from the cell that its dataset printed ("R(1)= ..."), which is the
  // echo's: where the echo lost its line "rprim", which it leaves out where rprim is the unit matrix, the cell would
  // be that matrix, unsaid.
  {
    const std::string cellOfStep =
        " Scale of Primitive Cell (acell) [bohr]\n"
        "  8.12582237140827E+00  8.31479498469683E+00  7.93684975811970E+00\n"
        " Real space primitive translations (rprimd) [bohr]\n"
        "  8.12582237140827E+00  0.00000000000000E+00  0.00000000000000E+00\n"
        "  4.03109259895702E+00  7.27228355443966E+00  0.00000000000000E+00\n"
        "  4.20588958415228E+00  1.92891780699552E+00  6.44851556427832E+00\n";
    const std::string printed =
        "== DATASET  1 ==================================================================\n"
        " Real(R)+Recip(G) space primitive vectors, cartesian coordinates (Bohr,Bohr^-1):\n"
        " R(1)=  8.1258224  0.0000000  0.0000000  G(1)=  0.1230645 -0.0682157 -0.0598608\n"
        " R(2)=  4.0310926  7.2722836  0.0000000  G(2)=  0.0000000  0.1375084 -0.0411323\n"
        " R(3)=  4.2058896  1.9289178  6.4485156  G(3)=  0.0000000  0.0000000  0.1550744\n";
    ASSERT_TRUE(Contains(text, cellOfStep));
    const std::string start = ReplaceAll(
        ReplaceAll(text, "== DATASET  1 ==================================================================\n", printed),
        cellOfStep, "");
    const std::string echoedCell =
        "            rprim      1.0000000000E+00  0.0000000000E+00  0.0000000000E+00\n"
        "                       4.8480962025E-01  8.7461970714E-01  0.0000000000E+00\n"
        "                       5.2991926423E-01  2.4303317636E-01  8.1247796806E-01\n";
    ASSERT_TRUE(Contains(start, echoedCell));
    for (const std::string& damaged : {start, ReplaceAll(start, echoedCell, "")}) {
      EXPECT_THAT(OpenText("relax.abo", damaged).CellOfFrame(0)->Vectors(),
                  IsNearMatrix(output.CellOfFrame(0)->Vectors(), 1e-6));
    }
  }

  // A run whose structure comes from that echo (no steps were printed) takes its energy from it too: without the
  // etotal line, which it gives when the run printed a total energy, the structure has no energy, and says so.
  {
    const std::size_t inputEnd = text.find("\n====", text.find("preprocessed input variables"));
    const std::size_t closing = text.rfind("\n", text.find("echo values of variables after computation"));
    const std::string single = text.substr(0, text.find('\n', inputEnd + 1) + 1) +
                               "    >>>>>>>>> Etotal= -8.99759331745270E+00\n" + text.substr(closing + 1);
    EXPECT_TRUE(OpenText("relax.abo", single).values.hasEnergy1);
    const CapturedMessages lost;
    const molData record = OpenText("relax.abo", ReplaceAll(single, "           etotal     -8.9975933175E+00\n", ""));
    EXPECT_FALSE(record.values.hasEnergy1);
    EXPECT_THAT(lost.texts, ElementsAre(HasSubstr("The echo after the computation gives no etotal")));
    // A log prints the energies of the cycles, not the dataset's.
    const std::string log = ReplaceAll(single, "    >>>>>>>>> Etotal= -8.99759331745270E+00\n",
                                       " ETOT  7  -8.9975933174527    -1.350E-09 3.174E-10 2.201E-05\n");
    const CapturedMessages lostFromLog;
    OpenText("relax.log", ReplaceAll(log, "           etotal     -8.9975933175E+00\n", ""));
    EXPECT_THAT(lostFromLog.texts, ElementsAre(HasSubstr("The echo after the computation gives no etotal")));
  }

  // A dataset begun twice would take the steps of the first for another run; a row of xcart holds three numbers.
  const std::string dataset = "== DATASET  1 ===";
  const std::string row = "  4.13164843635390E+00  2.22757750481440E+00  1.61212889106958E+00\n";
  const std::pair<std::string, std::string> damages[] = {
      {ReplaceAll(text, dataset, dataset + "\n" + dataset), "relax.abo, line 51: Dataset 1 begins a second time"},
      {ReplaceAll(text, row, ReplaceAll(row, "\n", " 0\n")), "relax.abo, line 56: A row of xcart holds more than"},
      {ReplaceAll(text, row, row + row), "relax.abo, line 57: xcart holds more rows than the 2 atoms"},
      {ReplaceAll(text, " Total energy (etotal) [Ha]= -8.97745656333871E+00\n", ""),
       "The step before ends without its total energy"},
      // A step's heading, or the heading of one of its tables, lost would leave it the geometry of the step before.
      {ReplaceAll(text, "---OUTPUT-----------------------------------------------------------------------\n", ""),
       "relax.abo, line 53: A step has lost its heading (---OUTPUT---)"},
      {ReplaceAll(text, " Cartesian coordinates (xcart) [bohr]\n", ""),
       "relax.abo, line 56: The step's Cartesian coordinates have lost their heading (xcart)"},
      {ReplaceAll(text, " Scale of Primitive Cell (acell) [bohr]\n", ""),
       "relax.abo, line 67: The step's cell has lost the heading of its scale (acell) above it"},
      {ReplaceAll(text, " Real space primitive translations (rprimd) [bohr]\n", ""),
       "relax.abo, line 68: The step's cell has lost its heading (rprimd)"}};
  for (const auto& [damaged, message] : damages)
    EXPECT_THAT([&] { OpenText("relax.abo", damaged); }, FailsWith(message)) << message;
  // Without the heading of its one dataset the steps would be passed over for the echoed structure.
  std::string headless = text;
  const std::size_t heading = headless.find(dataset);
  headless.erase(heading, headless.find('\n', heading) + 1 - heading);
  EXPECT_THAT([&] { OpenText("relax.abo", headless); },
              FailsWith("A step is printed before the heading of its dataset (== DATASET)"));
}

// A log prints no primitive vectors of a dataset, only their volume and angles. The fixture is a log of ABINIT 9.6
// (shortened): a fixed-cell relaxation of silicon in the two-atom cell, whose echo gives rprim on three lines.
TEST(Abinit, ALogWhoseEchoLostTheCellsVectorsSaysSo) {
  const std::string text = Fixture("abinit/fixed_cell_relax.log");
  const double printedVolume = 250 * std::pow(kAngstromPerBohr, 3);  // "Unit cell volume ucvol=  2.5000000E+02"
  {
    const CapturedMessages none;
    const molData record = OpenText("log", text);
    ASSERT_EQ(record.NumberOfSteps(), 2);
    EXPECT_NEAR(CellVolume(*record.CellOfFrame(1)), printedVolume, 1e-6);
    EXPECT_THAT(none.texts, IsEmpty());
  }
  const std::string heading = "            rprim      0.0000000000E+00  5.0000000000E-01  5.0000000000E-01\n";
  const std::string rows =
      "                       5.0000000000E-01  0.0000000000E+00  5.0000000000E-01\n"
      "                       5.0000000000E-01  5.0000000000E-01  0.0000000000E+00\n";
  const std::size_t echo = text.find(heading);
  ASSERT_NE(echo, std::string::npos);
  for (const std::string& lost : {heading, heading + rows}) {
    const CapturedMessages messages;
    OpenText("log", std::string{text}.erase(echo, lost.size()));
    EXPECT_THAT(messages.texts,
                ElementsAre(HasSubstr("Dataset 1 prints a cell of 250 bohr^3, where the input echo gives "
                                      "one of 1000 bohr^3 (angles 90 90 90): a line of the echo (rprim) "
                                      "is lost")))
        << lost;
  }
  // A dataset that takes its cell from another prints that cell, not the echo's.
  const CapturedMessages none;
  OpenText("log", ReplaceAll(std::string{text}.insert(echo, "          getcell          -1\n"), "ucvol=  2.5000000E+02",
                             "ucvol=  2.8544131E+02"));
  EXPECT_THAT(none.texts, IsEmpty());
}

// Two self-consistent datasets of one iron atom, in the layout of ABINIT 9.6.
constexpr std::string_view kTwoDatasets = R"(.Version 9.6.2 of ABINIT
 -outvars: echo values of preprocessed input variables --------
            acell      5.4200000000E+00  5.4200000000E+00  5.4200000000E+00 Bohr
           jdtset        1    2
            natom           1
           ndtset           2
            rprim     -5.0000000000E-01  5.0000000000E-01  5.0000000000E-01
                       5.0000000000E-01 -5.0000000000E-01  5.0000000000E-01
                       5.0000000000E-01  5.0000000000E-01 -5.0000000000E-01
            typat           1
            znucl       26.00000
================================================================================
== DATASET  1 ==================================================================
    >>>>>>>>> Etotal= -2.46617072684460E+01
================================================================================
== DATASET  2 ==================================================================
    >>>>>>>>> Etotal= -2.46707928681290E+01
 -outvars: echo values of variables after computation  --------
            acell      5.4200000000E+00  5.4200000000E+00  5.4200000000E+00 Bohr
           etotal1    -2.4661707268E+01
           etotal2    -2.4670792868E+01
           jdtset        1    2
            natom           1
           ndtset           2
            rprim     -5.0000000000E-01  5.0000000000E-01  5.0000000000E-01
                       5.0000000000E-01 -5.0000000000E-01  5.0000000000E-01
                       5.0000000000E-01  5.0000000000E-01 -5.0000000000E-01
            typat           1
            znucl       26.00000
================================================================================
)";

// The last dataset's energy is shown; without its heading or its etotal it would be the first one's, unsaid. A band
// structure dataset (iscf < 0) has no etotal, and says nothing.
TEST(Abinit, EachDatasetKeepsItsHeadingAndEnergy) {
  const std::string text{kTwoDatasets};
  {
    const CapturedMessages none;
    const molData record = OpenText("fe.abo", text);
    EXPECT_NEAR(record.steps.back().energy1.value(), -24.670792868, 1e-9);
    EXPECT_THAT(none.texts, IsEmpty());
  }
  {
    const CapturedMessages none;
    const std::string bands = ReplaceAll(ReplaceAll(text, "           etotal2    -2.4670792868E+01\n", ""),
                                         "            typat", "            iscf2          -2\n            typat");
    OpenText("fe.abo", bands);
    EXPECT_THAT(none.texts, IsEmpty());
  }
  const std::pair<std::string, std::string> damages[] = {
      {ReplaceAll(text, "           etotal2    -2.4670792868E+01\n", ""), "gives no etotal for dataset 2"},
      {ReplaceAll(text, "== DATASET  2 ==================================================================\n", ""),
       "holds the headings of 1 datasets, where the run lists 2"}};
  for (const auto& [damaged, message] : damages) {
    const CapturedMessages said;
    OpenText("fe.abo", damaged);
    EXPECT_THAT(said.texts, testing::Contains(HasSubstr(message))) << message;
  }
}

// The echo writes a variable's name and its first values on one line and goes on, with as many values on a line or
// fewer, in the lines below; occ goes on with the second spin on a line of its own. In the layout of ABINIT 9.
constexpr std::string_view kSpinEcho = R"( -outvars: echo values of preprocessed input variables --------
            acell      1.0000000000E+00  1.0000000000E+00  1.0000000000E+00 Bohr
              amu      6.94100000E+00  1.38905500E+02  9.12240000E+01
                       1.59994000E+01
            natom           2
            nband           8
           nsppol           2
              occ      1.000000  1.000000  1.000000  1.000000  1.000000  1.000000
                       0.000000  0.000000
                       1.000000  1.000000  1.000000  1.000000  0.000000  0.000000
                       0.000000  0.000000
           occopt           3
            rprim      2.0125047513E+01  0.0000000000E+00 -6.7513244481E+00
                       0.0000000000E+00  2.0163522804E+01  0.0000000000E+00
                       6.7567016040E+00  0.0000000000E+00  2.0202069812E+01
           ntypat           2
            typat      1  2
             xred      0.0000000000E+00  0.0000000000E+00  0.0000000000E+00
                       5.0000000000E-01  5.0000000000E-01  5.0000000000E-01
            znucl        3.00000   57.00000
================================================================================
)";

// A line of the echo whose name was lost gives its values to the variable above it: rprim's rows would go on occopt's
// line, and the cell would fall back to ABINIT's unit vectors of 1 bohr.
TEST(Abinit, AnEchoLineOfMoreValuesThanItsVariablesFirstIsRefused) {
  const std::string echo{kSpinEcho};
  const std::string text = ".Version 9.6.2 of ABINIT\n" + echo +
                           ReplaceAll(echo, "preprocessed input variables", "variables after computation ");
  const CapturedMessages none;
  const molData record = OpenText("lmo.abo", text);
  EXPECT_EQ(Symbols(record), "Li La");
  EXPECT_THAT(record.cell->Vectors().rows[2], IsNear(Vector3{6.7567016040, 0, 20.202069812} * kAngstromPerBohr, 1e-9));
  EXPECT_THAT(none.texts, IsEmpty());
  const std::string rprim = "            rprim      2.0125047513E+01  0.0000000000E+00 -6.7513244481E+00\n";
  EXPECT_THAT([&] { OpenText("lmo.abo", ReplaceAll(text, rprim, "")); },
              FailsWith("lmo.abo, line 14: The line goes on with occopt, but holds 3 values, where the line of its "
                        "name holds 1: the name of their variable is lost"));
}

TEST(Elk, InputReportAndGridAgree) {
  const molData input = OpenPath(FixturePath("periodic/elk/elk.in")),
                report = OpenPath(FixturePath("periodic/elk/INFO.OUT"));
  EXPECT_EQ(Symbols(report), "Li H");
  EXPECT_THAT(report.cell->Vectors(), IsNearMatrix(input.cell->Vectors()));
  EXPECT_THAT(report.atoms[1].GetPosition(0), IsNear(input.atoms[1].GetPosition(0)));
  EXPECT_EQ(report.steps[0].energy1, -8.26309710827);
  EXPECT_EQ(report.atoms[1].GetCharge(0), 0.6312523099);
  EXPECT_EQ(report.atoms[1].GetValue(AtomValue::Magmom2, 0), -0.3364637647E-02);

  // The box is half a cell high and starts at a / 2, so the densest point is the lithium atom at a.
  const IsoDataSet grid = LoadVolumetricData(report.surfacePages.at(0).source, report).at(0);
  EXPECT_THAT(grid.Counts(), ElementsAre(4, 3, 2));
  EXPECT_EQ(grid.At(2, 0, 0), grid.maxValue);
  EXPECT_THAT(grid.box->origin, IsNear(report.cell->ToCartesian({.5, 0, 0}), 1e-8));
  EXPECT_THAT(grid.box->edges, IsNearMatrix(Matrix3::Diagonal({1, 1, .5}) * report.cell->Vectors(), 1e-8));
  EXPECT_EQ(grid.layout, GridLayout::Open);
}

// A plot's row given twice would move every point after it to its neighbour's place, and one lost would leave the last
// point unread: both are refused, naming the file and line.
TEST(Elk, APlotWithARowGivenTwiceOrLostIsRefused) {
  const std::string plot = ReadWholeFile(FixturePath("periodic/elk/RHO3D.OUT"));
  const std::string row = "   2.850000000       2.850000000       0.000000000      0.1654813034E-01\n";
  ASSERT_TRUE(Contains(plot, row));
  for (const auto& [text, message] :
       {std::pair{ReplaceAll(plot, row, row + row), "RHO3D.OUT, line 26: The grid holds more points than the 4 x 3 x 2 "
                                                     "of its first line"},
        std::pair{ReplaceAll(plot, row, ""), "RHO3D.OUT, line 25: The file ends before the last value"}}) {
    const TemporaryFolder folder;
    const Path report = folder.Write("INFO.OUT", ReadWholeFile(FixturePath("periodic/elk/INFO.OUT")));
    folder.Write("RHO3D.OUT", text);
    const molData record = OpenPath(report);
    EXPECT_THAT([&] { LoadVolumetricData(record.surfacePages.at(0).source, record); }, FailsWith(message));
  }
}

// With "molecule" true the positions are Cartesian, in bohr; the value reads as Fortran reads a logical one. The
// line "molecule" lost, its value stands where a block's name belongs; given twice, the name is taken for its value:
// the programs stop at either, and so does the reader, where the positions would be read as fractions.
TEST(Elk, AMoleculesPositionsAreCartesianAndItsFlagMustRead) {
  const std::string cell = "avec\n8 0 0\n0 8 0\n0 0 8\n\natoms\n1\n'N.in'\n2\n0 0 -1.037\n0 0 1.037\n";
  for (const char* value : {".true.", "T", ".t.", "true"}) {
    const molData record = OpenText("elk.in", Sprintf("molecule\n  %s\n\n", value) + cell);
    EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({0, 0, -1.037 * kAngstromPerBohr}, 1e-12)) << value;
  }
  // As a crystal the positions are fractions of the cell (the view may move an atom by whole cells).
  const molData crystal = OpenText("elk.in", "molecule\n  .false.\n\n" + cell);
  const double z = crystal.cell->ToFractional(crystal.atoms[0].GetPosition(0)).z;
  EXPECT_NEAR(z - std::round(z), -0.037, 1e-9);
  for (const auto& [text, message] : {
           std::pair{"tasks\n  0\n\n  .true.\n\n" + cell, "elk.in, line 4: A value stands where the name of a block"},
           {"molecule\nmolecule\n  .true.\n\n" + cell,
            "elk.in, line 2: The value of molecule, \"molecule\", is no logical value (.true. or .false.)."},
           {"tasks\n  0\n\n  '/usr/share/elk-lapw/species/'\n\n" + cell, "elk.in, line 4: A value stands"},
       }) {
    EXPECT_THAT([&] { OpenText("elk.in", text); }, FailsWith(message));
  }
}

// A position, a charge or an energy that does not read is refused, rather than ending its table or left out.
TEST(Elk, AReportLineThatDoesNotReadWholeIsRefusedByLine) {
  const std::string report = ReadWholeFile(FixturePath("periodic/elk/INFO.OUT"));
  const struct {
    const char* clean;
    const char* damaged;
    const char* message;
  } cases[] = {
      {"   1 :   0.50000000  0.50000000  0.50000000", "   1 :   0.50000000  0.5000O000  0.50000000",
       "INFO.OUT, line 51: A coordinate \"0.5000O000\" is not a number"},
      {"2.171627336     (", "2.17l627336     (", "INFO.OUT, line 156: \"2.17l627336\" is not a number"},
      {"-8.26322827263", "-8.263228272.63", "INFO.OUT, line 139: The total energy \"-8.263228272.63\" is not a number"},
      {"   1 :   0.50000000  0.50000000  0.50000000", "   1 :   0.50000000  0.50000000",
       "INFO.OUT, line 51: The row of an atom holds 5 numbers, and its table 6"},
      // The hydrogen's heading lost: its atom would be another lithium.
      {"Species :    2 (H)\n", "", "INFO.OUT, line 50: The atomic positions follow no heading of their"}};
  for (const auto& c : cases) {
    ASSERT_NE(ReplaceAll(report, c.clean, c.damaged), report) << c.clean;
    EXPECT_THAT([&] { OpenText("INFO.OUT", ReplaceAll(report, c.clean, c.damaged)); }, FailsWith(c.message));
  }
  // The last loop's total energy lost would leave the loop before's in its place.
  {
    const CapturedMessages lost;
    const molData record =
        OpenText("INFO.OUT", ReplaceAll(report, " total energy                :     -8.26309710827\n", ""));
    EXPECT_FALSE(record.values.hasEnergy1);
    EXPECT_THAT(lost.texts, ElementsAre("INFO.OUT, line 180: The last loop of the self-consistent cycle gives no total "
                                        "energy; the structure is shown without one."));
  }
  // Cut before its closing banner, the report may lack its last energy and charges, and says so.
  const CapturedMessages messages;
  OpenText("INFO.OUT", report);
  OpenText("INFO.OUT", report.substr(0, report.rfind("| Elk version")));
  EXPECT_THAT(messages.texts, ElementsAre("INFO.OUT: The file ends inside the rest of the output, which is left out."));
}

// Each iteration prints the charges and moments in the spheres: the last table stands, and one that lost a row, has
// one twice or lost a value leaves its values out with a message, rather than showing an earlier iteration's.
// Every species gives its sphere: without the line, the species' spheres would take another size unsaid.
TEST(Elk, ASpeciesWithoutItsMuffinTinRadiusIsSaid) {
  const std::string report = ReadWholeFile(FixturePath("periodic/elk/INFO.OUT"));
  const std::string radius = " muffin-tin radius :    1.800000000\n";
  ASSERT_TRUE(Contains(report, radius));
  EXPECT_NEAR(OpenText("INFO.OUT", report).secondRadii.at(3), 1.8 * kAngstromPerBohr, 1e-12);
  const CapturedMessages messages;
  const molData record = OpenText("INFO.OUT", ReplaceAll(report, radius, ""));
  EXPECT_FALSE(record.secondRadii.contains(3));
  EXPECT_THAT(messages.texts, ElementsAre("INFO.OUT, line 29: The species gives no muffin-tin radius; its spheres are "
                                          "drawn at the size of the style."));
}

TEST(Elk, ALastTableOfSpheresThatIsNotWholeIsLeftOutWithAMessage) {
  const std::string report = ReadWholeFile(FixturePath("periodic/elk/INFO.OUT"));
  const std::string charge = "   atom    1                 :    2.171667414     (   0.000000000    )\n",
                    moment = "   atom    1                 :   0.4594021756E-03\n";
  ASSERT_TRUE(Contains(report, charge) && Contains(report, moment));
  const molData clean = OpenText("INFO.OUT", report);
  ASSERT_TRUE(clean.values.hasCharge1);
  const auto withoutLast = [&](std::string_view heading) {
    std::string text = report;
    return text.erase(text.rfind(heading), heading.size());
  };
  const struct {
    std::string text;
    const char* message;  // none when the last table is whole
  } cases[] = {
      // The last loop's table lost its heading: the loop before's would stand.
      {withoutLast("Charges :\n"), "INFO.OUT, line 215: The last table of muffin-tin charges has lost its heading"},
      {withoutLast("Moments :\n"), "INFO.OUT, line 227: The last table of muffin-tin moments has lost its heading"},
      {ReplaceAll(report, charge, charge + charge), "INFO.OUT, line 210: The last table of muffin-tin charges"},
      {ReplaceAll(report, moment, ""), "INFO.OUT, line 224: The last table of muffin-tin moments"},
      {ReplaceAll(report, moment, "   atom    1                 :\n"),
       "INFO.OUT, line 224: The last table of muffin-tin moments"},
      // An earlier iteration's table damaged, the last whole.
      {ReplaceAll(report, "2.171627336     (", "(")},
  };
  for (const auto& [text, message] : cases) {
    const CapturedMessages messages;
    const molData record = OpenText("INFO.OUT", text);
    if (!message) {
      EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
      EXPECT_EQ(record.atoms[0].GetCharge(0), clean.atoms[0].GetCharge(0));
      continue;
    }
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(message)));
    const bool chargesLost = Contains(message, "charges");
    EXPECT_EQ(record.values.hasCharge1, !chargesLost);
    EXPECT_EQ(record.atoms[0].GetValue(AtomValue::Magmom2, 0),
              chargesLost ? clean.atoms[0].GetValue(AtomValue::Magmom2, 0) : 0);
  }
}

TEST(Elk, AnEmptyGridFileBesideTheReportGetsNoPage) {
  const TemporaryFolder folder;
  const Path report = folder.Write("INFO.OUT", ReadWholeFile(FixturePath("periodic/elk/INFO.OUT")));
  folder.Write("RHO3D.OUT", ReadWholeFile(FixturePath("periodic/elk/RHO3D.OUT")));
  folder.Write("ELF3D.OUT", "");
  const molData record = OpenPath(report);
  ASSERT_EQ(record.surfacePages.size(), 1u);
  EXPECT_EQ(record.surfacePages[0].source.file.filename(), "RHO3D.OUT");
}

// Cut before its closing line, the last energy is that of an iteration on the way to self-consistency.
TEST(Fplo, ARunCutBeforeItsClosingLineSaysSo) {
  const CapturedMessages messages;
  const File run = Fplo("EE:       -1707.8\n");
  EXPECT_EQ(OpenText(run.name, run.text + "TERMINATION: Finished : SCF calculation\n").steps.at(0).energy1, -1707.8);
  // Without its last line break, the closing line is still whole.
  OpenText(run.name, run.text + "TERMINATION: Finished : SCF calculation");
  OpenText(run.name, run.text);
  EXPECT_THAT(messages.texts, ElementsAre("a.out: The file ends inside the rest of the output, which is left out."));
}

// Each SCF iteration prints its energies before its own line: one lost leaves the step with the energy of the iteration
// before, and one whose total was cut out would show the kinetic energy.
TEST(Fplo, EachIterationsEnergiesAreHeldToTheirHeadingAndNamedWhenLost) {
  const std::string heading =
      "            total energy         kinetic energy    potential energy    ex.-corr. energy\n";
  const std::string first = "EE:       -1707.8442035023        1731.27193345      -3353.85762139        -85.25851557\n";
  const std::string last = "EE:       -1707.6339038406        1723.93838624      -3347.21672870        -84.35556138\n";
  const auto run = [&](const std::string& lastEnergies) {
    return Fplo("").text + "SCF: iteration  0  dimension  0\n" + heading + first + "SCF: iteration  1  dimension  1\n" +
           heading + lastEnergies +
           "SCF: iteration  2  dimension  2  CONVERGED\nTERMINATION: Finished : SCF calculation\n";
  };
  {
    const CapturedMessages sound;
    EXPECT_EQ(OpenText("a.out", run(last)).steps.at(0).energy1, -1707.6339038406);
    EXPECT_THAT(sound.texts, ElementsAre());
  }
  const CapturedMessages said;
  EXPECT_EQ(OpenText("a.out", run("")).steps.at(0).energy1, -1707.8442035023);
  EXPECT_THAT(said.texts, ElementsAre("a.out, line 14: SCF iteration 2 gives no energies (EE); the energy shown may be "
                                      "that of the iteration before."));
  EXPECT_THAT([&] { OpenText("a.out", run(ReplaceAll(last, "-1707.6339038406", ""))); },
              FailsWith("a.out, line 14: The line EE holds 3 numbers, and its heading names 4 energies"));
}

TEST(Elk, AnOptimisationOfExcitingHasSteps) {
  const molData record = OpenText("INFO.OUT", R"(EXCITING started
 Lattice vectors (cartesian) :
 10 0 0
 0 10 0
 0 0 10
 Species :    1 (N)
     atomic positions (lattice) :
       1 :   0.1 0.1 0.1
 Total number of atoms per unit cell : 1
 Total energy : -1
 Total energy at this optimization step : -2
 Atomic positions at this step (cartesian) :
     atom     1    N :    2 1 1

)");
  ASSERT_EQ(record.NumberOfSteps(), 2);
  EXPECT_THAT(record.atoms[0].GetPosition(1), IsNear(Vector3{2, 1, 1} * kAngstromPerBohr));
  EXPECT_EQ(std::pair(record.steps[0].energy1.value(), record.steps[1].energy1.value()), std::pair(-1.0, -2.0));
}

// A cycle that runs out of loops prints its total energy under the box that says so: that line lost would leave the
// last loop's energy in its place.
TEST(Elk, ACycleThatRanOutOfLoopsGivesItsEnergyOrSaysSo) {
  const std::string report = R"(EXCITING started
 Lattice vectors (cartesian) :
 10 0 0
 0 10 0
 0 0 10
 Species :    1 (N)
     muffin-tin radius : 1.5
     atomic positions (lattice) :
       1 :   0.1 0.1 0.1
 Total number of atoms per unit cell : 1
 SCF iteration number :   60
 Total energy : -1.5
| Reached self-consistent loops maximum :   60                                 +
 Total energy : -1.6
 EXCITING stopped
)";
  EXPECT_EQ(OpenText("INFO.OUT", report).CurrentStep().energy1, -1.6);
  const CapturedMessages messages;
  const molData lost = OpenText("INFO.OUT", ReplaceAll(report, " Total energy : -1.6\n", ""));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The last loop of the self-consistent cycle gives no total")));
}

// Every table of positions gives each atom, counted from 1, and every step of an optimisation its energy.
TEST(Elk, AnOptimisationThatLostALineRefusesOrSaysIt) {
  const std::string report = R"(EXCITING started
 Lattice vectors (cartesian) :
 10 0 0
 0 10 0
 0 0 10
 Species :    1 (N)
     muffin-tin radius : 1.5
     atomic positions (lattice) :
       1 :   0.1 0.1 0.1
       2 :   0.2 0.2 0.2
 Total number of atoms per unit cell : 2
 Total energy : -1
 Total energy at this optimization step : -2
 Atomic positions at this step (lattice) :
 atom     1    N :    0.3 0.1 0.1
 atom     2    N :    0.2 0.2 0.2

 Total energy at this optimization step : -3
 Atomic positions at this step (lattice) :
 atom     1    N :    0.4 0.1 0.1
 atom     2    N :    0.2 0.2 0.2

 Electron charges :
     charge in muffin-tin spheres :
                  atom     1     N          :         6.5
                  atom     2     N          :         6.6
     total charge in muffin-tins            :       13.1
 EXCITING stopped
)";
  const auto energies = [](const molData& record) {
    std::vector<double> values;
    for (const auto& step : record.steps) values.push_back(step.energy1.value_or(0));
    return values;
  };
  {
    const CapturedMessages messages;
    const molData record = OpenText("INFO.OUT", report);
    EXPECT_THAT(energies(record), ElementsAre(-1, -2, -3));
    EXPECT_EQ(record.atoms[1].GetCharge(2), 6.6);
    EXPECT_THAT(messages.texts, IsEmpty());
  }
  const std::string step = " atom     1    N :    0.4 0.1 0.1\n";
  const std::string species = "       2 :   0.2 0.2 0.2\n";
  const struct {
    std::string clean, damaged, message;
  } refused[] = {
      {step, "", "INFO.OUT, line 20: The row of atom 1 is out of its place"},
      {" atom     2    N :    0.2 0.2 0.2\n\n Electron", "\n Electron",
       "INFO.OUT, line 21: The table lists 1 atoms, and the cell has 2"},
      {step, step + step, "INFO.OUT, line 21: The row of atom 2 is out of its place"},
      {step, " atom    N :    0.4 0.1 0.1\n", "INFO.OUT, line 20: The row of atom 1 is out of its place"},
      {species, "       1 :   0.2 0.2 0.2\n", "INFO.OUT, line 10: The row of atom 2 is out of its place"},
  };
  for (const auto& [clean, damaged, message] : refused) {
    EXPECT_THAT([&] { OpenText("INFO.OUT", ReplaceAll(report, clean, damaged)); }, FailsWith(message)) << damaged;
  }
  const struct {
    std::string clean, damaged, message;
    std::vector<double> energies;
  } said[] = {
      {" Total energy at this optimization step : -3\n",
       "",
       "INFO.OUT, line 18: A step of the optimisation gives no total energy of its own.",
       {-1, -2, 0}},
      {" Atomic positions at this step (lattice) :\n" + step,
       step,
       "INFO.OUT, line 18: A step of the optimisation gives no atomic positions; it is left out.",
       {-1, -2}},
      // The heading of the charges lost, their table is still read.
      {" Electron charges :\n", "", "", {-1, -2, -3}},
  };
  for (const auto& [clean, damaged, message, expected] : said) {
    const CapturedMessages messages;
    const molData record = OpenText("INFO.OUT", ReplaceAll(report, clean, damaged));
    EXPECT_THAT(energies(record), ElementsAreArray(expected)) << clean;
    EXPECT_EQ(record.atoms[1].GetCharge(record.Frame()), 6.6) << clean;
    EXPECT_EQ(messages.texts, message.empty() ? std::vector<std::string>{} : std::vector{message}) << clean;
  }
}

TEST(Cpmd, ARepeatedGeometryIsOneStep) {
  const auto table = [](const char* x) {
    return Sprintf("   ATOM   COORDINATES   GRADIENTS (-FORCES)\n 1 H %s 1.0000 1.0000 0.1 0 0\n\n", x);
  };
  const molData record =
      OpenText("a.out",
               " PROGRAM CPMD STARTED\n NR TYPE X(BOHR) Y(BOHR) Z(BOHR) MBL\n 1 H 1.000040 1.0 1.0 3\n ****\n"
               " LATTICE VECTOR A1(BOHR): 9 0 0\n LATTICE VECTOR A2(BOHR): 0 9 0\n LATTICE VECTOR A3(BOHR): 0 0 9\n" +
                   table("1.0000") + " *** GNMAX= 1.0 ETOT= -1.5 ***\n" + table("1.0001") + table("1.5000") +
                   " FINAL RESULTS\n" + table("1.5000") + " (K+E1+L+N+X) TOTAL ENERGY = -1.75 A.U.\n" +
                   " HARMONIC FREQUENCIES [cm**-1]:\n\n -3.5 12.0\n 4100.5\n");
  ASSERT_EQ(record.NumberOfSteps(), 2);
  EXPECT_EQ(std::pair(record.steps[0].energy1.value(), record.steps[1].energy1.value()), std::pair(-1.5, -1.75));
  EXPECT_NEAR(record.cell->Constants().c, 9 * kAngstromPerBohr, 1e-9);
  EXPECT_EQ(record.vibrations.at(0).modes.at(2).frequency, 4100.5);
}

// A run ends with "PROGRAM CPMD ENDED AT": one cut before it may lack its last steps.
TEST(Cpmd, AnOutputCutBeforeItsClosingLineSaysSo) {
  const std::string text =
      " PROGRAM CPMD STARTED\n NR TYPE X(BOHR) Y(BOHR) Z(BOHR) MBL\n 1 H 1.0 1.0 1.0 3\n ****\n"
      "   ATOM   COORDINATES   GRADIENTS (-FORCES)\n 1 H 1.0000 1.0000 1.0000 0.1 0 0\n\n"
      " *** TOTAL STEP NR. 10 GEOMETRY STEP NR. 1 ***\n *** GNMAX= 1.0 ETOT= -1.5 ***\n";
  const CapturedMessages messages;
  EXPECT_EQ(OpenText("a.out", text + " PROGRAM CPMD ENDED AT:   2016-07-15 12:18:56.253\n").NumberOfSteps(), 1);
  // Without its last line break, the closing line is still whole.
  OpenText("a.out", text + " PROGRAM CPMD ENDED AT:   2016-07-15 12:18:56.253");
  EXPECT_THAT(messages.texts, ElementsAre());
  EXPECT_EQ(OpenText("a.out", text).NumberOfSteps(), 1);
  EXPECT_THAT(messages.texts, ElementsAre("a.out: The file ends inside the rest of the output, which is left out."));
}

// A row that lost a number would take a gradient for a coordinate; a lost line would leave a step without its energy.
TEST(Cpmd, AGeometryOptimisationThatDoesNotReadWholeIsRefusedByLine) {
  const std::string text =
      " PROGRAM CPMD STARTED\n NR TYPE X(BOHR) Y(BOHR) Z(BOHR) MBL\n 1 H 1.0 1.0 1.0 3\n ****\n"
      " LATTICE VECTOR A1(BOHR): 9 0 0\n LATTICE VECTOR A2(BOHR): 0 9 0\n LATTICE VECTOR A3(BOHR): 0 0 9\n"
      "   ATOM   COORDINATES   GRADIENTS (-FORCES)\n 1 H 1.0000 1.0000 1.0000 0.1 0 0\n\n"
      " *** TOTAL STEP NR. 10 GEOMETRY STEP NR. 1 ***\n *** GNMAX= 1.0 ETOT= -1.5 ***\n"
      "   ATOM   COORDINATES   GRADIENTS (-FORCES)\n 1 H 1.5000 1.0000 1.0000 0.1 0 0\n\n FINAL RESULTS\n"
      " (K+E1+L+N+X) TOTAL ENERGY = -1.75 A.U.\n (K) KINETIC ENERGY = 1.0 A.U.\n";
  const molData record = OpenText("a.out", text);
  ASSERT_EQ(record.NumberOfSteps(), 2);
  EXPECT_EQ(std::pair(record.steps[0].energy1.value(), record.steps[1].energy1.value()), std::pair(-1.5, -1.75));
  const std::pair<std::string, std::string> cases[] = {
      {" 1 H 1.0 1.0 1.0 3\n", "a.out, line 3: An atom's row holds 3 numbers, not 4"},
      {" 1 H 1.0000 1.0000 1.0000 0.1 0 0\n", "a.out, line 9: An atom's row holds 5 numbers, not 6"},
      {" 1 H 1.0000 1.0000 1.0000 0.1 0 0\n\n", "a.out, line 9: An atom's row does not begin with its number"},
      {" LATTICE VECTOR A1(BOHR): 9 0 0\n", "a.out, line 5: The lattice vector A1 is missing"},
      {" *** GNMAX= 1.0 ETOT= -1.5 ***\n", "a.out, line 12: The step's energy (ETOT) is missing"},
      {" (K+E1+L+N+X) TOTAL ENERGY = -1.75 A.U.\n", "a.out, line 17: The final energy is missing"}};
  const std::string damaged[] = {" 1 H 1.0 1.0 3\n",
                                 " 1 H 1.0000 1.0000 0.1 0 0\n",
                                 " H 1.0000 1.0000 1.0000 0.1 0 0\n\n",
                                 "",
                                 " *** GNMAX= 1.0\n",
                                 ""};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_THAT([&] { OpenText("a.out", ReplaceAll(text, cases[i].first, damaged[i])); }, FailsWith(cases[i].second))
        << damaged[i];
  }
}

// Headings of an optimisation lost: the first table without its heading, or a step's table without its heading, are
// refused; the final results are known by either of their two headings.
TEST(Cpmd, AnOptimisationThatLostAHeadingIsRefusedOrReadTheSame) {
  const std::string gradients = "   ATOM   COORDINATES   GRADIENTS (-FORCES)\n";
  const std::string text =
      " PROGRAM CPMD STARTED\n ***************************** ATOMS ****************************\n"
      " NR TYPE X(BOHR) Y(BOHR) Z(BOHR) MBL\n 1 H 1.0 1.0 1.0 3\n ****\n" +
      gradients +
      " 1 H 1.0000 1.0000 1.0000 0.1 0 0\n\n *** TOTAL STEP NR. 10 GEOMETRY STEP NR. 1 ***\n"
      " *** GNMAX= 1.0 ETOT= -1.5 ***\n" +
      gradients +
      " 1 H 1.5000 1.0000 1.0000 0.1 0 0\n\n"
      " *** TOTAL STEP NR. 19 GEOMETRY STEP NR. 2 ***\n *** GNMAX= 1.0 ETOT= -1.7 ***\n"
      " =              END OF GEOMETRY OPTIMIZATION                    =\n *   FINAL RESULTS   *\n" +
      gradients +
      " 1 H 1.5000 1.0000 1.0000 0.1 0 0\n\n (K+E1+L+N+X) TOTAL ENERGY = -1.75 A.U.\n"
      " PROGRAM CPMD ENDED AT:   2016-07-15 12:18:56.253\n";
  const auto energies = [](const molData& record) {
    std::vector<double> all;
    for (const StepData& step : record.steps) all.push_back(step.energy1.value());
    return all;
  };
  EXPECT_THAT(energies(OpenText("a.out", text)), ElementsAre(-1.5, -1.75));
  for (const char* heading :
       {" =              END OF GEOMETRY OPTIMIZATION                    =\n", " *   FINAL RESULTS   *\n"})
    EXPECT_THAT(energies(OpenText("a.out", ReplaceAll(text, heading, ""))), ElementsAre(-1.5, -1.75)) << heading;
  EXPECT_THAT([&] { OpenText("a.out", ReplaceAll(text, " NR TYPE X(BOHR) Y(BOHR) Z(BOHR) MBL\n", "")); },
              FailsWith("a.out, line 3: The table of atoms has lost its heading"));
  const std::size_t second = text.find(gradients, text.find(gradients) + 1);
  EXPECT_THAT([&] { OpenText("a.out", std::string{text}.erase(second, gradients.size())); },
              FailsWith("a.out, line 13: The geometry step has lost its table of coordinates and gradients"));
}

// A dynamics run prints its geometries in boxes titled "ATOMIC COORDINATES", and its final energy under the box
// "FINAL RESULTS": a box that lost its title, or a title or an edge given twice, would lose a step or the energy.
TEST(Cpmd, ADynamicsRunWhoseBoxesAreDamagedIsRefused) {
  const std::string edge = " ****************************************************************\n";
  const std::string title = " *                      ATOMIC COORDINATES                      *\n";
  const std::string empty = " *                                                              *\n";
  const std::string final = " *                        FINAL RESULTS                         *\n";
  const auto box = [&](const char* x) {
    return edge + title + edge + Sprintf("       1       H           %s       0.000966       0.001047\n", x) + edge;
  };
  const std::string text = " PROGRAM CPMD STARTED\n NR TYPE X(BOHR) Y(BOHR) Z(BOHR) MBL\n 1 H 1.0 0.0 0.0 3\n ****\n" +
                           box("0.702013") + "\n" + edge + empty + final + empty + edge + "\n" + box("0.740084") +
                           " (K+E1+L+N+X)           TOTAL ENERGY =           -1.11604886 A.U.\n"
                           " PROGRAM CPMD ENDED AT:   2016-07-25 17:12:19.667\n";
  const molData record = OpenText("a.out", text);
  ASSERT_EQ(record.NumberOfSteps(), 3);
  EXPECT_EQ(record.steps[2].energy1, -1.11604886);
  const std::string firstBox = edge + title + edge;
  const std::pair<std::string, std::string> cases[] = {
      {edge + edge, "a.out, line 6: The table of atoms below has lost its heading"},
      {edge + title + title + edge, "a.out, line 7: The box of the atomic coordinates has no lower edge"},
      {edge + title + edge + edge, "a.out, line 8: The table of atoms below has lost its heading"}};
  for (const auto& [damaged, refusal] : cases) {
    const std::string bad = std::string{text}.replace(text.find(firstBox), firstBox.size(), damaged);
    EXPECT_THAT([&] { OpenText("a.out", bad); }, FailsWith(refusal)) << damaged;
  }
  EXPECT_THAT([&] { OpenText("a.out", ReplaceAll(text, final, "")); },
              FailsWith("a.out, line 12: A box of the output has lost its title"));
}

// Each SCF cycle prints its atomic charges under "TOTAL ATOMIC CHARGES:" after the charge normalization, and its spins
// under "TOTAL ATOMIC SPINS  :" after the summed spin density: without the heading the row would be passed over, and
// an earlier cycle's values shown.
TEST(Crystal, ChargesThatLostTheirHeadingAreSaidToBeLeftOut) {
  const std::string charges =
      " CHARGE NORMALIZATION FACTOR   1.00000000\n TOTAL ATOMIC CHARGES:\n  14.0000000  14.0000000\n";
  const std::string spins = " SUMMED SPIN DENSITY           0.00000000\n TOTAL ATOMIC SPINS  :\n   1.5  -0.5\n";
  const std::string text = kCrystalHead + CrystalGeometry(5.43, .125, -.125) + charges + kCrystalEnd;
  {
    const CapturedMessages messages;
    OpenText("si.out", text);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  const std::pair<std::string, const char*> lost[] = {
      {ReplaceAll(text, " TOTAL ATOMIC CHARGES:\n", ""),
       "The atomic charges after the charge normalization have lost their heading"},
      {ReplaceAll(text, charges, charges + spins + spins), ""},
      {ReplaceAll(text, charges, charges + spins + ReplaceAll(spins, " TOTAL ATOMIC SPINS  :\n", "")),
       "si.out, line 36: The atomic spins after the summed spin density have lost their heading"},
  };
  for (const auto& [damaged, note] : lost) {
    const CapturedMessages messages;
    const molData record = OpenText("si.out", damaged);
    if (*note == 0) {
      EXPECT_THAT(messages.texts, ElementsAre());
      EXPECT_THAT(record.atoms[1].moments[0], IsNear({0, 0, -0.5}));
    } else {
      EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(note)));
    }
  }
}

// A row of the atoms' values given twice, the nuclear charge of a pseudopotential lost or cut, or the table of the
// last geometry's atoms lost would give other charges, none, or an earlier geometry unsaid.
TEST(Crystal, ValuesOrAtomsThatLostOrRepeatedALineAreRefusedOrSaid) {
  const std::string charges = " TOTAL ATOMIC CHARGES:\n  3.2\n  4.8\n TTTTTTTTTTTTTT MOQGAD\n";
  const std::string core = " ATOMIC NUMBER  14, NUCLEAR CHARGE  4.000, GIVEN IN INPUT       PSEUDOPOTENTIAL\n";
  const std::string geometry = CrystalGeometry(5.43, .125, -.125, 214);
  const std::string text = kCrystalHead + geometry + core + charges + kCrystalEnd;
  {
    const CapturedMessages messages;
    const molData record = OpenText("si.out", text);
    EXPECT_NEAR(record.atoms[1].GetCharge(0), -0.8, 1e-9);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  const std::string table = " ATOMS IN THE ASYMMETRIC UNIT    1 - ATOMS IN THE UNIT CELL:    2\n";
  const std::string listing = geometry.substr(geometry.find(" CRYSTALLOGRAPHIC"));
  const std::string lastTableLost = ReplaceAll(ReplaceAll(CrystalGeometry(5.2, .1, -.1, 214), table, ""), listing, "");
  const std::pair<std::string, const char*> refused[] = {
      {ReplaceAll(text, "  3.2\n", "  3.2\n  3.2\n"), "si.out, line 33: The values run past the 2 atoms"},
      {ReplaceAll(text, "CHARGE  4.000, GIVEN", "CHARGE  4"),
       "si.out, line 29: The nuclear charge's line is cut short"},
  };
  for (const auto& [damaged, refusal] : refused) EXPECT_THAT([&] { OpenText("si.out", damaged); }, FailsWith(refusal));
  const std::pair<std::string, const char*> said[] = {
      {ReplaceAll(text, core, ""), "The nuclear charge of the pseudopotential of atomic number 214 is not given"},
      {kCrystalHead + geometry + lastTableLost + core + charges + kCrystalEnd,
       "The table of the last primitive cell's atoms is missing; an earlier geometry's is shown."},
      // The last cycle's charges lost a row: those of the cycle before are not theirs.
      {ReplaceAll(text, charges, charges + ReplaceAll(charges, "  4.8\n", "\n")),
       "si.out, line 34: The atomic charges under this heading have lost a row and are left out."},
  };
  for (const auto& [damaged, note] : said) {
    const CapturedMessages messages;
    const molData record = OpenText("si.out", damaged);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(note))) << damaged;
    if (Contains(note, "lost a row")) EXPECT_FALSE(record.values.hasCharge1);
  }
}

// FPLO's sites are numbered rows under a count, after the lattice vectors; the space group stands above the point
// group. A line of them lost, cut or given twice would give the sites other places, elements or no cell.
TEST(Fplo, SitesCellOrGroupThatLostALineAreRefused) {
  const std::string row = "   1   Ti     1      1   0.0 0.0 0.0\n";
  const std::string group = "Space group      : 194 - P63/MMC\nPoint group      :  32 - D6H\n";
  const std::string text = Fplo("").text + group;
  ASSERT_NE(text.find(row), std::string::npos);
  EXPECT_EQ(OpenText("a.out", text).NumberOfSteps(), 1);
  const std::pair<std::string, const char*> cases[] = {
      {ReplaceAll(text, row, "   Ti     1      1   0.0 0.0 0.0\n"),
       "a.out, line 8: The row of site 1 is out of its place"},
      {ReplaceAll(text, row, row + row), "a.out, line 9: The sites' rows run past the 1 that the heading counts"},
      {ReplaceAll(text, "lattice vectors\n", ""), "The crystal's sites come without lattice vectors before them."},
      {ReplaceAll(text, "Space group      : 194 - P63/MMC\n", ""),
       "The line of the space group above the point group is lost"},
  };
  for (const auto& [damaged, message] : cases)
    EXPECT_THAT([&] { OpenText("a.out", damaged); }, FailsWith(message)) << message;
}

// Atoms on the diagonals of a tetragonal cell. The local z axis of the first points along its diagonal.
TEST(Wien2k, FieldGradientsTurnWithTheirAtoms) {
  const TemporaryFolder folder;
  const std::string text = R"(title
P   LATTICE,NONEQUIV.ATOMS:  1 75_P4
MODE OF CALC=RELA unit=ang
100.000000100.000000  9.000000 90.000000 90.000000 90.000000
ATOM  -1: X=0.20000000 Y=0.20000000 Z=0.00000000
          MULT= 4          ISPLIT= 8
      -1: X=0.80000000 Y=0.20000000 Z=0.00000000
      -1: X=0.80000000 Y=0.80000000 Z=0.00000000
      -1: X=0.20000000 Y=0.80000000 Z=0.00000000
O 1        NPT=  781  R0=0.00010000 RMT=    1.6000   Z:  8.0
LOCAL ROT MATRIX:    0.0000000-0.7071068 0.7071068
                     0.0000000 0.7071068 0.7071068
                    -1.0000000 0.0000000 0.0000000
   1      NUMBER OF SYMMETRY OPERATIONS
 0-1 0 0.00000000
 1 0 0 0.00000000
 0 0 1 0.00000000
       1
)";
  folder.Write("a.scf",
               ":EFG001: EFG = 9\n\n 9 0 0 9 0 0\n 0 9 0 0 9 0\n 0 0 9 0 0 9\n"
               ":EFG001: EFG = -3\n V20 TOT/SRF= 1 1\n\n 1 0 0 1 0 0\n 0 2 0 0 2 0\n 0 0 -3 0 0 -3\n:ETA001:\n");
  for (const int group : {75, 1}) {
    const molData record = OpenPath(folder.Write("a.struct", group == 1 ? ReplaceAll(text, "75_P4", "") : text));
    EXPECT_EQ(record.cell->setting.number, group);
    EXPECT_EQ(Symbols(record), "O O O O");
    EXPECT_NEAR(record.secondRadii.at(8), 1.6 * kAngstromPerBohr, 1e-9);
    for (const AtomRecord* atom : {&record.atoms[0], &record.atoms[1]}) {
      const Vector3 diagonal = (atom->GetPosition(0) - record.cell->ToCartesian({.5, .5, 0})).Normalized();
      EXPECT_NEAR(std::abs(atom->Extras().efg.at(0).major.Dot(diagonal)), 3, 1e-5);
    }
  }
  // A count of fewer atoms than are listed, and a charge or radius that does not read.
  const struct {
    const char* clean;
    const char* damaged;
    const char* message;
  } cases[] = {{"ATOMS:  1 75_P4", "ATOMS:  0 75_P4", "a.struct, line 5: The second line counts 0 atoms, but more"},
               {"Z:  8.0", "Z:  8.O", "a.struct, line 10: The nuclear charge \"8.O\" is not a number"},
               {"1 75_P4", "1 7S_P4", "a.struct, line 2: \"7S_P4\" does not begin with the number of a space group"},
               {"RMT=    1.6000", "RMT=    ****", "a.struct, line 10: The muffin-tin radius \"****\" is not a number"}};
  for (const auto& c : cases) {
    EXPECT_THAT([&] { OpenPath(folder.Write("a.struct", ReplaceAll(text, c.clean, c.damaged))); }, FailsWith(c.message))
        << c.damaged;
  }
}

TEST(Critic2, ACubeBringsItsOwnCellAndAtoms) {
  const TemporaryFolder folder;
  const std::string head = "1 comment\n2\n2 1 0 0\n2 2 0 0\n1 0 5 0\n2 0 0 3\n8 6 1 1 1\n1 1 2.8 1 1\n";
  folder.Write("a.cube", head + "1 2\n3 4\n");
  folder.Write("empty.cube", "");
  folder.Write("short.cube", head + "1.000 2.000 3.000\n");
  molData record = OpenPath(folder.Write("a.cro",
                                         "* CRITIC2: analysis\n+ List of atoms in the unit cell (cryst):\n"
                                         ".5 .2 .2 C_1\n\nCrys to car (xcar = B * xcrys)\n4 0 0\n0 5 0\n0 0 6\n"));
  ASSERT_EQ(record.surfacePages.size(), 2);
  EXPECT_THAT(record.source.infoText, testing::EndsWith("Gaussian Cube-Module\nGaussian Cube-Module\n"));
  EXPECT_THAT([&] { LoadVolumetricData(record.surfacePages[1].source, record); }, FailsWith("end of the grid"));
  EXPECT_THAT(LoadVolumetricData(record.surfacePages[0].source, record).at(0).values, ElementsAre(1, 3, 2, 4));

  EXPECT_TRUE(TakeStructureOfGrid(record.surfacePages[0].source, record));
  EXPECT_EQ(Symbols(record), "O H");
  EXPECT_EQ(record.CurrentStep().bonds.size(), 1);
  EXPECT_THAT(record.cell->Vectors(), IsNearMatrix(Matrix3::Diagonal({4, 5, 6}) * kAngstromPerBohr));

  // A cube of fewer atoms than the report changes the first ones only.
  folder.Write("a.cube", "1 comment\n2\n1 0 0 0\n2 4 0 0\n2 0 4 0\n2 0 0 4\n8 6 1 1 1\n1 2 3 4 5 6 7 8\n");
  std::filesystem::remove(folder / "short.cube");
  record = OpenPath(folder.Write("a.cro",
                                 "* CRITIC2: analysis\n+ List of atoms in the unit cell (cryst):\n"
                                 ".1 .1 .1 Mo\n.3 .3 .3 S\n.6 .6 .6 S\n\nCrys to car (xcar = B * xcrys)\n"
                                 "8 0 0\n0 8 0\n0 0 8\n"));
  EXPECT_TRUE(TakeStructureOfGrid(record.surfacePages.at(0).source, record));
  EXPECT_EQ(Symbols(record), "O S S");
  EXPECT_THAT(record.atoms[2].GetPosition(0), IsNear(Vector3{4.8, 4.8, 4.8}, 1e-9));
}

TEST(Vmd, OpensWhatItCanAndNotItself) {
  const TemporaryFolder folder;
  folder.Write("a b.xyz", "1\n\nH 0 0 0\n");
  const Path absolute = folder.Write("sub/c.xyz", "1\n\nC 0 0 0\n");
  const Path script = folder.Write("s.vmd",
                                   "# mol new sub/c.xyz\nmol new {a b.xyz} type xyz\nmol new s.vmd\nmol new gone.xyz\n"
                                   "set m [mol new " +
                                       absolute.string() + "]\nmol\tnew \"a b.xyz\"\n");
  const CapturedMessages messages;
  std::string symbols;
  for (const auto& document : LoadFile(script, {})) symbols += Symbols(document->Current());
  EXPECT_EQ(symbols, "HCH");
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("without end"), HasSubstr("gone.xyz")));
}

TEST(Sphinx, StatementsFollowIncludesAndSubstitute) {
  const TemporaryFolder folder;
  folder.Write("More.sx", "aLat = 10; a = 1;\n");
  TextFileReader lines{folder.Write("input.sx",
                                    "include <More.sx>;\ninclude \"gone.sx\";\n// x = 1\n"
                                    "structure { cell = aLat * a; eq = b=c // d }\n")};
  EXPECT_THAT(ReadSphinxInput(lines),
              ElementsAre(SphinxStatement{"ALAT", "10"}, SphinxStatement{"A", "1"}, SphinxStatement{"CELL", "10 * A"},
                          SphinxStatement{"EQ", "B=C // D"}));
  TextFileReader endless{folder.Write("self.sx", "group { include <self.sx>; }\n")};
  EXPECT_THAT([&] { ReadSphinxInput(endless); }, FailsWith("without end"));
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// Operations from SYMM cards (generators are enough) and a centring from a DUPL card, as the listed operations of a
// CIF are applied; a card that is no crystallographic operation is refused.
TEST(Schakal, SymmAndDuplCardsGiveTheSymmetry) {
  struct Case {
    std::string cards;
    int group;
    std::size_t atoms;
    double nearest;  // angstrom
  };
  const Case cases[] = {
      // Rutile, from the generators of P4_2/mnm.
      {"TITL rutile\nCELL 4.594 4.594 2.959 90 90 90\nATOM Ti 0 0 0\nATOM O .3053 .3053 0\n"
       "SYMM -Y+1/2,X+1/2,Z+1/2\nSYMM Y,X,-Z\nSYMM -X,-Y,-Z\nEND\n",
       136, 6, 1.94654},
      // Body-centred iron: the cubic point group and the centring.
      {"TITL iron\nCELL 2.8665 2.8665 2.8665\nATOM Fe 0 0 0\nSYMM -X,-Y,Z\nSYMM Z X Y\nSYMM Y,X,-Z\nSYMM -X,-Y,-Z\n"
       "DUPL .5 .5 .5\nEND\n",
       229, 2, 2.48246},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    const molData record = OpenText("x.log", c.cards);
    EXPECT_EQ(record.cell->setting.number, c.group);
    EXPECT_EQ(Positions(record).size(), c.atoms);
    EXPECT_NEAR(ShortestDistance(record), c.nearest, 1e-4);
  }
  for (const char* card : {"SYMM X+1/5,Y,Z", "SYMM 2X,Y,Z", "DUPL X,Y"}) {
    EXPECT_THROW(OpenText("x.log", Sprintf("TITL x\nCELL 3 3 3\nATOM Fe 0 0 0\n%s\nEND\n", card)), Error) << card;
  }
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// The atoms of xyzfile in the input's cell, or the whole crystal of structure "poscar:...", each read by its own
// reader from beside the input.
TEST(AbinitInput, TakesTheStructureFromTheFileItNames) {
  const TemporaryFolder folder;
  folder.Write("Si.xyz", "2\nsilicon\nSi 0 0 0\nSi 1.3575 1.3575 1.3575\n");
  folder.Write("cells/POSCAR", "Si\n5.43\n" + kFcc + "Si\n2\nDirect\n0 0 0\n.25 .25 .25\n");
  const std::string head = "# ABINIT input\necut 10\n";
  for (const std::string& named : {"acell 3*10.26121 rprim " + kFcc + "xyzfile \"Si.xyz\" ! the atoms",
                                   std::string{"structure \"poscar:cells/POSCAR\""}}) {
    SCOPED_TRACE(named);
    const molData record = OpenPath(folder.Write("si.abi", head + named + "\nnband 8\n"));
    EXPECT_EQ(Positions(record).size(), 2u);
    EXPECT_NEAR(ShortestDistance(record), 2.35126, 1e-4);
    EXPECT_NEAR(CellVolume(*record.cell), std::pow(5.43, 3) / 4, 1e-3);
  }
  for (const auto& [named, message] : {std::pair{"xyzfile \"none.xyz\"", "\"none.xyz\" that xyzfile names is missing"},
                                       {"structure \"poscar:\"", "that structure names is missing"},
                                       {"structure \"abivars:a.abi\"", "not \"abivars:a.abi\""}}) {
    EXPECT_THAT([&] { OpenPath(folder.Write("x.abi", head + "znucl 14 acell 3*10 " + named)); }, FailsWith(message))
        << named;
  }
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// The head of a derivative database, in the layout of ABINIT 9 (shortened): a variable's rows after the first go on
// without its name, and every variable of the structure is written.
constexpr std::string_view kDatabase = R"(
 **** DERIVATIVE DATABASE ****
+DDB, Version number    100401

    usepaw         0
     natom         2
      nkpt         1
    nsppol         1
    ntypat         1
     nband         5
     acell  0.10260000000000D+02  0.10260000000000D+02  0.10260000000000D+02
       amu  0.28085500000000D+02
       occ  0.20000000000000D+01  0.20000000000000D+01  0.20000000000000D+01
            0.20000000000000D+01  0.00000000000000D+00
     rprim  0.00000000000000D+00  0.50000000000000D+00  0.50000000000000D+00
            0.50000000000000D+00  0.00000000000000D+00  0.50000000000000D+00
            0.50000000000000D+00  0.50000000000000D+00  0.00000000000000D+00
     typat         1    1
      xred  0.00000000000000D+00  0.00000000000000D+00  0.00000000000000D+00
            0.25000000000000D+00  0.25000000000000D+00  0.25000000000000D+00
     znucl  0.14000000000000D+02

 No information on the potentials yet
)";

// A line lost from the head, or its name, would otherwise leave the structure to the defaults of an input: a cubic cell
// of acell, or one type of atom.
TEST(Abinit, ADatabaseHoldsEachVariableOfTheStructureToItsCount) {
  const TemporaryFolder folder;
  const std::string text{kDatabase};
  const molData record = OpenPath(folder.Write("run_DDB", text));
  EXPECT_EQ(Positions(record).size(), 2u);
  // Silicon's bond, a sqrt(3) / 4 of the cubic cell.
  EXPECT_NEAR(ShortestDistance(record), 10.26 * kAngstromPerBohr * std::sqrt(3) / 4, 1e-6);
  const std::array<std::string, 3> cases[] = {
      {"     rprim  0.00000000000000D+00  0.50000000000000D+00  0.50000000000000D+00\n", "", "rprim is missing"},
      {"     typat         1    1\n", "", "typat is missing"},
      {"     typat         1    1\n", "     typat         1    1    1\n", "typat has 3 values, but takes 2"},
      {"       amu  0.28", "            0.28", "acell has 4 values, but takes 3"},
      {"            0.25000000000000D+00  0.25000000000000D+00  0.25000000000000D+00\n", "", "xred has 3 values"},
      {"    ntypat         1\n", "", "gives no ntypat"},
  };
  for (const auto& [clean, damaged, message] : cases) {
    ASSERT_NE(text.find(clean), std::string::npos) << clean;
    EXPECT_THAT([&] { OpenPath(folder.Write("run_DDB", ReplaceAll(text, clean, damaged))); }, FailsWith(message))
        << clean << damaged;
  }
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// VIB1.log, in the layout of a Gaussian log, may leave out the lowest modes; its modes go to those of the output
// with their frequency. Modes of another run are refused with a warning.
TEST(Cpmd, ModesTakeTheirDisplacementsFromTheCompanionLog) {
  const TemporaryFolder folder;
  const Path output = folder.Write(
      "a.out",
      " PROGRAM CPMD STARTED\n NR TYPE X(BOHR) Y(BOHR) Z(BOHR) MBL\n 1 H 0 0 0.7 3\n 2 H 0 0 -0.7 3\n ****\n"
      " HARMONIC FREQUENCIES [cm**-1]:\n\n -3.50 1.20 2.00 5.00\n 7.00 4100.50\n"
      " PROGRAM CPMD ENDED AT:   2016-07-15 12:18:56.253\n");
  const auto log = [](const char* frequency) {
    return Sprintf(
        " Entering Gaussian System\n Harmonic frequencies (cm**-1), IR intensities (KM/Mole),\n"
        " Raman scattering activities (A**4/AMU), Raman depolarization ratios,\n"
        " reduced masses (AMU), force constants (mDyne/A) and normal coordinates:\n"
        "                     1\n                     ?A\n Frequencies -- %s\n Red. masses --  1.0078\n"
        " Frc consts  --  0.0000\n IR Inten    --  0.0000\n Atom AN      X      Y      Z\n"
        "   1   1     0.00   0.00   0.71\n   2   1     0.00   0.00  -0.71\n Normal termination of Gaussian 98.\n",
        frequency);
  };
  folder.Write("VIB1.log", log("4100.5000"));
  const molData record = OpenPath(output);
  const std::vector<VibrationMode>& modes = record.vibrations.at(0).modes;
  ASSERT_EQ(modes.size(), 6u);
  EXPECT_THAT(modes[5].displacements, ElementsAre(Vector3{0, 0, 0.71}, Vector3{0, 0, -0.71}));
  EXPECT_THAT(modes[4].displacements, ElementsAre(Vector3{}, Vector3{}));
  EXPECT_THAT(record.source.infoText, HasSubstr("Displacements from VIB1.log"));

  folder.Write("VIB1.log", log("3900.0000"));
  const CapturedMessages messages;
  const molData other = OpenPath(output);
  EXPECT_THAT(other.vibrations.at(0).modes[5].displacements, ElementsAre(Vector3{}, Vector3{}));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("not those of this output")));
  EXPECT_THAT(other.source.infoText, HasSubstr("The modes of VIB1.log are not those of this output."));
}

}  // namespace
}  // namespace osprey
