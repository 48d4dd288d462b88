#include "gui/preferences/preference_commands.h"

#include "gui/app/features.h"
#include "gui/preferences/element_dialog.h"
#include "gui/preferences/settings_window.h"

namespace osprey {
namespace {

// The main window owns the one window of each kind.
template <class Window>
Window& FindOrMake(AppContext& app) {
  for (wxWindow* child : app.window()->GetChildren()) {
    if (auto* window = dynamic_cast<Window*>(child)) return *window;
  }
  return *new Window{app};
}

void OnPreferences(AppContext& app) {
  auto& window = FindOrMake<AtomPrefs>(app);
  window.FillSettingsDialog();
  window.Present();
}

void OnAtomPreferences(AppContext& app) { FindOrMake<AtomPrefDial>(app).Present(); }

void OnBackgroundColour(AppContext& app) {
  Colour& background = app.workspace().Background(app.workspace().currentView());
  const ColourRequest request{.title = "Choose the background colour", .start = background, .customSlot = 8};
  background = AskColour(app.window(), request).value_or(background);
}

}  // namespace

void RegisterPreferenceCommands(Features& features) {
  features.commands.Add({Command::Preferences, OnPreferences});
  features.commands.Add({Command::AtomPreferences, OnAtomPreferences});
  features.commands.Add({Command::BackgroundColour, OnBackgroundColour});
}

}  // namespace osprey
