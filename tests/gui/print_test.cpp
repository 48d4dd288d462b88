#include "app_fixture.h"

namespace osprey {
namespace {

using testing::StartsWith;

TEST_F(AppTest, PrintWritesEachQualityAndCancelWritesNothing) {
  Open("examples/rutile.cif");
  const std::pair<const char*, const char*> qualities[] = {
      {"B&W EPS", "%!PS-Adobe-2.0 EPSF-1.2"}, {"Low EPS", "%!PS"}, {"High EPS", "%!PS"}, {"FIG", "#FIG 3.2"}};
  for (const auto& [quality, start] : qualities) {
    user.completeDialog = [quality](wxDialog& dialog) {
      Tick(dialog, "Perspective");
      return Choose(dialog, "Quality", quality), true;
    };
    const Path path = home / (std::string{quality} + ".out");
    user.paths = {path};
    Send(Command::Print);
    ASSERT_FALSE(user.fileRequests.empty()) << testing::PrintToString(user.messages);
    EXPECT_EQ(user.fileRequests.back().title, "Print Molecule to File");
    EXPECT_EQ(user.fileRequests.back().wildcard, std::string{quality} == "FIG" ? "*.fig" : "*.eps");
    EXPECT_THAT(ReadWholeFile(path), StartsWith(start)) << quality;
  }

  user.completeDialog = [](wxDialog&) { return false; };
  user.paths = {home / "options.eps"};
  Send(Command::Print);
  EXPECT_FALSE(FileExists(home / "options.eps"));
  user.completeDialog = [](wxDialog&) { return true; };
  user.paths = {};
  Send(Command::Print);
  EXPECT_TRUE(user.messages.empty());
}

// Enter on a focused check box prints, as the default button does, and leaves the box as it was.
TEST_F(AppTest, EnterInThePrintOptionsPrintsWithoutTickingTheFocusedBox) {
  Open("examples/rutile.cif");
  bool ticked = true;
  int pressed = wxID_NONE;
  user.completeDialog = [&](wxDialog& dialog) {
    auto& box = Find<wxCheckBox>(dialog, "Perspective");
    const bool before = box.GetValue();
    box.SetFocus();
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { pressed = event.GetId(); });
    wxKeyEvent enter{wxEVT_CHAR_HOOK};
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(&box);
    box.ProcessWindowEvent(enter);
    ticked = box.GetValue() != before;
    return false;
  };
  Send(Command::Print);
  EXPECT_EQ(pressed, wxID_OK);
  EXPECT_FALSE(ticked);
}

}  // namespace
}  // namespace osprey
