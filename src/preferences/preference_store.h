// The program's one preference set, and the folder in which it is kept (~/.wxosprey/prefs).
#pragma once

#include "base/files.h"
#include "preferences/element_file.h"
#include "preferences/preference_set.h"

namespace osprey {

class PreferenceStore {
 public:
  // Reads the settings, the element table and the POV-Ray texts. The folder and the two main files are made when they
  // are missing. Never throws: what cannot be read or written is reported with ShowMessage, and the defaults stand in.
  explicit PreferenceStore(Path folder);

  const Path& folder() const { return folder_; }
  PreferenceSet& GetSet() { return set_; }
  const PreferenceSet& GetSet() const { return set_; }

  // Writes `settings` to "defaults_pref" and then makes them the current ones. Throws, changing nothing, on failure.
  void SaveDefaults(const PreferenceSet& settings);
  // Writes the current settings unless the file exists. Failure is reported with ShowMessage.
  void WriteDefaultsIfMissing() const;
  // Writes the table that the next start will read; the current one stays. Throws on failure.
  void SaveElementTable(const ElementTable& elements) const;
  // The same with the texts of the element dialog as they stand.
  void SaveElementRows(std::span<const ElementFileRow> rows) const;

 private:
  void LoadElementTable();
  void LoadDefaults();

  Path folder_;
  PreferenceSet set_;
};

}  // namespace osprey
