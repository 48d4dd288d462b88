#include "gui/volume/surface_module.h"
#include "gui/app/tool_windows.h"
#include "gui/app_fixture.h"
#include "geometry/steps.h"
#include "volume/grids.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class SurfaceModuleTest : public AppTest {
 protected:
  void AddPage(const std::string& name, int count, double factor) {
    const auto grid =
        SampledGrid({count, count, count}, GridLayout::RepeatsFarPlane, [=](const Vector3& f) { return factor * f.z; });
    grid->name = name;
    SurfacePage& page = record().surfacePages.emplace_back();
    page.source = {home / name, GridType::Chgcar};
    SetDataSets(page, {*grid});
  }

  wxWindow& OpenModule() {
    frame->toolWindows().Open(Command::SurfaceModule, document);
    Pump();
    return Window("Surface Module");
  }

  static wxWindow& Tab() { return *Find<wxNotebook>(Window("Surface Module"), wxNotebookNameStr).GetCurrentPage(); }

  OspreyMolecule& document = Open("examples/rutile.cif");
};

TEST_F(SurfaceModuleTest, ACubeOfCritic2ReplacesTheAtomsOnceItIsLoaded) {
  home.Write("rho.cube", "\n\n1 0 0 0\n2 2 0 0\n2 0 2 0\n2 0 0 2\n10 10 1 1 1\n1 2 3 4 5 6 7 8\n");
  OspreyMolecule& report = Open(home.Write("a.cro",
                                           "* CRITIC2: analysis\n+ List of atoms in the unit cell (cryst):\n"
                                           "0 0 0 C\n\nCrys to car (xcar = B * xcrys)\n4 0 0\n0 4 0\n0 0 4\n"));
  frame->toolWindows().Open(Command::SurfaceModule, report);
  Pump();
  ASSERT_EQ(report.Current().atoms.size(), 1);
  EXPECT_EQ(report.Current().atoms[0].element, 10);
}

TEST_F(SurfaceModuleTest, ControlsSetTheSurfaceAndEachSliceOfTheirOwn) {
  AddPage("CHGCAR", 3, 10);
  OpenModule();
  Tick(Tab(), "Show Isosurface");
  Slide(Tab(), "Maximum (‰)", 400);
  Slide(Tab(), "Minimum (‰)", 900);
  EXPECT_EQ(DisplayRange(record().surfacePages[0]), (Interval{4, 4}));
  EXPECT_EQ(Find<SliderSpin>(Tab(), "Minimum (‰)").GetValue(), 400);

  Choose(Tab(), "Slice Nr. ", "3");
  Tick(Tab(), "Show Slice");
  Slide(Tab(), "Offset", 250);
  Choose(Tab(), "Slice Nr. ", "1");
  EXPECT_EQ(Find<SliderSpin>(Tab(), "Offset").GetValue(), 500);

  RefreshPages(record());
  const SurfacePage& page = record().surfacePages[0];
  const double c = record().cell->Constants().c;
  EXPECT_NEAR(page.mesh->vertices.at(0).z, 0.4 * c, 1e-9);
  ASSERT_TRUE(page.slices[3] && !page.slices[1]);
  EXPECT_NEAR(page.slices[3]->polygon.at(0).position.z, 0.25 * c, 1e-9);
}

TEST_F(SurfaceModuleTest, ADifferenceGetsItsOwnTabAndProfiles) {
  AddPage("A", 3, 10);
  AddPage("B", 3, 12);
  AddPage("C", 4, 1);
  wxWindow& window = OpenModule();
  for (const std::string second : {"C", "B"}) {
    user.completeDialog = [&](wxDialog& dialog) {
      Choose(dialog, "Operation:", "- (Subtract)");
      Choose(dialog, "Second Data Set:", second + " / " + (home / second).string());
      return true;
    };
    Click(window, "Generate New");
  }
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("different grids")));
  ASSERT_EQ(record().surfacePages.size(), 4u);

  Click(Tab(), "Workfunction");
  const PropertyRecord& profiles = workspace().propertyBook.pages.at(0).item.record;
  EXPECT_EQ(profiles.dataSets.at(0).name, "Workfunction z");
  EXPECT_THAT(profiles.dataSets[0].series.at(0).y, ElementsAre(0, -1));
  EXPECT_DOUBLE_EQ(profiles.xRange->max, record().cell->Constants().a);

  Click(Tab(), "Close page");
  Tick(Tab(), "Show Isosurface");
  EXPECT_TRUE(record().surfacePages[2].settings.showIsosurface);
}

