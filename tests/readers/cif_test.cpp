#include "base/text.h"
#include "base/tokens.h"
#include "open_text.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string Cif(std::string_view constants, std::string_view symmetry, std::string_view sites) {
  std::string text = "data_test\n";
  Tokens values{constants};
  for (const char* name : {"length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"})
    text += Sprintf("_cell_%s %s\n", name, values.Next());
  return text + Sprintf("%s\nloop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z\n%s\n",
                        symmetry, sites);
}

// Every setting that gemmi knows, each under a misleading symbol: the listed operations alone must decide.
TEST(Cif, GeneralPositionsOfAllSettingsEqualGemmis) {
  const TemporaryFolder folder;
  const std::string expected = RunPython(R"(
import gemmi, sys
with open(sys.argv[1], "w") as out:
    for i, group in enumerate(gemmi.spacegroup_table()):
        if group.number > 74 and group.ext == "\0" and group.number % 9: continue
        angles = [70] * 3 if group.ext == "R" else [90, 90, 120 if 143 <= group.number <= 194 else 90]
        out.write(f"data_{i}\n_symmetry_space_group_name_H-M 'P 1'\n")
        for axis, name, angle in zip("abc", ["alpha", "beta", "gamma"], angles):
            out.write(f"_cell_length_{axis} 40\n_cell_angle_{name} {angle}\n")
        out.write("loop_ _symmetry_equiv_pos_as_xyz\n" + "".join(op.triplet() + "\n" for op in group.operations()))
        out.write("loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z\nC .031 .112 .207\n")
        print(*(x % 1 for op in group.operations() for x in op.apply_to_xyz([.031, .112, .207])))
)",
                                         {folder / "all.cif"});
  const Documents documents = LoadFile(folder / "all.cif", {});
  const std::vector<std::string_view> rows = Split(Trim(expected), '\n');
  ASSERT_EQ(documents.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const molData& record = documents[i]->Current();
    int count = 0;
    for (Tokens row{rows[i]}; !row.AtEnd(); ++count) {
      const Vector3 place = record.cell->ToCartesian(row.NextVector());
      const auto isThere = [&](const AtomRecord& atom) { return atom.GetPosition(0).DistanceTo(place) < 1e-6; };
      ASSERT_TRUE(std::ranges::any_of(record.atoms, isThere)) << record.source.infoText;
    }
    EXPECT_EQ(record.atoms.size(), count) << record.source.infoText;
  }
}

TEST(Cif, FindsTheSettingOrExpandsToP1) {
  const struct {
    const char* constants;
    const char* symmetry;
    int key;
    std::size_t atoms;
  } cases[] = {
      {"5 6 7 90 99 90", "loop_ _space_group_symop.operation_xyz 'X, Y, Z' -x,-y,-z", 2, 2},
      {"5 6 7 90 99 90", "loop_ _symmetry_equiv_pos_as_xyz x,y,z 0.3-x,-y,-z", 1, 2},
      {"5 6 7(1) 90 99.1(2) 90", "_symmetry_space_group_name_H-M 'P 1 21/n 1'", 1014, 4},
      {"5 6 7 90 90 99", "_space_group_IT_number 11", 10011, 4},
      {"7 7 7 70 70 70", "_space_group_name_H-M_alt 'R -3'", 10148, 6},
      {"9 9 9 90 90 90", "_space_group_name_H-M_alt 'P n n n' _space_group_IT_coordinate_system_code 1", 48, 8},
      {"5 6 7 ? ? ?", "", 1, 1}};
  for (const auto& c : cases) {
    const molData record = OpenText("a.cif", Cif(c.constants, c.symmetry, "C1 0.1(1) 0.2 0.35"));
    EXPECT_EQ(record.cell->setting.Key(), c.key) << c.symmetry;
    EXPECT_EQ(SplitWords(Symbols(record)).size(), c.atoms) << c.symmetry;
  }
}

