#include "gui/widgets/prompts.h"

#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/display.h>

#include <chrono>
#include <thread>

#include "support/test_support.h"

namespace osprey {
namespace {

TEST(Prompts, TheChosenFileTypeGivesItsExtensionUnlessTheUserTypedOne) {
  const FileRequest request{.wildcard = "Osprey files (*.osp)|*.osp|Osprey XML files (*.xml)|*.xml",
                            .suggestion = "rutile.osp"};
  const struct {
    const char* typed;
    int type;
    const char* saved;
  } cases[] = {{"/a/rutile.osp", 1, "/a/rutile.xml"},
               {"si", 1, "si.xml"},
               {"si", 0, "si.osp"},
               {"rutile.osp", 0, "rutile.osp"},
               {"si.xml", 0, "si.xml"},
               {"si.in.cif", 1, "si.in.cif"},
               {"si.OSP", 1, "si.xml"},
               {"rutile.osp", 2, "rutile.osp"}};
  for (const auto& c : cases) EXPECT_EQ(WithExtensionOfType(c.typed, request, c.type), Path{c.saved}) << c.typed;
  for (const char* single : {"*", "Pictures (*.png)|*.png", "Pictures (*.png;*.jpg)|*.png;*.jpg|All|*"})
    EXPECT_EQ(WithExtensionOfType("a", {.wildcard = single}, 0), Path{"a"}) << single;
}

// GTK's file box makes itself 1096 x 822 as it appears, more than a screen of 800 lines holds.
TEST(Prompts, ABoxTooLargeForTheDisplayIsMadeToFitOnceShown) {
  const wxRect area = wxDisplay{}.GetClientArea();
  wxFileDialog dialog{nullptr, "Open"};
  GtkWindow* window = GTK_WINDOW(dialog.GetHandle());
  FitOnDisplayWhenShown(dialog, nullptr);
  dialog.Show();
  for (int turn = 0; turn < 10; ++turn) {
    gdk_display_sync(gdk_display_get_default());
    wxTheApp->ProcessPendingEvents();
    while (gtk_events_pending()) gtk_main_iteration();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  EXPECT_GT(width, 0);
  EXPECT_LE(height, 0.9 * area.height);
  dialog.Hide();
}

}  // namespace
}  // namespace osprey
