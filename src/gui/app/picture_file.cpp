#include "gui/app/picture_file.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/quantize.h>

#include <algorithm>
#include <map>

#include "base/error.h"
#include "base/text.h"
#include "render/picture.h"
#include "scene/scene_builder.h"

namespace osprey {
namespace {

const std::map<PictureFormat, wxBitmapType> kBitmapTypes{
    {PictureFormat::Png, wxBITMAP_TYPE_PNG},   {PictureFormat::Tiff, wxBITMAP_TYPE_TIFF},
    {PictureFormat::Jpeg, wxBITMAP_TYPE_JPEG}, {PictureFormat::Bmp, wxBITMAP_TYPE_BMP},
    {PictureFormat::Gif, wxBITMAP_TYPE_GIF},   {PictureFormat::Pcx, wxBITMAP_TYPE_PCX},
    {PictureFormat::Pnm, wxBITMAP_TYPE_PNM},   {PictureFormat::Xpm, wxBITMAP_TYPE_XPM}};

wxImage WithPalette(const wxImage& image) {
  constexpr int kGifColours = 256;
  wxImage reduced;
  wxQuantize::Quantize(image, reduced, kGifColours, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE);
  return reduced;
}

}  // namespace

wxImage DrawPicture(const OspreyMolecule& document, const PreferenceSet& preferences, const SceneOptions& options,
                    const ViewSize& viewSize) {
  const Picture picture =
      RenderPicture(BuildScene(document, preferences, options, PictureSize(viewSize)), kPictureEnlargement);
  wxImage image{picture.width, picture.height, false};
  // The toolkit says so only by an image that is not there.
  if (!image.IsOk()) {
    throw Error{Sprintf("Drawing a picture of %d x %d pixels needs more memory than the program may use.",
                        picture.width, picture.height)};
  }
  std::ranges::copy(picture.rgb, image.GetData());
  return image;
}

void WritePictureFile(wxImage image, const Path& path, PictureFormat format) {
  if (format == PictureFormat::Gif) image = WithPalette(image);
  constexpr int kBestJpegQuality = 100;
  image.SetOption(wxIMAGE_OPTION_QUALITY, kBestJpegQuality);
  wxMemoryOutputStream bytes;
  const wxLogNull reportedBelow;
  if (!image.SaveFile(bytes, kBitmapTypes.at(format))) throw Error{"Could not encode the picture " + path.string()};
  const auto* start = static_cast<const char*>(bytes.GetOutputStreamBuffer()->GetBufferStart());
  WriteFileSafely(path, {start, static_cast<std::size_t>(bytes.GetLength())});
}

}  // namespace osprey
