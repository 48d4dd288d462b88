// Edit > Preferences. The controls edit a draft of the settings, which Apply and Save take over.
#pragma once

#include "gui/app/app_context.h"
#include "gui/widgets/form_window.h"
#include "preferences/preference_set.h"

namespace osprey {

class AtomPrefs : public FormWindow {
 public:
  explicit AtomPrefs(AppContext& app);

  // Starts a new draft from the current settings.
  void FillSettingsDialog();

 private:
  void BuildSettingsDialog();
  void AddColourPage(Form page);
  PreferenceSet EditedSettings() const;
  void Apply();
  void Save();

  AppContext& app_;
  PreferenceSet draft_;
};

}  // namespace osprey
