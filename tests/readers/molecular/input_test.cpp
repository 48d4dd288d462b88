#include "base/text.h"
#include "base/tokens.h"
#include "geometry/measure.h"
#include "loader/load_grid.h"
#include "readers/molecular/adf_grid.h"
#include "readers/molecular/gamess_input.h"
#include "readers/open_text.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

Vector3 At(const molData& record, int index) { return record.atoms[index].GetPosition(0); }

TEST(MolecularInput, EveryFormOfHydrogenPeroxideGivesItsGeometry) {
  const std::string gamess = " $CONTRL SCFTYP=RHF\n COORD=ZMT $END\n $DATA\ntitle\nCN 2\n\n";
  const std::pair<std::string, std::string> files[] = {
      {"a.gjf",
       "! note\n%chk=a\n#p HF\n opt\n\ntwo\nlines\n\n0 1\nO1\nO2 1 1.47\nH O1 r O2 a\nH,O2,r,O1,a,3,-D\n\nr = .96\na "
       "100.\n\nD=-115"},
      {"a.com",
       "# HF ZMAT\n\nt\n\n0 1\nO\nO 1 1.47\nH 1 R 2 100\nH 2 R 1 100 3 D 0\n Variables:\nD 115\n Constants:\nR= "
       "0.96\n\n"},
      {"a.inp", gamess + "O\nO 1 1.47\nH 1 r 2 100.0\nH 2 r 1 100.0 3 -d\n\n  r=.96\n d=-115\n $END\n"}};
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    const molData record = OpenText(name, text);
    EXPECT_EQ(Symbols(record), "O O H H");
    EXPECT_NEAR(At(record, 1).DistanceTo(At(record, 3)), 0.96, 1e-9);
    EXPECT_NEAR(AngleDegrees(At(record, 2), At(record, 0), At(record, 1)), 100, 1e-6);
    EXPECT_NEAR(DihedralDegrees(At(record, 3), At(record, 1), At(record, 0), At(record, 2)), 115, 1e-6);
    EXPECT_EQ(record.CurrentZMatrix()->at(2).distance.isStatic, name == "a.com");
  }
  EXPECT_THAT([] { OpenText("a.gjf", "# HF\n\nt\n\n0 1\nO\nH 1 r\n\n"); }, FailsWith("\"r\" no value"));
  EXPECT_THAT([] { OpenText("a.gjf", "# HF\n\nt\n\n0 1\nO\nH 2 1.0\n\n"); }, FailsWith("no earlier row"));
  // The MOPAC layout of a Z-matrix is not that of COORD=ZMT, and is refused by name.
  EXPECT_THAT([&] { OpenText("a.inp", ReplaceAll(gamess, "COORD=ZMT", "COORD=ZMTMPC") + "O\nH 0.96 1\n $END\n"); },
              FailsWith("MOPAC Z-matrix (COORD=ZMTMPC), which is not read"));
  // A number that does not read whole is not read in part, nor taken for a freeze code or a charge.
  EXPECT_THAT([] { OpenText("a.gjf", "# HF\n\nt\n\n0 1\nO\nH 1 r\n\nr = 0.9.6\n"); },
              FailsWith("The Z-matrix variable r \"0.9.6\" is not a number"));
  EXPECT_THAT([] { OpenText("a.gjf", "# HF\n\nt\n\n0 1\nO 0 0 0\nH 0 1.2.3 0\n\n"); },
              FailsWith("a.gjf, line 7: \"H 0 1.2.3 0\" is no atom"));
  EXPECT_THAT([] { OpenText("a.gjf", "# HF\n\nt\n\n0.5 1\nO 0 0 0\n\n"); }, FailsWith("Charge, multiplicity"));
  // A job that takes its geometry from the checkpoint file of an earlier one holds no atoms; the route says why.
  const std::pair<const char*, const char*> fromCheckpoint[] = {
      {"%chk=PhCCCC.chk\r\n%mem=100MB\r\n%nproc=1\r\n#p b3lyp/sto-3g guess=read geom=allcheck pop=full\r\n",
       "a.gjf, line 4: The route takes the geometry from the checkpoint file (geom=allcheck)"},
      {"#p HF\n Geom(Check) guess=read\n\nt\n\n0 1\n\n",
       "a.gjf, line 2: The route takes the geometry from the checkpoint file (Geom(Check))"},
  };
  for (const auto& [text, message] : fromCheckpoint) EXPECT_THAT([&] { OpenText("a.gjf", text); }, FailsWith(message));
}

