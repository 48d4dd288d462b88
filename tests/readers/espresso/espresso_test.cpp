#include <fstream>
#include <regex>
#include <tuple>

#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/measure.h"
#include "readers/espresso/espresso.h"
#include "readers/open_text.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

using testing::HasSubstr;

std::string PwInput(std::string_view system, std::string_view cards) {
  return Sprintf(
      "&CONTROL\n  calculation = 'scf'\n/\n&SYSTEM\n%s\n/\n&ELECTRONS\n/\nATOMIC_SPECIES\nSi 28.086 Si.UPF\n%s",
      std::string{system}, std::string{cards});
}

constexpr const char* kSiliconSites = "ATOMIC_POSITIONS crystal\nSi 0.00 0.00 0.00\nSi 0.25 0.25 0.25\n";

// The vectors of every lattice by celldm and by A, B, C and cosines, against those that pw.x 6.7 itself makes
// (scripts/espresso_lattices.py wrote the fixture).
TEST(Espresso, EveryLatticeIsThatOfPwx) {
  std::ifstream file{FixturePath("espresso/lattices.txt")};
  int cases = 0;
  for (std::string line; std::getline(file, line); ++cases) {
    const std::string_view assignments = Before(line, "|");
    const EspressoCell cell = EspressoCellOfInput(ParseEspressoInput(PwInput(assignments, "")));
    Tokens numbers{After(line, "|")};
    for (int row = 0; row < 3; ++row) EXPECT_THAT(cell.vectors[row], IsNear(numbers.NextVector(), 1e-5)) << line;
  }
  EXPECT_EQ(cases, 27);
}

TEST(Espresso, NamelistsAreReadAsFortranReadsThem) {
  struct Case {
    const char* system;
    double a, c;  // angstrom, of the resulting cell
  };
  constexpr double bohr = 0.529177249;
  const Case cases[] = {
      {"ibrav = 6, celldm(1) = 10.0, celldm(3) = 1.5, nat = 2", 10 * bohr, 15 * bohr},
      // Blank-separated, the order of the ratio and the length, D exponents.
      {"ibrav=6 celldm(3)=1.5d0 celldm(1)=1.0D+1 nat=2", 10 * bohr, 15 * bohr},
      // Comments, also after a value; a commented-out assignment counts for nothing.
      {"ibrav=6, ! ibrav=4\n celldm(1)=10.0 ! the length\n celldm(3)=1.5, nat=2, ecutwfc = 30.0", 10 * bohr, 15 * bohr},
      // Quoted strings with blanks, commas and "=" in them; an array with further values.
      {"ibrav=6, celldm(1)=10, celldm(3)=1.5, nat=2, occupations='smearing, =x', starting_magnetization(1)=0.5 0.2",
       10 * bohr, 15 * bohr},
      {"ibrav=6, A=3.0, C=4.5, nat=2", 3.0, 4.5},
  };
  for (const Case& c : cases) {
    const molData record = OpenText("si.in", PwInput(c.system, kSiliconSites));
    EXPECT_NEAR(record.cell->Constants().a, c.a, 1e-9) << c.system;
    EXPECT_NEAR(record.cell->Constants().c, c.c, 1e-9) << c.system;
    EXPECT_EQ(Symbols(record).substr(0, 5), "Si Si") << c.system;
  }
  // A namelist on the line of its name, as "&system ibrav=2, ...".
  const molData inline_ = OpenText("si.in",
                                   "&control\n/\n&system ibrav=2, celldm(1)=10.2, nat=2, ntyp=1\n/\n"
                                   "ATOMIC_SPECIES\nSi 28.086 Si.UPF\n" +
                                       std::string{kSiliconSites});
  EXPECT_NEAR(inline_.cell->Constants().a, 10.2 * bohr / std::sqrt(2.0), 1e-9);
  // The species line of carbon, right after &SYSTEM, is no assignment of C.
  const molData graphite = OpenText("c.in",
                                    "&control\n/\n&system\n ibrav=4, A=2.46, C=6.7, nat=2, ntyp=1\n/\n"
                                    "ATOMIC_SPECIES\nC 12.011 C.pbe.UPF\nATOMIC_POSITIONS crystal\n"
                                    "C 0 0 0.25\nC 0.333333 0.666667 0.25\n");
  EXPECT_NEAR(graphite.cell->Constants().c, 6.7, 1e-12);
}

TEST(Espresso, SiliconFromItsInput) {
  const molData record = OpenText("si.in", PwInput("ibrav=2, celldm(1)=10.2, nat=2, ntyp=1", kSiliconSites));
  EXPECT_NEAR(record.cell->Constants().a, 3.8167, 1e-4);
  EXPECT_NEAR(record.cell->Constants().alpha, 60, 1e-9);
  EXPECT_NEAR(record.atoms[0].GetPosition(0).DistanceTo(record.atoms[1].GetPosition(0)), 2.3372, 1e-4);
  EXPECT_THAT(record.source.infoText, HasSubstr("Spcgrp P1\n"));
}

// Units of the cards: an angstrom cell as ASE writes it, alat by default and named, bohr.
TEST(Espresso, CardsTakeTheirUnits) {
  constexpr double bohr = 0.529177249;
  struct Case {
    const char* system;
    const char* cards;
    double a;            // of the cell
    Vector3 secondAtom;  // Cartesian
  };
  const Case cases[] = {
      {"ibrav=0, nat=2",
       "CELL_PARAMETERS angstrom\n4 0 0\n0 4 0\n0 0 4\nATOMIC_POSITIONS angstrom\nSi 0 0 0\nSi 1 1 1\n",
       4,
       {1, 1, 1}},
      {"ibrav=0, nat=2",
       "CELL_PARAMETERS {bohr}\n8 0 0\n0 8 0\n0 0 8\nATOMIC_POSITIONS {bohr}\nSi 0 0 0\nSi 1 1 1\n",
       8 * bohr,
       {bohr, bohr, bohr}},
      {"ibrav=0, celldm(1)=8, nat=2",
       "CELL_PARAMETERS\n1 0 0\n0 1 0\n0 0 1\nATOMIC_POSITIONS\nSi 0 0 0\nSi 0.5 0 0\n",
       8 * bohr,
       {4 * bohr, 0, 0}},
      {"ibrav=0, nat=2",
       "CELL_PARAMETERS (alat= 8.0)\n1 0 0\n0 1 0\n0 0 1\nATOMIC_POSITIONS crystal\nSi 0 0 0\n"
       "Si 0.5 0.5 0\n",
       8 * bohr,
       {4 * bohr, 4 * bohr, 0}},
  };
  for (const Case& c : cases) {
    const molData record = OpenText("a.in", PwInput(c.system, c.cards));
    EXPECT_NEAR(record.cell->Constants().a, c.a, 1e-9) << c.cards;
    EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear(c.secondAtom, 1e-9)) << c.cards;
  }
}

TEST(Espresso, InputsThatLackWhatTheLatticeOrTheAtomsNeedFailSayingWhat) {
  const std::pair<const char*, const char*> cases[] = {
      {"ibrav=2, nat=2", "needs celldm(1) or A"},
      {"ibrav=17, celldm(1)=10, nat=2", "ibrav = 17 is no lattice"},
      // Angles that no such lattice has, and a missing ratio, are said as such, not as a cell of NaN.
      {"ibrav=5, celldm(1)=10, celldm(4)=-0.7, nat=2", "ibrav = 5 with celldm = 10 0 0 -0.7 0 0 gives no cell"},
      {"ibrav=12, celldm(1)=10, celldm(2)=1, celldm(3)=1, celldm(4)=1.5, nat=2", "gives no cell of positive volume"},
      {"ibrav=6, celldm(1)=10, nat=2", "ibrav = 6 with celldm = 10 0 0 0 0 0 gives no cell"},
      {"ibrav=0, nat=2", "needs a CELL_PARAMETERS card"},
      {"ibrav=2, celldm(1)=10, nat=3", "ATOMIC_POSITIONS lists 2 atoms, nat says 3"},
      {"ibrav=2, celldm(1)=10", "gives no nat"},
      {"space_group=225, celldm(1)=10, nat=2, ibrav=2", "Spacegroups are not yet supported"},
  };
  for (const auto& [system, message] : cases) {
    EXPECT_THAT([&] { OpenText("a.in", PwInput(system, kSiliconSites)); }, FailsWith(message)) << system;
  }
  EXPECT_THAT([&] { OpenText("a.in", "&control\n calculation='scf'\n&system\n ibrav=2\n"); },
              FailsWith("does not end"));
  // A row more than nat, as a row given twice is, is read as pw.x reads it, and said.
  std::vector<std::string> messages;
  const MessageHandler keep{[&](const std::string& message) { messages.push_back(message); }};
  const molData record =
      OpenText("a.in", PwInput("ibrav=2, celldm(1)=10, nat=2", std::string{kSiliconSites} + "Si 0.25 0.25 0.25\n"));
  EXPECT_EQ(record.atoms.size(), OpenText("a.in", PwInput("ibrav=2, celldm(1)=10, nat=2", kSiliconSites)).atoms.size());
  EXPECT_THAT(messages,
              testing::ElementsAre("a.in: ATOMIC_POSITIONS lists 3 rows, nat says 2: the rows after the first 2 are "
                                   "left out."));
}

