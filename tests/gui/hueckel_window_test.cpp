#include <wx/display.h>

#include "gui/app_fixture.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::Not;

// A job typed by hand runs as typed: its title and a keyword that no control writes reach the engine. A change of a
// control afterwards writes the job anew.
TEST_F(AppTest, HueckelRunsTheJobAsTyped) {
  Open("examples/water.xyz");
  Send(Command::Hueckel);
  wxTopLevelWindow& window = Window("Hueckel");
  auto Shown = [](wxWindow& in, const std::string& name) { return FromWx(Find<wxTextCtrl>(in, name).GetValue()); };
  Choose(window, "Systemtype:", "molecular");
  EXPECT_THAT(Shown(window, "Input"), HasSubstr("electrons\n8\n"));
  const std::string typed =
      "CO typed by hand\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 O 0 0 1.13\nelectrons\n10\n"
      "charge iteration\nvary\n1-2\ntoler\n0.0001\n"
      "param\n2\nC 0 -11.9 -21.4 0 -9.9 -11.4 0 0 0\nO 0 -14 -32.3 0 -12 -14.8 0 0 0\nend_charge\n";
  Type(window, "Input", typed);
  EXPECT_EQ(Shown(window, "Input"), typed);
  Click(window, "Calc");
  const std::string report = Shown(window, "Output");
  EXPECT_THAT(report, HasSubstr("#JOB_TITLE: CO typed by hand\n"));
  EXPECT_THAT(report, HasSubstr("Charge Iteration"));
  EXPECT_THAT(report, HasSubstr("#Fermi_Energy:"));

  Type(window, "No. Overlaps in each direction:", "9");
  EXPECT_THAT(Shown(window, "Input"), Not(HasSubstr("charge iteration")));
}

// On a 1280 x 800 screen the window lies whole within the display with room for the title bar that a window manager
// puts above it, so that its buttons are not pushed below the edge.
TEST_F(AppTest, HueckelWindowFitsTheScreenWithItsFrame) {
  Open("examples/water.xyz");
  Send(Command::Hueckel);
  Pump();
  const wxRect display = wxDisplay{}.GetClientArea();
  ASSERT_LE(display.height, 800) << "run under a screen of 1280 x 800";
  const wxRect window = Window("Hueckel").GetScreenRect();
  EXPECT_TRUE(display.Contains(window)) << window.x << "," << window.y << " " << window.width << "x" << window.height;
  EXPECT_GE(display.GetBottom() - window.GetBottom(), 40);
  Click(Window("Hueckel"), "Close");
}

}  // namespace
}  // namespace osprey