// Rows that close with 1 or -1 give a second bond angle at the first reference in place of a dihedral; the sign picks
// the side of the plane of the three references.
TEST(GaussianInput, RowsWithTwoBondAnglesPlaceTheAtomOnTheSideThatTheirSignNames) {
  const molData record = OpenText("a.gjf",
                                  "# HF\n\nmethane\n\n0 1\nC\nH 1 1.09\nH 1 1.09 2 t\nH 1 1.09 2 t 3 t 1\n"
                                  "H,1,1.09,2,t,3,t,-1\n\nt=109.4712206\n\n");
  ASSERT_EQ(Symbols(record), "C H H H H");
  const Vector3 c = At(record, 0);
  for (int i = 1; i < 5; ++i) {
    EXPECT_NEAR(c.DistanceTo(At(record, i)), 1.09, 1e-9);
    for (int j = 1; j < i; ++j) EXPECT_NEAR(AngleDegrees(At(record, i), c, At(record, j)), 109.4712206, 1e-6);
  }
  const double side = (At(record, 1) - c).Cross(At(record, 2) - c).Dot(At(record, 3) - c);
  EXPECT_GT(side, 0);
  // The row is kept as the dihedral that it implies, so that the Z-matrix gives the same atoms again.
  EXPECT_NEAR(std::abs(std::remainder(record.CurrentZMatrix()->at(3).dihedral.value, 360)), 120, 1e-6);
  EXPECT_THAT([] { OpenText("a.gjf", "# HF\n\nt\n\n0 1\nC\nH 1 1\nH 1 1 2 90\nH 1 1 2 10 3 10 1\n\n"); },
              FailsWith("two bond angles of row 4"));
  // Any other number or word at the row's end is no flag, and is not taken for 0; the extremes of an int and beyond
  // them too.
  for (const std::string_view flag : {"5", "2147483647", "-2147483648", "2147483648", "-2147483649", "1.0", "x"}) {
    EXPECT_THAT(
        [&] { OpenText("a.gjf", Sprintf("# HF\n\nt\n\n0 1\nC\nH 1 1\nH 1 1 2 90\nH 1 1 2 90 3 90 %s\n\n", flag)); },
        FailsWith(Sprintf("a.gjf, line 9: Row 4 of the Z-matrix ends in %s, where only 0, 1 or -1", flag)));
  }
}

// NWChem reads the same form of row: the atoms must have its distances and its handedness.
TEST(GaussianInput, RowsWithTwoBondAnglesAgreeWithNwchem) {
  const std::string rows = "C\nF 1 1.35\nCl 1 1.77 2 108.0\nBr 1 1.94 2 109.0 3 110.5 1\nH 1 1.09 2 110.0 4 107.5 -1\n";
  const std::string printed = RunPython(R"(
import os, re, shutil, subprocess, sys, tempfile
if not shutil.which("nwchem"):
    print("none"); sys.exit()
with tempfile.TemporaryDirectory() as folder:
    os.chdir(folder)
    with open("a.nw", "w") as input:
        input.write("start a\ngeometry units angstrom noautoz noautosym nocenter\nzmatrix\n" + sys.argv[1] + "end\nend\n")
    output = subprocess.run(["nwchem", "a.nw"], capture_output=True, text=True).stdout
table = output.partition("Output coordinates in angstroms")[2]
for row in re.findall(r"^\s+\d+\s+\S+\s+\S+\s+(\S+)\s+(\S+)\s+(\S+)\s*$", table, re.M)[:5]:
    print(*row)
)",
                                        {rows});
  if (printed.starts_with("none")) GTEST_SKIP() << "NWChem is not installed";
  std::vector<Vector3> expected;
  for (const std::string_view line : Split(printed, '\n')) {
    if (!IsBlank(line)) expected.push_back(Tokens{line}.NextVector());
  }
  ASSERT_EQ(expected.size(), 5u) << printed;
  const molData record = OpenText("a.gjf", "# HF\n\nt\n\n0 1\n" + rows + "\n");
  const auto volume = [](const auto& at, int i) { return (at(1) - at(0)).Cross(at(2) - at(0)).Dot(at(i) - at(0)); };
  const auto ours = [&](int i) { return At(record, i); };
  const auto theirs = [&](int i) { return expected[i]; };
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < i; ++j) EXPECT_NEAR(ours(i).DistanceTo(ours(j)), theirs(i).DistanceTo(theirs(j)), 1e-6);
  }
  for (const int i : {3, 4}) EXPECT_NEAR(volume(ours, i), volume(theirs, i), 1e-5) << i;
}