// A refusal names the line of the value at fault: of ibrav, of celldm(1) or A for the lattice they give together, of
// the card, or of &SYSTEM for a value that it lacks.
TEST(Espresso, AnInputsRefusalNamesItsLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"ibrav = 4\ncelldm(1) = 4.6\nnat = 2",
       "a.in, line 6: ibrav = 4 with celldm = 4.6 0 0 0 0 0 gives no cell of positive volume."},
      {"ibrav = 4\nnat = 2, A = 2.46", "a.in, line 6: ibrav = 4 with celldm"},
      {"nat = 2\nibrav = 17, celldm(1) = 10", "a.in, line 6: ibrav = 17 is no lattice of pw.x."},
      {"nat = 2\nibrav = 2", "a.in, line 6: ibrav = 2 needs celldm(1) or A."},
      {"ibrav = 2, celldm(1) = 10", "a.in, line 4: &SYSTEM gives no nat."},
      {"ibrav = 2,\ncelldm(1) = 1x, nat = 2", "a.in, line 6: celldm(1) \"1x\""},
      {"ibrav = 2, celldm(1) = 10, nat = 3", "a.in, line 11: ATOMIC_POSITIONS lists 2 atoms, nat says 3."},
      {"ibrav = 0, nat = 2", "a.in, line 5: ibrav = 0 needs a CELL_PARAMETERS card."},
      // A name whose index is damaged, as in q-e's lattice-ibrav14-kauto.in, would leave celldm(6) at its default
      // and the cell at another angle: pw.x stops there.
      {"ibrav = 2, celldm(1) = 10,\n celldm(****) = 0.3, nat = 2",
       "a.in, line 6: The name \"celldm(****)\" is damaged."},
      {"ibrav = 2, celldm(1) = 10,\n celldm() = 0.3, nat = 2", "a.in, line 6: The index of \"celldm()\" is not a whole number"},
      {"ibrav = 2, celldm(1) = 10,\n celldm(7) = 0.3, nat = 2", "a.in, line 6: \"celldm(7)\" is no value of celldm"},
      {"ibrav = 2, celldm(1) = 10,\n starting_magnetization(x) = 0.3, nat = 2",
       "a.in, line 6: The index of \"starting_magnetization(x)\" is not a whole number from 1"},
      // A value lost from the end of its line would be the next line's name.
      {"ibrav = 2, celldm(1) = 10, nat =\n ntyp = 1", "a.in, line 6: \"nat\" has no value: the name \"ntyp\" stands"},
      {"ibrav = 2, nat = 2, celldm(1) =", "a.in, line 6: \"celldm(1)\" has no value: the namelist ends"},
  };
  for (const auto& [system, message] : cases)
    EXPECT_THAT([&] { OpenText("a.in", PwInput(system, kSiliconSites)); }, FailsWith(message)) << system;
  EXPECT_THAT([&] { OpenText("a.in", "&control\n calculation='scf'\n/\n&system\n ibrav=2\n"); },
              FailsWith("a.in, line 4: The namelist &system does not end"));
}

// pw.x stops at a name that its namelist does not hold: a letter lost from celldm(6) of q-e's
// lattice-ibrav14-kauto.in would leave the cell's last angle at its default. Names of other versions of pw.x, and of
// namelists that it does not read, are passed over.
TEST(Espresso, ANameOneLetterFromAVariableOfItsNamelistIsRefused) {
  const std::string ibrav14 = "ibrav = 14, celldm(1) = 10.0, celldm(2) = 1.5, celldm(3) = 2.0,\n celldm(4) = 0.1, "
                              "celldm(5) = 0.2, %s = 0.3, nat = 2";
  const std::pair<std::string, const char*> refused[] = {
      {Sprintf(ibrav14, "celdm(6)"),
       "a.in, line 6: \"celdm(6)\" is no variable of the namelist &system, which pw.x would stop at; \"celldm\" may be "
       "meant."},
      {Sprintf(ibrav14, "celldm(6) = 0.3, ecutwcf"),
       "a.in, line 6: \"ecutwcf\" is no variable of the namelist &system"},
      {Sprintf(ibrav14, "celldm(6) = 0.3, Nsat"), "\"nsat\" is no variable of the namelist &system"},
  };
  for (const auto& [system, message] : refused)
    EXPECT_THAT([&] { OpenText("a.in", PwInput(system, kSiliconSites)); }, FailsWith(message)) << system;
  EXPECT_THAT([&] { OpenText("a.in", ReplaceAll(PwInput("ibrav = 2, celldm(1) = 10, nat = 2", kSiliconSites),
                                                "calculation", "calculaton")); },
              FailsWith("a.in, line 2: \"calculaton\" is no variable of the namelist &control"));

  // Names and a namelist (&FCP) of later versions of pw.x, then the cell that celldm(6) gives.
  const std::string later = ReplaceAll(PwInput(Sprintf(ibrav14, "celldm(6)") + ", nbnd_cond = 4", kSiliconSites),
                                       "/\n&SYSTEM", " twochem = .true.\n/\n&FCP\n fcp_mu = -4.5\n/\n&SYSTEM");
  const molData record = OpenText("a.in", later);
  // a, b, c = 10, 15, 20 bohr; cos(alpha, beta, gamma) = 0.1, 0.2, 0.3: b = b (cos gamma, sin gamma, 0).
  const double b = 15 * kAngstromPerBohr;
  EXPECT_THAT(record.cell->Vectors()[1], IsNear({b * 0.3, b * std::sqrt(1 - 0.09), 0}, 1e-5));
}

// pw.x stops at a row of ATOMIC_POSITIONS that is neither 4 nor 7 fields ("wrong number of columns"); a number cut
// from a row of flags would otherwise shift a flag into the coordinates.
TEST(Espresso, APositionRowHoldsThreeCoordinatesAndThreeFlagsOrNone) {
  const auto open = [](std::string_view rows) {
    return OpenText("a.in", PwInput("ibrav=2, celldm(1)=10, nat=2", "ATOMIC_POSITIONS crystal\n" + std::string{rows}));
  };
  const molData record = open("Si 0.00 0.00 0.00 0 0 0\nSi 0.25 0.25 0.25 1 1 1\n");
  ASSERT_EQ(Symbols(record), "Si Si");
  EXPECT_THAT(record.cell->ToFractional(record.atoms[1].GetPosition(0)), IsNear({0.25, 0.25, 0.25}, 1e-9));
  for (const char* rows : {"Si 0.0 0.0 0.0 1 1 1\nSi 0.25 0.25   1 1 1\n", "Si 0 0 0\nSi 0.25 0.25 0.25 1 1\n",
                           "Si 0 0 0\nSi 0.25 0.25 0.25 0.5\n", "Si 0 0 0\nSi 0.25 0.25 0.25 1 1 2\n"}) {
    EXPECT_THAT([&] { open(rows); }, FailsWith("Row 2 of ATOMIC_POSITIONS")) << rows;
  }  // A coordinate that is no number is refused by its line, as is one of a cell vector.
  EXPECT_THAT([&] { open("Si 0 0 0\nSi 0.25 abc 0.25\n"); },
              FailsWith("a.in, line 13: A coordinate \"abc\" is not a number"));
  EXPECT_THAT(
      [&] {
        OpenText("a.in", PwInput("ibrav=0, nat=2",
                                 "CELL_PARAMETERS angstrom\n4 0 0\n0 4 ****\n0 0 4\n" + std::string{kSiliconSites}));
      },
      FailsWith("a.in, line 13: A coordinate of a cell vector \"****\" is not a number"));
}

