// CIF: a data block for each step and each set of displacement tensors that is asked for.
#pragma once

#include "export/export_panel.h"

namespace osprey {

struct CifOptions {
  enum class Steps { Actual, First, Last, All };
  enum class Tensors {
    None,
    OfStep,      // the set whose index is the step's
    Calculated,  // from the normal modes
    First,
    Last,
    All,
  };

  bool setP1 = false;
  Steps steps = Steps::Actual;
  Tensors tensors = Tensors::None;
};

std::string WriteCifFile(const ExportSource& source, const CifOptions& options);
ExportPanel CifPanel(const ExportSource& source);

}  // namespace osprey
