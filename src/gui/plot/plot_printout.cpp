#include "gui/plot/plot_printout.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "gui/plot/toolkit_surface.h"
#include "plot/plot_painter.h"

namespace osprey {

MyPrintout::MyPrintout(std::vector<Plot> plots, const wxString& title) : wxPrintout{title}, plots_{std::move(plots)} {}

void MyPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool MyPrintout::OnPrintPage(int page) {
  if (!GetDC()) return false;
  if (!HasPage(page) || plots_.empty()) return true;
  const std::unique_ptr<wxGraphicsContext> context{wxGraphicsContext::CreateFromUnknownDC(*GetDC())};
  if (!context) return false;
  const std::vector<PlotLayout> layouts = ArrangePlots(plots_);
  const wxSize paper = GetDC()->GetSize();
  const PlotPoint sheet = SheetSize(layouts);
  const double scale = std::min(paper.x / sheet.x, paper.y / sheet.y);
  context->Scale(scale, scale);
  ToolkitSurface surface{*context};
  DrawSheet(surface, plots_, layouts);
  return true;
}

}  // namespace osprey
