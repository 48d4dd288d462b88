// The bitmap formats in which the view can be saved, and the size of such a picture.
#pragma once

#include <array>
#include <string_view>

#include "scene/camera.h"
#include "workspace/command.h"

namespace osprey {

enum class PictureFormat { Png, Tiff, Jpeg, Bmp, Gif, Pcx, Pnm, Xpm };

struct PictureFormatInfo {
  PictureFormat format;
  Command command;
  std::string_view extension;
  std::string_view scriptWord;  // after "save"
};

inline constexpr std::array<PictureFormatInfo, 8> kPictureFormats{{
    {PictureFormat::Png, Command::PicturePng, "png", "png"},
    {PictureFormat::Tiff, Command::PictureTiff, "tif", "tif"},
    {PictureFormat::Jpeg, Command::PictureJpeg, "jpg", "jpeg"},
    {PictureFormat::Bmp, Command::PictureBmp, "bmp", "BMP"},
    {PictureFormat::Gif, Command::PictureGif, "gif", "gif"},
    {PictureFormat::Pcx, Command::PicturePcx, "pcx", "pcx"},
    {PictureFormat::Pnm, Command::PicturePnm, "pnm", "pnm"},
    {PictureFormat::Xpm, Command::PictureXpm, "xpm", "xpm"},
}};

inline constexpr ViewSize kDefaultViewSize{800, 600};
// A saved picture is this many times wider and higher than PictureSize.
inline constexpr int kPictureEnlargement = 4;

// The view's size rounded down to multiples of 4, then shrunk in proportion to at most 2600.
ViewSize PictureSize(const ViewSize& view);

}  // namespace osprey