// Rock salt, Fm-3m with two sites: filled by symmetry, the cell holds four of each (International Tables, 4a and 4b).
TEST(Cif, OpenAsMolecularCrystalShowsTheListedSitesOnly) {
  const std::string text =
      Cif("4.8 4.8 4.8 90 90 90", "_symmetry_space_group_name_H-M 'F m -3 m'", "Ca1 0 0 0\nO1 0.5 0.5 0.5");
  EXPECT_EQ(SplitWords(Symbols(OpenText("lime.cif", text))).size(), 8u);

  PreferenceSet preferences;
  preferences.open_molec_crys = true;
  const molData record = OpenAll("lime.cif", text, preferences).at(0)->Current();
  ASSERT_EQ(record.atoms.size(), 2u);
  EXPECT_EQ(Symbols(record), "Ca O");
  EXPECT_EQ(record.atoms[0].number, 1);
  EXPECT_EQ(record.atoms[1].number, 2);
  EXPECT_LT(record.atoms[1].GetPosition(0).DistanceTo({2.4, 2.4, 2.4}), 1e-9);
  EXPECT_TRUE(record.cell.has_value());
}

TEST(Cif, DisplacementsBecomeCartesian) {
  // The same sphere of U = 0.02 in three forms: in a hexagonal cell U12 is half of U11.
  for (const auto& [form, values] : {std::pair{"U", ".02 .02 .02 .01 0 0"},
                                     {"B", "1.579137 1.579137 1.579137 0.789568 0 0"},
                                     {"beta", "0.0328987 0.0328987 0.0157914 0.0164493 0 0"}}) {
    std::string loop = "loop_ _atom_site_aniso_label";
    for (const int ij : {11, 22, 33, 12, 13, 23}) loop += Sprintf(" _atom_site_aniso_%s_%d", form, ij);
    const molData record =
        OpenText("a.cif", Cif("4 4 5 90 90 120", loop + " Zn1 " + values, "O1 .5 .5 .5 Zn1 .1 .1 .1"));
    EXPECT_TRUE(record.atoms[0].Extras().tensors.empty());
    EXPECT_THAT(record.atoms[1].Extras().tensors, ElementsAre(IsNearMatrix(Matrix3::Identity() * 0.02, 1e-6))) << form;
  }
}

TEST(Cif, TakesElementsFromLabelsAndNamesTheSitesThatItCannotShow) {
  CapturedMessages messages;
  const molData record =
      OpenText("a.cif", "From: J\xF6rg\n" + Cif("9 9 9 90 90 90", "_chemical_formula_sum 'Ca H2 Mg O'",
                                                "CA1 .1 .1 .1 HO1 .3 .1 .1 Wat2 .5 .1 .1 Mg1 .1 .1 .1 H9 ? ? ?"));
  EXPECT_EQ(Symbols(record), "Ca H O");
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("H9"), HasSubstr("Mg1")));
}

// A row repeated by a slip of editing is the same site; only a row of another place or element is a further atom.
TEST(Cif, ARepeatedSiteRowIsLeftOutAndNamedByItsLine) {
  CapturedMessages messages;
  const molData record =
      OpenText("a.cif", Cif("9 9 9 90 90 90", "", "C1 .1 .1 .1\nO1 .3 .1 .1\nO1 .3 .1 .1\nO1 .3 .2 .1\nO2 .3 .1 .1"));
  EXPECT_EQ(record.CurrentStep().baseAtoms.size(), 4U);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("are left out: O1 (a.cif, line 12)")));
}

