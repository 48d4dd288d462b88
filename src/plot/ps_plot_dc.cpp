#include "plot/ps_plot_dc.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <utility>

#include "base/text.h"
#include "plot/postscript_text.h"

namespace osprey {
namespace {

constexpr int kBoxMargin = 20;
constexpr int kHorizontalShift = 11;  // the prologue's hshift and vshift, which its placement procedures add
constexpr int kVerticalShift = 4;

struct FontProcedure {
  std::string_view name;
  std::string_view font;
};

constexpr FontProcedure kFonts[] = {{"CFH", "Helvetica"},
                                    {"CFT", "Times-Roman"},
                                    {"CFP", "Palatino-Roman"},
                                    {"CFC", "Courier"},
                                    {"CFHB", "Helvetica-Bold"},
                                    {"CFTB", "Times-Bold"},
                                    {"CFCB", "Courier-Bold"},
                                    {"CFHO", "Helvetica-Oblique"},
                                    {"CFTO", "Times-Italic"},
                                    {"CFCO", "Courier-Oblique"},
                                    {"CFHBO", "Helvetica-BoldOblique"},
                                    {"CFTBO", "Times-BoldItalic"},
                                    {"CFCBO", "Courier-BoldOblique"},
                                    {"CFS", "Symbol"},
                                    {"CFA", "Arial"}};

// The file holds more procedures than a plot uses: people add their own texts with them.
constexpr std::string_view kProcedures = R"(/hshift -11 def
/hrshift -4 def
/vshift -4 def
/CSU {moveto currentpoint stroke moveto dup stringwidth pop -2 div hshift rmoveto show} def
/CSUr {gsave moveto currentpoint stroke moveto dup stringwidth 90 rotate pop -2 div hshift rmoveto show grestore} def
/CSOr {gsave moveto currentpoint stroke moveto dup stringwidth 270 rotate pop -2 div hshift rmoveto show grestore} def
/CSR {moveto currentpoint stroke moveto dup stringwidth pop neg 0 rmoveto 0 vshift rmoveto show} def
/CSL {moveto 0 vshift rmoveto show} def
/CSO {moveto currentpoint stroke moveto dup stringwidth pop -2 div hrshift -1 mul rmoveto show} def
/CS {moveto currentpoint stroke moveto dup stringwidth pop -2 div 0 rmoveto show} def
/CSn {currentpoint stroke moveto dup stringwidth pop -2 div 0 rmoveto show} def
/CSnx {currentpoint stroke moveto stringwidth pop -2 div 0 rmoveto} def
/CSRot {moveto gsave 90 rotate currentpoint stroke moveto dup stringwidth pop -2 div vshift rmoveto show grestore } def
/M {moveto} def
/L {lineto} def
/R {rlineto} def
/LL {moveto lineto} def
/LL2 {gsave [5] 0 setdash moveto lineto stroke grestore} def
/S {show} def
/reencdict 12 dict def /ReEncode { reencdict begin
/newcodesandnames exch def /newfontname exch def /basefontname exch def
/basefontdict basefontname findfont def /newfont basefontdict maxlength dict def
basefontdict { exch dup /FID ne { dup /Encoding eq
{ exch dup length array copy newfont 3 1 roll put }
{ exch newfont 3 1 roll put } ifelse } { pop pop } ifelse } forall
newfont /FontName newfontname put newcodesandnames aload pop
128 1 255 { newfont /Encoding get exch /.notdef put } for
newcodesandnames length 2 idiv { newfont /Encoding get 3 1 roll put } repeat
newfontname newfont definefont pop end } def
/isovec [8#305 /Aring 8#055 /endash] def
/larrow [8#337 /arrowdbldown] def
/Larrow [8#334 /arrowdblleft] def
)";

// The place and the procedure that set a text of one font, or nothing where the prologue has none.
std::optional<std::string> Placement(const PlotText& text) {
  const auto place = [&](int right, int up, std::string_view procedure) {
    return Sprintf("%.2f %.2f %s", text.at.x + right, up - text.at.y, procedure);
  };
  if (text.direction == TextDirection::Right) {
    if (text.anchor == TextAnchor::Middle) return place(0, kHorizontalShift, "CSU");
    return place(0, kVerticalShift, text.anchor == TextAnchor::Start ? "CSL" : "CSR");
  }
  if (text.anchor != TextAnchor::Middle) return std::nullopt;
  return text.direction == TextDirection::Up ? place(-kHorizontalShift, 0, "CSUr") : place(kHorizontalShift, 0, "CSOr");
}

}  // namespace

PSPlotDC::PSPlotDC(std::string fontProcedure, bool largePrint)
    : fontProcedure_{largePrint ? "CFA" : std::move(fontProcedure)}, largePrint_{largePrint} {}

void PSPlotDC::DrawLines(std::span<const PlotPoint> points, const PlotPen& pen) {
  SetColour(pen.colour);
  if (pen.width != pen_.width || pen.dashed != pen_.dashed) {
    const std::string dashes = pen.dashed ? Sprintf("%g", 5 * pen.width) : "";
    body_ += Sprintf("%g setlinewidth [%s] 0 setdash\n", pen.width, dashes);
    pen_ = pen;
  }
  WritePath(points);
  body_ += "stroke\n";
}

void PSPlotDC::FillPolygon(std::span<const PlotPoint> corners, const Colour& colour) {
  SetColour(colour);
  WritePath(corners);
  body_ += "fill\n";
}

void PSPlotDC::FillCircle(const PlotPoint& centre, double radius, const Colour& colour) {
  SetColour(colour);
  AddBoxPoint(centre, radius);
  body_ += Sprintf("newpath %.2f %.2f %.2f 0 360 arc fill\n", centre.x, -centre.y, radius);
}

void PSPlotDC::DrawText(const PlotText& text) {
  const std::vector<PostScriptRun> runs = SplitIntoPostScriptRuns(text.text);
  if (runs.empty()) return;
  SetColour({});
  AddTextBox(text);
  const auto inFont = [&](const PostScriptRun& run) {
    return Sprintf("%g %s\n(%s)", text.size / FontFactor(), run.symbolFont ? "CFS" : fontProcedure_, run.escaped);
  };
  if (const auto placement = Placement(text); placement && runs.size() == 1) {
    body_ += Sprintf("%s %s\n", inFont(runs[0]), *placement);
    return;
  }
  const int angle = text.direction == TextDirection::Up ? 90 : text.direction == TextDirection::Down ? 270 : 0;
  body_ += Sprintf("gsave %.2f %.2f translate %d rotate 0\n", text.at.x, -text.at.y, angle);
  for (const PostScriptRun& run : runs) body_ += inFont(run) + " stringwidth pop sub\n";
  body_ += Sprintf("%g mul 0 M\n", AnchorFraction(text.anchor));
  for (const PostScriptRun& run : runs) body_ += inFont(run) + " S\n";
  body_ += "grestore\n";
}

void PSPlotDC::BeginPlot(int number) { body_ += Sprintf("gsave\n%% Start of Property %d\n", number); }

void PSPlotDC::EndPlot(int number) {
  body_ += Sprintf("\ngrestore\n %% End of Prop %d\n", number);
  pen_ = {};
}

std::string PSPlotDC::Text() const {
  const Interval x = boxX_.value_or(Interval{});
  const Interval y = boxY_.value_or(Interval{});
  const int width = static_cast<int>(std::ceil(x.Length())) + kBoxMargin * (largePrint_ ? 3 : 2);
  const int height = static_cast<int>(std::ceil(y.Length())) + kBoxMargin * 2;
  return Sprintf("%%!PS-Adobe-2.0 EPSF-1.2\n%%%%BoundingBox: 0 0 %d %d\n", width, height) + Prologue() +
         Sprintf("%.2f %.2f translate\n", kBoxMargin - x.min, kBoxMargin + y.max) + body_ +
         "stroke\nshowpage\n%%End Page\n";
}

std::string PSPlotDC::Prologue() const {
  std::string text{kProcedures};
  for (const auto& [name, font] : kFonts) {
    // Not every printer has these two, and looking for a font is an error on some.
    const bool standard = name != "CFA" && name != "CFP";
    if (standard || name == fontProcedure_) text += Sprintf("/%s /%s isovec ReEncode\n", font, font);
    text += Sprintf("/%s {(%s) findfont exch %d mul scalefont setfont} def\n", name, font, FontFactor());
  }
  text += Sprintf("/CELL {gsave ( \\(cell   \\)) show 8 %s -25 8 rmoveto (-1) show grestore} def\n", fontProcedure_);
  return text + "%%Begin Page\n1 setlinewidth\n2 setlinejoin\nnewpath\n";
}

void PSPlotDC::AddBoxPoint(const PlotPoint& point, double reach) {
  for (const double side : {-reach, reach}) {
    Widen(boxX_, point.x + side);
    Widen(boxY_, point.y + side);
  }
}

void PSPlotDC::AddTextBox(const PlotText& text) {
  // Bold and fixed-width fonts are wider than the estimate.
  const double width = 1.25 * EstimateTextWidth(text.text, text.size);
  for (const double end : {0.0, 1.0}) {
    const double along = (end - AnchorFraction(text.anchor)) * width;
    const double down = text.direction == TextDirection::Up ? -along : along;
    const bool level = text.direction == TextDirection::Right;
    AddBoxPoint({text.at.x + (level ? along : 0), text.at.y + (level ? 0 : down)}, text.size / 2);
  }
}

void PSPlotDC::WritePath(std::span<const PlotPoint> points) {
  for (const PlotPoint& point : points) {
    AddBoxPoint(point);
    fmt::format_to(std::back_inserter(body_), "{:.2f} {:.2f} {}\n", point.x, -point.y,
                   &point == points.data() ? 'M' : 'L');
  }
}

void PSPlotDC::SetColour(const Colour& colour) {
  if (colour != pen_.colour) body_ += Sprintf("%f %f %f setrgbcolor\n", colour.red, colour.green, colour.blue);
  pen_.colour = colour;
}

}  // namespace osprey
