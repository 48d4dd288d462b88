#include "picture/picture_writer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "base/text.h"
#include "base/version.h"
#include "picture/eps_prologue.h"
#include "plot/postscript_text.h"

namespace osprey {
namespace {

constexpr double kPageWidth = 573;  // points
constexpr double kPageHeight = 792;
constexpr double kCharacterWidth = 0.6 * 24;  // of a label, in written units a font unit
constexpr double kLabelHeight = 24;
constexpr double kAxisLength = 100;  // written units
constexpr double kAxisFontSize = 1.5;
constexpr double kLegendFontSize = 1.2;
constexpr int kFirstUserColour = 32;
constexpr double kFigUnits = 400;  // an angstrom

double Grey(const Colour& c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }
double ShadeFactor(double lightAngle) { return std::max(0.0, 1 - lightAngle / 160); }
// FIG colours are whole bytes, cut rather than rounded.
int FigByte(double channel) { return static_cast<int>(std::trunc(255 * std::clamp(channel, 0.0, 1.0))); }
int FigRgb(const Colour& c) { return FigByte(c.red) << 16 | FigByte(c.green) << 8 | FigByte(c.blue); }

int CharacterCount(const std::string& text) {
  return static_cast<int>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const PostScriptRun& run : SplitIntoPostScriptRuns(text)) escaped += run.escaped;
  return escaped;
}

class Writer {
 public:
  Writer(const VectorPicture& picture, PictureQuality quality) : picture_{picture}, quality_{quality} {
    scale_ = std::min(kPageHeight / (picture.FrameMaxY() - picture.FrameMinY()),
                      kPageWidth / (picture.extentMaxX - picture.extentMinX + 100)) /
             30;
    originX_ = 100.1 - 1.5 * picture.FrameMinX();
    originY_ = 0 - 1.5 * picture.FrameMinY();
    keyX_ = picture.extentMaxX + 3.3;
    axisX_ = picture.extentMaxX + 1.2;
    PlaceFig();
    // The elements take the user colours 32, 33, ... by their number, so that a key ball of an element's colour
    // names that element's colour; other colours follow them.
    for (std::size_t e = 0; e < picture.elementColours.size(); ++e)
      figColours_.try_emplace(FigRgb(picture.elementColours[e].colour), kFirstUserColour + static_cast<int>(e));
    nextFigColour_ = kFirstUserColour + static_cast<int>(picture.elementColours.size());
  }

  std::string Write(const std::string& title) {
    for (const std::size_t n : DrawOrder(picture_.primitives)) Draw(picture_.primitives[n]);
    if (!Fig()) body_ += "ST\n";
    if (picture_.axes) AxisBlock(*picture_.axes);
    for (std::size_t n = 0; n < picture_.legends.size(); ++n) Legend(picture_.legends[n], static_cast<int>(n));
    if (!picture_.key.empty()) Key();
    return Fig() ? FigFile(title) : EpsFile(title);
  }

 private:
  bool Fig() const { return quality_ == PictureQuality::Fig; }
  bool Mono() const { return quality_ == PictureQuality::BwEps || quality_ == PictureQuality::Fig; }

  // Extents are kept in points from the origin, as the page shows them.
  void Widen(double writtenX, double writtenY) {
    drawn_ = true;
    minX_ = std::min(minX_, scale_ * writtenX), maxX_ = std::max(maxX_, scale_ * writtenX);
    minY_ = std::min(minY_, scale_ * writtenY), maxY_ = std::max(maxY_, scale_ * writtenY);
  }
  void WidenBox(const Box& box) {
    Widen(100 * box.min.x, 100 * box.min.y);
    Widen(100 * box.max.x, 100 * box.max.y);
  }

