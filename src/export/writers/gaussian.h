// The input of a Gaussian run. Keywords and numbers are written as they are given.
#pragma once

#include "export/export_source.h"

namespace osprey {

// Functions added to a Pople basis.
struct ExtraFunctions {
  bool heavyPolarisation = false;
  bool heavyDiffuse = false;
  bool hydrogenPolarisation = false;
  bool hydrogenDiffuse = false;
};

struct GaussianOptions {
  std::string checkpoint = "a.chk";
  std::string memory = "2MW";
  std::string processors = "1";

  bool verbose = false;  // "#P"
  bool unrestricted = false;
  std::string method = "HF";
  std::string basis = "STO-3G";
  ExtraFunctions extra;
  std::string runType = "SCF";
  std::string population = "Default";
  std::string geometry = "None";
  std::string guess = "None";
  std::string forceConstants = "None";
  bool transitionState = false;
  bool optimiseInZMatrix = false;
  bool noVarAcc = false;
  bool tightScf = false;
  bool fineGrid = false;
  bool test = false;

  std::string title = "Nothing important";
  std::string charge = "0";
  std::string multiplicity = "1";

  bool TakesExtraFunctions() const { return basis.ends_with('G'); }
};

// The atoms are a Z-matrix: the record's own, or one made for the purpose. Where that would have a straight angle,
// which Gaussian refuses, they are Cartesian.
std::string WriteGaussianInput(const ExportSource& source, const GaussianOptions& options);

// "No title" in place of a text of fewer than two bytes.
std::string TitleLine(const std::string& title);

}  // namespace osprey