// pw.x takes each coordinate as an algebraic expression (its test suite's eval_infix.in); what is no expression stays
// refused by its line.
TEST(Espresso, APositionMayBeAnExpression) {
  const auto open = [](std::string_view second) {
    return OpenText("a.in", PwInput("ibrav=2, celldm(1)=10, nat=2",
                                    "ATOMIC_POSITIONS crystal\nSi 1-1 0/2 (1+1)*0\nSi " + std::string{second} + "\n"));
  };
  for (const auto& [row, expected] :
       {std::pair{"1/4 2*(1/8) 1/(2/(1/2))", Vector3{0.25, 0.25, 0.25}}, {"-1/4+1 +0.5 -(-0.5)", {0.75, 0.5, 0.5}},
        {"2^-2 2^(1/2)/2^1 1.0d0/4", {0.25, std::sqrt(0.5), 0.25}}, {"0.25 0.25 0.25 0 1 1", {0.25, 0.25, 0.25}},
        {"1e-1*2.5 25E-2 0.125*2", {0.25, 0.25, 0.25}}}) {
    const molData record = open(row);
    ASSERT_EQ(Symbols(record), "Si Si") << row;
    EXPECT_THAT(record.cell->ToFractional(record.atoms[0].GetPosition(0)), IsNear({0, 0, 0}, 1e-12)) << row;
    EXPECT_THAT(record.cell->ToFractional(record.atoms[1].GetPosition(0)), IsNear(expected, 1e-12)) << row;
  }
  for (const char* row : {"1/0 0 0", "(1+1 0 0", "1+ 0 0", "2*x 0 0", "1 + 1 0 0", "1/4 1/4"}) {
    EXPECT_THAT([&] { open(row); }, FailsWith("a.in, line 13:")) << row;
  }
}

// Written by ASE's espresso-in writer: a cell in angstrom and positions in crystal or angstrom coordinates.
TEST(Espresso, InputsThatAseWritesGiveItsAtoms) {
  const TemporaryFolder folder;
  const std::string printed = RunPython(R"(
import sys
from ase.io import write
from ase.spacegroup import crystal
atoms = crystal(["Ti", "O"], basis=[(0, 0, 0), (0.305, 0.305, 0)], spacegroup=136, cellpar=[4.594, 4.594, 2.959, 90, 90, 90])
atoms.rattle(0.01, seed=1)
for crystal_coordinates, name in ((True, "crystal.in"), (False, "cartesian.in")):
    write(sys.argv[1] + "/" + name, atoms, format="espresso-in", crystal_coordinates=crystal_coordinates,
          pseudopotentials={"Ti": "Ti.UPF", "O": "O.UPF"})
for position in atoms.positions: print(*position)
)",
                                        {folder.path().string()});
  std::vector<Vector3> expected;
  for (const std::string_view line : Split(printed, '\n')) {
    if (!IsBlank(line)) expected.push_back(Tokens{line}.NextVector());
  }
  ASSERT_EQ(expected.size(), 6u);
  for (const char* name : {"crystal.in", "cartesian.in"}) {
    const molData record = OpenAll(name, ReadWholeFile(folder / name)).at(0)->Current();
    ASSERT_EQ(Symbols(record), "Ti Ti O O O O") << name;
    EXPECT_NEAR(record.cell->Constants().c, 2.959, 1e-6) << name;
    // The crystal shows each atom in the cell, so the ones that the rattle moved out come back a cell away.
    for (int i = 0; i < 6; ++i) {
      const Vector3 offset = record.cell->ToFractional(record.atoms[i].GetPosition(0) - expected[i]);
      EXPECT_THAT(record.cell->ToCartesian(offset - Round(offset)), IsNear({}, 1e-6)) << name << i;
    }
  }
}

// phonopy writes a displaced supercell as the cards alone, for a header of the namelists to complete, and counts them
// in a comment: the count holds the rows to it, as nat would.
TEST(Espresso, TheCardsThatPhonopyWritesAloneGiveItsCell) {
  const std::string cards =
      "!    ibrav = 0, nat = 2, ntyp = 1\nCELL_PARAMETERS bohr\n"
      "    0.0000000000000000    5.1316642116000000    5.1316642116000000\n"
      "    5.1316642116000000    0.0000000000000000    5.1316642116000000\n"
      "    5.1316642116000000    5.1316642116000000    0.0000000000000000\n"
      "ATOMIC_SPECIES\n Si   28.08550   Si.pbe.UPF\nATOMIC_POSITIONS crystal\n"
      " Si   0.0026039653146255  0.0000000000000000  0.0000000000000000\n"
      " Si   0.2500000000000000  0.2500000000000000  0.2499999999999999";
  const molData record = OpenAll("supercell-001.in", cards).at(0)->Current();
  const std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[1].element, 14);
  EXPECT_NEAR(record.cell->Constants().a, 5.1316642116 * std::sqrt(2) * kAngstromPerBohr, 1e-9);
  EXPECT_NEAR(sites[0].GetPosition(0).x, 0.0026039653146255, 1e-12);
  for (const auto& [text, refusal] :
       {std::pair{cards.substr(0, cards.rfind('\n')), "supercell-001.in, line 8: ATOMIC_POSITIONS lists 1 atoms, nat says 2"},
        {ReplaceAll(cards, "nat = 2", "nat = 2x"), "supercell-001.in, line 1: "}}) {
    EXPECT_THAT([&] { OpenAll("supercell-001.in", text); }, FailsWith(refusal)) << text;
  }
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

molData OpenFixture(const std::string& name) {
  return OpenAll(name, ReadWholeFile(FixturePath("espresso/" + name))).at(0)->Current();
}

const PropertyItem& Bands(const molData& record) {
  EXPECT_EQ(record.properties.size(), 1u);
  return record.properties.at(0);
}

// The spin-polarised run of si_spin.out: its eight bands of both spins, spin down's first and spin up's last.
void ExpectSpinBandsOfSi(const molData& record) {
  const PropertyData& segment = Bands(record).record.dataSets.at(0);
  EXPECT_EQ(segment.rowCount, 8);
  EXPECT_EQ(segment.columnCount, 2);
  EXPECT_EQ(segment.GetSeries(0, 1)->y.at(0), -5.5282);
  EXPECT_EQ(segment.GetSeries(7, 0)->y.at(1), 13.8925);
}

// The energies of the first k point of a band page: the first point of each band of its first segment, those of
// spin up before those of spin down.
std::vector<double> FirstPointEnergies(const PropertyItem& item) {
  std::vector<double> energies;
  const PropertyData& segment = item.record.dataSets.at(0);
  for (int spin = 0; spin < segment.columnCount; ++spin) {
    for (int band = 0; band < segment.rowCount; ++band) energies.push_back(segment.GetSeries(band, spin)->y.at(0));
  }
  return energies;
}

// The energies of a band page along its whole path, segment after segment: [spin][band][point].
std::vector<std::vector<std::vector<double>>> PathEnergies(const PropertyItem& item) {
  const PropertyRecord& record = item.record;
  const int spins = record.dataSets.at(0).columnCount, bands = record.dataSets.at(0).rowCount;
  std::vector<std::vector<std::vector<double>>> energies(spins, std::vector<std::vector<double>>(bands));
  for (const PropertyData& segment : record.dataSets) {
    EXPECT_EQ(segment.columnCount, spins);
    EXPECT_EQ(segment.rowCount, bands);
    for (int spin = 0; spin < spins; ++spin) {
      for (int band = 0; band < bands; ++band) {
        const std::vector<double>& y = segment.GetSeries(band, spin)->y;
        energies[spin][band].insert(energies[spin][band].end(), y.begin(), y.end());
      }
    }
  }
  return energies;
}

