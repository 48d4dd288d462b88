#include <filesystem>
#include <fstream>

#include <wx/choice.h>
#include <wx/grid.h>

#include "base/text.h"
#include "gui/app_fixture.h"
#include "mm/run/structure.h"
#include "workspace/menu_state.h"
#include "workspace/property_pages.h"

namespace osprey {
namespace {

using testing::HasSubstr;

// The texts of a window's labels, one a line.
std::string LabelsOf(wxWindow& window) {
  std::string text;
  for (wxWindow* child : window.GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child)) text += FromWx(label->GetLabel()) + "\n";
    if (auto* shown = dynamic_cast<wxTextCtrl*>(child); shown && !shown->IsEditable())
      text += FromWx(shown->GetValue()) + "\n";
    text += LabelsOf(*child);
  }
  return text;
}

template <class Widget>
Widget* FirstOf(wxWindow& window) {
  for (wxWindow* child : window.GetChildren()) {
    if (auto* found = dynamic_cast<Widget*>(child)) return found;
    if (Widget* below = FirstOf<Widget>(*child)) return below;
  }
  return nullptr;
}

TEST_F(AppTest, MechanicsComputesOptimisesAndLoadsParameters) {
  Open(SourcePath("examples/benzene.mol"));
  Send(Command::Mechanics);
  wxTopLevelWindow& window = Window("Mechanics: ");
  Click(window, "Calc Energy");
  const double energy = record().CurrentStep().energy1.value();
  mm::BuiltModel built = mm::BuildModel(record(), record().elements);
  EXPECT_NEAR(energy, mm::CalcEnergy(*built.engine_model).energy, 1e-9);
  EXPECT_THAT(LabelsOf(window), HasSubstr(Sprintf("E = %.8f kJ/mol", energy)));
  EXPECT_THAT(LabelsOf(window), HasSubstr("None of the 54 bonded terms rests on default parameters."));
  EXPECT_FALSE(Find<wxButton>(window, "Scan Range").IsEnabled());  // no Z-matrix

  // The dynamics options only show the fixed run settings; cancelling runs nothing.
  std::string shown;
  bool editable = true;
  user.completeDialog = [&](wxDialog& dialog) {
    shown = FromWx(dialog.GetTitle()) + "\n" + LabelsOf(dialog);
    editable = FirstOf<wxTextCtrl>(dialog) != nullptr;
    return false;
  };
  const int steps_before = record().NumberOfSteps();
  Click(window, "Molecular Dynamics");
  EXPECT_THAT(shown, HasSubstr("Options\n"));
  EXPECT_THAT(shown, HasSubstr("Simulation steps:"));
  EXPECT_THAT(shown, HasSubstr("\n18000\n"));
  EXPECT_THAT(shown, HasSubstr("untitled.traj"));
  EXPECT_FALSE(editable);
  EXPECT_EQ(record().NumberOfSteps(), steps_before);

  // Every step of the optimisation is a step of the record the moment it is made, and the view is told at once.
  user.completeDialog = [](wxDialog& dialog) { return FromWx(dialog.GetTitle()) == "Options"; };
  std::vector<int> seen;
  {
    const auto watching = workspace().Subscribe([&](Notice notice, OspreyMolecule*) {
      if (notice == Notice::Changed) seen.push_back(record().NumberOfSteps());
    });
    Click(window, "Geometry Optimization");
  }
  const int added = record().NumberOfSteps() - steps_before;
  ASSERT_GT(added, 2);
  ASSERT_GE(seen.size(), static_cast<std::size_t>(added));
  for (int k = 0; k < added; ++k) EXPECT_EQ(seen[k], steps_before + k + 1);
  for (int s = 2; s < record().NumberOfSteps(); ++s)
    EXPECT_LE(record().steps[s].energy1.value(), record().steps[s - 1].energy1.value() + 1e-9);
  EXPECT_THAT(LabelsOf(window),
              testing::ContainsRegex("(Converged|Stopped) after " + std::to_string(added) + " steps"));
  // The run puts the first atom at the origin: the view's box takes in the atoms where they now are.
  const Extent& box = record().view.extent;
  for (const AtomRecord& atom : record().atoms) {
    const Vector3 at = atom.GetPosition(record().Frame());
    for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(at[axis] >= box.min[axis] && at[axis] <= box.max[axis]) << axis;
  }

  // A step limit that is no number is refused by name, as in every number field, and nothing runs.
  user.completeDialog = [](wxDialog& dialog) {
    if (FromWx(dialog.GetTitle()) != "Options") return false;
    FirstOf<wxTextCtrl>(dialog)->SetValue("abc");
    return true;
  };
  const int before_refused = record().NumberOfSteps();
  Click(window, "Geometry Optimization");
  EXPECT_EQ(record().NumberOfSteps(), before_refused);
  EXPECT_THAT(user.messages.back(), HasSubstr("\"abc\" is not a whole number."));

  // A step limit of 0 gives one step, and the window says so.
  user.completeDialog = [](wxDialog& dialog) {
    if (FromWx(dialog.GetTitle()) != "Options") return false;
    FirstOf<wxTextCtrl>(dialog)->SetValue("0");
    return true;
  };
  const int before_limited = record().NumberOfSteps();
  Click(window, "Geometry Optimization");
  EXPECT_EQ(record().NumberOfSteps(), before_limited + 1);
  EXPECT_THAT(LabelsOf(window), HasSubstr("Stopped at the step limit of 0 steps after the first, 1 in all."));

  // The curve runs over the steps 1 to n from an x axis that starts at 0, on the canvas of the other analyses.
  Click(window, "Show Energy Curve");
  const PropertyBook& book = workspace().propertyBook;
  ASSERT_EQ(book.PageCount(), 1);
  const PropertyItem& curve = book.pages[0].item;
  EXPECT_EQ(curve.canvasWidth, 780);
  EXPECT_EQ(curve.canvasHeight, 500);
  ASSERT_EQ(curve.record.dataSets.size(), 1u);
  EXPECT_EQ(curve.record.dataSets[0].name, "Energy-Curve");
  const std::vector<double>& x = curve.record.dataSets[0].series.at(0).x;
  const int n = record().NumberOfSteps();
  ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(x.front(), 1);
  EXPECT_EQ(x.back(), n);
  EXPECT_EQ(curve.record.xRange, (Interval{0, static_cast<double>(n)}));

  user.paths.push_back(FixturePath("mm/silicon.t52"));
  Click(window, "Edit Parameters");
  wxTopLevelWindow& editor = Window("Edit Parameters");
  wxChoice* types = FirstOf<wxChoice>(editor);
  ASSERT_TRUE(types);
  const unsigned before = types->GetCount();
  Click(editor, "Load Parameterset");
  EXPECT_EQ(types->GetCount(), before + 1);
  EXPECT_EQ(FromWx(types->GetString(types->GetCount() - 1)), "Si general silicon");
  EXPECT_THAT(LabelsOf(editor), HasSubstr("silicon.t52\": Success!\nAtom: general silicon"));
}

