// File > Load Props, where the command names the kind of file.
#include "document/osprey_molecule.h"
#include "gui/app/features.h"
#include "gui/app/frame_commands.h"
#include "workspace/file_opener.h"

namespace osprey {
namespace {

struct PropertyCommand {
  Command command;
  const char* title;
  const char* wildcard;
  PropertyType type;
  int variant = 0;  // 1 for a 64-bit file
};

using C = Command;
using T = PropertyType;
constexpr PropertyCommand kPropertyCommands[]{
    {C::LoadLmtoDos, "Open LMTO-DOS", "DOS*", T::LmtoDos},
    {C::LoadLmtoAsciiDos, "Open LMTO-ADOS", "ADOS*", T::LmtoAdos},
    {C::LoadLmto64Dos, "Open LMTO-DOS", "DOS*", T::LmtoDosWide, 1},
    {C::LoadLmtoCohp, "Open LMTO-COHP", "COPL*", T::LmtoCopl},
    {C::LoadLmtoBand, "Open LMTO-BAND", "BNDS*", T::LmtoBnds},
    {C::LoadLmtoFatBand, "Open LMTO-FATBAND", "EIGN*", T::LmtoEign},
    {C::LoadLmto64FatBand, "Open LMTO-FATBAND", "EIGN*", T::LmtoEign, 1},
    {C::LoadFploDos, "Open FPLO-DOS", "*dos*", T::FploDos},
    {C::LoadFploCohp, "Open FPLO-COHP", "+COPL*", T::FploBands},
    {C::LoadFploBand, "Open FPLO-BAND", "+BNDS*", T::FploBandWeights},
    {C::LoadDoscar, "Open VASP-DOS", "*DOSCAR*", T::Doscar},
    {C::LoadLobsterDoe, "Open LOBSTER-DOE", "*DensityOfEnergy.lobster*", T::DensityOfEnergy},
    {C::LoadLobsterFatBand, "Open LOBSTER FATBAND", "*FATBAND*lobster*", T::Fatband},
    {C::LoadCohpcar, "Open LOBSTER-COHP", "COHPCAR*", T::Cohpcar},
    {C::LoadKSpaceCohp, "Open LOBSTER-KSPACECOHP", "KspaceCOHPBand*", T::KspaceCohp},
    {C::LoadCoopcar, "Open LOBSTER-COOP", "COOPCAR*", T::Coopcar},
    {C::LoadEigenval, "Open VASP-Eigenvalue", "*EIGENVAL*", T::VaspBands},
    {C::LoadWienDos, "Open WIEN-DOS", "*outputt*", T::OutputtDos},
    {C::LoadDftbDos, "Open DFTB-DOS", "*", T::DosDat},
    {C::LoadDftbBand, "Open DFTBBAND", "*", T::BandstructDat},
    {C::LoadCrystalBand, "Open Crystal06-BAND", "*", T::CrystalBands},
    {C::LoadCrystalDos, "Open Crystal06-DOS", "*", T::CrystalDos},
    {C::LoadExcitingPdos, "Open EXCITE-DOS", "*", T::ElkPdos},
    {C::LoadExcitingBand, "Open EXCITE-BAND", "*", T::ElkBands},
    {C::LoadAbinitDos, "Open ABINIT-DOS", "*", T::AbinitDos},
    {C::LoadAbinitBand, "Open ABINIT-BAND", "*_EIG", T::AbinitBands},
    {C::LoadSiestaBand, "Open SIESTA-BAND", "*", T::SiestaBands},
    {C::LoadEhtBand, "Open EHT-BAND", "*", T::EhtBands},
    {C::LoadEhtDos, "Open EHT-DOS", "*", T::EhtDos},
    {C::LoadEhtCoop, "Open EHT-COOP", "*", T::EhtCoop},
    {C::LoadSimpleXy, "Open Simple XYZ", "*", T::Unknown},
};

void OnLoadProperty(AppContext& app, const PropertyCommand& row) {
  const std::optional<Path> path = AskFileToOpen(app.window(), {row.title, row.wildcard});
  if (!path || !app.fileOpener().OpenPropertyFileAs(*path, row.type, row.variant)) return;
  if (row.command == Command::LoadSimpleXy) app.fileOpener().RunScripts();
}

}  // namespace

void RegisterPropertyFileCommands(Features& features) {
  for (const PropertyCommand& row : kPropertyCommands) {
    features.commands.Add({row.command, [&row](AppContext& app) { OnLoadProperty(app, row); }});
  }
}

}  // namespace osprey
