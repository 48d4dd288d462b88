#include "base/text.h"
#include "open_text.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(Xyz, ReadsEveryDialect) {
  for (const char* text : {"2\n\nO 0 0 0\nCl 1.5 -2 3\n",                     //
                           " 2 \r\nFile\r\nO1 0 0 0\r\nCl2\t1.5 -2 3 0.1 x",  //
                           "2\n1 2 3 4\n8 0 0 0\n17 0.15D+01-2.0 3\n\n\n",    //
                           "O 0 0 0 2\nCL 1.5 -2 3 1\n",                      //
                           "8 0 0 0\n17 1.5 -2 3\n",
                           // Extended XYZ, whose comment names the columns: the atom may be its atomic number, and
                           // the position need not follow it.
                           "2\nProperties=pos:R:3:Z:I:1:masses:R:1 charge=-1\n0 0 0 8 16.0\n1.5 -2 3 17 35.5\n",
                           "2\nProperties=tags:I:1:pos:R:3:species:S:1\n7 0 0 0 O\n7 1.5 -2 3 Cl\n"}) {
    const molData record = OpenText("a.xyz", text);
    EXPECT_EQ(Symbols(record), "O Cl") << text;
    EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear({1.5, -2, 3})) << text;
  }
}

TEST(Xyz, FramesMayChangeTheirAtoms) {
  const std::string text = "2\n\nH 0 0 0\nH 0 0 .7\n3\n\nH 0 0 0\nO 0 0 1\nH 0 1 1\n1\n\nH 5 5 5\n";
  molData record = OpenText("a.xyz", text);
  EXPECT_EQ(Symbols(record), "H");
  record.SelectStep(2);
  EXPECT_EQ(Symbols(record), "H O H");
  const molData atFirst = OpenAll("a.xyz", text, {.first_step = true})[0]->Current();
  EXPECT_EQ(Symbols(atFirst), "H H");
  EXPECT_EQ(atFirst.CurrentStep().bonds.size(), 1U);
}

// A long first frame is made into atoms a run of lines at a time: every site must reach its own atom, also across the
// runs, and the frames after it must move the same atoms or make new ones where a site changes its element.
TEST(Xyz, LongFramesKeepEverySiteInItsPlace) {
  constexpr int kSites = 10'000;
  const char* symbols[] = {"O", "H", "H", "C"};
  std::string text;
  for (int frame = 0; frame < 2; ++frame) {
    text += Sprintf("%d\nframe %d\n", kSites, frame);
    for (int i = 0; i < kSites; ++i)
      text += Sprintf("%s %d %d.5 %d\n", frame == 1 && i == 5000 ? "N" : symbols[i % 4], i, frame, -i);
  }
  molData record = OpenText("a.xyz", text);
  ASSERT_EQ(record.atoms.size(), kSites + 1u);
  for (int i : {0, 1, 4095, 4096, 4097, 5000, 8191, 8192, 9999}) {
    EXPECT_EQ(ElementSymbol(record.atoms[i].element), symbols[i % 4]) << i;
    EXPECT_THAT(record.atoms[i].GetPosition(0), IsNear({double(i), 0.5, -double(i)})) << i;
    if (i != 5000) {
      EXPECT_THAT(record.atoms[i].GetPosition(1), IsNear({double(i), 1.5, -double(i)})) << i;
    }
  }
  EXPECT_EQ(ElementSymbol(record.atoms[kSites].element), "N");
  EXPECT_THAT(record.atoms[kSites].GetPosition(1), IsNear({5000, 1.5, -5000}));
}

TEST(Xyz, KeepsOnlyWholeFramesOfAFileThatIsCutOff) {
  const std::string frame = "2\nstep\nO 0.000 0.000 0.000\nH 0.000 0.000 0.958\n";
  for (std::size_t length = 1; length + 1 < frame.size(); ++length) {
    CapturedMessages messages;
    EXPECT_EQ(OpenText("a.xyz", frame + frame.substr(0, length)).NumberOfSteps(), 1) << length;
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("inside step 2"))) << length;
  }
}

// ASE's extended XYZ with vec_cell gives each frame's cell as rows VEC1 to VEC3 after its atoms, and Open Babel's as
// rows Vector1 to Vector3 and Offset: no atoms, and no end of the frames. A row of another number is an atom more than
// the count.
TEST(Xyz, TheCellRowsAfterAFramesAtomsAreNoAtoms) {
  const std::string frame = "2\n\nNa 0 0 0\nCl 2.82 0 0\nVEC1 0 2.82 2.82\nVEC2 2.82 0 2.82\nVEC3 2.82 2.82 0\n";
  CapturedMessages messages;
  const molData record = OpenText("a.xyz", frame + ReplaceAll(frame, "Cl 2.82", "Cl 2.9"));
  EXPECT_EQ(Symbols(record), "Na Cl");
  EXPECT_EQ(record.NumberOfSteps(), 2);
  EXPECT_THAT(record.atoms[1].GetPosition(1), IsNear({2.9, 0, 0}));
  EXPECT_THAT(messages.texts, IsEmpty());
  EXPECT_THAT([&] { OpenText("a.xyz", ReplaceAll(frame, "VEC2", "VEC4")); },
              FailsWith("a.xyz, line 6: There are more atoms than the count says"));
  // Open Babel's, after a blank line.
  const molData babel = OpenText("b.xyz",
                                 "2\nNaCl %PBC\nNa 0 0 0\nCl 2.82 0 0\n\nVector1 0 2.82 2.82\n"
                                 "Vector2 2.82 0 2.82\nVector3 2.82 2.82 0\nOffset 0 0 0\n");
  EXPECT_EQ(Symbols(babel), "Na Cl");
  // Rows are told by their form, a name and its number, not by a list of writers' names; atoms labelled with their
  // numbers beyond the count are no rows.
  EXPECT_EQ(OpenText("a.xyz", frame + ReplaceAll(frame, "VEC", "Lattice")).NumberOfSteps(), 2);
  EXPECT_THAT([&] { OpenText("a.xyz", ReplaceAll(frame, "VEC", "Na")); },
              FailsWith("a.xyz, line 5: There are more atoms than the count says"));
}