TEST(Cif, ReadsMixedSitesAndMacromolecularFiles) {
  const std::string mixed =
      ReplaceAll(Cif("9 9 9 90 90 90", "", "Fe .1 .1 .1 .25 Mg .1 .1 .1 .75(2)"), "_z", "_z _atom_site_occupancy");
  EXPECT_EQ(OpenText("a.cif", mixed).atoms[1].occupancy, 0.75);
  const molData protein = OpenText("a.cif", R"(data_x loop_ _atom_site.type_symbol _atom_site.label_atom_id
      _atom_site.label_alt_id _atom_site.Cartn_x _atom_site.Cartn_y _atom_site.Cartn_z _atom_site.pdbx_PDB_model_num
      N N . 0 0 0 1  C CA A 1 0 0 1  C CA B 1 1 0 1   N N . 0 0 1 2  C CA A 1 0 1 2  C CA B 1 1 1 2)");
  EXPECT_EQ(Symbols(protein), "N C");
  EXPECT_THAT(protein.atoms[1].GetPosition(1), IsNear({1, 0, 1}));
  // A model number that does not read would begin a model in the middle of one, and a row given twice would be an
  // atom on top of its twin.
  const std::string models =
      "data_x loop_ _atom_site.id _atom_site.type_symbol _atom_site.Cartn_x _atom_site.Cartn_y\n"
      "_atom_site.Cartn_z _atom_site.pdbx_PDB_model_num\n1 N 0 0 0 1\n2 C 1 0 0 1\n3 O 2 0 0 1\n";
  EXPECT_EQ(Symbols(OpenText("a.cif", models)), "N C O");
  for (const auto& [from, to, message] :
       {std::tuple{"2 C 1 0 0 1", "2 C 1 0 0 1.2.3", "a.cif, line 4: The model number \"1.2.3\" is not a whole"},
        {"2 C 1 0 0 1", "2 C 1 0 0 3", "a.cif, line 5: Model 1 comes again after another model"},
        {"3 O 2 0 0 1", "2 C 1 0 0 1", "a.cif, line 5: The atom site \"2\" is given twice"}}) {
    EXPECT_THAT([&] { OpenText("a.cif", ReplaceAll(models, from, to)); }, FailsWith(message)) << to;
  }
}

// The Cartesian sites of a molecule as ASE writes them, without a cell: a site without its place is left out and named,
// and a loop without one of the coordinates' tags holds no atom at all.
TEST(Cif, ACartesianSiteWithoutItsPlaceIsLeftOutAndNamed) {
  const std::string molecule =
      "data_image0\nloop_\n _atom_site_type_symbol\n _atom_site_label\n _atom_site_Cartn_x\n _atom_site_Cartn_y\n"
      " _atom_site_Cartn_z\n O O1 0.0 0.0 0.119262\n H H1 0.0 0.763239 -0.477047\n H H2 0.0 -0.763239 -0.477047\n";
  CapturedMessages messages;
  const molData water = OpenText("a.cif", ReplaceAll(molecule, "H1 0.0 0.763239", "H1 0.0 ?"));
  EXPECT_EQ(Symbols(water), "O H");
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("no position and are left out: H1")));
  EXPECT_THAT([&] { OpenText("a.cif", ReplaceAll(molecule, " _atom_site_Cartn_y\n", "")); }, FailsWith("a.cif"));
  // Nor is a row given twice an atom on top of its twin.
  EXPECT_THAT([&] { OpenText("a.cif", molecule + " H H2 0.0 -0.763239 -0.477047\n"); },
              FailsWith("a.cif, line 11: The atom site \"H2\" is given twice"));
}

// Of the conformers of an atom the first is shown; one whose residue number does not read would look like another atom.
TEST(Cif, RefusesAnAtomSiteWhoseResidueNumberDoesNotRead) {
  const std::string conformers =
      "data_x loop_ _atom_site.type_symbol _atom_site.label_atom_id _atom_site.label_alt_id _atom_site.label_asym_id\n"
      "_atom_site.label_seq_id _atom_site.Cartn_x _atom_site.Cartn_y _atom_site.Cartn_z _atom_site.auth_seq_id\n"
      "N N . A 1 0 0 0 1\nC CA A A 1 1 0 0 1\nC CA B A 1 1 1 0 1\nO O . A 1 2 0 0 1\nO O . B . 3 0 0 ?\n";
  EXPECT_EQ(Symbols(OpenText("a.cif", conformers)), "N C O O");
  for (const auto& [from, to, message] :
       {std::tuple{"A A 1 1 0 0 1", "A A **** 1 0 0 1", "a.cif, line 4: The residue number \"****\" is not a whole"},
        {"A A 1 1 0 0 1", "A A 1 1 0 0 abc", "a.cif, line 4: The residue number \"abc\" is not a whole"},
        {"B A 1 1 1 0 1", "B A 1.2.3 1 1 0 1", "a.cif, line 5: The residue number \"1.2.3\" is not a whole"}}) {
    EXPECT_THAT([&] { OpenText("a.cif", ReplaceAll(conformers, from, to)); }, FailsWith(message)) << to;
  }
}