// "Toggle Volume" leaves the cell's outline to Display > Cell; switched on it builds the shown atoms anew, once.
TEST_F(SurfaceModuleTest, ToggleVolumeRebuildsTheShownAtomsOnceAndLeavesTheCell) {
  AddPage("CHGCAR", 3, 10);
  const bool cellShown = record().display.showCell;
  const std::size_t unitCell = record().atoms.size();
  record().cell->range.max = {2, 1, 1};  // not yet shown
  OpenModule();
  Click(Tab(), "Toggle Volume");
  const std::size_t doubled = record().atoms.size();
  EXPECT_GT(doubled, unitCell);
  record().cell->range.max = {1, 1, 1};
  Click(Tab(), "Toggle Volume");
  EXPECT_EQ(record().atoms.size(), doubled);
  EXPECT_EQ(record().display.showCell, cellShown);
}

// A module names the grid it has just registered; a name that no page has opens no window and leaves the shown page
// as it was.
TEST_F(SurfaceModuleTest, APageIsShownByItsFileNameAndAnUnknownNameKeepsTheShownPage) {
  AddPage("one", 3, 1);
  AddPage("two", 3, 2);
  const ToolContext context{*frame, document, "Modules"};
  ShowSurfacePage(context, "three");
  Pump();
  EXPECT_FALSE(IsWindowShown("Surface Module"));
  ShowSurfacePage(context, "two");
  Pump();
  EXPECT_EQ(Find<wxNotebook>(Window("Surface Module"), wxNotebookNameStr).GetSelection(), 1);
  ShowSurfacePage(context, "three");
  Pump();
  EXPECT_TRUE(IsWindowShown("Surface Module"));
  EXPECT_EQ(Find<wxNotebook>(Window("Surface Module"), wxNotebookNameStr).GetSelection(), 1);
  ShowSurfacePage(context);
  Pump();
  EXPECT_EQ(Find<wxNotebook>(Window("Surface Module"), wxNotebookNameStr).GetSelection(), 0);
}

// At a step after the last snapshot's the page is loaded but shows no grid: it is not read again, and its controls
// wait for a step that has one.
TEST_F(SurfaceModuleTest, ASnapshotPageAtAStepWithoutOneIsNotReadAgain) {
  for (int step = 0; step < 15; ++step) record().AddStep();
  SurfacePage& page = record().surfacePages.emplace_back();
  page.source = {home / "CHG", GridType::Chg};  // gone since it was read
  IsoDataSet snapshot = *SampledGrid({3, 3, 3}, GridLayout::Periodic, [](const Vector3& f) { return f.x; });
  snapshot.frames = FrameSpan{0, 10};
  SetDataSets(page, {snapshot});
  record().SelectStep(12);
  SelectGridSnapshots(record());
  OpenModule();
  EXPECT_THAT(user.messages, testing::IsEmpty());
  EXPECT_FALSE(Find<wxCheckBox>(Tab(), "Show Isosurface").IsEnabled());
  ShowStep(record(), 3);
  workspace().Notify(Notice::StepChanged, &document);
  Pump();
  Tick(Tab(), "Show Isosurface");
  EXPECT_TRUE(record().surfacePages[0].settings.showIsosurface);
}

TEST_F(SurfaceModuleTest, AGridThatDoesNotLoadIsReportedAndItsWindowGoesWithTheStructure) {
  record().surfacePages.push_back({.source = {home / "CHGCAR", GridType::Chgcar}});
  OpenModule();
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("CHGCAR")));
  EXPECT_ANY_THROW(Tick(Tab(), "Show Isosurface"));
  Send(Command::Close);
  EXPECT_FALSE(IsWindowShown("Surface Module"));
}

}  // namespace
}  // namespace osprey