// A calculation's header prints its crystal axes, then its sites: one lost would give the sites or the energy another
// calculation's cell or sites without a word.
TEST(Espresso, AHeaderThatLostItsAxesOrSitesSaysSo) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  const auto lose = [&](std::string_view heading) {
    std::string lost = text;
    lost.erase(lost.find(heading), heading.size());
    return lost;
  };
  const std::string_view axes = "     crystal axes: (cart. coord. in units of alat)\n";
  const std::string_view sites = "     site n.     atom                  positions (alat units)\n";
  ASSERT_TRUE(Contains(text, axes) && Contains(text, sites));
  // One calculation without them has no cell or no atoms at all and is refused; a later calculation's of the same run
  // (the final scf of a variable-cell relaxation, whose header follows the first's) would take the earlier cell or
  // sites, which is said.
  for (const auto& [heading, message] : {std::pair{axes, "The crystal axes of this calculation are lost"},
                                         {sites, "The sites of this calculation's header are lost"}}) {
    EXPECT_THROW(OpenText("si.out", lose(heading)), Error);
    const CapturedMessages messages;
    const std::string lost = lose(heading);
    OpenText("si.out", text + lost.substr(lost.find("     bravais-lattice index")));
    EXPECT_THAT(messages.texts, testing::Contains(HasSubstr(message)));
  }
  // Test suites cut the sites out of a header (aiida-quantumespresso's fixtures of pw.x 7): alone it is refused
  // saying so; followed by a calculation that prints its own, as the final scf of a relaxation, it reads as that one.
  EXPECT_THAT([&] { OpenText("aiida.out", lose(sites)); }, FailsWith("The output lists no sites"));
  const CapturedMessages messages;
  const molData last = OpenText("aiida.out", lose(sites) + text.substr(text.find("     bravais-lattice index")));
  EXPECT_THAT(messages.texts, testing::IsEmpty());
  EXPECT_EQ(Symbols(last), "Si Si");
}

// pw.x 6 tells of an input card without units by the card's name and a colon, before the header: no card.
TEST(Espresso, AMessageAboutACardIsNoCard) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  const std::size_t banner = text.find('\n', text.find("Program PWSCF")) + 1;
  const molData record = OpenText("al.scf.in", text.substr(0, banner) +
                                                   "     DEPRECATED: no units specified in ATOMIC_POSITIONS card\n"
                                                   "     Message from routine read_cards :\n"
                                                   "     ATOMIC_POSITIONS: units set to alat\n" +
                                                   text.substr(banner));
  EXPECT_EQ(Symbols(record), "Si Si");
  EXPECT_NEAR(record.CurrentStep().energy1.value(), -15.61435344, 1e-8);
}

// The axes are in units of alat, which the header prints to four decimals and celldm(1) to six (pw.x's dipole test:
// 4.7037 and 4.703667 bohr). A run after a variable-cell one prints the first run's alat, in which its axes are, and
// celldm(1) of the new cell (7.5589 and 7.010336 bohr): the volume it prints is that of the axes in the first.
TEST(Espresso, TheAxesTakeTheLatticeParameterToEveryDecimalPrinted) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  const auto withParameters = [&](std::string_view alat, std::string_view celldm) {
    return ReplaceAll(ReplaceAll(text, "=      10.2000  a.u.", alat), "celldm(1)=  10.200000", celldm);
  };
  const double halfDiagonal = std::sqrt(0.5) * kAngstromPerBohr;  // of the fcc axes, per bohr of alat
  const molData dipole = OpenText("pw.out", withParameters("=       4.7037  a.u.", "celldm(1)=   4.703667"));
  EXPECT_NEAR(dipole.cell->Constants().a, 4.703667 * halfDiagonal, 1e-9);
  const molData restarted = OpenText("pw.out", withParameters("=       7.5589  a.u.", "celldm(1)=   7.010336"));
  EXPECT_NEAR(restarted.cell->Constants().a, 7.5589 * halfDiagonal, 1e-9);
}

// One pw.x 6.7 run of silicon (ibrav 2, celldm(1) 10.2), written by both verbosities and as XML.
TEST(Espresso, SiliconFromItsOutputsAndTheirBands) {
  for (const char* name : {"si_scf.out", "si_scf_high.out", "si_scf.xml"}) {
    SCOPED_TRACE(name);
    const molData record = OpenFixture(name);
    EXPECT_EQ(record.NumberOfSteps(), 1);
    EXPECT_NEAR(record.cell->Constants().a, 3.8167, 1e-4);
    EXPECT_NEAR(record.cell->Constants().gamma, 60, 1e-6);
    EXPECT_NEAR(record.atoms[0].GetPosition(0).DistanceTo(record.atoms[1].GetPosition(0)), 2.3372, 1e-4);
    EXPECT_EQ(record.values.energy1Name, "E(tot)");
    EXPECT_NEAR(record.CurrentStep().energy1.value(), -15.61435344, 1e-8);  // Ry, as printed
    const PropertyItem& bands = Bands(record);
    EXPECT_EQ(bands.name, "PWSCF-Band");
    EXPECT_EQ(bands.type, PropertyType::BandBlocks);
    // An insulator's page has the highest occupied level as its Fermi energy.
    EXPECT_NEAR(bands.record.fermiEnergy.value(), 6.5928, 1e-3);
  }
  // Text and XML give the same bands: as many, of as many spins, with the same energies at every point.
  for (const auto& [text, xml] : {std::pair{"si_scf.out", "si_scf.xml"}, std::pair{"si_bands.out", "si_bands.xml"},
                                  std::pair{"si_spin.out", "si_spin.xml"}}) {
    SCOPED_TRACE(xml);
    const auto fromText = PathEnergies(Bands(OpenFixture(text)));
    const auto fromXml = PathEnergies(Bands(OpenFixture(xml)));
    ASSERT_EQ(fromText.size(), fromXml.size());
    for (std::size_t spin = 0; spin < fromText.size(); ++spin) {
      ASSERT_EQ(fromText[spin].size(), fromXml[spin].size());
      ASSERT_FALSE(fromText[spin].empty());
      for (std::size_t band = 0; band < fromText[spin].size(); ++band) {
        const std::vector<double>& a = fromText[spin][band];
        const std::vector<double>& b = fromXml[spin][band];
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-3) << spin << " " << band << " " << k;
      }
    }
  }
  // A bands run prints no Fermi energy and still has its bands, drawn from 0 eV, which is said; a spin-polarised run
  // both spins.
  {
    const CapturedMessages said;
    EXPECT_EQ(Bands(OpenFixture("si_bands.out")).record.fermiEnergy, 0);
    EXPECT_THAT(said.texts,
                testing::ElementsAre("si_bands.out: The output gives no Fermi energy or highest occupied level; the "
                                     "bands are drawn from 0 eV."));
  }
  // Each calculation prints its own level after its bands: without it, an earlier calculation's is not taken.
  {
    const std::string scf = ReadWholeFile(FixturePath("espresso/si_scf.out"));
    const std::string level = "     highest occupied, lowest unoccupied level (ev):     6.5928    7.0457\n";
    ASSERT_NE(scf.find(level), std::string::npos);
    const CapturedMessages said;
    EXPECT_EQ(Bands(OpenAll("si.out", scf + ReplaceAll(scf, level, "")).at(0)->Current()).record.fermiEnergy, 0);
    EXPECT_THAT(said.texts, testing::Contains(testing::HasSubstr("The output gives no Fermi energy")));
  }
  EXPECT_EQ(FirstPointEnergies(Bands(OpenFixture("si_spin.out"))).size(), 16u);
  EXPECT_NEAR(Bands(OpenFixture("si_spin.out")).record.fermiEnergy.value(), 6.7395, 1e-4);
  // Older versions head each k point's block "band energies (ev):" and print no plane-wave count.
  const std::string scf = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  std::string older =
      std::regex_replace(scf, std::regex{R"(\(\s*\d+ PWs\)\s+bands \(ev\):)"}, "    band energies (ev):");
  ASSERT_NE(older, scf);
  EXPECT_EQ(FirstPointEnergies(Bands(OpenAll("si.out", older).at(0)->Current())),
            FirstPointEnergies(Bands(OpenFixture("si_scf.out"))));
  // Without its total energy's line, the last cycle would take an earlier one's energy, or none, unsaid.
  {
    const CapturedMessages said;
    const std::string lost = std::regex_replace(scf, std::regex{"!    total energy.*\n"}, "");
    ASSERT_NE(lost, scf);
    OpenText("si.out", lost);
    EXPECT_THAT(said.texts, testing::ElementsAre("si.out: The self-consistent cycle gives no total energy."));
  }
  // Without the lattice parameter's line, the axes in its units would be taken in angstrom.
  const std::string withoutAlat = std::regex_replace(scf, std::regex{".*lattice parameter \\(alat\\).*\n"}, "");
  ASSERT_NE(withoutAlat, scf);
  EXPECT_THAT([&] { OpenText("si.out", withoutAlat); }, FailsWith("which the output does not give"));
  // A site row that lost its number would take "tau(" for tantalum; one lost or repeated another structure.
  const std::string first = "         1           Si  tau(   1) = (   0.0000000   0.0000000   0.0000000  )\n";
  const std::string second = "         2           Si  tau(   2) = (  -0.2500000   0.2500000   0.2500000  )\n";
  const struct {
    std::string from, to;
    const char* message;
  } sites[] = {{first, "                     Si  tau(   1) = (   0.0000000   0.0000000   0.0000000  )\n",
                "si.out, line 81: A site does not begin with its number"},
               {first, "         1           Si  tau(   1) = (   0.0000000   0.0000000  )\n",
                "si.out, line 81: A site does not hold three coordinates"},
               {first, "", "si.out, line 81: A site does not begin with its number"},
               {first, first + first, "si.out, line 82: A site does not begin with its number"},
               {second, "", "si.out, line 82: The output lists 1 sites for its 2 atoms"},
               {second, second + "         3           Si  tau(   3) = (   0.5000000   0.5000000   0.5000000  )\n",
                "si.out, line 84: The output lists 3 sites for its 2 atoms"}};
  for (const auto& [from, to, message] : sites) {
    ASSERT_NE(scf.find(from), std::string::npos);
    EXPECT_THAT([&] { OpenText("si.out", ReplaceAll(scf, from, to)); }, FailsWith(message)) << to;
  }
}