// The menu never enables "Do ESFF Calc"; the window opens when its command reaches the windows' table.
// A long message (a selenium atom without a type, its terms on defaults) wraps within the window: the window keeps
// its size and Close stays where it was.
TEST_F(AppTest, MechanicsMessageWrapsAndNothingMoves) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "mechanics_selane.xyz";
  std::ofstream(file) << "6\nmethaneselenol\nC 0 0 0\nSe 1.95 0 0\nH 2.3 1.4 0\nH -0.36 1.03 0\n"
                         "H -0.36 -0.515 0.892\nH -0.36 -0.515 -0.892\n";
  Open(file.string());
  Send(Command::Mechanics);
  wxTopLevelWindow& window = Window("Mechanics: ");
  wxButton& close = Find<wxButton>(window, "Close");
  const wxSize size = window.GetSize();
  const wxPoint where = close.GetScreenPosition();
  Click(window, "Calc Energy");
  EXPECT_THAT(LabelsOf(window), HasSubstr("bonded terms rest on default parameters: "));
  EXPECT_THAT(LabelsOf(window), HasSubstr("C.3-untyped"));
  EXPECT_EQ(window.GetSize(), size);
  EXPECT_EQ(close.GetScreenPosition(), where);
  std::filesystem::remove(file);

  // Caffeine's message, the longest of the everyday molecules, with the methaneselenol's beside it runs to more
  // lines than the window shows: it scrolls, whole, in a read-only text, and still nothing moves.
  const std::filesystem::path both = std::filesystem::temp_directory_path() / "caffeine_and_selane.xyz";
  {
    std::ifstream caffeine_file(FixturePath("mm/caffeine.xyz"));
    int count = 0;
    std::string line;
    caffeine_file >> count;
    std::getline(caffeine_file, line);
    std::getline(caffeine_file, line);
    std::ofstream out(both);
    out << count + 6 << "\ncaffeine and methaneselenol\n";
    while (std::getline(caffeine_file, line))
      if (!line.empty()) out << line << "\n";
    out << "C 30 0 0\nSe 31.95 0 0\nH 32.3 1.4 0\nH 29.64 1.03 0\nH 29.64 -0.515 0.892\nH 29.64 -0.515 -0.892\n";
  }
  Open(both.string());
  Send(Command::Mechanics);
  wxTopLevelWindow& caffeine = Window("Mechanics: caffeine");
  const wxSize caffeine_size = caffeine.GetSize();
  const wxPoint caffeine_close = Find<wxButton>(caffeine, "Close").GetScreenPosition();
  Click(caffeine, "Calc Energy");
  auto* message = FirstOf<wxTextCtrl>(caffeine);
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(message->IsEditable());
  const std::string shown = FromWx(message->GetValue());
  EXPECT_THAT(shown, HasSubstr("C.ar-N.pl3-C.3-H (6)"));
  EXPECT_THAT(shown, HasSubstr("\nDefault constants for bond C.3-N.am S (2)"));
  EXPECT_THAT(shown, HasSubstr("C.3-untyped"));
  EXPECT_EQ(caffeine.GetSize(), caffeine_size);
  EXPECT_EQ(Find<wxButton>(caffeine, "Close").GetScreenPosition(), caffeine_close);
  std::filesystem::remove(both);
}

