#include "plot/plot_surface.h"

#include <string_view>

#include "base/characters.h"

namespace osprey {

double EstimateTextWidth(const std::string& text, double size) {
  double ems = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (ContinuesCharacter(c)) continue;
    if (std::string_view{" .,:;|()iljtfr"}.find(c) != std::string_view::npos) {
      ems += 0.35;
    } else if (std::string_view{"MWmw@%"}.find(c) != std::string_view::npos) {
      ems += 1;
    } else {
      ems += byte > 127 || (c >= 'A' && c <= 'Z') ? 0.78 : 0.6;
    }
  }
  return ems * size;
}

}  // namespace osprey
