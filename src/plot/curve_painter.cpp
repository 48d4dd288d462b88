#include "plot/curve_painter.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"

namespace osprey {
namespace {

constexpr double kRadiusPerWeight = 10;  // in line widths
constexpr double kCapitalHeight = 0.72;  // in font sizes
constexpr double kLoneSampleRadius = 2;  // in line widths

class CurvePainter {
 public:
  CurvePainter(PlotSurface& surface, const PlotCurve& curve, const PlotLayout& layout)
      : surface_{surface}, curve_{curve}, layout_{layout} {
    points_.resize(std::min(curve.x.size(), curve.y.size()));
    for (std::size_t i = 0; i < points_.size(); ++i) points_[i] = Pixel(curve.x[i], curve.y[i]);
  }

  void DrawLine() const {
    std::size_t first = 0;
    for (const std::size_t next : curve_.breaks) {
      if (next <= first || next >= points_.size()) continue;
      DrawClipped(std::span{points_}.subspan(first, next - first));
      first = next;
    }
    DrawClipped(std::span{points_}.subspan(first));
  }

  void DrawFill() const {
    if (points_.size() < 2) return;
    const auto onBaseline = [&](std::size_t i) {
      return curve_.integralAlongX ? Pixel(curve_.x[i], 0) : Pixel(0, curve_.y[i]);
    };
    std::vector<PlotPoint> outline = points_;
    outline.push_back(onBaseline(points_.size() - 1));
    outline.push_back(onBaseline(0));
    FillClipped(outline, curve_.colour);
  }

  // A disc on every sample, and between two samples a strip that tapers from one disc to the other.
  void DrawFatBand() const {
    for (std::size_t i = 0; i < points_.size(); ++i) {
      if (IsFat(i)) DrawDisc(points_[i], Radius(i));
      if (i == 0 || BeginsRun(i) || !(IsFat(i) || IsFat(i - 1))) continue;
      const PlotPoint& a = points_[i - 1];
      const PlotPoint& b = points_[i];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (length == 0) continue;
      const auto beside = [&](const PlotPoint& point, double distance) {
        return PlotPoint{point.x - (b.y - a.y) / length * distance, point.y + (b.x - a.x) / length * distance};
      };
      const PlotPoint strip[] = {beside(a, Radius(i - 1)), beside(b, Radius(i)), beside(b, -Radius(i)),
                                 beside(a, -Radius(i - 1))};
      FillClipped(strip, curve_.weightColour);
    }
  }

  // A segment takes the colour of the sample that ends it.
  void DrawWeightColours(const Interval& range) const {
    for (std::size_t i = 1; i < points_.size(); ++i) {
      const auto segment = ClipCurveSegment(points_[i - 1], points_[i], layout_.area());
      if (!segment || BeginsRun(i)) continue;
      const PlotPoint ends[] = {segment->first, segment->second};
      surface_.DrawLines(ends, {PaletteColour((Weight(i) - range.min) / range.Length()), 2 * LineWidth()});
    }
  }

