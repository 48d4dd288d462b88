#include "preferences/preference_set.h"

#include <algorithm>

#include "base/typed_numbers.h"
#include "base/text.h"

namespace osprey {

std::string WindowGeometry::Text() const { return fullscreen ? "Fullscreen" : Sprintf("%dx%d", width, height); }

std::optional<WindowGeometry> WindowGeometry::Parse(std::string_view text) {
  const std::string_view first = Trim(Before(text, "x"));
  if (first == "Fullscreen") return WindowGeometry{.fullscreen = true};
  const std::optional<int> width = ReadTypedInteger(first);
  const std::optional<int> height = Contains(text, "x") ? ReadTypedInteger(After(text, "x")) : WindowGeometry{}.height;
  if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  return WindowGeometry{.width = *width, .height = *height};
}

std::optional<std::string> PreferenceSet::FindPath(PathKind kind) const {
  const auto entry = paths.find(kind);
  if (entry == paths.end() || IsBlank(entry->second)) return std::nullopt;
  return entry->second;
}

std::string PreferenceSet::GetPathOfKind(PathKind kind) const { return FindPath(kind).value_or("."); }

Colour PreferenceSet::GetFontColour(const Colour& background) const {
  return usefontcolor ? fontcolor : Colour{1 - background.red, 1 - background.green, 1 - background.blue};
}

const PrintFont& PreferenceSet::GetPrintFont() const {
  return kPrintFonts[std::clamp<int>(print_fonttype, 0, kPrintFonts.size() - 1)];
}

}  // namespace osprey