// The XML file's output: its cell wherever it stands, its last band structure, no more energies than nbnd.
TEST(Espresso, XmlTakesItsCellAnywhereAndItsLastBands) {
  const std::string atoms =
      "<atomic_positions><atom name=\"Si\">0 0 0</atom>"
      "<atom name=\"Si\">2.55 2.55 2.55</atom></atomic_positions>";
  const std::string cell = "<cell><a1>-5.1 0 5.1</a1><a2>0 5.1 5.1</a2><a3>-5.1 5.1 0</a3></cell>";
  const auto bands = [](std::string_view energies) {
    std::string text = "<band_structure><nbnd>2</nbnd><fermi_energy>0.25</fermi_energy>";
    for (const char* point : {"0 0 0", "0.5 0.5 0.5"})
      text += Sprintf(
          "<ks_energies><k_point weight=\"1\">%s</k_point><eigenvalues size=\"3\">%s</eigenvalues>"
          "</ks_energies>",
          point, std::string{energies});
    return text + "</band_structure>";
  };
  const auto file = [&](const std::string& structure) {
    return "<?xml version=\"1.0\"?>\n<qes:espresso xmlns:qes=\"http://www.quantum-espresso.org/ns/qes/qes-1.0\">\n"
           "<input><atomic_structure>" +
           cell + "</atomic_structure></input>\n<output><atomic_structure>" + structure +
           "</atomic_structure><total_energy><etot>-7.9</etot></total_energy>" + bands("9 9 9") + bands("0.1 0.2 0.3") +
           "</output>\n</qes:espresso>\n";
  };
  const molData after = OpenText("si.xml", file(atoms + cell));
  const molData before = OpenText("si.xml", file(cell + atoms));
  for (const molData* record : {&after, &before}) {
    EXPECT_NEAR(record->cell->Constants().a, 5.1 * std::sqrt(2.0) * kAngstromPerBohr, 1e-9);
    double nearest = 1e9;  // the bond of the two sites, whichever images the cell shows
    for (const AtomRecord& one : record->atoms) {
      for (const AtomRecord& other : record->atoms) {
        const double distance = one.GetPosition(0).DistanceTo(other.GetPosition(0));
        if (distance > 1e-6) nearest = std::min(nearest, distance);
      }
    }
    EXPECT_NEAR(nearest, 2.55 * std::sqrt(3.0) * kAngstromPerBohr, 1e-6);
    EXPECT_NEAR(record->CurrentStep().energy1.value(), -15.8, 1e-9);  // Ry, as the text output prints it
    const PropertyItem& item = Bands(*record);
    EXPECT_NEAR(item.record.fermiEnergy.value(), 0.25 * kEvPerHartree, 1e-9);
    const std::vector<double> energies = FirstPointEnergies(item);
    ASSERT_EQ(energies.size(), 2u);
    EXPECT_NEAR(energies[0], 0.1 * kEvPerHartree, 1e-5);
    EXPECT_NEAR(energies[1], 0.2 * kEvPerHartree, 1e-5);
  }
}

// A k point without its coordinates or without some of its energies would be drawn at the zone's centre or with
// other bands: the file's bands are left out, saying so, and its structure is shown.
TEST(Espresso, XmlBandsWithAPointLackingItsCoordinatesOrEnergiesAreLeftOut) {
  const auto file = [](std::string_view first) {
    return "<?xml version=\"1.0\"?>\n<qes:espresso xmlns:qes=\"http://www.quantum-espresso.org/ns/qes/qes-1.0\">\n"
           "<output><atomic_structure><atomic_positions><atom name=\"Si\">0 0 0</atom>"
           "<atom name=\"Si\">2.55 2.55 2.55</atom></atomic_positions><cell><a1>-5.1 0 5.1</a1><a2>0 5.1 5.1</a2>"
           "<a3>-5.1 5.1 0</a3></cell></atomic_structure><band_structure><nbnd>2</nbnd><ks_energies>" +
           std::string{first} +
           "</ks_energies><ks_energies><k_point>0.5 0.5 0.5</k_point><eigenvalues>0.1 0.2</eigenvalues>"
           "</ks_energies></band_structure></output>\n</qes:espresso>\n";
  };
  EXPECT_EQ(OpenText("si.xml", file("<k_point>0 0 0</k_point><eigenvalues>0.1 0.2</eigenvalues>")).properties.size(),
            1u);
  // Energies fewer than the bands or than their list's size, or a size that is no number, would move the energies
  // of one band into another.
  for (const char* first : {"<eigenvalues>0.1 0.2</eigenvalues>", "<k_point>0 0 0</k_point>",
                            "<k_point>0 0 0</k_point><eigenvalues>0.1</eigenvalues>",
                            "<k_point>0 0 0</k_point><eigenvalues size=\"3\">0.1 0.2</eigenvalues>",
                            "<k_point>0 0 0</k_point><eigenvalues size=\"**\">0.1 0.2</eigenvalues>"}) {
    const molData record = OpenText("si.xml", file(first));
    EXPECT_EQ(record.atoms.empty(), false) << first;
    EXPECT_TRUE(record.properties.empty()) << first;
    EXPECT_THAT(record.source.infoText, HasSubstr("The bands are left out")) << first;
  }
}