// What is left out is said with the file's name, and noted in the record's info.
TEST(Xyz, TextAfterTheFramesIsLeftOutAndSaidWithTheFilesName) {
  CapturedMessages messages;
  const molData record = OpenText("a.xyz", "2\nstep\nO 0 0 0\nH 0 0 0.958\nnotes of the run\n");
  EXPECT_EQ(record.atoms.size(), 2);
  const std::string note = "The text from line 5 on is no XYZ frame and is left out.";
  EXPECT_THAT(messages.texts, ElementsAre("a.xyz: " + note));
  EXPECT_THAT(record.source.infoText, HasSubstr(note + "\n"));
}

constexpr const char* kProtein = R"(CRYST1   10.000   20.000   30.000  90.00 100.00  90.00 P 1 21 1      2
ATOM      1  CA ASER A   1      -1.000-100.000   3.000  0.60 10.00
ANISOU    1  CA ASER A   1     1000   2000   3000    100    200    300
ATOM      2  CA BSER A   1      -1.200-100.000   3.000  0.40 10.00
ATOM      3 HG11 VAL A   2       5.000   2.000   3.000  1.00 10.00
ATOM      4 CD   PRO A   3       5.000   3.000   3.000  1.00 10.00
HETATM    5 CA    CA A   4       9.000   9.000   9.000  1.00 10.00
HETATM    6  X1 BLIG A   5      12.000   9.000   9.000  0.50 10.00          FE
CONECT    1    6
CONECT    6    1    2
END
)";

TEST(Pdb, ReadsTheListedAtomsAtTheirFirstLocation) {
  const molData record = OpenText("a.pdb", kProtein);
  EXPECT_EQ(Symbols(record), "C H C Ca Fe");
  EXPECT_TRUE(std::ranges::all_of(record.atoms, [](const AtomRecord& atom) { return atom.IsShown(0); }));
  EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({-1, -100, 3}));
  EXPECT_EQ(record.atoms[0].occupancy, 0.6);
  EXPECT_THAT(record.atoms[0].Extras().tensors.at(0)[2], IsNear({0.02, 0.03, 0.3}));
  EXPECT_EQ(record.cell->Constants(), (CellConstants{10, 20, 30, 90, 100, 90}));
  const std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
  const auto countBetween = [&](int a, int b) {
    return std::ranges::count_if(bonds,
                                 [&](const auto& bond) { return bond.Joins(record.atoms[a].id, record.atoms[b].id); });
  };
  EXPECT_EQ(countBetween(0, 4), 1);
  EXPECT_EQ(countBetween(1, 2), 1);
  // Without element columns the name gives the element; a lower-case letter belongs to it also where the name is
  // right-justified, as some programs write it.
  const std::string names =
      "ATOM      1   Si MOL     1       0.000   0.000   0.000  1.00  0.00\n"
      "ATOM      2   Na MOL     1       1.000   0.000   0.000  1.00  0.00\n"
      "ATOM      3  Na  MOL     1       2.000   0.000   0.000  1.00  0.00\n"
      // CHARMM's ions, whose names are not their symbols: its zinc is no Z.
      "ATOM      4  ZN  ZN2    98       3.000   0.000   0.000  1.00   .00      ION1\n"
      "ATOM      5  SOD SOD    99       4.000   0.000   0.000  1.00   .00      ION1\n"
      // Occupancy and B factor left blank before the element, as MDAnalysis's varying_occ_tmp.pdb has them.
      "ATOM      6  N   ALA A   1       0.201  20.138  10.790                       N\n";
  EXPECT_EQ(Symbols(OpenText("a.pdb", names)), "Si Na Na Zn Na N");
}

// A PDBQT file keeps text after the B factor's columns 61-66 (AutoDock's charge and atom type, here with "foot" in
// 67-70 as MDAnalysis's tyrosol.pdbqt has it); only a digit or point in column 67 is a B factor run on.
// Cut from a trajectory's model whose writer gives each bond a record of its own, from the lower serial.
constexpr const char* kBondPerRecord = R"(MODEL
ATOM      1  H1  VAL A   1      30.136  23.574   4.008  1.00  0.00
ATOM      2  H2  VAL A   1      31.407  22.558   4.514  1.00  0.00
ATOM      3  N   VAL A   1      31.083  23.273   3.895  1.00  0.00
ATOM      4  H3  VAL A   1      31.212  22.951   2.957  1.00  0.00
ATOM      5  CL  CL- B   6       3.903   0.305  11.378  1.00  0.00
TER
CONECT    1    3
CONECT    2    3
CONECT    3    4
ENDMDL
)";

// A record without partners, as some writers give for an atom without bonds, is sound; of an atom that other records
// bond, it has lost its partners.
TEST(Pdb, ARecordWithoutPartnersIsAnAtomWithoutListedBonds) {
  const molData record = OpenText("a.pdb", ReplaceAll(kBondPerRecord, "ENDMDL", "CONECT    5\nENDMDL"));
  EXPECT_EQ(record.atoms.size(), 5);
  EXPECT_EQ(record.CurrentStep().bonds.size(), 3);
  // Its partner cut out, or the line cut short.
  for (const char* lost : {"CONECT    3  \n", "CONECT    3\n"}) {
    EXPECT_THAT([&] { OpenText("a.pdb", ReplaceAll(kBondPerRecord, "CONECT    3    4\n", lost)); },
                FailsWith("a.pdb, line 10: The bond record of atom 3 lists no partner, yet other records bond that atom"));
  }
}

TEST(Pdb, APdbqtFilesFieldsAfterTheBFactorAreNoPartOfIt) {
  const std::string atoms =
      "ATOM      1  C   UNL A 117      31.770  31.020  29.720  0.00  0.00foot+0.007 A \n"
      "ATOM      7  O1  UNL A 117      32.630  34.390  30.940  0.00  0.00    -0.507 OA\n"
      "ATOM      8  H9  UNL A 117      32.390  34.780  31.790  0.00  0.00    +0.292 HD\n"
      // As Open Babel writes them: the types Cl and Br begin in column 78, where a PDB file's element would be C and
      // B; a one-letter name right-justified.
      "ATOM      9 CL   UNL     1      -0.866  -1.500   0.000  0.00  0.00    +0.000 Cl\n"
      "ATOM     10 BR   UNL     1      -0.866   2.500   0.000  0.00  0.00    +0.000 Br\n"
      "ATOM     11    C MOL     1       0.000   1.395   0.000  0.00  0.00    +0.000 A \n";
  CapturedMessages messages;
  const molData record = OpenText("a.pdbqt", "ROOT\n" + atoms + "ENDROOT\nTORSDOF 4\n");
  EXPECT_EQ(Symbols(record), "C O H Cl Br C");
  // The same layout in a file of another name is told by the charge in columns 71-76: Cl and Br stay themselves.
  EXPECT_EQ(Symbols(OpenText("docked.pdb", atoms)), "C O H Cl Br C");
  // The charge is not read: one that does not read leaves the type where it is.
  EXPECT_EQ(Symbols(OpenText("a.pdbqt", ReplaceAll(atoms, "+0.000 Br", "****** Br"))), "C O H Cl Br C");
  EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({31.77, 31.02, 29.72}));
  EXPECT_THAT(messages.texts, IsEmpty());
  EXPECT_THAT([&] { OpenText("a.pdbqt", ReplaceAll(atoms, "0.00foot", "0.001oot")); },
              FailsWith("a.pdbqt, line 1: The atom's B factor \"0.001oot+0.007\" is not a number"));
}

