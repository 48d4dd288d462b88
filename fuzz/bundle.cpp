#include "fuzz/bundle.h"

#include "base/text.h"

namespace osprey {
namespace {

bool IsUsableName(std::string_view name) {
  constexpr std::size_t kLongestName = 80;
  return !name.empty() && name.size() <= kLongestName && !name.starts_with('/') && !Contains(name, "..") &&
         name.find('\0') == name.npos;
}

}  // namespace

std::vector<BundledFile> SplitBundle(std::string_view bundle) {
  constexpr std::size_t kMostFiles = 24;
  std::vector<BundledFile> files;
  for (std::string_view rest = After(bundle, "==> "); !rest.empty() && files.size() < kMostFiles;) {
    const std::string_view heading = Before(Before(rest, "\n"), " <==");
    rest = After(rest, "\n");
    const BundledFile file{Before(heading, " "), After(heading, " "), Before(rest, "\n==> ")};
    if (IsUsableName(file.name)) files.push_back(file);
    rest = After(rest, "\n==> ");
  }
  return files;
}

}  // namespace osprey
