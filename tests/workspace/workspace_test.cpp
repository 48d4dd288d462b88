#include "base/text.h"
#include "geometry/measure.h"
#include "workspace/display_options.h"
#include "workspace/export_table.h"
#include "workspace/menu_state.h"
#include "workspace/property_pages.h"
#include "workspace/structure_commands.h"
#include "workspace/workspace_fixture.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST_F(WorkspaceTest, ClosingShowsTheSuccessorInEveryViewThatShowedTheStructure) {
  OspreyMolecule* open[4];
  for (OspreyMolecule*& each : open) each = &AddEmptyStructure(workspace, Kind::Crystal);
  workspace.SelectStructure(1);
  workspace.OpenSecondView();

  workspace.CloseStructure(*open[1]);
  EXPECT_EQ(workspace.ShownIn(ViewId::Main), open[2]);
  EXPECT_EQ(workspace.ShownIn(ViewId::Second), open[2]);
  workspace.SelectStructure(2);
  workspace.CloseStructure(*open[3]);
  EXPECT_EQ(workspace.ShownIn(ViewId::Main), open[2]);
  EXPECT_EQ(workspace.ShownIn(ViewId::Second), open[0]);

  OspreyMolecule& replacement = workspace.Replace(*open[2], NewMolecule(preferences));
  EXPECT_EQ(workspace.ShownIn(ViewId::Main), &replacement);
  EXPECT_EQ(workspace.Get(1), &replacement);
}

TEST_F(WorkspaceTest, TellsSubscribersOfSwitchesAndStopsTheSpin) {
  OspreyMolecule* first = &Open("examples/water.xyz");
  first->spinning = true;
  std::vector<std::pair<Notice, OspreyMolecule*>> heard;
  auto subscription =
      workspace.Subscribe([&](Notice notice, OspreyMolecule* about) { heard.emplace_back(notice, about); });
  OspreyMolecule* second = &Open("examples/water.xyz");
  EXPECT_FALSE(first->spinning);
  workspace.CloseStructure(*second);
  subscription.reset();
  workspace.CloseStructure(*first);
  EXPECT_THAT(heard, ElementsAre(Pair(Notice::Leaving, first), Pair(Notice::Switched, second),
                                 Pair(Notice::Closing, second), Pair(Notice::Switched, first)));
}

TEST_F(WorkspaceTest, EnablesMenuItemsByKindAndData) {
  using enum Command;
  // One character each for no structure, a molecule, a crystal and a trajectory without a cell.
  const std::pair<Command, std::string_view> cases[]{{Command::Open, "++++"},
                                                     {LoadDoscar, "++++"},
                                                     {NewCrystal, "++++"},
                                                     {LoadLmtoFatBand, "----"},
                                                     {Copy, "----"},
                                                     {Close, "-+++"},
                                                     {SelectionLines, "-+++"},
                                                     {PicturePng, "-+++"},
                                                     {Undo, "----"},
                                                     {ShowCell, "--+-"},
                                                     {ShowDihedrals, "-++-"},
                                                     {HandleAngle, "-+++"},
                                                     {FirstStep, "---+"},
                                                     {PovRayMovie, "----"},  // it has no action, so it is grey
                                                     {VibrationArrows, "----"},
                                                     {ShowCrystalSymbols, "--+-"},
                                                     {ExportVkl, "--+-"},
                                                     {ExportWien2k, "--++"},
                                                     {XRayDiffraction, "--++"},
                                                     {Command::ZMatrix, "-+-+"},
                                                     {BrillouinZone, "--+-"},
                                                     {CompareMolecules, "--+-"},
                                                     {MergeMolecules, "--++"},
                                                     {LinkMovement, "----"},
                                                     {SpectraMenu, "-+-+"},
                                                     {OpenSecondWindow, "-+++"},
                                                     {Phonon, "----"},
                                                     {MergeCoordSys, "----"}};
  const char* const files[]{nullptr, "examples/benzene.mol", "examples/rutile.cif",
                            "tests/fixtures/app/bending_water.xyz"};
  const char* const moduleLabels[]{"Module", "QC-&Module\tCtrl-M", "Crystal-&Module\tCtrl-M", "MD-&Module\tCtrl-M"};
  for (int column = 0; column < 4; ++column) {
    if (files[column]) WorkspaceTest::Open(files[column]);
    if (column == 3) record().source.dataKind = Kind::Dynamics;
    for (const auto& [command, expected] : cases) {
      EXPECT_EQ(MenuAllows(workspace, command), expected[column] == '+') << static_cast<int>(command) << " " << column;
    }
    EXPECT_EQ(ChangedMenuLabel(workspace, ModuleDialog), moduleLabels[column]);
  }
}