// The counts that the XML output gives are held against what follows them: an atom lost or given twice refuses the
// file; a lost total energy, the band count of one spin alone or a lost Fermi energy is said.
TEST(Espresso, XmlCountsAreHeldAgainstTheirElements) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_spin.xml"));
  const std::size_t output = text.find("<output>");
  const std::size_t atom = text.find("<atom ", output), atomEnd = text.find('\n', atom) + 1;
  const std::string lost = text.substr(0, atom) + text.substr(atomEnd);
  const std::string twice = text.substr(0, atomEnd) + text.substr(atom, atomEnd - atom) + text.substr(atomEnd);
  EXPECT_THAT([&] { OpenText("si.xml", lost); }, FailsWith("holds 1 atoms, but its nat says 2"));
  EXPECT_THAT([&] { OpenText("si.xml", twice); }, FailsWith("holds 3 atoms, but its nat says 2"));
  const std::size_t close = text.find("</atom>", atom);
  const std::string atomLine = Sprintf("si.xml, line %d: ", std::count(text.begin(), text.begin() + atom, '\n') + 1);
  EXPECT_THAT([&] { OpenText("si.xml", text.substr(0, close) + " 0.5" + text.substr(close)); },
              FailsWith(atomLine + "A vector of the XML file holds 4 numbers, not three."));

  const auto without = [&](std::string_view element) {
    const std::size_t at = text.find(element, output);
    return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
  };
  ASSERT_FALSE(OpenText("si.xml", text).properties.empty());
  for (const auto& [element, said] :
       {std::pair{"<etot>", "The total energy is left out"}, std::pair{"<nbnd_dw>", "The bands are left out"},
        std::pair{"<fermi_energy>", "no Fermi energy and no highest occupied level"}}) {
    std::vector<std::string> messages;
    const MessageHandler keep{[&](const std::string& message) { messages.push_back(message); }};
    const molData record = OpenText("si.xml", without(element));
    EXPECT_EQ(record.atoms.empty(), false) << element;
    EXPECT_THAT(messages, testing::ElementsAre(HasSubstr(said))) << element;
  }
  // A k point lost whole would give a band structure that jumps over it.
  const std::size_t point = text.find("<ks_energies>", text.find("<ks_energies>", output) + 1);
  const std::size_t pointEnd = text.find("</ks_energies>", point) + std::string_view{"</ks_energies>\n"}.size();
  const CapturedMessages said;
  EXPECT_TRUE(OpenText("si.xml", text.substr(0, point) + text.substr(pointEnd)).properties.empty());
  EXPECT_THAT(said.texts, testing::ElementsAre("si.xml: The bands are left out: 2 k points of the 3 announced (nks) "
                                               "are listed."));
}

// A smeared run cut inside its bands, before its Fermi energy, or one energy cut out: no page, rather than one of the
// points read, each cut to the bands of the last, around a Fermi energy of 0; and a message says why.
TEST(Espresso, AnOutputCutInsideItsBandsHasNoBandPage) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_spin.out"));
  const std::size_t up = text.find("bands (ev)"), down = text.find("SPIN DOWN");
  ASSERT_NE(down, std::string::npos);
  const std::size_t inside = text.find('\n', text.find("bands (ev)", up + 1) + 40);    // the second point's energies
  const std::size_t between = text.find("k =", text.find("bands (ev)", up + 1) + 10);  // before the third point
  const std::size_t spinDown = text.find('\n', text.find("bands (ev)", down) + 30);
  const std::size_t energies = text.find("\n\n", text.find("bands (ev)", up + 1)) + 2;
  const std::size_t energy = text.find_first_not_of(' ', energies);
  const std::string oneCutOut = text.substr(0, energy) + text.substr(text.find(' ', energy));
  // Without the line between the spins, spin down would be read as more points of spin up.
  const std::string downLost = ReplaceAll(text, " ------ SPIN DOWN ----------\n", "");
  for (const std::string& damaged : {text.substr(0, inside) + "\n", text.substr(0, between) + "\n",
                                     text.substr(0, spinDown) + "\n", oneCutOut, downLost}) {
    std::vector<std::string> messages;
    const MessageHandler keep{[&](const std::string& message) { messages.push_back(message); }};
    const molData record = OpenAll("si.out", damaged).at(0)->Current();
    EXPECT_FALSE(record.atoms.empty());
    EXPECT_TRUE(record.properties.empty()) << damaged.size();
    EXPECT_THAT(messages, testing::Contains(testing::HasSubstr("si.out: The bands are left out: "))) << damaged.size();
  }
  EXPECT_EQ(OpenAll("si.out", text).at(0)->Current().properties.size(), 1u);
}

// pw.x ends its output with "JOB DONE.", or with the box of the error that stopped it: a run cut before either says so,
// and shows what it has read.
TEST(Espresso, AnOutputCutBeforeItsClosingLineSaysSo) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  const std::size_t done = text.find("   JOB DONE.");
  ASSERT_NE(done, std::string::npos);
  const std::string cut = text.substr(0, done);
  const std::string error = cut +
                            " %%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%\n"
                            "     Error in routine cdiaghg (81):\n     S matrix not positive definite\n";
  for (const auto& [damaged, said] :
       {std::pair{text, false}, {text.substr(0, text.size() - 1), false}, {error, false}, {cut, true}}) {
    const CapturedMessages messages;
    const molData record = OpenText("si.out", damaged);
    EXPECT_NEAR(record.CurrentStep().energy1.value_or(NAN), -15.61435344, 1e-8);
    if (said) {
      EXPECT_THAT(messages.texts,
                  testing::ElementsAre("si.out: The file ends inside the rest of the output, which is left out."));
    } else {
      EXPECT_THAT(messages.texts, testing::ElementsAre());
    }
  }
}

// A number of the output that does not read, or a row that lost one, is refused by its line, in the words of every
// reader.
TEST(Espresso, AnOutputsNumberThatDoesNotReadIsRefusedByLine) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  const std::string end = "     End of self-consistent calculation\n";
  const std::string card = "ATOMIC_POSITIONS (alat)\nSi 0.0 0.0 0.0 0 0 0\nSi 0.126480996 0.126480995 0.1\n";
  ASSERT_TRUE(Contains(text, end));
  const std::string relaxed = ReplaceAll(text, end, card + end);
  ASSERT_NO_THROW(OpenText("si.out", relaxed));
  for (const auto& [clean, damaged, problem] : {
           std::tuple{std::string{"number of atoms/cell      =            2"},
                      std::string{"number of atoms/cell      =            2x"},
                      "si.out, line 36: The number of atoms \"2x\" is not a number"},
           {std::string{"0.126480995 0.1\n"}, std::string{"0.126480995 abc\n"},
            "si.out, line 138: A coordinate \"abc\" is not a number"},
           // The card's heading lost, or a row given twice: the geometry would be the header's, or lack an atom.
           {std::string{"ATOMIC_POSITIONS (alat)\n"}, std::string{},
            "si.out, line 136: A row of ATOMIC_POSITIONS stands outside its card"},
           {std::string{"0.126480995 0.1\n"}, std::string{"0.126480995 0.1\nSi 0.126480996 0.126480995 0.1\n"},
            "si.out, line 139: A row of ATOMIC_POSITIONS stands outside its card"},
           // A fixed atom's row that lost a coordinate: its first flag would be taken for it.
           {std::string{"Si 0.0 0.0 0.0 0 0 0\n"}, std::string{"Si 0.0 0.0 0 0 0\n"},
            "si.out, line 137: The row of ATOMIC_POSITIONS is no label with three coordinates and, if any, three "
            "flags"},
           {std::string{"lattice parameter (alat)  =      10.2000"},
            std::string{"lattice parameter (alat)  =      1.2.3"},
            "si.out, line 34: The lattice parameter \"1.2.3\" is not a number"},
           {std::string{"lowest unoccupied level (ev):     6.5928"},
            std::string{"lowest unoccupied level (ev):     ******"},
            "The highest occupied level \"******\" is not a number"},
           // The first of the two levels cut out: the lowest unoccupied would be taken for the highest occupied.
           {std::string{"lowest unoccupied level (ev):     6.5928"}, std::string{"lowest unoccupied level (ev):"},
            "si.out, line 153: The lowest unoccupied level"},
       }) {
    ASSERT_TRUE(Contains(relaxed, clean)) << clean;
    EXPECT_THAT([&] { OpenText("si.out", ReplaceAll(relaxed, clean, damaged)); }, FailsWith(problem));
  }
}

