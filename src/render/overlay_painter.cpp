#include <algorithm>
#include <string>
#include <vector>

#include "base/interval.h"
#include "render/gl.h"
#include "render/painters.h"
#include "render/text_batch.h"

namespace osprey {
namespace {

constexpr double kLetterGap = 12;  // pixels between an axis and its letter

// Overlays are laid out in pixels from the edges of the view, so they stay in it and stay legible at any size.
class OverlayPainter {
 public:
  OverlayPainter(const Scene& scene, double pixelScale)
      : scene_{scene},
        pixelScale_{pixelScale},
        width_{static_cast<double>(scene.camera.size.width)},
        height_{static_cast<double>(scene.camera.size.height)},
        unit_{std::min(width_, height_) / 2.2},
        texts_{scene.camera.size, scene.fontColour, pixelScale} {}

  void Paint() {
    const double depth = width_ + height_;
    LoadMatrices(Matrix4::Affine(Matrix3::Diagonal({2 / width_, 2 / height_, -1 / depth}), {-1, -1, 0}),
                 Matrix4::Identity());
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    if (scene_.cornerAxes) DrawCoordSysGlyph(*scene_.cornerAxes);
    DrawAtomKey(scene_.key);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    for (int n = 0; n < std::ssize(scene_.colourBars); ++n) DrawColorScale(scene_.colourBars[n], n);
    for (const ScreenText& text : scene_.texts) {
      const Pixel place{text.x * width_, text.y * height_};
      if (text.wrapped) {
        // Clear of the axes in the top right corner.
        const double end = scene_.cornerAxes ? width_ - 2 * AxesInset(*scene_.cornerAxes) : (1 - text.x) * width_;
        const std::vector<std::string> lines = TextBatch::Wrap(text.text, end - text.x * width_);
        for (int n = 0; n < std::ssize(lines); ++n) {
          texts_.Add(lines[n], {place.x, place.y + n * TextBatch::kLineHeight}, text.colour);
        }
      } else {
        text.centred ? texts_.AddCentred(text.text, place, text.colour) : texts_.Add(text.text, place, text.colour);
      }
    }
  }

 private:
  Vector3 ToPoint(const Pixel& pixel) const { return {pixel.x, height_ - pixel.y, 0}; }

  // How far the axes' origin stands from the top and the right edge.
  double AxesInset(const Axes& axes) const { return axes.arms[0].Length() * unit_ + 2 * kLetterGap; }

  void DrawCoordSysGlyph(Axes axes) {
    const double inset = AxesInset(axes);
    axes.arms = axes.arms * unit_;
    axes.radius *= unit_;
    const Pixel origin{width_ - inset, inset};
    PaintAxes(axes, ToPoint(origin), pixelScale_);
    for (int axis = 0; axis < 3; ++axis) {
      const Vector3& arm = axes.arms[axis];
      // An arm that points at the viewer has its letter beside the origin.
      const Vector3 onScreen{arm.x, arm.y, 0};
      const Vector3 tip = onScreen + (onScreen.Length() > 1 ? onScreen : Vector3{-1, -1, 0}).WithLength(kLetterGap);
      texts_.AddCentred(axes.letters.substr(axis, 1), {origin.x + tip.x, origin.y - tip.y - 2}, scene_.fontColour);
    }
  }

  // The centre of a key entry's sphere; its symbol stands to the right.
  Pixel KeyPlace(KeyPosition position, int entry) const {
    constexpr double kRow = 40;
    constexpr double kColumn = 80;
    constexpr double kMargin = 28;              // from the near edge
    constexpr double kRightMargin = 68;         // leaves room for the symbol
    constexpr double kBottomRightMargin = 64;   // of the first entry; the others follow to the left
    constexpr double kBottomMargin = 56;        // above the bottom edge
    constexpr double kFirstRowFraction = 0.39;  // of the height, in a column at a side
    const double firstRow = kFirstRowFraction * height_;
    switch (position) {
      case KeyPosition::Left: return {kMargin, firstRow + kRow * entry};
      case KeyPosition::Top: return {kMargin + kColumn * entry, kMargin};
      case KeyPosition::Bottom: return {width_ - kBottomRightMargin - kColumn * entry, height_ - kBottomMargin};
      default: return {width_ - kRightMargin, firstRow + kRow * entry};
    }
  }

  void DrawAtomKey(const AtomKey& key) {
    constexpr double kLargestRadius = 17;
    constexpr double kSymbolGap = 6;
    ShapeBatch batch;
    for (int n = 0; n < std::ssize(key.entries); ++n) {
      const AtomKey::Entry& entry = key.entries[n];
      if (entry.size <= 0) continue;
      const Pixel centre = KeyPlace(key.position, n);
      const double radius = kLargestRadius * entry.size;
      batch.Add(ShapeFor(ShapeKind::Dome, radius * pixelScale_), ToPoint(centre), Matrix3::Identity() * radius,
                entry.colour, key.alpha);
      texts_.Add(entry.symbol, {centre.x + kLargestRadius + kSymbolGap, centre.y + TextBatch::kCapitalHeight / 2},
                 scene_.fontColour);
    }
  }

  // Bars stand side by side from the right, leaving room for the atom key.
  void DrawColorScale(const ColourBar& bar, int place) {
    constexpr double kHalfWidth = 8;
    constexpr double kSpacing = 110;
    constexpr double kRightMargin = 60;
    constexpr double kRightMarginBesideKey = 150;
    constexpr double kTextGap = 16;          // between the bar's ends and their values
    constexpr Interval kHeight{0.52, 0.82};  // fractions of the view's height, from the top
    const double x = width_ - (scene_.key.entries.empty() ? kRightMargin : kRightMarginBesideKey) - kSpacing * place;
    const double top = kHeight.min * height_;
    const double bottom = kHeight.max * height_;
    glBegin(GL_QUAD_STRIP);
    for (std::size_t k = 0; k < bar.table->size(); ++k) {
      const double y = height_ - std::lerp(bottom, top, static_cast<double>(k) / (bar.table->size() - 1));
      glColor4ubv((*bar.table)[k].data());
      glVertex2d(x - kHalfWidth, y);
      glVertex2d(x + kHalfWidth, y);
    }
    glEnd();
    texts_.AddCentred(bar.highText, {x, top - kTextGap}, scene_.fontColour);
    texts_.AddCentred(bar.lowText, {x, bottom + kTextGap}, scene_.fontColour);
  }

  const Scene& scene_;
  double pixelScale_;
  double width_;
  double height_;
  double unit_;  // pixels to an eye unit
  SavedGlState saved_;
  TextBatch texts_;
};

}  // namespace

void PaintOverlays(const Scene& scene, double pixelScale) { OverlayPainter{scene, pixelScale}.Paint(); }

}  // namespace osprey