TEST(MolecularInput, InputsThatOpenBabelWritesGiveItsDistances) {
  const TemporaryFolder folder;
  const std::string printed = RunPython(R"(
import os, subprocess, sys, ase.build
os.chdir(sys.argv[1])
atoms = ase.build.molecule("CH3CH2OH")
atoms.write("a.xyz")
for kind, name in ("gjf", "a.gjf"), ("gzmat", "z.com"), ("gamin", "a.inp"), ("hin", "a.hin"):
    subprocess.run(["obabel", "a.xyz", "-o" + kind, "-O", name], check=True))",
                                        {folder.path()});
  const molData expected = LoadFile(folder / "a.xyz", {}).at(0)->Current();
  for (const char* name : {"a.gjf", "z.com", "a.inp", "a.hin"}) {
    const molData record = LoadFile(folder / name, {}).at(0)->Current();
    ASSERT_EQ(Symbols(record), Symbols(expected)) << name;
    for (int n = 0; n < 9 * 9; ++n) {
      EXPECT_NEAR(At(record, n / 9).DistanceTo(At(record, n % 9)), At(expected, n / 9).DistanceTo(At(expected, n % 9)),
                  1e-3)
          << name;
    }
  }
}

// A HyperChem system is shown whole: a solute and its solvent are molecules of their own.
TEST(HyperChem, ReadsEveryMoleculeOfTheSystem) {
  const std::string text =
      "forcefield mm+\nsys 0 0 1\nmol 1\natom 1 - C ** - 0 0 0 0 1 2 s\natom 2 - H ** - 0 1.09 0 0 1 1 s\nendmol 1\n"
      "mol 2\natom 1 - O ** - -0.8 5 5 5 0\nendmol 2\n";
  const molData record = OpenText("a.hin", text);
  EXPECT_EQ(Symbols(record), "C H O");
  EXPECT_THAT(At(record, 2), IsNear({5, 5, 5}));
  EXPECT_THAT([&] { OpenText("a.hin", Before(text, "endmol 2")); }, FailsWith("before \"endmol\""));
  // A number cut off would move the others into the coordinates; the bonds then no longer fit their count.
  for (const auto& [clean, damaged] :
       {std::pair{"0 1.09 0 0 1 1 s", "0 1.09 0 1 1 s"}, {"0 0 0 0 1 2 s", "0 0 0 ** 1 2 s"}}) {
    EXPECT_THAT([&] { OpenText("a.hin", ReplaceAll(text, clean, damaged)); }, FailsWith("a.hin, line ")) << damaged;
  }
  // An atom line lost or given twice: the numbers no longer run 1, 2, 3, or a bond names an atom that is not there.
  const std::string firstAtom = "atom 1 - C ** - 0 0 0 0 1 2 s\n", secondAtom = "atom 2 - H ** - 0 1.09 0 0 1 1 s\n";
  EXPECT_THAT([&] { OpenText("a.hin", ReplaceAll(text, secondAtom, "")); },
              FailsWith("a.hin, line 5: Atom 1 is bonded to atom 2, which its molecule does not have"));
  EXPECT_THAT([&] { OpenText("a.hin", ReplaceAll(text, firstAtom, "")); },
              FailsWith("a.hin, line 4: The atom numbered 2 should be atom 1"));
  EXPECT_THAT([&] { OpenText("a.hin", ReplaceAll(text, firstAtom, firstAtom + firstAtom)); },
              FailsWith("a.hin, line 5: The atom numbered 1 should be atom 2"));
  // A molecule's first or last line lost would give its atoms to none or to the next molecule.
  for (const auto& [from, to, message] :
       {std::tuple{"\nmol 1\n", "\n", "line 3: An atom stands outside of its molecule's \"mol\" and \"endmol\""},
        {"endmol 1\n", "", "line 6: A molecule begins before the one before it ends"},
        {"endmol 1\n", "endmol 1\nendmol 1\n", "line 7: \"endmol\" ends no molecule"}}) {
    EXPECT_THAT([&] { OpenText("a.hin", ReplaceAll(text, from, to)); }, FailsWith(std::string{"a.hin, "} + message))
        << to;
  }
}