  void DrawIntegral() const {
    std::vector<PlotPoint> points(std::min(points_.size(), curve_.integral.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double integral = curve_.integral[i];
      points[i] = curve_.integralAlongX
                      ? layout_.DataToPixel(curve_.x[i] + curve_.xShift, integral, curve_.xAxis, PlotAxisId::Y2)
                      : layout_.DataToPixel(integral, curve_.y[i] + curve_.yShift, PlotAxisId::X2, curve_.yAxis);
    }
    DrawClipped(points);
  }

  // Upright texts to the right of their samples, reaching up from them but not out of the frame. Where two would
  // overlap, the label of the higher sample stays, so that the strong lines of a pattern keep their names; a sample
  // that lies on the baseline, like a reflection that the structure extinguishes, draws no line to name.
  void DrawPointLabels() const {
    const PlotRectangle& area = layout_.area();
    const double size = layout_.style().TickTextSize();
    const double gap = 0.25 * size;
    std::vector<std::size_t> labelled;
    for (std::size_t i = 0; i < std::min(points_.size(), curve_.pointLabels.size()); ++i) {
      const PlotPoint base = Pixel(curve_.x[i], 0);
      const bool seen = std::hypot(points_[i].x - base.x, points_[i].y - base.y) >= 1;
      if (!curve_.pointLabels[i].empty() && seen && area.Contains(points_[i])) labelled.push_back(i);
    }
    std::ranges::stable_sort(labelled, {}, [&](std::size_t i) { return points_[i].y; });
    std::vector<double> taken;
    for (const std::size_t i : labelled) {
      const PlotPoint& point = points_[i];
      const std::string& text = curve_.pointLabels[i];
      const double lowest = area.y.min + EstimateTextWidth(text, size) + gap;
      const double right = point.x + kCapitalHeight * size + gap;
      const PlotPoint at{right > area.x.max ? point.x - gap : right, std::max(point.y - gap, lowest)};
      if (std::ranges::any_of(taken, [&](double x) { return std::abs(x - at.x) < size; })) continue;
      taken.push_back(at.x);
      surface_.DrawText({text, at, size, TextAnchor::Start, TextDirection::Up});
    }
  }

 private:
  PlotPoint Pixel(double x, double y) const {
    return layout_.DataToPixel(x + curve_.xShift, y + curve_.yShift, curve_.xAxis, curve_.yAxis);
  }
  double LineWidth() const { return layout_.style().lineWidth; }
  double Weight(std::size_t i) const { return i < curve_.weight.size() ? curve_.weight[i] : 0; }
  double Radius(std::size_t i) const { return std::max(0.0, Weight(i)) * kRadiusPerWeight * LineWidth(); }
  bool IsFat(std::size_t i) const { return Radius(i) >= LineWidth(); }
  bool BeginsRun(std::size_t i) const { return std::ranges::find(curve_.breaks, i) != curve_.breaks.end(); }

  // A run of one sample, such as the energy of a run of one step, has no line and is shown as a dot.
  void DrawClipped(std::span<const PlotPoint> points) const {
    if (points.size() == 1 && layout_.area().Contains(points[0]))
      return surface_.FillCircle(points[0], kLoneSampleRadius * LineWidth(), curve_.colour);
    const PlotPen pen{curve_.colour, LineWidth(), curve_.dashed};
    for (const auto& run : ClipPolyline(points, layout_.area())) surface_.DrawLines(run, pen);
  }

  void FillClipped(std::span<const PlotPoint> corners, const Colour& colour) const {
    const std::vector<PlotPoint> clipped = ClipPolygon(corners, layout_.area());
    if (clipped.size() >= 3) surface_.FillPolygon(clipped, colour);
  }

  void DrawDisc(const PlotPoint& centre, double radius) const {
    const PlotRectangle& area = layout_.area();
    if (area.Contains({centre.x - radius, centre.y - radius}) &&
        area.Contains({centre.x + radius, centre.y + radius})) {
      surface_.FillCircle(centre, radius, curve_.weightColour);
      return;
    }
    std::array<PlotPoint, 24> rim;
    for (std::size_t i = 0; i < rim.size(); ++i) {
      const double angle = 2 * kPi * static_cast<double>(i) / rim.size();
      rim[i] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }
    FillClipped(rim, curve_.weightColour);
  }

  PlotSurface& surface_;
  const PlotCurve& curve_;
  const PlotLayout& layout_;
  std::vector<PlotPoint> points_;
};

}  // namespace

void DrawCurve(PlotSurface& surface, const PlotCurve& curve, const PlotLayout& layout, const Interval& weightRange) {
  surface.BeginCurve(curve);
  const CurvePainter painter{surface, curve, layout};
  if (curve.fill) painter.DrawFill();
  if (curve.style == CurveStyle::WeightColours) {
    painter.DrawWeightColours(weightRange);
  } else {
    painter.DrawLine();
  }
  if (curve.style == CurveStyle::FatBand) painter.DrawFatBand();
  if (curve.showIntegral) painter.DrawIntegral();
  painter.DrawPointLabels();
}

}  // namespace osprey
