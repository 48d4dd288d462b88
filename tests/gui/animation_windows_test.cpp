#include <wx/image.h>

#include <set>

#include "base/text.h"
#include "geometry/measure.h"
#include "gui/app_fixture.h"
#include "gui/widgets/slider_spin.h"

namespace osprey {
namespace {

class AnimationWindows : public AppTest {
 protected:
  static void PumpUntil(const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3000 && !done(); ++attempt) {
      wxMilliSleep(10);
      Pump();
    }
    ASSERT_TRUE(done());
  }
};

TEST_F(AnimationWindows, StepPlayerPlaysStopsAndObeysTheMenu) {
  Open("tests/fixtures/app/bending_water.xyz");
  Send(Command::TrajectoryControl);
  wxWindow& player = Window("Trajectory: ");
  Click(player, "First");
  Click(player, "Play");
  PumpUntil([&] { return record().stepCount != 1; });
  const int shown = record().stepCount;
  Click(player, "Stop");
  EXPECT_EQ(record().stepCount, shown - 1);  // the step before the one shown

  // "Stop at End" holds the play at the last step until Stop is pressed.
  Tick(player, "Stop at End");
  Click(player, "Play");
  PumpUntil([&] { return record().stepCount == 3; });
  wxMilliSleep(300);
  Pump();
  EXPECT_EQ(record().stepCount, 3);
  EXPECT_FALSE(Find<wxButton>(player, "Play").IsEnabled());
  EXPECT_TRUE(Find<wxButton>(player, "Stop").IsEnabled());
  Click(player, "Stop");
  EXPECT_EQ(record().stepCount, 2);
  EXPECT_TRUE(Find<wxButton>(player, "Play").IsEnabled());
  Tick(player, "Stop at End", false);

  Tick(player, "Ignore First Step");
  Send(Command::FirstStep);
  EXPECT_EQ(record().stepCount, 2);
  EXPECT_EQ(Find<SliderSpin>(player, "Step Number").GetValue(), 2);

  Click(player, "Play");
  Click(player, "Close");
  wxMilliSleep(150);
  Pump();
  EXPECT_EQ(record().stepCount, 2);
}

TEST_F(AnimationWindows, RecordsOneCycleOfAMode) {
  frame->SetClientSize(160, 120);
  Open("tests/fixtures/molecular/gaussian.out");
  Send(Command::VibrationControl);
  wxWindow& player = Window("Vibration: ");
  Click(player, "Next");
  Click(player, "Prev");
  EXPECT_EQ(record().vibration.mode, 1);
  Slide(player, "Number of steps:", 10);
  Slide(player, "Frame", 3);
  EXPECT_NE(ShownPosition(record(), record().atoms[1]), record().atoms[1].GetPosition(record().Frame()));

  Choose(player, "Make Movie", "as BMP");
  Click(player, "Play");
  PumpUntil([&] { return wxWindow::FindWindowByName("Make Movie", &player)->IsEnabled(); });
  std::set<std::string> pictures;
  for (int number = 1; number <= 11; ++number) {
    const wxImage image{ToWx(Sprintf("mstep_movie.%d.bmp", number))};
    ASSERT_TRUE(image.IsOk());
    pictures.emplace(reinterpret_cast<const char*>(image.GetData()), 3 * image.GetWidth() * image.GetHeight());
  }
  EXPECT_EQ(pictures.size(), 11);
  EXPECT_FALSE(std::filesystem::exists("mstep_movie.12.bmp"));
  EXPECT_FALSE(record().vibration.shown);
}

// Each reader keeps orbital energies and IR intensities in its program's own unit; the windows name it beside the
// value, since records of two programs are shown in one window side by side.
TEST_F(AnimationWindows, OrbitalEnergiesAndIntensitiesNameTheirUnit) {
  // An extended-Hueckel report, cut from its bundle after the bundle's first line.
  const std::string bundle = ReadWholeFile(SourcePath("tests/fixtures/bundles/files/eht_report.txt"));
  WriteFileSafely("water.out", bundle.substr(bundle.find('\n') + 1));
  const struct {
    std::string file;
    const char* energy;     // of the first orbital
    const char* intensity;  // of the first mode, or nullptr for a file without modes
  } files[] = {{"tests/fixtures/molecular/gaussian.out", "-101.500 hartree", "70.123400 km/mol"},
               {"tests/fixtures/molecular/gamess_us.out", "-20.500 hartree", "0.000000 D²/(amu Å²)"},
               {std::filesystem::absolute("water.out").string(), "-34.018 eV", nullptr}};
  for (const auto& [file, energy, intensity] : files) {
    SCOPED_TRACE(file);
    Open(file);
    Send(Command::OrbitalControl);
    wxWindow& orbitals = Window("Orbital: ");
    EXPECT_EQ(FromWx(Find<wxStaticText>(orbitals, "Orb.Energy").GetLabelText()), energy);
    orbitals.Destroy();
    if (!intensity) continue;
    Send(Command::VibrationControl);
    wxWindow& player = Window("Vibration: ");
    EXPECT_EQ(FromWx(Find<wxStaticText>(player, "Intensity:").GetLabelText()), intensity);
    player.Destroy();
    Pump();
  }
}

TEST_F(AnimationWindows, MdModuleMakesSupercellsAndPlots) {
  WriteFileSafely("POSCAR", "CsCl\n1\n4 0 0\n1 4 0\n0 0 4\nCs Cl\n1 1\nDirect\n0 0 0\n.5 .5 .5\n");
  Open(std::filesystem::absolute("POSCAR"));
  record().values = {.hasEnergy1 = true, .energy1Name = "E(free)"};
  record().CurrentStep().energy1 = -6.5;
  Send(Command::ModuleDialog);
  wxWindow& module = Window("MDSim: ");
  Click(module, "Plot Energy");
  ASSERT_EQ(workspace().propertyBook.pages.size(), 1);
  EXPECT_THAT(workspace().propertyBook.pages[0].item.record.dataSets.at(0).series.at(0).y, testing::ElementsAre(-6.5));
  EXPECT_TRUE(workspace().propertyBook.pages[0].settings.slots.at(0).visible);

  Click(module, "Convert to Crystal");
  Click(module, "Convert to Crystal");
  EXPECT_THAT(user.messages, testing::ElementsAre(testing::HasSubstr("already open")));

  Type(module, "A Mult to", "3");
  Click(module, "Make");
  Send(Command::Undo);
  EXPECT_EQ(Find<wxTextCtrl>(module, "A Mult to").GetValue(), "1.00");
  Type(module, "A Mult to", "2");
  Click(module, "Make");
  Click(module, "Convert to P1");
  EXPECT_EQ(workspace().Count(), 2);
  EXPECT_EQ(record().CurrentStep().baseAtoms.size(), 4);
  EXPECT_NEAR(CellVolume(*record().cell), 128, 1e-9);
}

// The bands and densities of a vasprun.xml wait in the module dialog, which opens with the file to offer them.
TEST_F(AnimationWindows, AVasprunWithPlotsOpensItsModuleDialog) {
  const std::string run =
      "<?xml version='1.0'?>\n<modeling><generator><i name='program'>vasp </i></generator>\n"
      "<atominfo><array name='atoms'><field>element</field><field>type</field><set><rc><c>Fe</c><c>1</c></rc></set>"
      "</array></atominfo>\n<calculation><structure><crystal><varray name='basis'><v>4 0 0</v><v>0 4 0</v>"
      "<v>0 0 4</v></varray></crystal><varray name='positions'><v>0.5 0.5 0</v></varray></structure>%s"
      "</calculation>\n</modeling>\n";
  Open(home.Write("plain/vasprun.xml", Sprintf(run, "")));
  EXPECT_FALSE(IsWindowShown("MDSim: "));

  const std::string dos = "<dos><i name='efermi'>1.5</i><total><array><set><set><r>-1 2 0</r><r>1 4 6</r></set>"
                          "</set></array></total></dos>";
  Open(home.Write("dos/vasprun.xml", Sprintf(run, dos)));
  wxWindow& module = Window("MDSim: ");
  EXPECT_FALSE(IsWindowShown("Property: "));
  Click(module, "Properties");
  EXPECT_TRUE(IsWindowShown("Property: "));
}

// The view is fitted to the atoms alone while the cell is hidden, and to the whole cell again when it is shown.
TEST_F(AnimationWindows, ShowCellRefitsTheView) {
  WriteFileSafely("POSCAR", "H\n1\n10 0 0\n0 10 0\n0 0 10\nH\n1\nDirect\n.5 .5 .5\n");
  Open(std::filesystem::absolute("POSCAR"));
  Send(Command::ModuleDialog);
  wxWindow& module = Window("MDSim: ");
  Click(module, "SHOW Cell");
  ASSERT_FALSE(record().display.showCell);
  EXPECT_GT(record().view.extent.min.x, 2);
  EXPECT_LT(record().view.extent.max.z, 8);
  Click(module, "SHOW Cell");
  EXPECT_LE(record().view.extent.min.y, 0);
  EXPECT_GE(record().view.extent.max.y, 10);
}

TEST_F(AnimationWindows, QcModuleMakesAZMatrixAndLeadsToACube) {
  WriteFileSafely("h2.cube", "a\nb\n2 0 0 0\n2 2 0 0\n2 0 2 0\n2 0 0 2\n1 1 1 1 1\n1 1 1 1 2.4\n1 2\n3 4\n5 6\n7 8\n");
  Open(std::filesystem::absolute("h2.cube"));
  Send(Command::ModuleDialog);
  EXPECT_EQ(record().CurrentZMatrix()->size(), 2);
  Click(Window("QC: "), "Density");
  Pump();
  EXPECT_TRUE(IsWindowShown("Surface Module"));
  EXPECT_NE(record().surfacePages.at(0).ActiveSet(), nullptr);
  Click(Window("QC: "), "Cell-Things");
  EXPECT_EQ(Find<TableView>(Window("Cube-Crystal"), "Sites").GetItemCount(), 2);
}

// Escape hides a window and stops its player; closing the structure takes every window with it, also while it plays.
TEST_F(AnimationWindows, WindowsGoWithTheirStructure) {
  WriteFileSafely("POSCAR", "CsCl\n1\n4 0 0\n0 4 0\n0 0 4\nCs Cl\n1 1\nDirect\n0 0 0\n.5 .5 .5\n");
  const std::string poscar = std::filesystem::absolute("POSCAR").string();
  const struct {
    std::string file;
    Command command;
    const char* title;
    const char* play;
  } windows[] = {{"tests/fixtures/app/bending_water.xyz", Command::TrajectoryControl, "Trajectory: ", "Play"},
                 {"tests/fixtures/molecular/gaussian.out", Command::VibrationControl, "Vibration: ", "Play"},
                 {poscar, Command::ModuleDialog, "MDSim: ", nullptr},
                 {"tests/fixtures/molecular/gaussian.out", Command::ModuleDialog, "QC: ", nullptr},
                 {"examples/rock_salt.cif", Command::ModuleDialog, "rock_salt.cif", nullptr}};
  for (const auto& [file, command, title, play] : windows) {
    SCOPED_TRACE(title);
    Open(file);
    Send(command);
    wxWindow& window = Window(title);
    if (play) Click(window, play);
    wxKeyEvent escape{wxEVT_CHAR_HOOK};
    escape.m_keyCode = WXK_ESCAPE;
    window.GetEventHandler()->ProcessEvent(escape);
    EXPECT_FALSE(IsWindowShown(title));
    const int step = record().stepCount;
    wxMilliSleep(250);
    Pump();
    EXPECT_EQ(record().stepCount, step);
    EXPECT_FALSE(record().vibration.shown);

    Send(command);
    if (play) Click(Window(title), play);
    Send(Command::Close);
    wxMilliSleep(250);
    Pump();
    EXPECT_EQ(workspace().Count(), 0);
    EXPECT_FALSE(IsWindowShown(title));
  }
  EXPECT_THAT(user.messages, testing::IsEmpty());
}

// The analyses count the cell's own atoms of the window's structure, so a larger range shown changes nothing.
TEST_F(AnimationWindows, TrajectoryAnalysesDoNotDependOnTheRangeShown) {
  WriteFileSafely("POSCAR", "CsCl\n1\n4 0 0\n0 4 0\n0 0 4\nCs Cl\n1 1\nDirect\n0 0 0\n.5 .5 .5\n");
  Open(std::filesystem::absolute("POSCAR"));
  record().AddStep();
  record().atoms[0].SetPosition(1, {0.4, 0, 0});
  record().atoms[1].SetPosition(1, {2, 2, 2});
  Send(Command::ModuleDialog);
  wxWindow& module = Window("MDSim: ");
  Click(module, "RDF");
  wxWindow& rdf = Window("RDF");
  Choose(rdf, "Atom A", "Cs");
  Choose(rdf, "Atom B", "Cl");
  Type(rdf, "Stop Step", "2");
  Click(rdf, "Calc It");
  Type(module, "A Mult to", "2");
  Click(module, "Make");
  Click(rdf, "Calc It");
  const std::vector<PropertyPage>& pages = workspace().propertyBook.pages;
  ASSERT_EQ(pages.size(), 2);
  EXPECT_EQ(pages[0].item.record.dataSets.at(0).name, "RDF Cs Cl");
  EXPECT_EQ(pages[0].item.record.dataSets.at(0).series, pages[1].item.record.dataSets.at(0).series);

  Click(module, "MSD");
  wxWindow& msd = Window("MSD");
  Choose(msd, "Atom A", "Cs");
  Click(msd, "Calc It");
  ASSERT_EQ(pages.size(), 3);
  EXPECT_THAT(pages[2].item.record.dataSets.at(0).series.at(0).y,
              testing::ElementsAre(0, testing::DoubleNear(0.16, 1e-12)));

  Click(module, "DDF");
  Click(Window("DDF"), "Calc It");
  Click(module, "VIB");
  EXPECT_THAT(user.messages, testing::ElementsAre(testing::MatchesRegex("Select Atom Sort . First!\n"),
                                                  testing::HasSubstr("No Data available!")));
}

// One step has nothing to compare with: both calculations are off and the Stop Step field is marked. The species list
// starts with nothing chosen, so that "Calc It" asks for one.
TEST_F(AnimationWindows, TheDisplacementWindowMarksOneStepAndAsksForASpecies) {
  WriteFileSafely("POSCAR", "CsCl\n1\n4 0 0\n0 4 0\n0 0 4\nCs Cl\n1 1\nDirect\n0 0 0\n.5 .5 .5\n");
  Open(std::filesystem::absolute("POSCAR"));
  Send(Command::ModuleDialog);
  wxWindow& module = Window("MDSim: ");
  Click(module, "MSD");
  wxWindow& msd = Window("MSD");
  Pump();
  EXPECT_EQ(Find<wxTextCtrl>(msd, "Stop Step").GetBackgroundColour(), *wxRED);
  EXPECT_THROW(Click(msd, "Calc It"), std::exception);  // disabled

  record().AddStep();
  record().atoms[0].SetPosition(1, {0.4, 0, 0});
  record().atoms[1].SetPosition(1, {2, 2, 2});
  Click(module, "MSD");
  Pump();
  EXPECT_NE(Find<wxTextCtrl>(msd, "Stop Step").GetBackgroundColour(), *wxRED);
  EXPECT_EQ(Find<wxListBox>(msd, "Atom A").GetSelection(), wxNOT_FOUND);
  Click(msd, "Calc It");
  EXPECT_THAT(user.messages, testing::ElementsAre("Select Atom Sort A First!\n"));
}

}  // namespace
}  // namespace osprey
