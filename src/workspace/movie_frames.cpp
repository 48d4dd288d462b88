#include "workspace/movie_frames.h"

#include <algorithm>

#include "base/text.h"

namespace osprey {
namespace {

struct MovieChoice {
  const char* text;
  std::optional<PictureFormat> format;
};

constexpr std::array<MovieChoice, 6> kChoices{{{"Make Movie", std::nullopt},
                                               {"as BMP", PictureFormat::Bmp},
                                               {"as JPEG", PictureFormat::Jpeg},
                                               {"as PNG", PictureFormat::Png},
                                               {"as PPM", PictureFormat::Pnm},
                                               {"as PCX", PictureFormat::Pcx}}};

}  // namespace

std::vector<std::string> MovieChoices() {
  std::vector<std::string> texts;
  for (const MovieChoice& choice : kChoices) texts.emplace_back(choice.text);
  return texts;
}

std::optional<PictureFormat> MovieFormatForChoice(int selection) { return kChoices.at(selection).format; }

Path MovieFrameName(int number, PictureFormat format) {
  const auto info = std::ranges::find(kPictureFormats, format, &PictureFormatInfo::format);
  return Sprintf("mstep_movie.%d.%s", number, info->extension);
}

}  // namespace osprey