// The group of a macromolecular file is not applied to its atoms, yet it tells whether an angle left out is 90 degrees.
TEST(Cif, AMacromolecularCellWithoutAnAngleIsRefusedOrSaidAsItsGroupAllows) {
  const auto entry = [](std::string_view angles, std::string_view group) {
    return Sprintf("data_x\n_cell.length_a 39.4\n_cell.length_b 39.4\n_cell.length_c 79.7\n%s\n"
                   "_symmetry.space_group_name_H-M '%s'\n"
                   "loop_ _atom_site.type_symbol _atom_site.Cartn_x _atom_site.Cartn_y _atom_site.Cartn_z\nC 1 2 3\n",
                   angles, group);
  };
  EXPECT_THAT([&] { OpenText("a.cif", entry("_cell.angle_alpha 90\n_cell.angle_beta 90", "P 63 2 2")); },
              FailsWith("_cell_angle_gamma is not given, and its default of 90 degrees does not fit the space group"));
  const std::tuple<std::string_view, std::string_view, std::vector<std::string>> cases[] = {
      {"_cell.angle_alpha 90\n_cell.angle_beta 90\n_cell.angle_gamma 120", "P 63 2 2", {}},
      {"", "P 21 21 21", {}},
      {"_cell.angle_alpha 90\n_cell.angle_gamma 90", "P 1 21 1",
       {"a.cif: _cell_angle_beta is not given and taken as 90 degrees."}}};
  for (const auto& [angles, group, said] : cases) {
    CapturedMessages messages;
    EXPECT_EQ(OpenText("a.cif", entry(angles, group)).cell->Constants().a, 39.4) << group;
    EXPECT_EQ(messages.texts, said) << group;
  }
}

TEST(Cif, PutsUpWithOldDatabaseAndDiffractometerFiles) {
  const std::string dots =
      ReplaceAll(Cif("4 4 4 90 90 90", "", "F .5 . . d Mn . . . a"), "_z", "_z _atom_site_Wyckoff_symbol");
  EXPECT_EQ(Symbols(OpenText("a.cif", dots)), "F Mn");
  CapturedMessages messages;
  OpenText("a.cif",
           Cif("9 9 9 90 99 90",
               "_symmetry_space_group_name_H-M C2 loop_ _symmetry_equiv_pos_as_xyz x,y,z x,y,z -x,y,-z -x,y,-z",
               "C .1 .2 .3"));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("Atoms may be missing")));
}

TEST(Cif, ABrokenBlockIsReportedAndSparesTheOthers) {
  const std::string good = Cif("5 5 5 90 90 90", "", "C .1 .1 .1");
  const std::pair<std::string, const char*> cases[] = {
      {Cif("5 5 5 90 90 190", "", "C 0 0 0"), "Invalid cell"},
      {Cif("5 ? 5 90 90 90", "", "C 0 0 0"), "_cell_length_b"},
      {Cif("5 5 5 90 90 90", "_symmetry_space_group_name_H-M Q7", "C 0 0 0"), "Q7"},
      {Cif("5 5 5 90 90 90", "_symmetry_equiv_pos_as_xyz x,y", "C 0 0 0"), "no symmetry operation"},
      {Cif("5 5 5 90 90 90", "", "C 0 0 0.o"), "0.o"}};
  for (const auto& c : cases) {
    EXPECT_THAT([&] { OpenText("a.cif", c.first); }, FailsWith(c.second));
    CapturedMessages messages;
    const Documents documents = OpenAll("a.cif", "data_global _publ_author X\n" + good + c.first + good);
    ASSERT_EQ(documents.size(), 2U);
    EXPECT_EQ(documents[1]->Current().source.title, "a.cif_2");
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(c.second)));
  }
  EXPECT_THAT([&] { OpenText("a.cif", good + "O .2 .2"); }, FailsWith("Not a valid CIF"));
  // A broken syntax is refused by its line, in the words of every other refusal.
  EXPECT_THAT([&] { OpenText("a.cif", "data_a\nloop_\n_atom_site_label\n_atom_site_fract_x\nO .2 .2\n"); },
              FailsWith("a.cif, line 2: Not a valid CIF file: "));
  // A tag that is missing is refused at the heading of its block.
  EXPECT_THAT([&] { OpenText("a.cif", "\ndata_a\n_cell_length_a 4\n_cell_length_b 4\n_atom_site_fract_x 0\n"); },
              FailsWith("a.cif, line 2: Data block a: _cell_length_c is missing"));
}

