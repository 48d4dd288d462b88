// The settings of a GAMESS-US input, which its record keeps in source.inputSettings for the input dialog.
#pragma once

#include <string>

namespace osprey {

enum class GamessRunType { Other = 0, Energy = 1, Optimize = 2 };
enum class GamessBasis { None = 0, Sto = 1, N21 = 2, N31 = 3, N311 = 4 };
enum class GamessMethod {
  None = 0,
  Rhf,
  Uhf,
  Mp2,
  Ccd,
  Ccsd,
  CcsdT,
  Mp4,
  Qcisd,
  QcisdT,
  Svwn = 11,
  Slyp,
  Sp86,
  Bvwn,
  Blyp,
  Bp86,
  B3vwn,
  B3lyp,
  B3p86
};
enum class GamessExchange { None = 0, S, B, B3, G, Pbe, O, Pw };
enum class GamessCorrelation { None = 0, Vwn, Lyp, Op, Pbe, P86, Pw91, Vwn1, Pz81 };

// A number that the file does not give is 0.
struct GamessInputSettings {
  int maxit = 0;
  int mult = 0;
  int icharg = 0;
  GamessRunType runType = GamessRunType::Other;
  GamessMethod method = GamessMethod::None;
  int maxvt = 0;
  int nstep = 0;
  int ngauss = 0;
  GamessBasis gbasis = GamessBasis::None;
  GamessExchange exchange = GamessExchange::None;
  GamessCorrelation correlation = GamessCorrelation::None;
  int npfunc = 0;
  int ndfunc = 0;
  bool diffs = false;
  bool diffsp = false;
  bool isZMatrix = false;
  std::string title;
  std::string pointGroup;
};

}  // namespace osprey
