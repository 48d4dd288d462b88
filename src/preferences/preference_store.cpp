#include "preferences/preference_store.h"

#include "base/error.h"
#include "base/text.h"
#include "preferences/defaults_file.h"
#include "preferences/element_file.h"

namespace osprey {
namespace {

constexpr const char* kDefaultsName = "defaults_pref";
constexpr const char* kElementsName = "osprey_atoms_pref";

constexpr const char* kCannotSaveDefaults = "Can not save default prefs. Please let me do it!";
constexpr const char* kCannotSaveElements = "Can not save prefs. Error in file handling.";

void Write(const Path& file, const std::string& contents, const std::string& complaint) {
  try {
    MakeFolder(file.parent_path());
    WriteFileSafely(file, contents);
  } catch (const Error& error) {
    throw Error{complaint + "\n" + error.what()};
  }
}

void WarnOnError(const std::function<void()>& work) {
  try {
    work();
  } catch (const Error& error) {
    ShowMessage(error.what());
  }
}

// Nothing for a file that is missing or does not open.
std::vector<std::string> LoadTextFile(const Path& file) {
  std::vector<std::string> texts;
  TextFileReader lines;
  if (!lines.Open(file)) return texts;
  while (lines.ReadNextLine()) {
    if (lines.LineIsComplete() || !lines.Line().empty()) texts.emplace_back(lines.Line());
  }
  return texts;
}

}  // namespace

PreferenceStore::PreferenceStore(Path folder) : folder_{std::move(folder)} {
  WarnOnError([this] { LoadElementTable(); });
  WarnOnError([this] { LoadDefaults(); });
  WarnOnError([this] { set_.povrayHead = LoadTextFile(folder_ / "povray_head"); });
  WarnOnError([this] { set_.povrayTail = LoadTextFile(folder_ / "povray_tail"); });
}

void PreferenceStore::LoadElementTable() {
  const Path path = folder_ / kElementsName;
  if (!FileExists(path)) {
    Write(path, FormatElementFile(set_.elements, ElementFileLayout::BuiltIn),
          "Can not save default prefs. Please make me do it!.");
    return;
  }
  TextFileReader lines;
  if (!lines.Open(path))
    throw Error{"Can not open atoms prefs!\nPlease make it happen!\nAnd you better quit Osprey NOW!"};
  const ElementFile file = ReadElementFile(lines);
  set_.elements = file.elements;
  if (file.isOutdated) Write(path, FormatElementFile(file.elements, ElementFileLayout::Upgraded), kCannotSaveElements);
}

void PreferenceStore::LoadDefaults() {
  const Path path = folder_ / kDefaultsName;
  if (!FileExists(path)) return WriteDefaultsIfMissing();
  TextFileReader lines;
  if (!lines.Open(path)) throw Error{path.string() + " could not be opened. The default settings are used."};
  try {
    ReadDefaults(lines, set_);
  } catch (const Error& error) {
    const std::string name = ToUtf8(path.filename().string());
    if (Contains(error.what(), name)) throw;
    throw Error{Sprintf("%s: %s", ToUtf8(path.string()), error.what())};
  }
}

void PreferenceStore::SaveDefaults(const PreferenceSet& settings) {
  Write(folder_ / kDefaultsName, FormatDefaults(settings, DefaultsLayout::Saved), kCannotSaveDefaults);
  set_ = settings;
}

void PreferenceStore::WriteDefaultsIfMissing() const {
  const Path path = folder_ / kDefaultsName;
  if (FileExists(path)) return;
  WarnOnError([&] { Write(path, FormatDefaults(set_, DefaultsLayout::FirstStart), kCannotSaveDefaults); });
}

void PreferenceStore::SaveElementTable(const ElementTable& elements) const {
  Write(folder_ / kElementsName, FormatElementFile(elements, ElementFileLayout::Saved), kCannotSaveElements);
}

void PreferenceStore::SaveElementRows(std::span<const ElementFileRow> rows) const {
  Write(folder_ / kElementsName, FormatElementFile(rows), kCannotSaveElements);
}

}  // namespace osprey
