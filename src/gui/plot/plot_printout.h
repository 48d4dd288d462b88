// One page of paper that holds a sheet of plots, as large as fits.
#pragma once

#include <wx/print.h>

#include <vector>

#include "plot/plot.h"

namespace osprey {

class MyPrintout : public wxPrintout {
 public:
  explicit MyPrintout(std::vector<Plot> plots, const wxString& title = {});

  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  bool OnPrintPage(int page) override;

 private:
  std::vector<Plot> plots_;
};

}  // namespace osprey