// A step of variable-cell damped dynamics (cell_dynamics 'w') prints its positions in crystal and in alat Cartesian
// coordinates before its cards, as pw.x's test-suite run vc-md1 does: they add nothing to the cards, whose geometry is
// read; a row of theirs given twice, or their heading lost, is still a row outside its card. The step's volume comes
// before its cell card, whose heading lost is said.
TEST(Espresso, AVariableCellDynamicsStepReadsItsCards) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  const std::string end = "     End of self-consistent calculation\n";
  const std::string row = "Si      -0.288384589  -0.288384557  -0.288384435\n";
  const std::string positions = "  new positions in cryst coord\nSi       0.288384589   0.288384557   0.288384435\n" + row;
  const std::string dynamics =
      "  new lattice vectors (alat unit) :\n   1.011830279  -0.002727642  -0.001933118\n"
      "   0.498662997   0.880422136  -0.001933332\n   0.498663232   0.289755456   0.831377484\n"
      "  new unit-cell volume =    255.9424 (a.u.)^3\n" +
      positions +
      "  new positions in cart coord (alat unit)\nSi       0.579409682   0.336674501   0.238641301\n"
      "Si      -0.579409682  -0.336674501  -0.238641301\n\n"
      "     Ekin =     0.00000000 Ry    T =    0.0 K  Etot =      -25.44016736\n"
      "     new unit-cell volume =    255.94243 a.u.^3 (    37.92676 Ang^3 )\n     density =      6.55866 g/cm^3\n\n";
  const std::string cards =
      "CELL_PARAMETERS (alat= 10.20000000)\n   1.011830279  -0.002727642  -0.001933118\n"
      "   0.498662997   0.880422136  -0.001933332\n   0.498663232   0.289755456   0.831377484\n\n"
      "ATOMIC_POSITIONS (crystal)\nSi            0.2883845894        0.2883845573        0.2883844348\n"
      "Si           -0.2883845894       -0.2883845573       -0.2883844348\n\n";
  ASSERT_TRUE(Contains(text, end));
  const molData cardsAlone = OpenText("si.out", ReplaceAll(text, end, cards + end));
  const CapturedMessages messages;
  const std::string step = ReplaceAll(text, end, dynamics + cards + end);
  const molData record = OpenText("si.out", step);
  EXPECT_THAT(messages.texts, testing::ElementsAre());
  const double a = 10.2 * kAngstromPerBohr * Vector3{1.011830279, -0.002727642, -0.001933118}.Length();
  EXPECT_NEAR(record.cell->Constants().a, a, 1e-6);
  ASSERT_EQ(record.atoms.size(), 2u);
  for (int atom = 0; atom < 2; ++atom)
    EXPECT_THAT(record.atoms[atom].GetPosition(0), IsNear(cardsAlone.atoms[atom].GetPosition(0), 1e-12));
  for (const std::string& damaged :
       {ReplaceAll(step, positions, positions + row), ReplaceAll(step, "  new positions in cryst coord\n", "")}) {
    EXPECT_THAT([&] { OpenText("si.out", damaged); }, FailsWith("A row of ATOMIC_POSITIONS stands outside its card"));
  }
  // The cell card's heading lost: its rows are no card, and the positions would stand in the cell before, unsaid.
  OpenText("si.out", ReplaceAll(step, "CELL_PARAMETERS (alat= 10.20000000)\n", ""));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("without a CELL_PARAMETERS card (its heading is lost)")));
}

// The sites of an output are numbered and counted: one lost or given twice is refused by its line.
TEST(Espresso, AnOutputsSiteLostOrGivenTwiceIsRefused) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  const std::size_t first = text.find("tau(   1)"), start = text.rfind('\n', first) + 1;
  ASSERT_NE(first, std::string::npos);
  const std::string row = text.substr(start, text.find('\n', first) + 1 - start);
  for (const std::string& damaged : {ReplaceAll(text, row, ""), ReplaceAll(text, row, row + row)}) {
    EXPECT_THAT([&] { OpenText("si.out", damaged); }, FailsWith("A site does not begin with its number"));
  }
}

TEST(Espresso, AnOutputWithoutCoordinatesSaysSo) {
  EXPECT_THAT([] { OpenText("a.out", "     Program PWSCF v.6.7MaX starts on  1Jan2027\n\n"); },
              FailsWith("could not find a valid set of"));
  // An XML file cut inside its bands shows its structure and says that the rest is left out.
  const std::string xml = ReadWholeFile(FixturePath("espresso/si_scf.xml"));
  const molData cut = OpenText("si.xml", xml.substr(0, xml.find("<eigenvalues") + 40));
  EXPECT_FALSE(cut.atoms.empty());
  EXPECT_THAT(cut.source.infoText, HasSubstr("The file ends inside the rest of the output, which is left out."));
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// The real vc-relax of the samples beside the checkout, against ASE's reading of its last image.
TEST(Espresso, AVariableCellRelaxationGivesItsLastGeometryAndEnergy) {
  Path sample;
  for (const char* samples : {"../shared/samples", "../../shared/samples"}) {
    if (IsUsableFile(SourcePath(samples) / "espresso/TiO2_opt/pw.out"))
      sample = SourcePath(samples) / "espresso/TiO2_opt/pw.out";
  }
  if (sample.empty()) GTEST_SKIP() << "the samples are not at hand";
  const std::string printed = RunPython(R"(
import sys
from ase.io import read
atoms = read(sys.argv[1], format="espresso-out", index=-1)
print(atoms.get_potential_energy())
for row in atoms.cell: print(*row)
for symbol, position in zip(atoms.get_chemical_symbols(), atoms.positions): print(symbol, *position)
print(atoms.calc.get_fermi_level(), *atoms.calc.get_eigenvalues(kpt=0, spin=0))
)",
                                        {sample.string()});
  const std::vector<std::string_view> lines = Split(printed, '\n');
  const molData record = OpenAll(sample, ReadWholeFile(sample)).at(0)->Current();
  // ASE's reader of these files turns Ry into eV with the CODATA 2006 rydberg.
  EXPECT_NEAR(record.CurrentStep().energy1.value(), RequireDouble(lines[0]) / 13.60569193, 1e-6);
  for (int row = 0; row < 3; ++row)
    EXPECT_THAT(record.cell->Vectors()[row], IsNear(Tokens{lines[1 + row]}.NextVector(), 1e-5));
  EXPECT_EQ(Symbols(record), "Ti Ti O O O O");
  for (int i = 0; i < 6; ++i) {
    Tokens words{lines[4 + i]};
    words.Next();
    const Vector3 offset = record.cell->ToFractional(record.atoms[i].GetPosition(0) - words.NextVector());
    EXPECT_THAT(record.cell->ToCartesian(offset - Round(offset)), IsNear({}, 1e-5)) << i;
  }
  // The bands of the last step: its Fermi energy and the energies of its first k point.
  Tokens bands{lines[10]};
  const PropertyItem& item = Bands(record);
  EXPECT_NEAR(item.record.fermiEnergy.value(), bands.NextDouble(), 1e-4);
  const std::vector<double> energies = FirstPointEnergies(item);
  ASSERT_GT(energies.size(), 10u);
  for (const double energy : energies) EXPECT_NEAR(energy, bands.NextDouble(), 1e-4);
  EXPECT_TRUE(bands.AtEnd());
}

// A collinear spin-polarised run lists its k points under each spin; older versions announce both lists together.
// The page shows the two spins at the same points. Of one k point, as of a molecule in a box, there is no band page.
// A log of two runs: the page holds the bands of the last run only, also where its "End of self-consistent
// calculation" is lost.
TEST(Espresso, ALogOfSeveralRunsShowsTheBandsOfItsLastRunOnly) {
  const std::string run = ReadWholeFile(FixturePath("espresso/si_spin.out"));
  const std::string end = "     End of self-consistent calculation\n";
  ASSERT_TRUE(Contains(run, end));
  for (const std::string& last : {run, ReplaceAll(run, end, "")}) {
    SCOPED_TRACE(last.size());
    const CapturedMessages said;
    const molData record = OpenAll("si.out", run + last).at(0)->Current();
    ExpectSpinBandsOfSi(record);
    EXPECT_THAT(said.texts, testing::ElementsAre());
  }
}