TEST(Pdb, ModelsAreStepsWithTheirOwnCells) {
  const auto model = [](double edge) {
    return Sprintf("CRYST1%9.3f%9.3f%9.3f  90.00  90.00  90.00\nMODEL\n", edge, edge, edge) +
           "HETATM    1  O   HOH     1       0.000   0.000   0.000\n"
           "HETATM    2  H1  HOH     1       0.000   0.000   0.960\nENDMDL\n";
  };
  CapturedMessages messages;
  const molData record = OpenText("a.pdb", model(8) + model(9) + std::string{Before(model(10), "HETATM    2")});
  ASSERT_EQ(record.NumberOfSteps(), 2);
  EXPECT_EQ(record.CellOfFrame(0)->Constants().a, 8);
  EXPECT_EQ(record.cell->Constants().a, 9);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("inside model 3")));
  // A model that lost its ENDMDL would take the next one's cell (MDAnalysis's cryst_then_model.pdb).
  EXPECT_THAT([&] { OpenText("a.pdb", model(8) + ReplaceAll(model(9), "ENDMDL\n", "") + model(10)); },
              FailsWith("a.pdb, line 10: A cell (CRYST1) follows the atoms of model 2 before its ENDMDL"));
  // Cells that follow their models, the first model with none before it and one after the last (MDAnalysis's
  // model_then_cryst.pdb): each is that of the model before it.
  const auto cellAfter = [&](double edge) {
    const std::string text = model(edge);
    return std::string{After(text, "\n")} + std::string{Before(text, "\n")} + "\n";
  };
  const molData following = OpenText("a.pdb", cellAfter(8) + cellAfter(9) + cellAfter(10) + "END\n");
  ASSERT_EQ(following.NumberOfSteps(), 3);
  EXPECT_EQ(following.CellOfFrame(0)->Constants().a, 8);
  EXPECT_EQ(following.CellOfFrame(1)->Constants().a, 9);
  EXPECT_EQ(following.cell->Constants().a, 10);
  const molData withPlaceholder = OpenText("a.pdb", model(1));
  EXPECT_FALSE(withPlaceholder.cell);
  EXPECT_TRUE(withPlaceholder.Is(Kind::Molecule));
}

constexpr const char* kCyanide = R"(

no name
  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  5
    0.0000    0.0000    1.1700 N   0  0
  1  2  3  0
)";

TEST(Mol, EachRecordOfAnSdFileIsAStructure) {
  const Documents documents =
      OpenAll("a.sdf", Sprintf("%sM  END\n> <id>\n7\n\n$$$$\n%sM  CHG  1   2  -1\nM  END\n$$$$\n", kCyanide, kCyanide));
  ASSERT_EQ(documents.size(), 2U);
  for (const int charged : {0, 1}) {
    const molData& record = documents[charged]->Current();
    EXPECT_EQ(record.atoms[charged].GetCharge(0), -1);
    EXPECT_EQ(record.atoms[1 - charged].GetCharge(0), 0);
    EXPECT_THAT(record.CurrentStep().bonds, ElementsAre(testing::Field(&BondRecord::type, BondType::Triple)));
  }
}

// A z that fills its ten columns (-1013.1176, as in RDKit's JDQ443_3d.sdf) or runs past them into the blank before the
// symbol (-15355.5894, BMS-986142_3d_chiral.sdf) touches y: it is read whole, and the symbol and charge after it.
TEST(Mol, AZThatFillsOrRunsPastItsColumnsIsReadWhole) {
  const std::string text = ReplaceAll(ReplaceAll(kCyanide, "    0.0000    0.0000    0.0000 C   0  5",
                                                 "   -1.1945   -2.2790-15355.5894 C   0  5"),
                                      "    0.0000    0.0000    1.1700 N", "   -1.1945   -2.2790-15354.3000 N");
  const std::string mixed = ReplaceAll(text, "-15354.3000 N", "-1354.3000 N");
  const std::pair<std::string, double> cases[] = {
      {text, -15355.5894}, {mixed, -15355.5894}, {ReplaceAll(mixed, "-15355.5894 C", "-1355.5894 C"), -1355.5894}};
  for (const auto& [file, z] : cases) {
    CapturedMessages messages;
    const molData record = OpenText("a.mol", file + "M  END\n");
    EXPECT_EQ(Symbols(record), "C N");
    EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({-1.1945, -2.279, z}, 1e-9));
    EXPECT_EQ(record.atoms[0].GetCharge(0), -1);
    EXPECT_THAT(messages.texts, IsEmpty());
  }
}