// A coordinate that does not read is no end of the numbers: with a freeze code in front, "C 0 0 0 ****" would read
// as the atom at the origin. Only ONIOM's layer may follow the coordinates.
TEST(GaussianInput, ACoordinateThatDoesNotReadRefusesItsLine) {
  const std::string input = "# HF\n\nco\n\n0 1\nC 0 0.000000 0.000000 -0.643075\nO 0 0.000000 0.000000 0.482306\n\n";
  for (const char* damaged : {"********", "abc", "-0.6.3"}) {
    EXPECT_THAT([&] { OpenText("a.gjf", ReplaceAll(input, "-0.643075", damaged)); },
                FailsWith("a.gjf, line 6: \"C 0 0.000000 0.000000 "))
        << damaged;
  }
  const molData oniom = OpenText("a.gjf", ReplaceAll(input, "-0.643075", "-0.643075 H") + "\n");
  EXPECT_THAT(At(oniom, 0), IsNear({0, 0, -0.643075}));
  // Nor a fifth number: the charge line of a counterpoise job given twice is no atom at (0, 1, 0).
  EXPECT_THAT([] { OpenText("a.com", "# HF Counterpoise=2\n\nt\n\n0,1 0,1 0,1\n0,1 0,1 0,1\nO(Fragment=1) 0 0 0\n"
                                     "H(Fragment=2) 0 0 1\n\n"); },
              FailsWith("a.com, line 6: \"0,1 0,1 0,1\" is no atom with three coordinates."));
}

// Gaussian needs the blank line that closes the atoms: an input that ends in them says that it may have lost some.
// Variables after "Variables:" may run to the end.
TEST(GaussianInput, AnInputThatEndsInItsAtomsSaysSo) {
  const std::pair<const char*, const char*> cases[] = {
      {"# HF\n\nt\n\n0 1\nO 0 0 0\nH 0 0 1\n", "a.gjf, line 7: The file ends in the atoms"},
      {"# HF\n\nt\n\n0 1\nO\nH 1 0.96", "a.com, line 7: The file ends in the atoms"},
      {"# HF\n\nt\n\n0 1\nO 0 0 0\nH 0 0 1\n\n", nullptr},
      {"# HF\n\nt\n\n0 1\nO\nH 1 r\n\nr=0.96", nullptr},
      {"# HF\n\nt\n\n0 1\nO\nH 1 r\n Variables:\nr=0.96\n", nullptr}};
  for (const auto& [text, note] : cases) {
    CapturedMessages messages;
    const molData record = OpenText(Contains(text, "O 0") ? "a.gjf" : "a.com", text);
    EXPECT_EQ(Symbols(record), "O H");
    if (note) {
      EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(note))) << text;
    } else {
      EXPECT_THAT(messages.texts, IsEmpty()) << text;
    }
  }
}

TEST(GaussianInput, TakesFreezeCodesUnitsAndTranslationVectors) {
  const molData molecule = OpenText("a.gjf", "# HF Units=AU\n\nt\n\n0 1\nC(Iso=13,Spin=1) -1 0. 0. 2.\nBq 0 0 0");
  EXPECT_EQ(Symbols(molecule), "C X");
  EXPECT_NEAR(At(molecule, 0).z, 1.058354, 1e-6);
  // The options of a label as ASE writes them, a blank after each comma.
  const molData heavy = OpenText("a.com",
                                 "#P B3LYP/gen\n\nt\n\n0 1\nO(iso=16.0)  0 0 0.119262\n"
                                 "H(spin=1, iso=2.014)  0 0.763239 -0.477047\nH  0 -0.763239 -0.477047\n\n");
  EXPECT_EQ(Symbols(heavy), "O H H");
  EXPECT_THAT(At(heavy, 1), IsNear({0, 0.763239, -0.477047}));
  const molData chain = OpenText("a.gjf", "# PBEPBE\n\nt\n\n0 1\nC 0.5 0 0\nTv 2.5 0 0\n\n");
  EXPECT_TRUE(chain.Is(Kind::Crystal));
  EXPECT_EQ(chain.cell->Constants().a, 2.5);
}