TEST_F(WorkspaceTest, OffersTheSpectraThatAReaderFound) {
  using enum Command;
  WorkspaceTest::Open("examples/water.xyz");
  EXPECT_FALSE(MenuAllows(workspace, UvVis) || MenuAllows(workspace, Infrared));
  record().excitedStates.emplace_back();
  record().values.hasInfraredIntensities = true;
  EXPECT_TRUE(MenuAllows(workspace, UvVis) && MenuAllows(workspace, Infrared));
}

TEST_F(WorkspaceTest, LabelsMenuItemsWithTheRecordsValues) {
  Open("examples/water.xyz");
  record().values = {.hasEnergy1 = true, .charge1Name = "absent", .energy1Name = "E & ZPE"};
  record().dipole = Vector3{0, 1.234, 0};
  EXPECT_EQ(ChangedMenuLabel(workspace, Command::ShowEnergy1), "E && ZPE\tCtrl-9");
  EXPECT_EQ(ChangedMenuLabel(workspace, Command::ShowCharge1), std::nullopt);
  EXPECT_EQ(ChangedMenuLabel(workspace, Command::ShowDipole), "Dipole: 1.23 D");
}

TEST_F(WorkspaceTest, DisplayOptionsThatAffectEachOther) {
  using enum Command;
  WorkspaceTest::Open("examples/rutile.cif");
  const auto send = [&](std::initializer_list<Command> commands) {
    for (const Command command : commands) DisplayOptionHandler(workspace, command);
  };
  const auto on = [&](Command command) { return IsDisplayOptionOn(workspace, command); };

  send({ShowGhostCubes, ShowGhostAtoms});
  EXPECT_TRUE(on(ShowGhostAtoms) && !on(ShowGhostCubes));
  send({EllipsoidsFancy, EllipsoidsSimple});
  EXPECT_TRUE(on(EllipsoidsSimple) && !on(EllipsoidsFancy));
  send({EllipsoidsSimple});
  EXPECT_EQ(workspace.Current()->renderQuality, RenderQuality::Default);
  send({ShowDistances, ShowAtomKey, CleanDisplay});
  EXPECT_TRUE(on(ShowDistances) && !on(ShowAtomKey) && !on(ShowSymbols) && !on(ShowCell));
  record().display.cellBoxMode = CellBoxMode::EachCell;
  send({ShowCell, StyleLines});
  EXPECT_EQ(record().display.cellBoxMode, CellBoxMode::UnitCell);
  EXPECT_EQ(AddEmptyStructure(workspace, Kind::Molecule).Current().display.displayStyle, DrawStyle::Lines);
}

TEST_F(WorkspaceTest, EveryMergedAtomTakesItsOwnShownPosition) {
  OspreyMolecule& target = Open(folder.Write("a.xyz", "4\n\nX 5 5 5\nC 0 0 0\nC 0 0 0\nO 1.2 0 0\n"));
  OspreyMolecule& source = Open(folder.Write("b.xyz", "2\n\nN 0 1 0\nH 0 2 0\n"));
  AppendFirstRecord(target, source);
  workspace.CloseStructure(source);
  target.records[1].view.positionShift = {0, 0, 3};
  target.records[1].view.crystalRotation = {0, 180, 0};

  MergeCoordSys(workspace, target);
  const Vector3 expected[]{{5, 5, 5}, {0, 0, 0}, {0, 0, 0}, {1.2, 0, 0}, {0, 1, -3}, {0, 2, -3}};
  const int elements[]{0, 6, 6, 8, 7, 1};
  ASSERT_EQ(record().atoms.size(), 6);
  for (int index = 0; index < 6; ++index) {
    EXPECT_EQ(record().atoms[index].element, elements[index]);
    EXPECT_THAT(record().atoms[index].GetPosition(0), IsNear(expected[index]));
    EXPECT_THAT(ShownPosition(record(), record().atoms[index]), IsNear(expected[index]));
  }
  EXPECT_THAT(target.records[1].atoms[0].GetPosition(0), IsNear({0, 1, 0}));
}