// A record of an SD file ends with "$$$$", which many writers leave out after the last, as RDKit's test files show: a
// record whose "M  END" is whole has lost nothing, whatever data items follow it; one cut before it says so.
TEST(Mol, AnSdFileThatEndsInsideARecordSaysSo) {
  const std::string record = std::string{kCyanide} + "M  END\n", closed = record + "> <id>\n7\n\n$$$$\n";
  const std::pair<std::string, std::string> cut[] = {{"a.sdf", kCyanide},
                                                     {"a.sd", kCyanide + std::string{"M  CHG  1   2  -1\n"}},
                                                     {"a.sdf", closed + kCyanide},
                                                     {"a.mol", record + "$$$$\n" + kCyanide}};
  for (const auto& [name, text] : cut) {
    CapturedMessages messages;
    EXPECT_EQ(Symbols(OpenAll(name, text).back()->Current()), "C N");
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("ends before the \"$$$$\" line that closes molecule"))) << text;
  }
  // No writer leaves a data item without its value: a file that ends at a heading, whole or cut, lost the rest.
  for (const std::string& text :
       {closed + record + "> <id>\n", closed + record + "\n>  <ANOTHER_PROP", record + "> <id>"}) {
    CapturedMessages messages;
    OpenAll("a.sdf", text);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("ends at the heading of a data item of molecule"))) << text;
  }
  // A MOL file cut before its "M  END", as the first ten lines of RDKit's AtomProps2.mol, may have lost the "M  CHG"
  // line that makes the chlorine -1; whole, under either name, it has not. "T", tritium, is hydrogen as "D" is.
  const std::string chloride =
      "\n  -ISIS-  05110910502D\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
      "   -2.2855   -7.4625    0.0000 C   0  0  0  0  0  0  0  0  0  2  0  0\n"
      "   -1.5711   -7.8750    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0\n"
      "   -2.2855   -6.6375    0.0000 T   0  0  0  0  0  0  0  0  0  0  0  0\n  1  2  1  0  0  0  0\n"
      "  1  3  1  0  0  0  0\n";
  for (const char* name : {"a.mol", "a.mdl"}) {
    CapturedMessages messages;
    const molData whole = OpenAll(name, chloride + "M  CHG  1   2  -1\nM  END\n").back()->Current();
    EXPECT_EQ(Symbols(whole), "C Cl H");
    EXPECT_EQ(whole.atoms[1].GetCharge(0), -1);
    EXPECT_THAT(messages.texts, IsEmpty());
    EXPECT_EQ(Symbols(OpenAll(name, chloride).back()->Current()), "C Cl H");
    EXPECT_THAT(messages.texts,
                ElementsAre(HasSubstr("The file ends before the \"M  END\" line that closes the molecule")));
  }
  const std::pair<std::string, std::size_t> sound[] = {
      {record, 1}, {record + "\n", 1}, {record + "> <id>\n7\n", 1}, {record + "> <id>\n7\n\n", 1},
      {record + "> <id>\n\n", 1}, {closed, 1}, {closed + record, 2}, {closed + record + "> <id>\n8\n\n", 2}};
  for (const char* name : {"a.sdf", "a.mol"}) {
    for (const auto& [text, molecules] : sound) {
      CapturedMessages messages;
      EXPECT_EQ(OpenAll(name, text).size(), molecules) << text;
      EXPECT_THAT(messages.texts, IsEmpty()) << name << "\n" << text;
    }
  }
}

// A coordinate wider than its ten columns runs into the one before and moves the rest of the line (RDKit's
// atropisomer files); a symbol that is no element's, such as a residue's template, is the dummy atom, not the element
// its first letters spell.
TEST(Mol, AtomLinesAreReadByTheirWords) {
  const auto head = [](int atoms) {
    return Sprintf("\n  MJ221900\n\n%3d  1  0  0  0  0  0  0  0  0999 V2000\n", atoms);
  };
  CapturedMessages messages;
  const molData record =
      OpenText("a.mol", head(3) +
                            "   -1.1945   -2.2790-15355.5894 F   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "    2.6048    0.4083-1013.1176 Cl  0  5  0  0  0  0  0  0  0  0  0  0\n"
                            "    1.0000    2.0000    3.0000O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "  1  2  1  0  0  0  0\nM  END\n");
  EXPECT_EQ(Symbols(record), "F Cl O");
  EXPECT_THAT(record.atoms[2].GetPosition(0), IsNear({1, 2, 3}, 1e-12));
  EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({-1.1945, -2.2790, -15355.5894}, 1e-9));
  EXPECT_EQ(record.atoms[1].GetCharge(0), -1);
  EXPECT_THAT(messages.texts, IsEmpty());
  const molData residues = OpenText("a.mol", head(2) +
                                                 "    5.7500   -1.2500    0.0000 Ala 0  0  0  0  0  0  0  0  0  0  0  0\n"
                                                 "    1.2500   -1.2500    0.0000 Cys 0  0  0  0  0  0  0  0  0  0  0  0\n"
                                                 "  1  2  1  0  0  0  0\nM  END\n");
  EXPECT_EQ(Symbols(residues), "X X");
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("\"Ala\" is no known element"), HasSubstr("\"Cys\"")));
}

// The V3000 layout, as RDKit and Open Babel write it: counts, atoms and bonds in the connection table, charges as
// keywords, a line continued by its "-", groups passed over.
constexpr const char* kV3000Glycine = R"(
  -ISIS-  2D

  0  0  0     0  0            999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 1 0 0
M  V30 BEGIN ATOM
M  V30 1 N -1.2990 0.7500 0 0 CHG=1
M  V30 2 C -0.4330 0.2500 0 0
M  V30 3 C 0.4330 0.7500 0 0
M  V30 4 O 1.2990 0.2500 0 0 CHG=-1
M  V30 5 O 0.4330 1.7500 0 -
M  V30 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 1 3 4
M  V30 4 2 3 5
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 ATOMS=(2 4 5) LABEL="carboxylate group"
M  V30 END SGROUP
M  V30 END CTAB
M  END
)";