  // FIG's y axis points down: y is mirrored, and everything is moved so that no coordinate is negative.
  void PlaceFig() {
    double minX = 0, maxY = 0;
    bool any = false;
    const auto take = [&](double x, double y) {
      minX = any ? std::min(minX, x) : x, maxY = any ? std::max(maxY, y) : y;
      any = true;
    };
    for (const auto& primitive : picture_.primitives) {
      take(primitive.box.min.x, primitive.box.max.y);
      if (const auto* label = std::get_if<LabelShape>(&primitive.shape))
        take(label->x, label->y + kLabelHeight * label->size / 100);
    }
    take(axisX_ - 1, picture_.extentMinY + 3);
    take(keyX_ - 1, picture_.extentMaxY + 1);
    figShiftX_ = std::max(0L, -static_cast<long>(std::trunc(kFigUnits * minX) + 1000));
    figShiftY_ = std::max(0L, -static_cast<long>(2000 - std::trunc(kFigUnits * maxY)));
  }
  long FigX(double x) const { return static_cast<long>(std::trunc(kFigUnits * x)) + 1000 + figShiftX_; }
  long FigY(double y) const { return 2000 - static_cast<long>(std::trunc(kFigUnits * y)) + figShiftY_; }
  std::string FigPoint(const Vector3& p) const { return Sprintf("%d %d", FigX(p.x), FigY(p.y)); }

  int FigColour(const Colour& colour) {
    const auto [entry, added] = figColours_.try_emplace(FigRgb(colour), nextFigColour_);
    if (added) ++nextFigColour_;
    return entry->second;
  }

  std::string ColourOperands(const std::optional<Colour>& colour, const Colour& otherwise) const {
    if (Mono()) return "0. 0. 0.";
    const Colour c = colour.value_or(otherwise);
    return Sprintf("%.3f %.3f %.3f", c.red, c.green, c.blue);
  }

  void Draw(const Primitive& p) {
    std::visit([&](const auto& shape) { Shape(p, static_cast<int>(p.kind), shape); }, p.shape);
  }

  void Shape(const Primitive& /*p*/, int /*kind*/, const LabelShape& label) {
    Text(label.x, label.y, label.size, label.text, label.colour.value_or(picture_.fontColour));
  }

  void Shape(const Primitive& p, int kind, const TriangleShape& face) {
    const auto& c = face.corners;
    if (Fig()) {
      body_ += "2 1 0 1 0 7 50 0 -1 0.000 0 0 -1 0 0 4\n" + FigPoint(c[0]) + " " + FigPoint(c[2]) + " " +
               FigPoint(c[1]) + " " + FigPoint(c[0]) + "\n";
      return;
    }
    for (const int n : {0, 2, 1}) body_ += Sprintf("%.2f %.2f ", 100 * c[n].x, 100 * c[n].y);
    WidenBox(p.box);
    const double g = ShadeFactor(face.lightAngle);
    if (quality_ == PictureQuality::BwEps) {
      const bool filled = picture_.options.fillIso || p.kind == PrimitiveKind::TubeEndFirst ||
                          p.kind == PrimitiveKind::TubeEndSecond;
      body_ += Sprintf(filled ? "%.3f PT1BF\n" : "%.3f PT1B\n", g);
      return;
    }
    const char* name = kind == 38 ? "B%dc1" : kind == 39 ? "B%dc2" : kind == 32 ? "F%dc1" : kind == -32 ? "F%dc2" : "C%dc";
    body_ += Sprintf("%.2f ", g) + Sprintf(name, p.colourIndex) + " PA1F\n";
  }

  void Shape(const Primitive& p, int kind, const QuadShape& face) {
    const auto& c = face.corners;
    if (Fig()) {
      body_ += "2 1 0 1 0 7 50 0 -1 0.000 0 0 -1 0 0 5\n" + FigPoint(c[0]) + " " + FigPoint(c[1]) + "\n" +
               FigPoint(c[2]) + " " + FigPoint(c[3]) + "\n" + FigPoint(c[0]) + "\n";
      return;
    }
    for (const Vector3& corner : c) body_ += Sprintf("%.2f %.2f ", 100 * corner.x, 100 * corner.y);
    WidenBox(p.box);
    if (p.kind == PrimitiveKind::SliceCell) {
      const Colour colour = face.colour.value_or(Colour{});
      body_ += quality_ == PictureQuality::BwEps
                   ? Sprintf("%.3f PT2BF\n", Grey(colour))
                   : Sprintf("1.0 %.2f %.2f %.2f PA2F\n", colour.red, colour.green, colour.blue);
      return;
    }
    const double g = ShadeFactor(face.lightAngle);
    const bool fill = picture_.options.fillIso;
    if (quality_ == PictureQuality::BwEps) {
      const bool ownFace = p.kind == PrimitiveKind::FaceQuad;
      body_ += Sprintf(ownFace && !fill ? "%.3f PT2B\n" : ownFace ? "%.3f  PT2BF\n" : "%.3f PT2BF\n", g);
      return;
    }
    const char* name = kind == 35 ? "C%dc" : kind == 40 ? "B%dc1" : kind == 41 ? "B%dc2" : "A%dc";
    body_ += Sprintf("%.2f ", g) + Sprintf(name, p.colourIndex) + (fill ? " PA2F\n" : " PA2\n");
  }

