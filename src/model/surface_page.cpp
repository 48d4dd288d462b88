#include "model/surface_page.h"

#include "base/characters.h"
#include "base/text.h"

namespace osprey {

const IsoDataSet* SurfacePage::ActiveSet() const {
  const int index = settings.activeSet;
  return index >= 0 && index < std::ssize(dataSets) ? dataSets[index].get() : nullptr;
}

std::string SurfacePage::PageTitle() const {
  constexpr std::size_t kLongest = 40;
  constexpr std::size_t kKeptAtEachEnd = 18;
  if (!source.title.empty()) return source.title;

  const std::string name = ToUtf8(source.file.filename().string());
  std::vector<std::size_t> characterStarts;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!ContinuesCharacter(name[i])) characterStarts.push_back(i);
  }
  if (characterStarts.size() <= kLongest) return name;
  return name.substr(0, characterStarts[kKeptAtEachEnd]) + "..." +
         name.substr(characterStarts[characterStarts.size() - kKeptAtEachEnd]);
}

}  // namespace osprey