TEST(Mol, TheV3000LayoutIsRead) {
  for (const char* name : {"a.mol", "a.sdf"}) {
    CapturedMessages messages;
    const Documents documents = OpenAll(name, std::string{kV3000Glycine} + "$$$$\n" + kV3000Glycine);
    ASSERT_EQ(documents.size(), 2U);
    const molData& record = documents[1]->Current();
    EXPECT_EQ(Symbols(record), "N C C O O");
    EXPECT_EQ(record.atoms[0].GetCharge(0), 1);
    EXPECT_EQ(record.atoms[3].GetCharge(0), -1);
    EXPECT_EQ(record.atoms[4].GetCharge(0), 0);
    EXPECT_THAT(record.atoms[4].GetPosition(0), IsNear({0.433, 1.75, 0}, 1e-12));
    ASSERT_EQ(record.CurrentStep().bonds.size(), 4U);
    EXPECT_EQ(record.CurrentStep().bonds[3].type, BondType::Double);
    EXPECT_THAT(messages.texts, IsEmpty());
  }
  // An atom list or a query atom is the dummy atom, said.
  CapturedMessages messages;
  EXPECT_EQ(Symbols(OpenText("a.mol", ReplaceAll(kV3000Glycine, "M  V30 2 C", "M  V30 2 NOT [C,N]"))), "N X C O O");
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("\"[C,N]\" is no known element")));
  // What was lost, given twice or garbled is refused with its line.
  const std::tuple<const char*, const char*, const char*> damaged[] = {
      {"COUNTS 5 4", "COUNTS 6 4", "line 14: The atoms end after 5, and the COUNTS line gives 6"},
      {"M  V30 3 C", "M  V30 2 C", "line 10: Atom 2 is given twice"},
      {"M  V30 4 2 3 5", "M  V30 4 2 3 9", "line 19: There is no atom 9"},
      {"M  V30 4 2 3 5\n", "", "line 19: The bonds end after 3, and the COUNTS line gives 4"},
      {"M  V30 END ATOM\n", "", "line 14: The atom lines run past the 5 that the COUNTS line gives"},
      {"M  V30 END SGROUP\n", "", "line 23: The block SGROUP of the connection table has no end"},
      {"0.7500 0 0 CHG=1", "1.2.3 0 0 CHG=1", "line 8: A coordinate \"1.2.3\" is not a number"},
      {"CHG=-1", "CHG=x", "line 11: The charge \"x\" is not a whole number"},
      {"group\"", "group", "line 22: A quoted or parenthesised value of the V3000 line is not closed"},
      {"M  V30 BEGIN CTAB\n", "", "line 5: The V3000 counts line is not followed by \"M  V30 BEGIN CTAB\""},
      // Read as a V2000 record of no atoms, the molecule would be lost.
      {"999 V3000", "", "line 5: A line of the V3000 layout stands in a record whose counts line does not say"},
  };
  for (const auto& [from, to, message] : damaged) {
    const std::string text = ReplaceAll(kV3000Glycine, from, to);
    ASSERT_NE(text, kV3000Glycine) << from;
    EXPECT_THAT([&] { OpenText("a.mol", text); }, FailsWith(message)) << from;
  }
}

TEST(Cml, ReadsEveryDialect) {
  for (const char* text : {
           R"(<c:cml xmlns:c="x"><c:molecule><c:atomArray><c:atom id="p" elementType="C" x3="0" y3="0" z3="0"/>
              <c:atom id="q" elementType="O" x3="1" y3="2" z3="3"/></c:atomArray>
              <c:bondArray><c:bond atomRefs2="p q" order="D"/></c:bondArray></c:molecule></c:cml>)",
           R"(<molecule id="m"><atomArray atomID="p q" elementType="C O" x3="0 1" y3="0 2" z3="0 3"/>
              <bondArray atomRef1="p" atomRef2="q" order="2"/></molecule>)",
           R"(<?xml version="1.0" encoding="ISO-8859-1"?>
              <!DOCTYPE molecule SYSTEM "cml.dtd" [<!ATTLIST list convention CDATA #IMPLIED>]>
              <list convention="JMOL-ANIMATION"><molecule id="FRAME0">
              <atom id="a1"><string builtin="elementType">C</string><coordinate3 builtin="xyz3">0 0 0</coordinate3></atom>
              <atom id="a2"><string builtin="elementType">O</string><coordinate3 builtin="xyz3">1 2 3</coordinate3></atom>
              <bond><string builtin="atomRef">a1</string><string builtin="atomRef">a2</string>
              <string builtin="order">2</string></bond></molecule></list>)",
           // Open Babel pads the references and the order.
           R"(<molecule><atomArray><atom id="a1" elementType="C" x3="0" y3="0" z3="0"/>
              <atom id="a2" elementType="O" x3="1" y3="2" z3="3"/></atomArray>
              <bondArray><bond atomRefs2=" a1  a2" order=" 2"/></bondArray></molecule>)"}) {
    const molData record = OpenText("a.cml", text);
    EXPECT_EQ(Symbols(record), "C O") << text;
    EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear({1, 2, 3}));
    EXPECT_THAT(record.CurrentStep().bonds, ElementsAre(testing::Field(&BondRecord::type, BondType::Double)));
  }
}

TEST(Cml, FillsACrystal) {
  for (const char* symmetry : {R"(<symmetry spaceGroup="P -1"/>)",
                               R"(<symmetry spaceGroup="-P 1"><transform3>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</transform3>
                                  <transform3>-1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1</transform3></symmetry>)"}) {
    const molData record = OpenText("a.cml", Sprintf(R"(<molecule><crystal><scalar title="a">4</scalar>
        <scalar dictRef="cml:b">5</scalar><float builtin="ccell">6</float><scalar title="beta">99</scalar>%s</crystal>
        <atomArray><atom elementType="S" xFract=".1" yFract=".2" zFract=".3"/></atomArray></molecule>)",
                                                     symmetry));
    EXPECT_EQ(Symbols(record), "S S");
    EXPECT_EQ(record.cell->Constants(), (CellConstants{4, 5, 6, 90, 99, 90}));
  }
  // A site given twice, as a line repeated, is refused as it is in a molecule.
  const std::string site = R"(<atom id="a1" elementType="S" xFract=".1" yFract=".2" zFract=".3"/>)";
  EXPECT_THAT(
      [&] {
        OpenText("a.cml", R"(<molecule><crystal><scalar title="a">4</scalar></crystal><atomArray>)" + site + site +
                              "</atomArray></molecule>");
      },
      FailsWith("The atom \"a1\" is given twice"));
}

// Two atoms and a bond; the first blank takes a further atom, the second the rest of the bond.
constexpr const char* kCmlPair =
    "<molecule><atom id='a' elementType='C' xyz3='0 0 0'/><atom id='b' elementType='O' xyz3='1 0 0'/>%s"
    "<bond atomRefs2='a b' %s/></molecule>";