// The symmetry-unique atoms of a point group in GAMESS's master frame, with their images: each molecule whole, an atom
// on an element of symmetry once, and one listed with its images not doubled.
TEST(GamessInput, TheUniqueAtomsOfAPointGroupBringTheirImages) {
  const struct {
    const char* group;
    const char* atoms;
    const char* symbols;
    double distance;  // from the first atom to the second
  } cases[] = {
      {"CNV 2", "O 8.0 0 0 0\nH 1.0 0 0.757 0.586", "O H H", 0.957},          // water
      {"CNV 3", "N 7.0 0 0 0.116\nH 1.0 0.940 0 -0.271", "N H H H", 1.017},   // ammonia, an H on the xz plane
      {"DNH 4", "C 6.0 0 0 0.601\nH 1.0 0 0 1.664", "C C H H", 1.202},        // acetylene
      {"TD", "C 6.0 0 0 0\nH 1.0 0.629 0.629 0.629", "C H H H H", 1.089},     // methane
      {"OH", "S 16.0 0 0 0\nF 9.0 1.561 0 0", "S F F F F F F", 1.561},        // sulfur hexafluoride
      {"CNH 2", "C 6.0 1.415 0.230 0\nC 6.0 -1.415 -0.230 0", "C C", 2.867},  // listed with its image
      {"CI", "C 6.0 0.7 0.1 0.2", "C C", 1.470},
      {"CS", "C 6.0 0.7 0.1 0.2\nH 1.0 0 1 0", "C C H", 0.4},
  };
  for (const auto& [group, atoms, symbols, distance] : cases) {
    const CapturedMessages messages;
    const molData molecule =
        OpenText("a.inp", Sprintf(" $CONTRL RUNTYP=ENERGY $END\n $DATA\nt\n%s\n\n%s\n $END\n", group, atoms));
    EXPECT_EQ(Symbols(molecule), symbols) << group;
    EXPECT_NEAR((At(molecule, 1) - At(molecule, 0)).Length(), distance, 2e-3) << group;
    EXPECT_THAT(messages.texts, IsEmpty()) << group;
  }
  // Methane's hydrogens stand at the corners of a tetrahedron: every H-C-H angle is 109.47 degrees.
  const molData methane =
      OpenText("a.inp", " $CONTRL RUNTYP=ENERGY $END\n $DATA\nt\nTD\n\nC 6.0 0 0 0\nH 1.0 0.629 0.629 0.629\n $END\n");
  for (int a = 1; a <= 4; ++a) {
    for (int b = a + 1; b <= 4; ++b)
      EXPECT_NEAR(ToDegrees(std::acos(At(methane, a).Normalized().Dot(At(methane, b).Normalized()))), 109.47, 0.01);
  }
}