TEST_F(WorkspaceTest, AFolderNameDoesNotMakeAPropertyFile) {
  Open(folder.Write("BAND/DOS/water.xyz", ReadWholeFile(SourcePath("examples/water.xyz"))));
  EXPECT_EQ(record().atoms.size(), 3);
  EXPECT_FALSE(opener.OpenStructureFile(folder.Write("DOSCAR", "garbled")));
  EXPECT_EQ(workspace.Count(), 1);
  EXPECT_TRUE(workspace.propertyBook.pages.empty());
}

// A name that makes a file a property file of a kind whose headings it lacks (pymatgen keeps POSCARs so): its content
// decides, and it opens as the structure it is, not as curves of the structure shown. A file that no reader takes
// either is refused with both reasons, and is not called corrupt.
TEST_F(WorkspaceTest, AFileLackingTheHeadingsOfTheKindItsNameGivesOpensAsItsContentSays) {
  Open(folder.Write("BAND/DOS/water.xyz", ReadWholeFile(SourcePath("examples/water.xyz"))));
  const std::string poscar = "KF\n1.0\n4 0 0\n0 4 0\n0 0 4\nK F\n1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n";
  Open(folder.Write("POSCAR.lobster.spin_DOS", poscar));
  EXPECT_EQ(workspace.Count(), 2);
  EXPECT_TRUE(record().source.infoText.starts_with("VASP-POSCAR"));
  EXPECT_TRUE(record().properties.empty());
  EXPECT_THAT(messages.texts, testing::IsEmpty());
  const Path aims = folder.Write("KS_DOS_total.dat", "# total density of states output by FHI-aims\n"
                                                     "#    Energy (eV)      DOS\n     -5.61577910      0.09655095\n");
  EXPECT_FALSE(opener.OpenStructureFile(aims));
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_THAT(messages.texts[0], testing::HasSubstr("Can't recognize input file"));
  EXPECT_THAT(messages.texts[0], testing::HasSubstr("this is no ABINIT DOS file\nIts name, which holds \"_DOS\""));
  EXPECT_THAT(messages.texts[0], testing::Not(testing::HasSubstr("Corrupt File?")));
  EXPECT_EQ(workspace.Count(), 2);
}

TEST_F(WorkspaceTest, TheBlocksOfOneFileHaveTabsOfTheirOwn) {
  OspreyMolecule& document = AddEmptyStructure(workspace, Kind::Crystal);
  for (const char* name : {"Fe/DOSCAR", "Fe/DOSCAR", "Fe/COHPCAR"}) {
    document.Current().properties.push_back({.type = PropertyType::Doscar, .name = name});
  }
  TakePropertyPages(workspace, document);
  std::vector<std::string> tabs;
  for (const PropertyPage& page : workspace.propertyBook.pages) tabs.push_back(page.TabText());
  EXPECT_THAT(tabs, ElementsAre("Fe/DOSCAR (1)", "Fe/DOSCAR (2)", "Fe/COHPCAR"));
}

// A property file opened while another structure is shown belongs to it; the titles say so, and name the file.
TEST_F(WorkspaceTest, PropertyWindowTitlesNameTheStructureAndTheFile) {
  EXPECT_EQ(PropertyWindowTitles(workspace, 0).controls, "PropertyControl: ");
  OspreyMolecule& rutile = Open("examples/rutile.cif");
  rutile.Current().properties.push_back({.type = PropertyType::Doscar, .name = "/data/NaCl/DOSCAR"});
  TakePropertyPages(workspace, rutile);
  OspreyMolecule& water = Open("examples/water.xyz");
  water.Current().properties.push_back({.type = PropertyType::Doscar, .name = "RDF"});
  TakePropertyPages(workspace, water);
  ASSERT_EQ(workspace.propertyBook.PageCount(), 2);
  const PropertyTitles first = PropertyWindowTitles(workspace, 0);
  EXPECT_EQ(first.controls, "PropertyControl: rutile - NaCl/DOSCAR");
  EXPECT_EQ(first.plots, "Property: rutile, water");
  EXPECT_EQ(PropertyWindowTitles(workspace, 1).controls, "PropertyControl: water - RDF");
  // An analysis that names its plots keeps that name while its page is chosen.
  water.Current().properties.push_back(
      {.name = "water-Energyscan", .windowTitle = "water-Energyscan"});
  TakePropertyPages(workspace, water);
  EXPECT_EQ(PropertyWindowTitles(workspace, 2).plots, "water-Energyscan");
  EXPECT_EQ(PropertyWindowTitles(workspace, 1).plots, "Property: rutile, water");
}