TEST(MoleculeFormats, SayWhatIsWrong) {
  const std::array<std::string, 3> cases[] = {
      {"a.xyz", "2000000000\n\nH 0 0 0\n", "ends before atom 2"},
      {"a.xyz", "2\n\nH 0 0 0\nH 0 NaN 0\n", "line 4"},
      {"a.xyz", "1\n\nH 0 0 0\nH 0 0 1\n", "more atoms"},
      {"a.xyz", "1\n\nH 0 0 1e200\n", "not a usable number"},
      {"a.xyz", "2\n\nH 0 0 0\nH 0 1.2.3 0\n", "line 4"},
      {"a.xyz", "2\nProperties=species:S:1:pos:R:3:Z:I:1\nH 0 0 0 1\nH 0 1 1\n",
       "a.xyz, line 4: The atom has 4 columns"},
      {"a.xyz", "2.5\n\nH 0 0 0\nH 0 0 1\n", "a.xyz, line 1: The atom count \"2.5\" is not a whole number"},
      // A number cut out of a line with a further column, as charges are written, in the first line or a later one.
      {"a.xyz", "2\n\nH 0 0 0 0.4\nH 0 1 -0.4\n",
       "a.xyz, line 4: The atom has 4 columns, and the first of its frame 5"},
      {"a.xyz", "2\n\nH 0 0 0.4\nH 0 0 1 -0.4\n",
       "a.xyz, line 4: The atom has 5 columns, and the first of its frame 4"},
      // A count that lost its line or its digit: the first atom would stand as the comment.
      {"a.xyz", "1\nH 4.371 4.0 4.0\nH 3.629 4.0 4.0\n2\n2\nH 4.386 4.0 4.0\nH 3.613 4.0 4.0\n",
       "a.xyz, line 2: The comment line of step 1 reads as an atom: the atom count 1 above it does not fit"},
      {"a.xyz", "2\n1\nH 4.371 4.0 4.0\nH 3.629 4.0 4.0\n1\nH 4.386 4.0 4.0\nH 3.613 4.0 4.0\n",
       "a.xyz, line 6: The comment line of step 2 reads as an atom"},
      {"a.xyz", "Lattice=\"4.2 0 0 0 4.2 0 0 0 4.2\" Properties=species:S:1:pos:R:3\nAl 0 0 0\n",
       "a.xyz, line 1: A comment"},
      {"a.pdb", ReplaceAll(kProtein, "  12.000", "********"), "line 8"},
      {"a.pdb", ReplaceAll(kProtein, "  12.000", "   1.2.3"), "a.pdb, line 8: The atom's coordinates are not three"},
      {"a.pdb", ReplaceAll(kProtein, "  12.000   9.000", "  12.000"),
       "a.pdb, line 8: The atom's coordinates are not three"},
      {"a.pdb", std::string{kProtein, 260}, "ends inside"},
      // A number cut out, widened or given twice moves the columns, or adds an atom or loses a bond.
      {"a.pdb", ReplaceAll(kProtein, "9.000   9.000  1.00 10.00", "9.000    1.00 10.00"),
       "a.pdb, line 7: The atom's coordinates are not three"},
      {"a.pdb", ReplaceAll(kProtein, "0.40 10.00", " abc 10.00"), "a.pdb, line 4: The atom's occupancy \"abc\""},
      {"a.pdb", ReplaceAll(kProtein, "  0.50 10.00", "  10.00"), "a.pdb, line 8: The atom's B factor \"0\""},
      {"a.pdb", "ATOM   2266  N3  CYT   102      27.188   8.920    .287  1.00   1.2.3      ADNA\n",
       "a.pdb, line 1: The atom's B factor \"1.2.3\" is not a number"},
      // A B factor cut out moves the segment and element into columns 67-72: the element would come from the name,
      // boron of "BR1", and "2H" would be no hydrogen.
      {"a.pdb", "ATOM     31  BR1 35B A 307      47.423  12.586   3.586  0.80           BR\n",
       "a.pdb, line 1: The atom's B factor is blank, but text stands after it in columns 67-72"},
      {"a.pdb", "ATOM    289  2H  LEU X  42A    -14.250   9.590  13.020  0.00        C1   H\n",
       "a.pdb, line 1: The atom's B factor is blank, but text stands after it in columns 67-72"},
      {"a.pdb", ReplaceAll(kProtein, "ATOM      4", "ATOM      1.2.3"),
       "a.pdb, line 6: The atom's serial number \"1.2.3"},
      {"a.pdb", ReplaceAll(kProtein, "VAL A   2", "VAL A"), "a.pdb, line 5: The atom's coordinates are not three"},
      {"a.pdb", ReplaceAll(kProtein, "PRO A   3", "PRO A 1.2.3"),
       "a.pdb, line 6: The atom's residue number \"1.2\" is not a whole number"},
      {"a.pdb", ReplaceAll(kProtein, "ATOM      4", "ATOM    abc"),
       "a.pdb, line 6: The atom's serial number \"abc\" is not a whole number"},
      {"a.pdb", ReplaceAll(kProtein, "    6    1    2", "    x    1    2"),
       "a.pdb, line 10: The bond record's atom \"x\" is not a whole number"},
      {"a.pdb",
       ReplaceAll(kProtein, "HETATM    5",
                  "ATOM      4 CD   PRO A   3       5.000   3.000   3.000  1.00 10.00\nHETATM    5"),
       "a.pdb, line 7: Atom 4 is given twice"},
      // Serials that start again at 0 past 99999, as one program writes them: a line given twice is still a twin.
      {"a.pdb",
       "ATOM      1  OW  SOL     1       2.300   6.280   1.130\nATOM      1  OW  SOL  9998       7.000   2.000   "
       "1.000\n"
       "ATOM      1  OW  SOL  9998       7.000   2.000   1.000\n",
       "a.pdb, line 3: Atom 1 is given twice"},
      {"a.pdb",
       "ATOM  99999  OH2 TIP3 2391      67.275  48.893  23.568  1.00  0.00      TIP3\n"
       "ATOM  *****  H1  TIP3 2391      66.641  48.181  23.485  1.00  0.00      TIP3\n"
       "ATOM  *****  H1  TIP3 2391      66.641  48.181  23.485  1.00  0.00      TIP3\n",
       "a.pdb, line 3: The atom's line is given twice"},
      {"a.pdb", ReplaceAll(kProtein, "    300\n", "  1.2.3\n"), "a.pdb, line 3: "},
      {"a.pdb", ReplaceAll(kProtein, "    6    1    2", "    6         2"),
       "a.pdb, line 10: The bond record's partner"},
      {"a.pdb", ReplaceAll(kProtein, "CONECT    1    6", "CONECT    1    9"), "a.pdb, line 9: A bond joins atom 9"},
      {"a.pdb", ReplaceAll(kProtein, "CONECT    6    1    2", "CONECT    6   1    2"),
       "a.pdb, line 10: The bond record's"},
      // Cut inside its last field, as gromos11_traj_vac.pdb's "CONECT   46   48" cut to "CONECT   46   4".
      {"a.pdb", ReplaceAll(kProtein, "CONECT    6    1    2\n", "CONECT    6   1\n"),
       "a.pdb, line 10: The bond record's partner \"1\" is not in its column"},
      {"a.pdb", ReplaceAll(kProtein, "    200    300\n", "    200      1.2.3\n"), "a.pdb, line 3: The displacement"},
      {"a.pdb", ReplaceAll(kProtein, "ANISOU    1", "ANISOU    1.2.3"),
       "a.pdb, line 3: The displacement's serial number \"1.2.3\" is not a whole number"},
      {"a.pdb", "MODEL\nHETATM    1  O   HOH     1       0.000   0.000   0.000\n",
       "a.pdb, line 3: The file ends inside model 1"},
      {"a.mol", ReplaceAll(kCyanide, "  1  2  3", "  1  9  3"), "no atom 9"},
      {"a.mol",
       "\n\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 C   0  0\n"
       "    0.0000    0.0000    1.1700 N   0  0\n    0.0000    0.0000   -1.0600 H   0  0\n  1  2  3  0\n  3  1  0\n",
       "a.mol, line 9: The bond line has 3 fields, and the first 4"},
      {"a.mol", std::string{Before(kCyanide, "  1  2  3")}, "ends before the last bond"},
      {"a.mol", ReplaceAll(kCyanide, "    1.1700", "     1.2.3"),
       "a.mol, line 6: The atom's coordinates are not three"},
      {"a.mol", ReplaceAll(kCyanide, "C   0  5", "C   0  x"), "a.mol, line 5: The charge code \"x\""},
      // The nitrogen's isotope field cut: its charge code would move into the isotope's place.
      {"a.mol", ReplaceAll(kCyanide, "N   0  0", "N  0"), "a.mol, line 6: The atom line has 5 fields, and the first 6"},
      // A last partner "4" damaged into "4.2.3" grows out of its column.
      {"a.pdb", ReplaceAll(kProtein, "CONECT    6    1    2\n", "CONECT    6    1    2    3    4.2.3\n"),
       "The bond record holds \".2.3\" beyond its partners' columns"},
      {"a.mol", ReplaceAll(kCyanide, "  2  1  0", "  1  1  0"), "a.mol, line 6: The bond's field"},
      {"a.mol", std::string{kCyanide} + "M  CHG  2   2  -1\n", "a.mol, line 8: An \"M  CHG\" line"},
      {"a.mol", ReplaceAll(kCyanide, "  1  2  3  0", "  1  2  1.2.3  0"), "a.mol, line 7: The bond's field \".2.\""},
      // The first atom's number cut with its blank: "  12  3  0" would read as a bond from atom 1 to atom 2.
      {"a.mol", ReplaceAll(kCyanide, "  1  2  3  0", "  12  3  0"), "a.mol, line 7: The bond's field \"2  \" is not"},
      {"a.mol", ReplaceAll(kCyanide, "  1  2  3  0", "  1  1  3  0"), "a.mol, line 7: A bond joins atom 1 to itself"},
      // The atom count cut with its blank: the bond count takes its place, and the last atom is left over.
      {"a.mol", ReplaceAll(kCyanide, "  2  1  0  0", "  1  0  0"),
       "a.mol, line 4: The counts line's \"V2000\" stands at column 32, not 35"},
      {"a.mol", ReplaceAll(kCyanide, "  2  1  0  0  0  0  0  0  0  0999 V2000", "  1  0"),
       "a.mol, line 6: An atom line follows the bonds"},
      // The "$$$$" between two records lost: the second molecule would be read as data of the first.
      {"a.sdf", Sprintf("%sM  END\n> <id>\n7\n\n%sM  END\n$$$$\n", kCyanide, kCyanide),
       "a.sdf, line 14: A line after the molecule's \"M  END\" is no data item"},
      {"a.sdf", Sprintf("%sM  END\n%sM  END\n$$$$\n", kCyanide, kCyanide), "a.sdf, line 11: A line after"},
      {"a.mol", ReplaceAll(kCyanide, "  1  2  3  0\n", "  1  2  3  0\n  1  2  3  0\n"),
       "a.mol, line 8: The bond lines run past the 1"},
      {"a.mol",
       ReplaceAll(ReplaceAll(kCyanide, "  1  2  3  0\n", "  1  2  3  0\n  2  1  3  0\n"), "  2  1  0", "  2  2  0"),
       "a.mol, line 8: The bond between atoms 2 and 1 is given twice"},
      {"a.cml", "<molecule><atom id='a' elementType='C'/></molecule>", "no coordinates"},
      {"a.cml", "<molecule><atom id='a' elementType='C' xyz3='0 0 0'/>", "cut off"},
      {"a.cml", "<molecule><atom id='a' elementType='C' xyz3='0 1.2.3 0'/></molecule>", "\"0 1.2.3 0\" is not three"},
      {"a.cml", "<molecule><atom id='a' elementType='C' xyz3='0 0 0' formalCharge='-'/></molecule>",
       "its formalCharge"},
      {"a.cml", "<molecule><atomArray elementType='C N' x3='0 0' y3='0 0' z3='0'/></molecule>", "\"z3\" has 1 words"},
      {"a.cml", Sprintf(kCmlPair, "", "order='abc'"), "The bond order \"abc\""},
      {"a.cml", Sprintf(kCmlPair, "", "order=''"), "has an empty order"},
      {"a.cml", Sprintf(kCmlPair, "<atom id='b' elementType='O' xyz3='1 0 0'/>", ""), "The atom \"b\" is given twice"},
      {"a.cml", Sprintf(kCmlPair, "", "/><bond atomRefs2='b a'"), "between \"b\" and \"a\" is given twice"}};
  for (const auto& c : cases) EXPECT_THAT([&] { OpenText(c[0], c[1]); }, FailsWith(c[2]));
}