TEST_F(AppTest, EsffWindowGivesItsFixedEnergyAndAddsNoFrame) {
  Open(SourcePath("examples/benzene.mol"));
  EXPECT_FALSE(MenuAllows(workspace(), Command::EsffCalculation));
  frame->toolWindows().Run(Command::EsffCalculation, *workspace().Current());
  wxTopLevelWindow& window = Window("ESFF: ");
  Click(window, "Calc Energy");
  EXPECT_EQ(record().CurrentStep().energy1, -0.001);
  EXPECT_THAT(LabelsOf(window), HasSubstr("E = -0.00100000 kJ/mol"));
  for (const char* disabled : {"Molecular Dynamics", "Show Energy Curve", "Show MD Properties"})
    EXPECT_FALSE(Find<wxButton>(window, disabled).IsEnabled()) << disabled;

  const int steps = record().NumberOfSteps();
  bool asked = false;
  user.completeDialog = [&](wxDialog& dialog) { return asked = FromWx(dialog.GetTitle()) == "Options"; };
  Click(window, "Geometry Optimization");
  EXPECT_TRUE(asked);
  EXPECT_EQ(record().NumberOfSteps(), steps);

  // Edit Parameters opens the editor, which has nothing to choose, and closes it again.
  Click(window, "Edit Parameters");
  wxTopLevelWindow& editor = Window("Edit Parameters");
  wxChoice* types = FirstOf<wxChoice>(editor);
  ASSERT_TRUE(types);
  EXPECT_EQ(types->GetCount(), 1u);
  EXPECT_FALSE(types->IsEnabled());
  Click(editor, "OK");
  EXPECT_FALSE(editor.IsShown());

  // It stays on screen when another structure is shown.
  Open(SourcePath("examples/water.xyz"));
  EXPECT_TRUE(window.IsShown());
}