TEST_F(WorkspaceTest, EachBlockOfACifTextBecomesANamedStructure) {
  const std::string text =
      ReadWholeFile(SourcePath("examples/rutile.cif")) + ReadWholeFile(SourcePath("examples/rock_salt.cif"));
  const std::vector<std::string_view> lines = Split(text, '\n');
  ASSERT_TRUE(opener.OpenTextAsNewStructure({lines.begin(), lines.end()}, Format::Cif, "result"));
  ASSERT_EQ(workspace.Count(), 2);
  EXPECT_EQ(workspace.MenuLabel(0), "result");
  EXPECT_EQ(record().source.title, "result_2");
}

TEST(BuilderCanUse, NeedsAMoleculeWithAZMatrixOrItsWindow) {
  molData record;
  record.source.dataKind = Kind::Molecule;
  EXPECT_FALSE(BuilderCanUse(record, Command::NewMolecule, false));
  EXPECT_TRUE(BuilderCanUse(record, Command::NewMolecule, true));
  EXPECT_FALSE(BuilderCanUse(record, Command::NewZMatrix, true));
  record.zMatrices.emplace_back().emplace_back();
  record.source.dataKind = Kind::Crystal;
  EXPECT_TRUE(BuilderCanUse(record, Command::NewZMatrix, false));
  EXPECT_FALSE(BuilderCanUse(record, Command::NewModel, false));
  EXPECT_FALSE(BuilderCanUse(record, Command::NewMolecule, true));
}

TEST(PictureSize, IsRoundedDownAndLimited) {
  const int cases[][4]{
      {801, 603, 800, 600}, {3000, 1000, 2600, 866}, {1000, 3000, 866, 2600}, {2604, 2000, 2600, 1996}};
  for (const auto& [width, height, expectedWidth, expectedHeight] : cases) {
    const ViewSize size = PictureSize({width, height});
    EXPECT_EQ(std::pair(size.width, size.height), std::pair(expectedWidth, expectedHeight));
  }
}

TEST_F(WorkspaceTest, MoleculeInfoGivesTheValuesThatItNames) {
  const molData& record = Open("tests/fixtures/molecular/gaussian.out").Current();
  const std::string info = MoleculeInfoText(record);
  EXPECT_THAT(info, testing::HasSubstr("Mulliken Charge: -0.2000 to 0.2000, sum 0.0000\n"));
  EXPECT_THAT(info, testing::HasSubstr(Sprintf("SCF Energy = %.6f\n", record.CurrentStep().energy1.value())));
  EXPECT_NE(record.CurrentStep().energy1.value_or(0), 0);
  // The other lines stay as the reader wrote them.
  EXPECT_THAT(info, testing::StartsWith(Split(record.source.infoText, '\n')[0]));
  EXPECT_EQ(std::ranges::count(info, '\n'), std::ranges::count(record.source.infoText, '\n'));
  // A step without an energy says so, rather than 0.
  molData without = record;
  without.CurrentStep().energy1.reset();
  EXPECT_THAT(MoleculeInfoText(without), testing::HasSubstr("SCF Energy = n.a.\n"));
}

TEST(ExportFileName, AddsTheExtensionOnlyWhereTheNameLacksIt) {
  const std::array<std::string_view, 3> cases[] = {{"*.cif", "exp125.cif", "exp125.cif"},
                                                   {"*.cif", "EXP125.CIF", "EXP125.CIF"},
                                                   {"*.xyz", "benzene.xyz", "benzene.xyz"},
                                                   {"*.pdb", "benzene.xyz", "benzene.xyz.pdb"},
                                                   {"*.cif", "cif", "cif.cif"},
                                                   {"cpmd_in.*", "a.xyz", "cpmd_in.a.xyz"},
                                                   {"POSCAR", "a.cif", "POSCAR"}};
  for (const auto& [pattern, name, expected] : cases) EXPECT_EQ(ExportFileName(pattern, name), expected) << pattern;
}

}  // namespace
}  // namespace osprey