// A log of several runs shows its last, which ends with "JOB DONE." as each does: one cut inside it says so and shows
// what that run has read, or refuses it, but never an earlier run's geometry or energy.
TEST(Espresso, ALogOfSeveralRunsCutInsideItsLastSaysSo) {
  const std::string first = ReadWholeFile(FixturePath("espresso/si_scf.out"));
  const std::string site = "tau(   2) = (  -0.2500000   0.2500000   0.2500000  )";
  ASSERT_TRUE(Contains(first, site));
  const std::string last = ReplaceAll(first, site, "tau(   2) = (  -0.2600000   0.2500000   0.2500000  )");
  const auto before = [&](std::string_view text) { return last.substr(0, last.find(text)); };
  const auto secondSite = [](const molData& record) { return record.CurrentStep().baseAtoms.at(1).GetPosition(0); };
  const Vector3 moved = secondSite(OpenText("si.out", last));
  EXPECT_LT(secondSite(OpenText("si.out", first + last)).DistanceTo(moved), 1e-9);
  ASSERT_GT(moved.DistanceTo(secondSite(OpenText("si.out", first))), 1e-3);
  for (const auto& [cut, energy] : {std::pair{before("   JOB DONE."), std::optional{-15.61435344}},
                                    {before("!    total energy"), std::optional<double>{}}}) {
    SCOPED_TRACE(cut.size());
    const CapturedMessages messages;
    const molData record = OpenText("si.out", first + cut);
    EXPECT_THAT(messages.texts, testing::Contains(HasSubstr("The file ends inside the rest of the output")));
    EXPECT_LT(secondSite(record).DistanceTo(moved), 1e-9);
    EXPECT_EQ(record.CurrentStep().energy1.has_value(), energy.has_value());
  }
  EXPECT_THAT([&] { OpenText("si.out", first + before("     crystal axes:")); },
              FailsWith("could not find a valid set of"));
}

TEST(Espresso, SpinPolarisedBandsHaveTwoSpinsAndOneKPointNone) {
  const std::string text = ReadWholeFile(FixturePath("espresso/si_spin.out"));
  const std::string announced = "number of k points=     3";
  ASSERT_TRUE(Contains(text, announced));
  for (const char* count : {"3", "6"}) {
    SCOPED_TRACE(count);
    const CapturedMessages said;
    const molData record =
        OpenAll("si.out", ReplaceAll(text, announced, std::string{"number of k points=     "} + count))
            .at(0)
            ->Current();
    ExpectSpinBandsOfSi(record);
    EXPECT_THAT(said.texts, testing::ElementsAre());
  }
  // The XML file of the same run gives the energies of each spin at each point as ASE reads them from the text.
  {
    const std::string printed = RunPython(R"(
import sys
from ase.io import read
calc = read(sys.argv[1], format="espresso-out").calc
for k in range(len(calc.get_ibz_k_points())):
    for spin in range(calc.get_number_of_spins()): print(k, spin, *calc.get_eigenvalues(kpt=k, spin=spin))
)",
                                          {FixturePath("espresso/si_spin.out").string()});
    const auto energies = PathEnergies(Bands(OpenFixture("si_spin.xml")));
    ASSERT_EQ(energies.size(), 2u);
    int rows = 0;
    for (const std::string_view line : Split(printed, '\n')) {
      if (Trim(line).empty()) continue;
      Tokens words{line};
      const int k = words.NextInt(), spin = words.NextInt();
      for (const std::vector<double>& band : energies[spin]) EXPECT_NEAR(band.at(k), words.NextDouble(), 1e-3) << k;
      EXPECT_TRUE(words.AtEnd());
      ++rows;
    }
    EXPECT_EQ(rows, 6);
    // Bands of the two spins in other numbers could not be told apart in the list of both: they are left out.
    const std::string xml = ReadWholeFile(FixturePath("espresso/si_spin.xml"));
    ASSERT_TRUE(Contains(xml, "<nbnd_dw>8</nbnd_dw>"));
    const CapturedMessages said;
    EXPECT_TRUE(OpenText("si.xml", ReplaceAll(xml, "<nbnd_dw>8</nbnd_dw>", "<nbnd_dw>7</nbnd_dw>")).properties.empty());
    EXPECT_THAT(said.texts, testing::ElementsAre(HasSubstr("8 bands of spin up and 7 of spin down")));
    // A run of fixed magnetisation gives a Fermi energy for each spin: both files give the page that of spin up.
    const std::string fermi = "<fermi_energy>2.476712958924897e-1</fermi_energy>";
    const std::string line = "the Fermi energy is     6.7395 ev";
    ASSERT_TRUE(Contains(xml, fermi) && Contains(text, line));
    const molData fromXml =
        OpenText("si.xml", ReplaceAll(xml, fermi, "<two_fermi_energies>2.5e-1 2.4e-1</two_fermi_energies>"));
    const molData fromText =
        OpenText("si.out", ReplaceAll(text, line, "the spin up/dw Fermi energies are    6.8029   6.5307 ev"));
    EXPECT_NEAR(Bands(fromXml).record.fermiEnergy.value(), 0.25 * kEvPerHartree, 1e-9);
    EXPECT_NEAR(Bands(fromXml).record.fermiEnergy.value(), Bands(fromText).record.fermiEnergy.value(), 1e-4);
    EXPECT_THAT([&] { OpenText("si.xml", ReplaceAll(xml, fermi, "<two_fermi_energies>0.25</two_fermi_energies>")); },
                FailsWith("two_fermi_energies holds 1 numbers, not two."));
    // The band structure's lsda line lost or garbled would make one spin of the bands of both.
    const std::size_t flag = xml.find("<lsda>true</lsda>", xml.find("<band_structure>"));
    const std::size_t start = xml.rfind('\n', flag) + 1, end = xml.find('\n', flag) + 1;
    for (const std::string& damaged :
         {xml.substr(0, start) + xml.substr(end), xml.substr(0, flag) + "<lsda>tru</lsda>" + xml.substr(end - 1)}) {
      const CapturedMessages lost;
      EXPECT_TRUE(OpenText("si.xml", damaged).properties.empty());
      EXPECT_THAT(lost.texts, testing::ElementsAre(HasSubstr("(nbnd_up, nbnd_dw) come without lsda")));
    }
  }
  // The spin-down list at other points, or not all of the announced ones, is refused by name.
  for (const auto& [from, to, why] :
       {std::tuple{announced, std::string{"number of k points=     4"}, "3 k points of the 4 announced are listed"},
        {std::string{"   k = 0.0000-1.0000 0.0000 (   190 PWs)   bands (ev):\n\n    -1.3203"},
         std::string{"   k = 0.0000-0.5000 0.0000 (   190 PWs)   bands (ev):\n\n    -1.3203"},
         "the k points of spin down are not those of spin up"}}) {
    ASSERT_TRUE(Contains(text, from));
    const CapturedMessages said;
    const molData record = OpenAll("si.out", ReplaceAll(text, from, to)).at(0)->Current();
    EXPECT_TRUE(record.properties.empty());
    EXPECT_THAT(said.texts, testing::ElementsAre(HasSubstr(why)));
  }
  // Only the first k point: the bands are not shown, and the info text says why.
  const std::size_t second = text.find("          k = 0.5000-0.5000 0.5000");
  const std::size_t down = text.find(" ------ SPIN DOWN");
  const std::size_t secondDown = text.find("          k = 0.5000-0.5000 0.5000", down);
  const std::size_t fermi = text.find("     the Fermi energy is");
  std::string single = text.substr(0, second) + text.substr(down, secondDown - down) + text.substr(fermi);
  single = ReplaceAll(single, announced, "number of k points=     1");
  const CapturedMessages said;
  const molData record = OpenAll("si.out", single).at(0)->Current();
  EXPECT_TRUE(record.properties.empty());
  EXPECT_THAT(record.source.infoText, HasSubstr("The bands of the one k point are no band structure, so not shown"));
  EXPECT_THAT(said.texts, testing::ElementsAre());
  // So does the XML file of a run of one k point.
  const std::string xml = ReadWholeFile(FixturePath("espresso/si_scf.xml"));
  const std::size_t secondPoint = xml.find("<ks_energies>", xml.find("</ks_energies>"));
  const std::size_t afterPoints = xml.rfind("</ks_energies>") + std::string_view{"</ks_energies>"}.size();
  ASSERT_TRUE(Contains(xml, "<nks>3</nks>") && secondPoint < afterPoints);
  const std::string onePoint =
      ReplaceAll(xml.substr(0, secondPoint) + xml.substr(afterPoints), "<nks>3</nks>", "<nks>1</nks>");
  const CapturedMessages saidOfXml;
  const molData fromXml = OpenAll("si.xml", onePoint).at(0)->Current();
  EXPECT_TRUE(fromXml.properties.empty());
  EXPECT_THAT(fromXml.source.infoText, HasSubstr("The bands of the one k point are no band structure, so not shown"));
  EXPECT_THAT(saidOfXml.texts, testing::ElementsAre());
}

}  // namespace
}  // namespace osprey