TEST_F(AppTest, MechanicsScansAZMatrixFromItsGrid) {
  const Path input = home.Write("ethane.gjf",
                 "# HF/STO-3G\n\nethane\n\n0 1\nC\nC 1 1.53\nH 1 1.09 2 110.0\nH 1 1.09 2 110.0 3 120.0\n"
                 "H 1 1.09 2 110.0 3 240.0\nH 2 1.09 1 110.0 3 180.0\nH 2 1.09 1 110.0 6 120.0\n"
                 "H 2 1.09 1 110.0 6 240.0\n\n");
  Open(input);
  ASSERT_TRUE(record().CurrentZMatrix());
  const auto atoms = record().atoms;
  Send(Command::Mechanics);
  wxTopLevelWindow& window = Window("Mechanics: ");
  std::string shown;
  user.completeDialog = [&](wxDialog& dialog) {
    wxGrid* grid = FirstOf<wxGrid>(dialog);
    if (!grid) return false;
    shown = FromWx(grid->GetCellValue(5, 0) + " " + grid->GetCellValue(5, 1) + " " + grid->GetCellValue(5, 6));
    grid->SetCellValue(5, 6, "0-360");
    return true;
  };
  Click(window, "Scan Range");
  EXPECT_EQ(shown, "H6 C2 180.00");
  // Without shown steps the step shown ends on the last point, the line at its end value; one undo takes it back.
  EXPECT_EQ(record().NumberOfSteps(), 1);
  EXPECT_EQ(record().CurrentZMatrix()->at(5).dihedral.value, 360.0);
  EXPECT_NE(record().atoms, atoms);
  // The label and the step show the last point's energy: the eclipsed start again at 360 degrees.
  molData copy = record();
  const mm::ScanResult scan = mm::ScanEnergy(
      copy, copy.elements, {.line = 5, .coordinate = mm::ScanCoordinate::Dihedral, .start = 0, .end = 360});
  EXPECT_THAT(LabelsOf(window), HasSubstr(Sprintf("E = %.8f kJ/mol", scan.energies.back())));
  EXPECT_NEAR(record().CurrentStep().energy1.value(), scan.energies.back(), 1e-9);
  // The curve asks for the canvas of the other analyses (which the window narrows to what the display has room for),
  // not for the small one of a plain curve.
  const PropertyBook& book = workspace().propertyBook;
  ASSERT_EQ(book.PageCount(), 1);
  EXPECT_EQ(book.pages[0].item.title, "Energy Scan");
  EXPECT_EQ(book.pages[0].item.canvasWidth, 780);
  EXPECT_EQ(book.pages[0].item.canvasHeight, 500);
  EXPECT_EQ(PropertyWindowTitles(workspace(), 0).plots, "ethane-Energyscan");
  Click(window, "Scan Range");
  ASSERT_EQ(book.PageCount(), 2);
  EXPECT_EQ(book.pages[1].item.name, "Energy Scan");
  EXPECT_EQ(PropertyWindowTitles(workspace(), 1).plots, "ethane-Energyscan");
  workspace().Current()->UndoLastAction();
  workspace().Current()->UndoLastAction();
  EXPECT_EQ(record().atoms, atoms);
}

// Before any energy is computed the curve has no point: it is refused with a message, not drawn from nothing.
TEST_F(AppTest, EnergyCurveWithoutEnergiesIsSaid) {
  Open(SourcePath("examples/benzene.mol"));
  Send(Command::Mechanics);
  wxTopLevelWindow& window = Window("Mechanics: ");
  Click(window, "Show Energy Curve");
  ASSERT_FALSE(user.messages.empty());
  EXPECT_THAT(user.messages.back(), HasSubstr("No step has an energy yet"));
  EXPECT_EQ(workspace().propertyBook.PageCount(), 0);

  Click(window, "Calc Energy");
  Click(window, "Show Energy Curve");
  const PropertyBook& book = workspace().propertyBook;
  ASSERT_EQ(book.PageCount(), 1);
  const PropertyRecord& curve = book.pages[0].item.record;
  EXPECT_EQ(curve.dataSets[0].series.at(0).y, std::vector<double>{record().steps[0].energy1.value()});
  EXPECT_EQ(curve.xRange.value().max, 1);
}