TEST(GamessInput, KeepsSettingsFromAnywhereAndSkipsBasisLines) {
  const std::string text =
      " $contrl scftyp=uhf icharg=-1 mult=2 units=bohr runtyp=optimize $end\n $DATA\nanion\nC1\nOXYGEN 8.0 0 0 0\n S "
      "1\n 1 130.7 0.15\n\n"
      "NITROGEN 7.0 0 0 2.0\n N31 6\n\n $END\n $BASIS GBASIS=N311 NGAUSS=6\n DIFFSP=.TRUE. $END\n $DFT DFTTYP=B3LYP "
      "$END\n";
  const molData record = OpenText("a.inp", text);
  EXPECT_EQ(Symbols(record), "O N");
  EXPECT_NEAR(At(record, 1).z, 1.058354, 1e-6);
  const auto settings = std::any_cast<GamessInputSettings>(record.source.inputSettings);
  EXPECT_TRUE(settings.icharg == -1 && settings.method == GamessMethod::Uhf && settings.gbasis == GamessBasis::N311);
  EXPECT_TRUE(settings.diffsp && !settings.diffs && settings.title == "anion");
  EXPECT_TRUE(settings.exchange == GamessExchange::B3 && settings.correlation == GamessCorrelation::Lyp);

  const CapturedMessages messages;
  // A frame given by points of its own is not read: the unique atoms alone are shown, and said.
  EXPECT_THAT(OpenText("a.inp", ReplaceAll(text, "C1\n", "CNV 2\n0 0 0 0 0 1\n")).source.infoText,
              HasSubstr("symmetry-unique"));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("symmetry-unique")));
  const molData unknown = OpenText("a.inp", ReplaceAll(text, "7.0 0 0 2.0", "170.0 0 0 2.0"));
  EXPECT_EQ(Symbols(unknown), "O X");
  EXPECT_THAT(messages.texts.back(), testing::EndsWith("dummy atom X: NITROGEN"));
  EXPECT_THAT(unknown.source.infoText, HasSubstr("dummy atom X: NITROGEN"));
  EXPECT_EQ(Symbols(OpenText("a.inp", ReplaceAll(text, "7.0 0 0 2.0", "-7.0 0 0 2.0"))), "O X");
  EXPECT_THAT(messages.texts.back(), testing::EndsWith("dummy atom X: NITROGEN"));
  // A count that is no whole number, or a keyword without its value, is not read as 0.
  EXPECT_THAT([&] { OpenText("a.inp", ReplaceAll(text, "mult=2", "mult=2.5")); },
              FailsWith("a.inp, line 1: $CONTRL MULT \"2.5\" is not a whole number"));
  EXPECT_THAT([&] { OpenText("a.inp", ReplaceAll(text, "NGAUSS=6", "NGAUSS=")); },
              FailsWith("a.inp, line 13: $BASIS NGAUSS has no value"));
  EXPECT_THROW(OpenText("a.inp", Before(text, "NITROGEN")), Error);
  // A letter typed for a digit leaves no atom out unsaid.
  EXPECT_THAT([&] { OpenText("a.inp", ReplaceAll(text, "7.0 0 0 2.0", "7.0 0 O 2.0")); },
              FailsWith("a.inp, line 9: This $DATA line is not an atom (name, charge, x, y, z): NITROGEN 7.0 0 O 2.0"));
  // A number cut out leaves a line as short as a shell's, but with decimals.
  EXPECT_THAT([&] { OpenText("a.inp", ReplaceAll(text, "7.0 0 0 2.0", "7.0 0 2.0")); },
              FailsWith("not an atom (name, charge, x, y, z): NITROGEN 7.0 0 2.0"));
  EXPECT_THAT([&] { OpenText("a.inp", ReplaceAll(text, "7.0 0 0 2.0", "7.0 0 1.2.3 2.0")); },
              FailsWith("not an atom (name, charge, x, y, z): NITROGEN 7.0 0 1.2.3 2.0"));
  // A number too many, with basis lines under the atoms or without, in C1 or a point group of its own.
  const std::string bare =
      " $CONTRL COORD=UNIQUE $END\n $DATA\nwater\nCNV 2\n\nO 8.0 0 0 0\nH 1.0 0 0.76 0.59\n $END\n";
  EXPECT_EQ(Symbols(OpenText("a.inp", bare)), "O H H");
  // A comment after the point group or an atom is no part of it.
  EXPECT_EQ(Symbols(OpenText("a.inp", ReplaceAll(bare, "CNV 2", "CNV 2 ! the molecular plane is xz"))), "O H H");
  EXPECT_EQ(Symbols(OpenText("a.inp", ReplaceAll(text, "C1\n", "C1  ! no symmetry\n"))), "O N");
  EXPECT_EQ(Symbols(OpenText("a.inp", ReplaceAll(bare, "0.59\n", "0.59 ! hydrogen\n"))), "O H H");
  EXPECT_THAT([&] { OpenText("a.inp", ReplaceAll(bare, "CNV 2", "CNV 2x")); },
              FailsWith("a.inp, line 4: The order of the main axis \"2x\" is not a whole number"));
  for (const auto& [input, clean, damaged, line] : {std::tuple{text, "7.0 0 0 2.0", "7.0 0 0 2.0 1.0", 9},
                                                    {text, "8.0 0 0 0", "8.0 0 0 0 0", 5},
                                                    {bare, "0 0.76 0.59", "0 0.76 0.59 1", 7},
                                                    {bare, "0 0.76 0.59", "0 0.76 0.59, 1.5", 7}}) {
    EXPECT_THAT([&] { OpenText("a.inp", ReplaceAll(input, clean, damaged)); },
                FailsWith(Sprintf("a.inp, line %d: This $DATA line is not an atom (name, charge, x, y, z): ", line)))
        << damaged;
  }
  // The heading " $data" given twice: the second would be the title, and the title the point group.
  const std::string water =
      " $contrl scftyp=rhf mplevl=2\n         runtyp=energy exetyp=run\n         units=angs AIMPAC=.t. $end\n"
      " $mp2    mp2prp=.t. $end\n $basis  gbasis=sto ngauss=3 $end\n $data\nwater\nC1\n"
      " O  8   0.000000    0.000000    0.000000\n H  1   0.990000    0.000000    0.000000\n"
      " H  1  -0.272881    0.951649    0.000000\n $END\n";
  EXPECT_EQ(Symbols(OpenText("water.inp", water)), "O H H");
  EXPECT_THAT([&] { OpenText("water.inp", ReplaceAll(water, " $data\n", " $data\n $data\n")); },
              FailsWith("water.inp, line 7: $DATA stands inside $DATA, before its $END"));
  // Without its title, the point group would be taken for it and the first atom for the point group.
  EXPECT_THAT([&] { OpenText("water.inp", ReplaceAll(water, "water\n", "")); },
              FailsWith("water.inp, line 8: \"O  8   0.000000    0.000000    0.000000\" stands where $DATA names"));
  // The same of a Z-matrix, whose first atom "O" is also the name of a group: its second row would be its first.
  const std::string zmt =
      " $contrl scftyp=rhf mplevl=2\n         runtyp=energy exetyp=run\n         units=angs coord=zmt $end\n"
      " $basis  gbasis=sto ngauss=3 $end\n $data\nwater\nC1 1\n O\n H 1 0.99\n H 1 0.99 2 106.0\n $end\n";
  EXPECT_EQ(Symbols(OpenText("water.inp", zmt)), "O H H");
  for (const auto& [lost, said] : {std::pair{"water\n", "line 8: Row 1 of the Z-matrix holds more than"},
                                   {" O\n", "line 8: Row 1 of the Z-matrix holds more than"},
                                   {" H 1 0.99\n", "line 9: Row 2 of the Z-matrix holds more than"}}) {
    EXPECT_THAT([&] { OpenText("water.inp", ReplaceAll(zmt, lost, "")); }, FailsWith(said)) << lost;
  }
}

