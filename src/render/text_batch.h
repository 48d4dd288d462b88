// Texts in GLUT's Times Roman 24, drawn from a texture: thousands take one call, and they grow with a picture.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/colour.h"
#include "render/gl.h"
#include "scene/camera.h"

namespace osprey {

// Draws its texts when it is destroyed, and while they are added whenever some thousands of glyphs are waiting, so
// that the labels of millions of atoms take no more memory than a few thousand; the depth test is used as it is then.
// Characters beyond Latin-1 are left out.
class TextBatch {
 public:
  static constexpr double kCapitalHeight = 17;  // pixels

  // Glyphs have a thin rim that contrasts with the font colour, so that they can be read on any atom.
  // In a picture `pixelScale` times the size of the view, the glyphs come from a finer image with smooth edges.
  TextBatch(const ViewSize& size, const Colour& fontColour, double pixelScale = 1)
      : size_{size},
        textsAreLight_{0.3 * fontColour.red + 0.6 * fontColour.green + 0.1 * fontColour.blue >= 0.45},
        pixelScale_{static_cast<int>(pixelScale)} {}
  ~TextBatch();
  TextBatch(const TextBatch&) = delete;
  TextBatch& operator=(const TextBatch&) = delete;

  // `start` is where the baseline begins; `depth` runs from -1 at the near clipping plane to 1 at the far one.
  void Add(std::string_view text, const Pixel& start, const Colour& colour, double depth = 0);
  void AddCentred(std::string_view text, const Pixel& centre, const Colour& colour, double depth = 0);

  // In pixels of the view.
  static double Width(std::string_view text);
  static constexpr double kLineHeight = 28;
  // The text broken at blanks into lines no wider than `width`; a word that is wider stands on a line of its own.
  static std::vector<std::string> Wrap(std::string_view text, double width);

 private:
  struct Vertex {
    std::array<float, 2> inTexture;
    std::array<unsigned char, 4> colour;
    std::array<float, 3> position;
  };

  void Draw();

  ViewSize size_;
  bool textsAreLight_;
  int pixelScale_;
  std::vector<Vertex> vertices_;
  std::optional<Texture> atlas_;  // made at the first draw
};

}  // namespace osprey
