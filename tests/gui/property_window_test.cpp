#include <wx/dcmemory.h>

#include "base/text.h"
#include "gui/app_fixture.h"
#include "gui/plot/plot_printout.h"
#include "gui/plot/plot_window.h"
#include "loader/load_property.h"

namespace osprey {
namespace {

using enum PlotAxisId;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr const char* kCohpcar =
    "ESCALE\n2 1 3 -1 1 0\nAverage\nNo.1:O1->H2(0.96)\n-1 0 0 0 0\n0 -1 -2 -3 -4\n1 0 -5 0 -6\n";

struct PropertyWindowTest : AppTest {
  void OpenCohp(const std::string& name = "COHPCAR") { Open(home.Write(name, kCohpcar)); }
  PropertyBook& book() const { return workspace().propertyBook; }
  static wxWindow& Controls() { return Window("PropertyControl: "); }
  static wxWindow& Page() { return *Find<wxNotebook>(Controls(), "Pages").GetCurrentPage(); }
  static plotwin& Canvas() { return Find<plotwin>(Window("Property: "), "plots"); }

  static void Mouse(wxEventType type, double x, double y) {
    const PlotPoint at = Canvas().layouts().at(0).DataToPixel(x, y);
    wxMouseEvent event{type};
    event.SetPosition(Canvas().CalcScrolledPosition(wxPoint{wxRound(at.x), wxRound(at.y)}));
    Canvas().GetEventHandler()->ProcessEvent(event);
    Pump();
  }
};

TEST_F(PropertyWindowTest, ShowsZoomsAndExportsASelection) {
  OpenCohp();
  Choose(Page(), "Class: 1", "No.1:O1->H2: 0.96");
  Tick(Page(), "Integral 1");
  Click(Page(), "Show 1");
  EXPECT_THAT(FromWx(Find<wxStaticText>(Page(), "Value 1").GetLabel()), HasSubstr("3.0000 (4.0000)"));

  Mouse(wxEVT_LEFT_DOWN, 1, 0.5);
  Mouse(wxEVT_LEFT_UP, 2, -0.5);
  EXPECT_NEAR(std::stod(FromWx(Find<wxTextCtrl>(Page(), "Ymin=").GetValue())), -0.5, 0.01);
  Mouse(wxEVT_RIGHT_DOWN, 1.5, 0.25);
  ASSERT_THAT(user.messages, ElementsAre(testing::StartsWith("Position1: ")));
  EXPECT_NEAR(std::stod(user.messages[0].substr(user.messages[0].find(' '))), 1.5, 0.01);
  Type(Page(), "Ymax=", "3");
  EXPECT_EQ(book().pages[0].ShownRange(Y)->max, 3);
  Type(Page(), "Ymin=", "-81141.0625");  // a box shows the leading digits of what it cannot show whole
  EXPECT_EQ(book().pages[0].ShownRange(Y)->min, -81141.0625);
  Click(Controls(), "Redraw");
  EXPECT_EQ(Find<wxTextCtrl>(Page(), "Ymin=").GetValue(), "-81141.1");
  Click(Controls(), "Fit All");
  EXPECT_EQ(book().pages[0].ShownRange(Y), (Interval{-1, 1}));

  user.paths = {home / "plot.xy", home / "plot.jpg"};
  Choose(Controls(), "Export as...", "XY");
  Choose(Controls(), "Export as...", "One JPEG/Pres.");
  EXPECT_THAT(ReadWholeFile(home / "plot.xy"), HasSubstr("3.000000 0.000000\n"));
  EXPECT_GT(wxImage{ToWx((home / "plot.jpg").string())}.GetHeight(), 2 * book().yDim);

  Type(Controls(), "XDim=", "50");
  Click(Controls(), "Redraw");
  EXPECT_THAT(user.messages.back(), HasSubstr("really small"));
}

// A tall plot leaves room below and beside it for the title bar and borders that a window manager adds.
TEST_F(PropertyWindowTest, PlotsLeaveRoomForTheWindowFrame) {
  OpenCohp();
  PropertyItem tall = book().pages[0].item;
  tall.canvasWidth = 5000;
  tall.canvasHeight = 5000;
  book().AddProperty(tall, workspace().preferences(), nullptr);
  Send(Command::PropertyWindow);
  Pump();
  const wxRect display = wxGetClientDisplayRect();
  Window("Property: ").Move(display.x, display.GetBottom() - 100);
  Pump();
  Send(Command::PropertyWindow);
  Pump();
  const wxRect plots = Window("Property: ").GetScreenRect();
  constexpr int kTitleBar = 30;
  EXPECT_GE(plots.y, display.y);
  EXPECT_LE(plots.GetBottom() + kTitleBar, display.GetBottom());
}

// Where the plots and their controls take the display's whole width, neither covers the main window's menu bar
// where there is room below it.
TEST_F(PropertyWindowTest, PlotsAndControlsLeaveTheMainMenuBar) {
  OpenCohp();
  Send(Command::PropertyWindow);
  Pump();
  const wxRect plots = Window("Property: ").GetScreenRect();
  const wxRect controls = Controls().GetScreenRect();
  const wxRect menuBar = frame->GetMenuBar()->GetScreenRect();
  const wxRect display = wxGetClientDisplayRect();
  // The default plot height is cut so that the whole frame, with the title bar a window manager adds, stands below
  // the bar.
  constexpr int kTitleBar = 30;
  EXPECT_GT(plots.y, menuBar.GetBottom());
  EXPECT_LE(plots.GetBottom() + kTitleBar, display.GetBottom()) << plots.y << " " << plots.height;
  ASSERT_GT(plots.width + controls.width, wxGetClientDisplayRect().width - frame->GetSize().x);
  EXPECT_FALSE(plots.Intersects(controls));
  EXPECT_FALSE(plots.Intersects(menuBar)) << plots.x << "," << plots.y;
  EXPECT_FALSE(controls.Intersects(menuBar)) << controls.x << "," << controls.y;
}

TEST_F(PropertyWindowTest, ABoxThatHoldsNoNumberIsRefusedAndNothingIsRedrawnFromIt) {
  OpenCohp();
  Type(Page(), "Ymax=", "3");
  Type(Page(), "Ymin=", "-2");
  Type(Page(), "Ymin=", "abc");
  Click(Controls(), "Redraw");
  EXPECT_EQ(book().pages[0].ShownRange(Y), (Interval{-2, 3}));
  EXPECT_EQ(Find<wxTextCtrl>(Page(), "Ymin=").GetValue(), "abc");
  Type(Controls(), "XDim=", "400abc");
  Click(Controls(), "Redraw");
  EXPECT_NE(book().xDim, 400);
  EXPECT_THAT(user.messages, ElementsAre("Ymin: \"abc\" is not a number.", "XDim: \"400abc\" is not a whole number."));
  Type(Controls(), "XDim=", "400");
  Type(Page(), "Ymin=", "-1");

  OspreyMolecule& document = Open("examples/water.xyz");
  PropertyItem bands{.type = PropertyType::VaspBands, .name = "bands"};
  bands.record.AddCurve("G X", {0, 1}, {2, 3});
  bands.record.fermiEnergy = 2.5;
  AddProperties(document, {bands});
  workspace().Notify(Notice::PropertyAdded, &document);
  Type(Page(), "Fermienergy:", "****");
  EXPECT_EQ(book().pages.back().ShownFermiEnergy(), 2.5);
  Click(Controls(), "Redraw");
  EXPECT_EQ(user.messages.back(), "Fermienergy: \"****\" is not a number.");
  Type(Page(), "Fermienergy:", "1/4");
  EXPECT_EQ(book().pages.back().ShownFermiEnergy(), 0.25);
}

TEST_F(PropertyWindowTest, AWidePlotIsNarrowedToStandBesideTheControls) {
  OpenCohp();
  const int room = wxGetClientDisplayRect().width - Controls().GetSize().x;
  if (room < 420) GTEST_SKIP() << "the display has no room for both";
  PropertyItem wide = book().pages[0].item;
  wide.canvasWidth = 5000;
  wide.canvasHeight = 5000;
  book().AddProperty(wide, workspace().preferences(), nullptr);
  Send(Command::PropertyWindow);
  EXPECT_LE(Canvas().layouts().at(1).picture().x.Length(), room);
  // Flipped, the plot's height becomes its width, and flipped back the plot is as high as before.
  const double height = Canvas().layouts().at(1).picture().y.Length();
  Tick(Controls(), "Flipp Axis   ");
  EXPECT_LE(Canvas().layouts().at(1).picture().x.Length(), room);
  Tick(Controls(), "Flipp Axis   ", false);
  EXPECT_EQ(Canvas().layouts().at(1).picture().y.Length(), height);
}

TEST_F(PropertyWindowTest, PagesGoWithTheirOwnStructureOnly) {
  OspreyMolecule& water = Open("examples/water.xyz");
  OpenCohp();
  OspreyMolecule& other = Open("examples/water.xyz");
  OpenCohp("COHPCAR.2");
  user.completeDialog = [](wxDialog&) { return true; };
  Click(Page(), "Merge");
  ASSERT_EQ(book().PageCount(), 3);

  workspace().CloseStructure(water);
  Pump();
  EXPECT_EQ(Find<wxNotebook>(Controls(), "Pages").GetPageCount(), 2U);
  other.pickedAtoms = {AtomRef{0, record().atoms[1].id}, AtomRef{0, record().atoms[0].id}};
  Click(Page(), "Sync with Display");
  EXPECT_THAT(book().pages[1].settings.slots[0].classes, ElementsAre(1, 3));

  Window("Property: ").Close();
  EXPECT_FALSE(IsWindowShown("PropertyControl: "));
  Send(Command::PropertyWindow);
  Click(Controls(), "Close Prop");
  Click(Controls(), "Close Prop");
  EXPECT_FALSE(IsWindowShown("Property: "));
  EXPECT_FALSE(Item(Command::PropertyWindow).IsEnabled());
}

TEST_F(PropertyWindowTest, EveryClassOfPageCanBeShown) {
  OspreyMolecule& document = Open("examples/water.xyz");
  using enum PropertyType;
  for (const PropertyType type : {Doscar, VaspBands, Fatband, KspaceCohp, RadialDistribution, VibrationalSpectrum}) {
    PropertyItem item{.type = type, .name = "page"};
    item.record.AddCurve("G X", {0, 1}, {2, 3}).weights = {1, 0};
    AddProperties(document, {item});
    workspace().Notify(Notice::PropertyAdded, &document);
    Find<wxNotebook>(Page(), "Tabs").SetSelection(2);
    Click(Page(), "Show 4");
    EXPECT_EQ(book().BuildSheet().plots.back().curves.size(), 1U);
  }
  EXPECT_THAT(user.messages, testing::IsEmpty());
}

TEST_F(PropertyWindowTest, APrintoutFillsItsPage) {
  wxBitmap paper{200, 200, 24};
  {
    wxMemoryDC dc{paper};
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    MyPrintout printout{{Plot{.curves = {{.x = {0, 1}, .y = {0, 1}, .fill = true}}}}};
    EXPECT_FALSE(printout.OnPrintPage(1));
    printout.SetDC(&dc);
    EXPECT_TRUE(printout.OnPrintPage(1));
  }
  EXPECT_EQ(paper.ConvertToImage().GetRed(80, 170), 0);
}

}  // namespace
}  // namespace osprey