// A run from a structure whose energy was never calculated starts its curve at the true energy of the start, and
// the curve's plots stand whole on the display, beside their controls rather than under them.
TEST_F(AppTest, EnergyCurveOfAFreshRunStartsAtItsEnergy) {
  Open(FixturePath("mm/butane.xyz"));
  mm::BuiltModel start = mm::BuildModel(record(), record().elements);
  const double expected = mm::CalcEnergy(*start.engine_model).energy;
  Send(Command::Mechanics);
  wxTopLevelWindow& window = Window("Mechanics: ");
  user.completeDialog = [](wxDialog& dialog) { return FromWx(dialog.GetTitle()) == "Options"; };
  Click(window, "Geometry Optimization");
  ASSERT_GT(record().NumberOfSteps(), 2);
  EXPECT_NEAR(record().steps[0].energy1.value(), expected, 1e-9);
  EXPECT_GT(record().steps[0].energy1, record().steps[1].energy1);
  EXPECT_THAT(LabelsOf(window), HasSubstr(Sprintf("E = %.8f kJ/mol", record().steps.back().energy1.value())));

  Click(window, "Show Energy Curve");
  Click(window, "Show Energy Curve");
  Pump();
  const PropertyBook& book = workspace().propertyBook;
  ASSERT_EQ(book.PageCount(), 2);
  EXPECT_EQ(book.pages[0].item.name, "Energy Curve GeomOpt");
  EXPECT_EQ(book.pages[1].item.name, "Energy-Curve");
  EXPECT_EQ(book.pages[0].item.record.dataSets[0].series.at(0).y.front(), record().steps[0].energy1);
  for (int page = 0; page < 2; ++page) EXPECT_EQ(PropertyWindowTitles(workspace(), page).plots, "Energy Curve GeomOpt");
  const wxRect display = wxGetClientDisplayRect();
  const wxRect plots = Window("Energy Curve GeomOpt").GetScreenRect();
  const wxRect controls = Window("PropertyControl: ").GetScreenRect();
  EXPECT_TRUE(display.Contains(plots)) << plots.x << "," << plots.y << " " << plots.width << "x" << plots.height;
  EXPECT_TRUE(display.Contains(controls));
  EXPECT_FALSE(plots.Intersects(controls)) << plots.x << "," << plots.y << " " << plots.width << "x" << plots.height << " / " << controls.x << "," << controls.y << " " << controls.width << "x" << controls.height;

  // A Z-matrix made while the window is open (the QC module writes one) makes the scan available at once.
  EXPECT_FALSE(Find<wxButton>(window, "Scan Range").IsEnabled());
  Send(Command::QcModule);
  Pump();
  ASSERT_TRUE(record().CurrentZMatrix());
  EXPECT_TRUE(Find<wxButton>(window, "Scan Range").IsEnabled());
}

// After a dynamics run the energy curve is named for it, and Show MD Properties plots the temperatures of its steps.
TEST_F(AppTest, ADynamicsRunNamesItsCurveAndShowsItsTemperatures) {
  Open(FixturePath("mm/butane.xyz"));
  Send(Command::Mechanics);
  wxTopLevelWindow& window = Window("Mechanics: ");
  Pump();
  EXPECT_FALSE(Find<wxButton>(window, "Show MD Properties").IsEnabled());
  user.completeDialog = [](wxDialog& dialog) { return FromWx(dialog.GetTitle()) == "Options"; };
  Click(window, "Molecular Dynamics");
  ASSERT_GT(record().NumberOfSteps(), 2);
  Pump();
  ASSERT_TRUE(Find<wxButton>(window, "Show MD Properties").IsEnabled());
  Click(window, "Show Energy Curve");
  Click(window, "Show MD Properties");
  const PropertyBook& book = workspace().propertyBook;
  ASSERT_EQ(book.PageCount(), 2);
  EXPECT_EQ(book.pages[0].item.name, "Energy Curve MD");
  EXPECT_EQ(book.pages[1].item.yLabel, "T (K)");
  EXPECT_EQ(book.pages[1].item.record.dataSets.at(0).series.at(0).y.back(), record().steps.back().temperature);
}

}  // namespace
}  // namespace osprey