// A refusal of what an element holds names the line of that element, as a damage run needs to find it.
TEST(Cml, RefusalsNameTheLineOfTheElement) {
  const std::string molecule =
      "<molecule>\n<atomArray>\n<atom id='a' elementType='C' x3='0' y3='0' z3='0'/>\n"
      "<atom id='b' elementType='O' x3='1' y3='0' z3='0'/>\n</atomArray>\n"
      "<bondArray><bond atomRefs2='a b' order='1'/></bondArray>\n</molecule>\n";
  const std::string crystal =
      "<molecule><crystal>\n<scalar title='a'>4</scalar><scalar title='b'>5</scalar><scalar "
      "title='c'>6</scalar>\n<symmetry spaceGroup='P 1'>\n"
      "<transform3>1 0 0 0 0 1 0 0 0 0 1 0</transform3>\n</symmetry>\n</crystal>\n"
      "<atom id='a' elementType='C' xFract='0' yFract='0' zFract='0'/>\n</molecule>\n";
  // The text, what is damaged in it, and into what.
  const std::array<std::string, 4> cases[] = {
      {molecule, "y3='0' z3='0'/>\n</atomArray>", "y3='abc' z3='0'/>\n</atomArray>",
       "a.cml, line 4: The atom \"b\" has no number as its y3: \"abc\""},
      {molecule, "order='1'", "order='x'", "a.cml, line 6: The bond order \"x\" is none that CML knows"},
      {molecule, "atomRefs2='a b'", "atomRefs2='a c'", "a.cml, line 6: A bond names the unknown atom \"c\""},
      {molecule, "</atomArray>", "<atom id='b' elementType='O' x3='1' y3='0' z3='0'/></atomArray>",
       "a.cml, line 5: The atom \"b\" is given twice"},
      {molecule, "</molecule>\n", "</mol", "a.cml, line 7: The XML document is cut off"},
      {crystal, ">4<", ">4x<", "a.cml, line 2: The cell constant a \"4x\" is not a number"},
      {crystal, "1 0 0 0 0 1 0 0 0 0 1 0", "1 0 0 0 0 1 0 0 0 0 1",
       "a.cml, line 4: The operation \"1 0 0 0 0 1 0 0 0 0 1\" is not a matrix"},
      {crystal, "1 0 0 0 0 1 0 0 0 0 1 0", "1 0 0 0 0 1 0 0 0 0 1 1.2.3",
       "a.cml, line 4: A number of the operation \"1.2.3\" is not a number"},
  };
  for (const auto& [text, sound, damaged, refusal] : cases) {
    ASSERT_NO_THROW(OpenText("a.cml", text));
    const std::string bad = ReplaceAll(text, sound, damaged);
    EXPECT_THAT([&] { OpenText("a.cml", bad); }, FailsWith(refusal)) << bad;
  }
}