// The damaged value is named by its line; an angle left out is 90 degrees only where the group allows it; listed
// operations must be isometries of the cell and make a group.
TEST(Cif, RefusesWhatDoesNotReadWholeByItsLine) {
  const std::string monoclinic = "loop_ _symmetry_equiv_pos_as_xyz\nx,y,z\n-x,1/2+y,1/2-z\n-x,-y,-z\nx,1/2-y,1/2+z";
  const std::string hexagonal = "_symmetry_space_group_name_H-M 'P 63/m m c'";
  const std::string sites = "C1 0 0 0\nO1 .5 .5 .5";
  const std::pair<std::string, const char*> cases[] = {
      {Cif("5 6 7 90 **** 90", "", sites), "a.cif, line 6: \"****\" is not a number"},
      {Cif("5 6 7 90 90 90", "", "C1 0 0 0\nO1 .5 1.2.3 .5"), "a.cif, line 11: \"1.2.3\" is not a number"},
      {ReplaceAll(Cif("5 6 7 90 99 90", "", sites), "_beta 99", "_beta"),
       "a.cif, line 6: _cell_angle_beta has no value"},
      {ReplaceAll(Cif("3 3 5 90 90 120", hexagonal, sites), "_cell_angle_gamma 120\n", ""),
       "_cell_angle_gamma is not given, and its default of 90 degrees does not fit the space group P 63/m m c"},
      {Cif("3 3 5 90 90 ?", hexagonal, sites), "_cell_angle_gamma is not given"},
      {Cif("5 6 7 90 99 90", ReplaceAll(monoclinic, "1/2-z", "2z"), sites),
       "a.cif, line 10: The symmetry operation \"-x,1/2+y,2z\" changes the cell's lengths or angles"},
      {Cif("5 6 7 90 99 90", ReplaceAll(monoclinic, "1/2+z", "z+0.3"), sites),
       "a.cif, line 12: The symmetry operation \"x,1/2-y,z+0.3\" makes with the others a set that is no group"},
      // A loop's name given twice, as by a line repeated, would shift the columns after it.
      {ReplaceAll(Cif("5 6 7 90 90 90", "", "C1 0 0 0\nO1 .5 .5 .5\nN1 .2 .2 .2\nH1 .1 .1 .1\nS1 .3 .3 .3"),
                  "_atom_site_label", "_atom_site_label\n_atom_site_label"),
       "a.cif, line 9: The loop names _atom_site_label twice"},
  };
  for (const auto& [text, message] : cases) EXPECT_THAT([&] { OpenText("a.cif", text); }, FailsWith(message));
  CapturedMessages messages;
  EXPECT_EQ(OpenText("a.cif", Cif("5 6 7 ? ? ?", monoclinic, sites)).cell->Constants().beta, 90);
  OpenText("a.cif", Cif("5 6 7 ? ? ?", "_symmetry_space_group_name_H-M 'P m m m'", sites));
  EXPECT_THAT(messages.texts, ElementsAre("a.cif: _cell_angle_beta is not given and taken as 90 degrees."));
}

}  // namespace
}  // namespace osprey