// An atom's row of the output reads whole: a number too many is refused, not passed over.
TEST(GamessOutput, AnAtomRowWithANumberTooManyIsRefused) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const std::string row = " OXYGEN      8.0     0.0000000000        0.0000000000        2.2676712000";
  ASSERT_TRUE(Contains(text, row));
  EXPECT_THAT([&] { OpenText("run.out", ReplaceAll(text, row, row + "    1.0000000000")); },
              FailsWith("run.out, line 5: An atom's row is not a label, a charge and three coordinates"));
}

TEST(Cube, MatchesAseValueForValueAndFailsWhenCutOff) {
  const TemporaryFolder folder;
  RunPython(R"(
import sys, numpy as np, ase, ase.io.cube
atoms = ase.Atoms("CO", [(0, 0, 0), (0, 0, 1.1)], cell=[(2, 0, 0), (1, 3, 0), (0, 0, 4)])
ase.io.cube.write_cube(open(sys.argv[1], "w"), atoms, np.arange(24.0).reshape(2, 3, 4) - 5, origin=(1, 2, 3)))",
            {folder / "a.cube"});
  const molData record = LoadFile(folder / "a.cube", {}).at(0)->Current();
  EXPECT_TRUE(record.Is(Kind::Molecule));
  EXPECT_NEAR(At(record, 1).z, 1.1, 1e-5);
  const GridSource& source = record.surfacePages.at(0).source;
  const IsoDataSet set = LoadVolumetricData(source, record).at(0);
  for (int n = 0; n < 24; ++n) EXPECT_EQ(set.At(n / 12, n / 4 % 3, n % 4), n - 5);
  EXPECT_THAT(set.box->origin, IsNear({1, 2, 3}, 1e-5));
  EXPECT_THAT(set.box->edges[1], IsNear({1, 3, 0}, 1e-5));

  molData other = record;
  other.source.fileName = "run.log";
  other.RemoveAtom(other.atoms[0].id);
  EXPECT_THAT([&] { LoadVolumetricData(source, other); }, FailsWith("2 atoms"));
  const std::string whole = ReadWholeFile(source.file);
  folder.Write("a.cube", whole.substr(0, whole.size() - 40));
  EXPECT_THAT([&] { LoadVolumetricData(source, record); }, FailsWith("ends before"));
  std::filesystem::remove(source.file);
  EXPECT_THAT([&] { LoadVolumetricData(source, record); },
              FailsWith("Can not find file " + source.file.string() + "!"));
}

