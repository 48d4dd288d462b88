// The engines of the all-MM setup, in their fixed order; the program always builds the first.
#include "mm/engine/setup1_mm.h"
#include "mm/forcefield/default_engine.h"
#include "mm/forcefield/tripos52_engine.h"

namespace osprey::mm {

const std::vector<EngineRow>& AllMmEngines() {
  static const std::vector<EngineRow> rows = {
      {kTripos52Bp, "the Tripos 5.2 force field with a spherical boundary ; tripos52_bp", CreateTripos52Engine},
      {kDefaultBp, "the default engine (under construction) ; default_bp", CreateDefaultBpEngine},
      {kDefaultMim, "the periodic engine (minimum image model) ; default_mim", CreateDefaultMimEngine},
      {kPrmfit, "experimental ; eng1_prmfit", CreatePrmfitEngine},
  };
  return rows;
}

}  // namespace osprey::mm
