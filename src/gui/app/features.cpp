#include "gui/app/features.h"

#include "gui/animation/player.h"
#include "gui/app/frame_commands.h"
#include "gui/building/building_windows.h"
#include "gui/crystal/crystal_editor.h"
#include "gui/crystal/crystal_tools.h"
#include "gui/diffraction/diffraction_window.h"
#include "gui/export/export_feature.h"
#include "gui/lobster/lobster_window.h"
#include "gui/export/gulp_window.h"
#include "gui/modules/module_dialogs.h"
#include "gui/mechanics/mechanics_window.h"
#include "gui/orbitals/orbital_window.h"
#include "gui/picture/print_dialog.h"
#include "gui/polyhedra/polyhedra_window.h"
#include "gui/preferences/preference_commands.h"
#include "gui/property/property_frame.h"
#include "gui/symmetry/symmetry_windows.h"
#include "gui/view/atom_windows.h"
#include "gui/view/view_commands.h"
#include "gui/view/view_control_window.h"
#include "gui/volume/surface_module.h"

namespace osprey {

const CommandSpec* Commands::Find(Command command) const {
  const auto found = specs_.find(command);
  return found == specs_.end() ? nullptr : &found->second;
}

void RegisterFeatures(Features& features) {
  RegisterFileCommands(features);
  RegisterPropertyFileCommands(features);
  RegisterPictureCommands(features);
  RegisterPrintCommand(features);
  RegisterDisplayCommands(features);
  RegisterStructureCommands(features);
  RegisterPreferenceCommands(features);
  RegisterPropertyWindow(features);
  RegisterView(features);
  RegisterExport(features);
  RegisterSurfaceModule(features);
  RegisterStepPlayer(features);
  RegisterModePlayer(features);
  RegisterDiffractionWindow(features);
  RegisterOrbitalWindow(features);
  RegisterMdModule(features.windows);
  RegisterQcModule(features.windows);
  RegisterMechanicsWindow(features.windows);
  RegisterAtomBuilder(features.windows);
  RegisterZMatrixBuilder(features.windows);
  RegisterCrystalEditor(features.windows);
  RegisterBrillouinZone(features.windows);
  RegisterEllipsoidWindow(features.windows);
  RegisterPlanesWindow(features.windows);
  RegisterReRangeWindow(features.windows);
  RegisterCompareWindow(features.windows);
  RegisterCrystalMaze(features.windows);
  RegisterSymmetryModule(features.windows);
  RegisterLobsterWindow(features.windows);
  RegisterSymmetryFinder(features.windows);
  RegisterPolyhedraWindow(features.windows);
  RegisterViewControlWindows(features.windows);
  RegisterAtomWindows(features.windows);
  RegisterGulpWindow(features.windows);
}

}  // namespace osprey