TEST(MoleculeFormats, AnUnknownSymbolBecomesAVisibleDummyWithOneWarning) {
  CapturedMessages messages;
  // An atomic number stands for its element; "0", as some files write a dummy, is no element either.
  const molData record = OpenText("a.xyz", "5\n\nOg 0 0 0\nOg 0 0 4\nOW 0 0 8\n0 0 0 12\n8 0 0 16\n");
  EXPECT_EQ(Symbols(record), "X X O X O");
  EXPECT_TRUE(record.display.showXAtom);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("\"Og\""), HasSubstr("\"0\" is no known element")));
  EXPECT_THAT(record.source.infoText, HasSubstr("\"Og\" is no known element and is read as the dummy atom X."));
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// The head of an extended-Hueckel report of one hydrogen atom with one orbital, then its coefficients.
std::string HydrogenReport(const std::string& count, const std::string& coefficients) {
  return "#EHT_OUTPUT version: 3\n# NUMBER OF ATOMS: \n\t" + count + "\n# ATOMIC POSITIONS\n   1 H  0 0 0\n" +
         ";\t***> REAL:\n" + coefficients + "\n#\t******* Energies (in eV)  and Occupation Numbers *******\n" +
         "1:--->  -13.6  [1.000 Electrons]\nTotal_Energy: -13.6\n";
}

// Absurd counts and orbital numbers are refused by name or pass over nothing; the orbital they do not spoil is read.
TEST(EhtReport, AbsurdCountsAndOrbitalNumbers) {
  EXPECT_THAT([] { OpenText("a.out", HydrogenReport("-3", "")); }, FailsWith("gives -3 as its \"# NUMBER OF ATOMS\""));
  for (const std::string coefficients : {"                   H(  1) 1s\n  1  0.5\n  1e10  0.7\n  -4e12 0.7\n",
                                         "   1  1e10  -4e12\nH(  1) 1s  0.5  0.7  0.7\n"}) {
    SCOPED_TRACE(coefficients);
    const molData record = OpenText("a.out", HydrogenReport("1", coefficients));
    ASSERT_EQ(record.orbitalSets.size(), 1u);
    ASSERT_EQ(record.orbitalSets[0].orbitals.size(), 1u);
    const MolecularOrbital& orbital = record.orbitalSets[0].orbitals[0];
    ASSERT_EQ(orbital.terms.size(), 1u);
    EXPECT_EQ(orbital.terms[0].coefficient, 0.5);
  }
  // An energy or a dimensionality that is no number was read as 0.
  const std::string report = HydrogenReport("1", "");
  EXPECT_THAT([&] { OpenText("a.out", ReplaceAll(report, "Total_Energy: -13.6", "Total_Energy: -l3.6")); },
              FailsWith("The energy of the report \"-l3.6\" is not a number"));
  EXPECT_THAT([&] { OpenText("a.out", report + "#Dimensionality: x\n"); },
              FailsWith("a.out, line 11: The dimensionality of the report \"x\" is not a whole number"));
}

// A word that is no number in a row of coefficients would move the coefficients after it into other columns.
TEST(EhtReport, RefusesARowWithAWordThatIsNoNumber) {
  const std::array<std::string, 2> cases[] = {
      {HydrogenReport("1", "                   H(  1) 1s  H(  1) 2s\n  1  0.5  abc  0.7\n"),
       "a.out, line 8: A coefficient \"abc\" is not a number"},
      {HydrogenReport("1", "   1  ****\nH(  1) 1s  0.5\n"), "a.out, line 7: The number of an orbital \"****\""},
      {ReplaceAll(HydrogenReport("1", ""), "-13.6  [1.000", "-13.6  [l.000"),
       "a.out, line 9: The occupation of an orbital \"l.000\" is not a number"},
      {ReplaceAll(HydrogenReport("1", ""), "1:--->  -13.6", "1:--->  ****"),
       "a.out, line 9: The energy of an orbital \"****\" is not a number"}};
  for (const auto& [report, refusal] : cases) EXPECT_THAT([&] { OpenText("a.out", report); }, FailsWith(refusal));
}

}  // namespace
}  // namespace osprey
