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

// Until a system type is chosen the window writes no job: the box is empty, and Calc says what to do rather than run
// a job that the window does not show.
TEST_F(AppTest, HueckelRunsNoJobBeforeASystemTypeIsChosen) {
  Open("examples/water.xyz");
  Send(Command::Hueckel);
  wxTopLevelWindow& window = Window("Hueckel");
  auto Shown = [&](const std::string& name) { return FromWx(Find<wxTextCtrl>(window, name).GetValue()); };
  EXPECT_EQ(Shown("Input"), "");
  Click(window, "Calc");
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_THAT(user.messages[0], HasSubstr("choose the \"Systemtype:\""));
  EXPECT_EQ(Shown("Output"), "");
  Choose(window, "Systemtype:", "molecular");
  EXPECT_THAT(Shown("Input"), HasSubstr("electrons\n8\n"));
  Type(window, "Input", "");
  Click(window, "Calc");
  ASSERT_EQ(user.messages.size(), 2u);
  EXPECT_THAT(user.messages[1], HasSubstr("The job is empty"));
}

// A 3-D lattice: Band opens the path and the DOS box, DOS the COOP box. Without Band the written job has no k points,
// and Calc says which fields give them instead of running a job that computes nothing; k points typed into the job
// run. A number of k points that writes no job is told at Calc, not at every key.
TEST_F(AppTest, HueckelLatticeNeedsKPoints) {
  Open("examples/rock_salt.cif");
  Send(Command::Hueckel);
  wxTopLevelWindow& window = Window("Hueckel");
  auto Enabled = [&](const std::string& name) { return Find<wxWindow>(window, name).IsEnabled(); };
  auto Shown = [&](const std::string& name) { return FromWx(Find<wxTextCtrl>(window, name).GetValue()); };
  Choose(window, "Systemtype:", "lattice");
  Choose(window, "Latticedimensions:", "3");
  EXPECT_TRUE(Enabled("Band"));
  EXPECT_TRUE(Enabled("No. of k-points:"));
  EXPECT_FALSE(Enabled("DOS"));
  EXPECT_FALSE(Enabled("1->"));
  EXPECT_FALSE(Enabled("Geom.Def.:"));

  Click(window, "Calc");
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_THAT(user.messages[0], HasSubstr("\"Band\""));
  EXPECT_THAT(user.messages[0], HasSubstr("\"Points in rec. Space:\""));
  EXPECT_EQ(Shown("Output"), "");

  Tick(window, "Band");
  EXPECT_TRUE(Enabled("DOS"));
  EXPECT_FALSE(Enabled("COOP"));
  Tick(window, "DOS");
  EXPECT_TRUE(Enabled("COOP"));
  Type(window, "No. Overlaps in each direction:", "2");
  Choose(window, "1->", "Gamma -> X");
  EXPECT_TRUE(Enabled("2->"));
  // The 1 of 10 or 100 on its way is no error until Calc is pressed.
  Type(window, "No. of k-points:", "1");
  EXPECT_EQ(user.messages.size(), 1u) << user.messages.back();
  Click(window, "Calc");
  ASSERT_EQ(user.messages.size(), 2u);
  EXPECT_THAT(user.messages[1], HasSubstr("at least 2 k points, not 1"));
  EXPECT_EQ(Shown("Output"), "");
  Type(window, "No. of k-points:", "3");
  Click(window, "Calc");
  EXPECT_EQ(user.messages.size(), 2u) << user.messages.back();
  EXPECT_THAT(Shown("Output"), HasSubstr("Kpoint: 3 (0.5000 0.0000 0.0000)"));
  EXPECT_THAT(Shown("Output"), HasSubstr("#Fermi_Energy:"));

  Tick(window, "Band", false);
  EXPECT_FALSE(Enabled("DOS"));
  std::string typed = Shown("Input");
  const std::size_t none = typed.find("k points\n; the number\n0\n");
  ASSERT_NE(none, std::string::npos);
  typed.replace(none, typed.size() - none, "k points\n; the number\n1\n0 0 0 1\n");
  Type(window, "Input", typed);
  Click(window, "Calc");
  EXPECT_EQ(user.messages.size(), 2u) << user.messages.back();
  EXPECT_THAT(Shown("Output"), HasSubstr("Kpoint: 1 (0.0000 0.0000 0.0000)"));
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