  void Shape(const Primitive& /*p*/, int kind, const BallShape& ball) {
    if (kind < 49 || kind > 52) return;
    const Vector3& c = ball.centre;
    if (Fig()) {
      const long r = std::lround(kFigUnits * ball.radius);
      body_ += Sprintf("1 3 0 1 0 7 50 0 -1 0.000 1 0.0000 %d %d %d %d %d %d %d %d\n", FigX(c.x), FigY(c.y), r, r,
                       FigX(c.x), FigY(c.y), FigX(c.x) + r, FigY(c.y));
      return;
    }
    const Colour phase = kind == 49 || kind == 51 ? picture_.surfaceColour : picture_.negativeSurfaceColour;
    Widen(100 * (c.x + ball.radius), 100 * (c.y + ball.radius));
    Widen(100 * (c.x - ball.radius), 100 * (c.y - ball.radius));
    body_ += ColourOperands(ball.colour, phase) + " " +
             Sprintf("%.3f %.3f %.3f", 100 * c.x, 100 * c.y, 100 * ball.radius) +
             (kind == 49 || kind == 51 ? " CIRC0\n" : " CIRC1\n");
  }

  void Shape(const Primitive& p, int kind, const LineShape& line);
  void Text(double x, double y, double size, const std::string& text, const Colour& colour);
  void AxisBlock(const Matrix3& arms);
  void Legend(const PictureLegend& legend, int number);
  void Key();
  std::string EpsFile(const std::string& title) const;
  std::string FigFile(const std::string& title) const;