// Open Babel writes a cube with a negative atom count and the line of one orbital: the grid is ASE's, value for value.
TEST(Cube, OpenBabelsCopyOfAnAseCubeHoldsItsGrid) {
  const TemporaryFolder folder;
  RunPython(R"(
import os, subprocess, sys, numpy as np, ase, ase.io.cube
os.chdir(sys.argv[1])
atoms = ase.Atoms("CO", [(0, 0, 0), (0, 0, 1.1)], cell=[(2, 0, 0), (1, 3, 0), (0, 0, 4)])
ase.io.cube.write_cube(open("a.cube", "w"), atoms, np.arange(60.0).reshape(3, 4, 5) - 7)
subprocess.run(["obabel", "a.cube", "-O", "b.cube"], check=True))",
            {folder.path()});
  const molData record = LoadFile(folder / "b.cube", {}).at(0)->Current();
  EXPECT_NEAR(At(record, 1).z, 1.1, 1e-5);
  const std::vector<IsoDataSet> sets = LoadVolumetricData(record.surfacePages.at(0).source, record);
  ASSERT_EQ(sets.size(), 1U);
  for (int n = 0; n < 60; ++n) EXPECT_EQ(sets[0].At(n / 20, n / 5 % 4, n % 5), n - 7) << n;
}

TEST(Cube, OrbitalsAreInterleavedAndANegativeCountMeansAngstrom) {
  const TemporaryFolder folder;
  const molData record =
      LoadFile(folder.Write("a.cube", "\n\n-1 0 0 0\n-1 2 0 0\n1 0 2 0\n2 0 0 2\n1 1 0 0 1\n2 5\n6\n1 2 3 4\n"), {})
          .at(0)
          ->Current();
  const std::vector<IsoDataSet> sets = LoadVolumetricData(record.surfacePages.at(0).source, record);
  EXPECT_EQ(At(record, 0).z, 1);
  EXPECT_EQ(sets.at(1).name, "MO 6");
  EXPECT_THAT(sets[1].values, ElementsAre(2, 4));
}

// A header line holds its numbers only; a number that does not read is named by its line.
TEST(Cube, ALineThatDoesNotReadWholeIsRefusedByLine) {
  const std::string cube = "\n\n1 0 0 0\n2 2 0 0\n1 0 2 0\n1 0 0 2\n8 0 1 1 1\n1 2\n";
  const struct {
    const char* clean;
    const char* damaged;
    const char* message;
  } cases[] = {{"2 2 0 0\n", "2 2 0 0 0\n", "a.cube, line 4: \"0\" is one word too many"},
               {"8 0 1 1 1\n", "8 0 1 1 1 9\n", "a.cube, line 7: \"9\" is one word too many"},
               {"8 0 1 1 1\n", "8 0 1 **** 1\n", "a.cube, line 7: A coordinate \"****\" is not a number"}};
  for (const auto& c : cases)
    EXPECT_THAT([&] { OpenText("a.cube", ReplaceAll(cube, c.clean, c.damaged)); }, FailsWith(c.message)) << c.damaged;
  const TemporaryFolder folder;
  const molData record =
      LoadFile(folder.Write("a.cube", ReplaceAll(cube, "\n1 2\n", "\n1 abc\n")), {}).at(0)->Current();
  EXPECT_THAT([&] { LoadVolumetricData(record.surfacePages.at(0).source, record); },
              FailsWith("a.cube, line 8: A value of the grid \"abc\" is not a number"));
  // A value beyond the counts, on the last line or a repeated one, means the grid is not the one the header gives.
  for (const auto& [values, message] : {std::pair{"\n1 2 3\n", "a.cube, line 8: The grid holds more values"},
                                        std::pair{"\n1 2\n1 2\n", "a.cube, line 9: The grid holds more values"}}) {
    folder.Write("a.cube", ReplaceAll(cube, "\n1 2\n", values));
    EXPECT_THAT([&] { LoadVolumetricData(record.surfacePages.at(0).source, record); }, FailsWith(message)) << values;
  }
}

TEST(AdfGrid, ATextDumpIsReadInBohr) {
  std::string text;
  for (const char* value : {"0 0 2", "2", "1", "1", "2", "1 0 0", "0 1 0", "0 0 1"})
    text += Sprintf("Grid\nname\n1 1\n%s\n", value);
  TextFileReader lines = TextFileReader::FromText(text + "SCF\nDensity\n2 2\n0.5\n0.25\n");
  const IsoDataSet set = ReadAdfTextGrid(lines);
  EXPECT_THAT(set.values, ElementsAre(0.5, 0.25));
  EXPECT_NEAR(set.box->edges[0].x, 1.058354, 1e-6);
}

}  // namespace
}  // namespace osprey
