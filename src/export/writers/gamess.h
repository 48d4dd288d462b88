// The input of a GAMESS-US run. Keywords and numbers are written as they are given.
#pragma once

#include "export/writers/gaussian.h"

namespace osprey {

// The entries of the dialog's choices. A functional's code is its first word.
extern const std::vector<std::string> kGamessBases, kGamessExchange, kGamessCorrelation;

struct GamessOptions {
  std::string method = "HF";
  bool unrestricted = false;
  std::string runType = "Energy";
  std::string basis = "STO-3G";
  ExtraFunctions extra;
  std::string exchange = "None";
  std::string correlation = "None";
  std::string coreElectrons;  // of MP2
  std::string guess = "None";
  bool useZMatrix = false;  // where the record has one that lists the atoms shown
  std::string title;
  std::string charge = "0";
  std::string multiplicity = "1";
  std::string symmetry = "C1";
};

// A title with the point group, and the settings of the GAMESS input that the record was read from.
GamessOptions DefaultGamessOptions(const molData& record);

std::string WriteGamessInput(const ExportSource& source, const GamessOptions& options);

}  // namespace osprey