  const VectorPicture& picture_;
  PictureQuality quality_;
  double scale_ = 1, originX_ = 0, originY_ = 0;
  double keyX_ = 0, axisX_ = 0;
  long figShiftX_ = 0, figShiftY_ = 0;
  double written_ = 1;  // numbers in the file per unit of the page, 2 inside the half-scale atom key
  bool drawn_ = false;
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  std::string body_;
  std::map<int, int> figColours_;  // by 0xRRGGBB
  int nextFigColour_ = kFirstUserColour;
};

struct LineRule {
  int firstKind;
  int lastKind;
  const char* colourProcedure;  // High and Low EPS; null: only the two points
  const char* bwProcedure;      // B&W EPS
  bool endFirst;                // the second end point is written first
};

// The line kinds a row each: whole line, start, middle and end piece differ in their caps.
constexpr LineRule kLineRules[] = {
    {1, 1, "GB", "GB", true},           {2, 2, "GBSTART", "GBSTART", true}, {3, 3, "GBMID", "GBMID", true},
    {4, 4, "GBEND", "GBEND", true},     {5, 5, "HB", "CB", false},          {6, 8, nullptr, nullptr, false},
    {9, 9, "BL", "BL", false},          {10, 10, "BLS", "BLS", false},      {11, 11, "BLM", "BLM", false},
    {12, 12, "BLE", "BLE", false},      {13, 13, "BL", "BL", false},        {14, 14, "BLS", "BLS", false},
    {15, 15, "BLM", "BLM", false},      {16, 16, "BLE", "BLE", false},      {17, 17, "FDB", "FDB", false},
    {18, 18, "FDBS", "FDBS", false},    {19, 19, "FDBM", "FDBM", false},    {20, 20, "FDBE", "FDBE", false},
    {21, 21, "HB", "DB", false},        {22, 22, "HBSTART", "DBS", false},  {23, 23, "HBMID", "DBM", false},
    {24, 24, "HBEND", "DBE", false},    {28, 28, "GBS", "GBS", true},       {29, 29, "GBE", "GBE", true},
    {30, 30, "GBSE", "GBSE", true},
};

void Writer::Shape(const Primitive& /*p*/, int kind, const LineShape& line) {
  const auto rule = std::ranges::find_if(kLineRules, [&](const LineRule& r) { return kind >= r.firstKind && kind <= r.lastKind; });
  if (rule == std::end(kLineRules)) return;
  const bool doubleLine = kind >= 21 && kind <= 24;
  const bool reversed = rule->endFirst || (kind == 23 && quality_ == PictureQuality::BwEps) || (doubleLine && Fig());
  const Vector3& first = reversed ? line.to : line.from;
  const Vector3& second = reversed ? line.from : line.to;
  if (Fig()) {
    const char* indent = kind >= 17 && kind <= 20 ? " " : "";
    body_ += "2 1 0 1 0 7 50 0 -1 0.000 0 0 -1 0 0 2\n" + std::string{indent} + FigPoint(first) +
             (doubleLine ? "\n" : " ") + FigPoint(second) + "\n";
    return;
  }
  const bool bw = quality_ == PictureQuality::BwEps;
  // The pieces of a bordered line that are not drawn only keep room: in colour the first two by their far end, the
  // last by its near end.
  const bool reserved = rule->colourProcedure == nullptr;
  if (!reserved || bw || kind == 8) Widen(100 * line.from.x, 100 * line.from.y);
  if (!reserved || bw || kind != 8) Widen(100 * line.to.x, 100 * line.to.y);
  if (reserved) return;
  std::string operands;
  if (kind >= 9 && kind <= 16) {
    operands = " 0. 0. 0. 3";
  } else if (kind == 5 && bw) {
    operands = Sprintf(" %.3f", 1.5 * line.width);
  } else if (kind >= 17 || kind == 5) {
    const double width = kind >= 17 && (kind <= 20 || bw) ? 1.2 * line.width : line.width;
    operands = " " + ColourOperands(line.colour, picture_.lineColour) + Sprintf(" %.3f", width);
  }
  body_ += Sprintf("%.3f %.3f %.3f %.3f", 100 * first.x, 100 * first.y, 100 * second.x, 100 * second.y) + operands +
           " " + (bw ? rule->bwProcedure : rule->colourProcedure) + "\n";
}

// A text of mixed fonts is several runs, placed one after the other by their estimated widths.
void Writer::Text(double x, double y, double size, const std::string& text, const Colour& colour) {
  double along = 0;
  for (const PostScriptRun& run : SplitIntoPostScriptRuns(text)) {
    const double width = kCharacterWidth * size * CharacterCount(run.source);
    const double wx = 100 * x + along;
    const double wy = 100 * y;
    if (Fig()) {
      // A centred text of 18 points; a run of Greek letters takes the symbol font.
      body_ += Sprintf("4 1 0 50 0 %d 18 0.000 4 135 240 %d %d %s\\001\n", run.symbolFont ? 32 : 0, FigX(wx / 100),
                       FigY(wy / 100), run.escaped);
    } else {
      Widen(wx, wy - 0.25 * kLabelHeight * size);
      Widen(wx + width, wy + kLabelHeight * size);
      const char* procedure = run.symbolFont ? "LS" : "LH";
      const double x = wx * written_, y = wy * written_, shown = size * written_;
      if (quality_ == PictureQuality::HighEps) {
        // The labels of this style invert their colour, so that the usual white font colour prints black.
        body_ += Sprintf("(%s) %.2f %.2f %.3f %.3f %.3f %.3f %s\n", run.escaped, x, y, 1 - colour.red,
                         1 - colour.green, 1 - colour.blue, shown, procedure);
      } else if (run.symbolFont) {
        body_ += Sprintf("(%s) %.2f %.2f 0. 0. 0. %.3f LS\n", run.escaped, x, y, shown);
      } else {
        body_ += Sprintf("(%s) %.3f %.3f %.3f LHB\n", run.escaped, x, y, shown);
      }
    }
    along += width;
  }
}

void Writer::AxisBlock(const Matrix3& arms) {
  const double ax = 100 * axisX_, ay = 100 * picture_.extentMinY;
  const auto letter = [&](int n) { return picture_.axisLetters.substr(n, 1); };
  if (Fig()) {
    for (int n = 0; n < 3; ++n) {
      const Vector3 arm = arms.rows[n].WithLength(kAxisLength);
      const Vector3 from{ax / 100, ay / 100, 0}, to{(ax + arm.x) / 100, (ay + arm.y) / 100, 0};
      body_ += "2 1 0 1 0 7 50 0 -1 0.000 0 0 -1 0 0 2\n" + FigPoint(from) + " " + FigPoint(to) + "\n";
      Text(to.x, to.y, kAxisFontSize, letter(n), {});
    }
    return;
  }
  body_ += "% The axis\nnewpath\n" + Sprintf("0. 0. 0. %.2f FH\n", kAxisFontSize);
  const std::string home = Sprintf("%.2f %.2f MT\n", ax, ay);
  body_ += home;
  for (int n = 0; n < 3; ++n) {
    const Vector3 arm = arms.rows[n].WithLength(kAxisLength);
    body_ += Sprintf("%.2f %.2f rlineto\n(%s) show\n", arm.x, arm.y, Escaped(letter(n)));
    Widen(ax + arm.x, ay + arm.y);
    Widen(ax + arm.x + kCharacterWidth * kAxisFontSize, ay + arm.y + kLabelHeight * kAxisFontSize);
    if (n < 2) body_ += home;
  }
  Widen(ax, ay);
  body_ += "ST\n% End of axis\n";
}

void Writer::Legend(const PictureLegend& legend, int number) {
  const double lx = 100 * axisX_ + 150 * number, ly = 100 * picture_.extentMinY + 200;
  constexpr double kWidth = 3;
  if (!Fig()) body_ += "% The colour legend for slices\nnewpath\n";
  for (int j = 0; j < 256; ++j) {
    const Rgba& entry = legend.table[(255 * j) >> 8];
    const Colour colour{entry[0] / 256.0, entry[1] / 256.0, entry[2] / 256.0};
    if (Fig()) {
      body_ += Sprintf("2 1 0 1 %d 7 50 0 -1 0.000 0 0 -1 0 0 2\n", FigColour(colour)) +
               FigPoint({lx / 100, (ly + j) / 100, 0}) + " " + FigPoint({(lx + 20) / 100, (ly + j) / 100, 0}) + "\n";
    } else {
      body_ += Sprintf(" %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f HB\n", lx, ly + j, lx + 20, ly + j, colour.red,
                       colour.green, colour.blue, kWidth);
    }
  }
  Widen(lx, ly);
  Widen(lx + 20, ly + 256);
  Text((lx + 25) / 100, ly / 100, kLegendFontSize, legend.lowText, picture_.fontColour);
  Text((lx + 25) / 100, (ly + 256) / 100, kLegendFontSize, legend.highText, picture_.fontColour);
  if (!Fig()) body_ += "ST\n% End of legend\n";
}

// The elements in a column right of the structure, each a ball with its symbol.
void Writer::Key() {
  // The key is drawn at half scale, so its numbers are written twice as large.
  if (!Fig()) body_ += "% The Atomkey\ngsave\n0.5 0.5 scale\n";
  written_ = Fig() ? 1 : 2;
  double y = picture_.extentMaxY;
  for (std::size_t n = 0; n < picture_.key.size(); ++n) {
    const PictureKeyEntry& entry = picture_.key[n];
    const double r = entry.radius;
    y -= r;
    const double size = 100 * r / 48 * 2;
    if (Fig()) {
      const long radius = std::lround(kFigUnits * r);
      const int colour = FigColour(entry.colour);
      body_ += Sprintf("1 3 0 1 0 %d 50 0 20 0.000 1 0.0000 %d %d %d %d %d %d %d %d\n", colour, FigX(keyX_), FigY(y),
                       radius, radius, FigX(keyX_), FigY(y), FigX(keyX_) + radius, FigY(y));
    } else {
      const std::string procedure = quality_ == PictureQuality::HighEps  ? " Gcirc\n"
                                    : quality_ == PictureQuality::LowEps ? " LCIRC\n"
                                    : picture_.options.shadedBalls       ? Sprintf(" CIRC%d\n", std::min<int>(n, 20))
                                                                         : std::string{" CIRC0\n"};
      const double scaled = 100 * written_;
      body_ += ColourOperands(entry.colour, entry.colour) +
               Sprintf(" %.3f %.3f %.3f", scaled * keyX_, scaled * y, scaled * r) + procedure;
      // A white ball needs its outline on white paper.
      if (quality_ != PictureQuality::BwEps)
        body_ += Sprintf("0. 0. 0. SC newpath %.3f %.3f %.3f 0 360 arc ST\n", scaled * keyX_, scaled * y, scaled * r);
      Widen(100 * (keyX_ - r), 100 * (y - r));
      Widen(100 * (keyX_ + r), 100 * (y + r));
    }
    // Black in every style; High EPS inverts the colour it is given.
    Text(keyX_ + 1.2 * r, y - r / 2, size, entry.symbol, Colour{1, 1, 1});
    if (!Fig()) body_ += "0 0 0 SSC\n";
    y -= r + 0.5;
  }
  written_ = 1;
  if (!Fig()) body_ += "grestore\nST\n% End of Atomkey\n";
}

std::string Writer::EpsFile(const std::string& title) const {
  std::string text = "%!PS-Adobe-2.0 EPSF-1.2\n%%Title: " + title + "\n%%Creator: wxOsprey " + ProgramVersionText() +
                     " \n%%DocumentFonts: (atend)\n";
  // Nothing drawn: an empty box rather than an inverted one.
  const auto edge = [&](double origin, double extent, double margin) { return drawn_ ? origin + extent + margin : 0; };
  text += Sprintf("%%%%BoundingBox: %8.0f %8.0f %8.0f %8.0f\n", std::floor(edge(originX_, minX_, -50 * scale_)),
                  std::floor(edge(originY_, minY_, -50 * scale_)), std::ceil(edge(originX_, maxX_, 50 * scale_)),
                  std::ceil(edge(originY_, maxY_, 50 * scale_)));
  text += "%%Orientation: Portrait\n%%Pages: (atend)\n%%EndComments\n";
  text += EpsPrologue(quality_, picture_.colourDefinitions, originX_, originY_, scale_);
  return text + body_ + "showpage\n%%Trailer\n%%DocumentFonts: \n%%Pages: 1\n";
}

std::string Writer::FigFile(const std::string& title) const {
  std::string text = "#FIG 3.2\n#Title: " + title + "\n#Generated by wxOsprey " + ProgramVersionText() + " \n";
  text += "Portrait\nCenter\nMetric\nA4\n100.00\nSingle\n-2\n1200 2\n#The Atom colors\n";
  const std::vector<PictureElementColour>& elements = picture_.elementColours;
  for (std::size_t e = 0; e < elements.size(); ++e) {
    const Colour& c = elements[e].colour;
    text += Sprintf("0 %d #%.2x%.2x%.2x  # Atom ", kFirstUserColour + static_cast<int>(e), FigByte(c.red),
                    FigByte(c.green), FigByte(c.blue)) +
            elements[e].symbol + "\n";
  }
  // The other colours, in the order of their numbers.
  std::map<int, int> others;
  for (const auto& [rgb, number] : figColours_) {
    if (number >= kFirstUserColour + std::ssize(elements)) others.emplace(number, rgb);
  }
  for (const auto& [number, rgb] : others) text += Sprintf("0 %d #%06x\n", number, rgb);
  return text + "# here starts the picture...\n" + body_ +
         Sprintf("# END OF FILE from wxOsprey V%s\n", ProgramVersionText());
}

}  // namespace

std::vector<std::size_t> DrawOrder(const std::vector<Primitive>& primitives) {
  std::vector<std::size_t> order(primitives.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, {}, [&](std::size_t n) { return primitives[n].depth; });
  return order;
}

std::string WritePicture(const VectorPicture& picture, PictureQuality quality, const std::string& title) {
  return Writer{picture, quality}.Write(title);
}

}  // namespace osprey
