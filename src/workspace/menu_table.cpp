#include "workspace/menu_table.h"

#include <utility>

namespace osprey {
namespace {

using enum Command;
using Items = std::vector<MenuItem>;

MenuItem Check(std::string label, Command command, std::string help = {}) {
  return {std::move(label), command, std::move(help), MenuItem::Kind::Check};
}

MenuItem Separator() { return {.kind = MenuItem::Kind::Separator}; }

MenuItem Submenu(std::string label, Command command, Items items) {
  return {std::move(label), command, {}, MenuItem::Kind::Submenu, std::move(items)};
}

Items LoadPropsItems() {
  return {
      Submenu("LOBSTER Props", LoadPropsMenu,
              {
                  {"LOBSTER DOSCAR", LoadDoscar, "Read LOBSTER DOS property"},
                  {"LOBSTER COHPCAR", LoadCohpcar, "Read LOBSTER COHPCAR property"},
                  {"LOBSTER COOPCAR", LoadCoopcar, "Read LOBSTER COOPCAR property"},
                  {"LOBSTER DOE-Car", LoadLobsterDoe, "Read LOBSTER DOE property"},
                  {"LOBSTER FATBAND", LoadLobsterFatBand, "Read LOBSTER FATBAND property"},
                  {"LOBSTER KSPACE-COHPCAR", LoadKSpaceCohp, "Read LOBSTER KSPACE-COHPCAR property"},
              }),
      Separator(),
      Submenu("LMTO Props", LoadPropsMenu,
              {
                  {"LMTO DOS", LoadLmtoDos, "Read LMTO DOS property"},
                  {"LMTO ADOS", LoadLmtoAsciiDos, "Read LMTO Ascii-DOS property"},
                  {"LMTO64 DOS", LoadLmto64Dos, "Read 64-Bit LMTO DOS property"},
                  {"LMTO COHP", LoadLmtoCohp, "Read LMTO COHP property"},
                  {"LMTO BAND", LoadLmtoBand, "Read LMTO BAND property"},
                  {"LMTO FATBAND", LoadLmtoFatBand, "Read LMTO FATBAND property"},
                  {"LMTO64 FATBAND", LoadLmto64FatBand, "Read LMTO FATBAND property"},
              }),
      Submenu("FPLO Props", LoadPropsMenu,
              {
                  {"FPLO DOS", LoadFploDos, "Read FPLO DOS property"},
                  {"FPLO BAND", LoadFploBand, "Read FPLO BAND property"},
              }),
      Separator(),
      Submenu("VASP Props", LoadPropsMenu,
              {
                  {"VASP DOSCAR", LoadDoscar, "Read VASP DOS property"},
                  {"VASP EIGENVAL", LoadEigenval, "Read VASP EEIGENVAL property"},
              }),
      Submenu("WIEN Props", LoadPropsMenu,
              {
                  {"WIEN DOS", LoadWienDos, "Read Wien DOS property"},
              }),
      Separator(),
      Submenu("DFTB+ Props", LoadPropsMenu,
              {
                  {"DFTB+ DOS", LoadDftbDos, "Read DFTB+ DOS property"},
                  {"DFTB+ Band", LoadDftbBand, "Read DFTB+ Band property"},
              }),
      Submenu("Crystal Props", LoadPropsMenu,
              {
                  {"Crystal Band", LoadCrystalBand, "Read Crystal Band property"},
                  {"Crystal DOS", LoadCrystalDos, "Read Crystal DOS property"},
              }),
      Separator(),
      Submenu("EXCITING Props", LoadPropsMenu,
              {
                  {"EXCITING BAND", LoadExcitingBand, "property"},
                  {"EXCITING PDOS", LoadExcitingPdos, "property"},
              }),
      Submenu("ABINIT Props", LoadPropsMenu,
              {
                  {"ABINIT BAND", LoadAbinitBand, "property"},
                  {"ABINIT DOS", LoadAbinitDos, "property"},
              }),
      Separator(),
      Submenu("SIESTA Props", LoadPropsMenu,
              {
                  {"Siesta BAND", LoadSiestaBand, "Read Siesta BAND property"},
              }),
      Submenu("EHT Props", LoadPropsMenu,
              {
                  {"EHT BAND", LoadEhtBand, "Read EHT BAND property"},
                  {"EHT DOS", LoadEhtDos, "Read EHT DOS property"},
                  {"EHT COOP", LoadEhtCoop, "Read EHT COOP property"},
              }),
      Separator(),
      {"SIMPLE XY", LoadSimpleXy, "Read a simple XY file"},
      Separator(),
      {"XRay", LoadXRay},
      {"Neutron", LoadNeutron},
  };
}

Items FileItems() {
  return {
      {"&Open\tCtrl-O", Open, "Open Molecule"},
      {"&Load Script", LoadScript, "Load Script"},
      {"&Load GOM", LoadGom, "Load GenericOutputModule"},
      {"Open Interactiv", OpenInteractive, "Open Molecule interactive"},
      {"Close\tCtrl-W", Close, "Close Molecule"},
      Separator(),
      Submenu("Load Props", LoadPropsMenu, LoadPropsItems()),
      Separator(),
      {"&Save\tCtrl-S", Save, "Save Molecule in the Osprey format"},
      Separator(),
      {"&Print\tCtrl-P", Print, "Print the Molecule"},
      Separator(),
      {"&Quit\tCtrl-Q", Quit, "Exit wxOsprey"},
  };
}

Items EditItems() {
  return {
      {"Undo", Undo, "Undo the last action(s)"},
      Separator(),
      {"Copy", Copy},
      Separator(),
      {"Preferences", Preferences, "Set the preferences for wxOsprey"},
      {"Atom Preferences", AtomPreferences, "Set the atomic preferences"},
  };
}

Items AtomDisplayItems() {
  return {
      Check("Symbols\tCtrl-5", ShowSymbols),
      Check("Crystallographic Symbols", ShowCrystalSymbols),
      Check("Number\tCtrl-6", ShowNumbers),
      Separator(),
      Check("Ignore Hydrogen", IgnoreHydrogen),
      Check("Show H Symbol\tCtrl-7", ShowHydrogenSymbols),
      Check("Show H Number\tCtrl-8", ShowHydrogenNumbers),
      Separator(),
      Check("No Bonds\tCtrl-D", NoBonds),
      Check("Colored Bonds", ColouredBonds),
      Separator(),
      Check("Show X Atom", ShowGhostAtoms),
      Check("Show X Cube", ShowGhostCubes),
      Check("Show Atomkey", ShowAtomKey),
      Separator(),
      Check("Track Atoms", TrackAtoms),
      Check("Scale Atomcolor", ScaleAtomColour),
      Check("Show Coord.Sys\tCtrl-X", ShowAxes),
      Check("Show Coord.Sys in Zero", ShowAxesAtOrigin),
  };
}

Items MiscDisplayItems() {
  return {
      Check("Distance", ShowDistances),
      Check("Angle", ShowAngles),
      Check("Dihedral", ShowDihedrals),
      Separator(),
      Check("Charge1", ShowCharge1),
      Check("Charge2", ShowCharge2),
      Check("Mag.Mom.1", ShowMagMom1),
      Check("Mag.Mom.2", ShowMagMom2),
      {"Show Mag.Mom.Arrow", MagMomScale},
      Check("Dipole", ShowDipole),
      Check("Quadrupol", ShowQuadrupole),
      Separator(),
      Check("Energy1\tCtrl-9", ShowEnergy1),
      Check("Energy2\tCtrl-0", ShowEnergy2),
      Check("Temperature", ShowTemperature),
      Check("Cell", ShowCell),
      {"Show Force", ForceScale},
  };
}

Items DisplayItems() {
  return {
      Check("Hide Atoms", StyleHidden, "Hide the Atoms"),
      Check("Lines\tCtrl-1", StyleLines, "Show the Atoms as small dots"),
      Check("Ball and Stick\tCtrl-2", StyleBallAndStick, "Show the Atoms in a Ball&Stick mode"),
      Check("Mod. Ball-Stick\tCtrl-3", StyleModifiedBallAndStick, "A slightly modified Ball&Stick mode"),
      Check("Spacefill\tCtrl-4", StyleSpacefill, "Show the Atoms with their defined radius"),
      Check("Real Atom", RealAtom, "Show the Atoms"),
      Submenu("Ellipsoids", EllipsoidsMenu,
              {
                  Check("Simple", EllipsoidsSimple),
                  Check("Normal", EllipsoidsNormal),
                  Check("Enhanced", EllipsoidsEnhanced),
                  Check("Fancy", EllipsoidsFancy),
              }),
      Separator(),
      {"Center", Center, "Center the molecule"},
      Separator(),
      Submenu("Atom Display Options", DisplayOptionsMenu, AtomDisplayItems()),
      Submenu("Misc. Display Options", DisplayOptionsMenu, MiscDisplayItems()),
      Submenu("Display Style", LabelStyleMenu,
              {
                  Check("Label Units", LabelUnits),
                  Check("Static Size", StaticSize),
                  Check("Relocate Labels", RelocateLabels),
                  Check("Don't hide Labels", DontHideLabels),
                  Check("Label Lines", LabelLines),
                  Check("1A Order", OneAOrder),
                  Separator(),
                  {"Restore Orig.Pos.", RestoreOrientation},
              }),
      Separator(),
      Submenu("Trajectory", TrajectoryMenu,
              {{"Open Control\tCtrl-T", TrajectoryControl}, {"First Step", FirstStep}, {"Last Step", LastStep}}),
      Submenu(
          "Vibration", VibrationMenu,
          {{"Open Control", VibrationControl}, Check("Arrows", VibrationArrows), {"Ellipsoid", VibrationEllipsoid}}),
      Submenu("Orbitals", OrbitalsMenu, {{"Open Control", OrbitalControl}}),
      Separator(),
      Submenu("Viewing", ViewingMenu,
              {
                  {"View-Control\tCtrl-Z", ViewControl},
                  Separator(),
                  {"Open Second Window", OpenSecondWindow},
                  {"Close Second Window", CloseSecondWindow},
                  Separator(),
                  {"Link Movement", LinkMovement},
                  {"UnLink Movement", UnlinkMovement},
                  Separator(),
                  {"Background Color", BackgroundColour},
                  Separator(),
                  {"Show Arrow", ArrowScale},
              }),
  };
}

Items HandleItems() {
  return {
      Check("Handle Atom", HandleAtom),
      Check("Handle Bond", HandleBond),
      Check("Handle Triangle", HandleTriangle),
      Check("Handle Plane", HandlePlane),
      Separator(),
      Check("Atomkey", HandleAtomKey),
      Check("Track Atom", HandleTrackAtom),
      Check("Scale Atomcolor", HandleScaleAtomColour),
      Separator(),
      Check("Handle AtomLabel", HandleAtomLabel),
      Check("Handle Distance", HandleDistance),
      Check("Handle Angle", HandleAngle),
      Check("Handle Dihedral", HandleDihedral),
      Check("Handle Charge1", HandleCharge1),
      Check("Handle Charge2", HandleCharge2),
      Check("Handle Mag.Mom.1", HandleMagMom1),
      Check("Handle Mag.Mom.2", HandleMagMom2),
      Check("Handle Mag.Mom.Arrow", HandleMagMomArrow),
      Check("Handle Colour-Atom", HandleColourAtom),
      Check("Set AtomLabel", SetAtomLabel),
      Check("Text", HandleText),
  };
}

Items GoodiesItems() {
  return {
      {"Show All Atoms", ShowAllAtoms},
      Separator(),
      Submenu("Hide All", None,
              {
                  {"Labels", HideAllLabels},
                  {"Charges 1", HideAllCharges1},
                  {"Charges 2", HideAllCharges2},
                  {"Mag. Mom. 1", HideAllMagMoms1},
                  {"Mag. Mom. 2", HideAllMagMoms2},
              }),
      Submenu("Show All", None,
              {
                  {"Labels", ShowAllLabels},
                  {"Charges 1", ShowAllCharges1},
                  {"Charges 2", ShowAllCharges2},
                  {"Mag. Mom. 1", ShowAllMagMoms1},
                  {"Mag. Mom. 2", ShowAllMagMoms2},
              }),
      Separator(),
      {"Reset Atom Positions", ResetAtomPositions},
      {"Remove All Tracked Atoms", RemoveAllTrackedAtoms},
      {"Remove All Colorscaled Atoms", RemoveAllColourScaledAtoms},
      Separator(),
      {"Calculate Bonds\tCtrl-B", CalculateBonds},
      {"Modify Atom\tCtrl-A", ModifyAtom},
      {"Pol&yhedral\tCtrl-Y", Polyhedra},
      {"P&lanes\tCtrl-L", Planes},
      {"Z-Matrix", ZMatrix},
      Separator(),
      {"The Brillouin Zone", BrillouinZone},
  };
}

Items ActionItems() {
  return {
      {"Stop Action", StopAction},
      Check("Show Selection", ShowSelection),
      {"Clear Selection", ClearSelection},
      Separator(),
      {"Show Measure Win\tCtrl-I", MeasureWindow},
      Separator(),
      {"Clean Display\tCtrl-E", CleanDisplay},
      Check("MoveMode", MoveMode),
      Separator(),
      {"Define New Unitcell", DefineUnitCell},
      {"Take New Unitcell", TakeUnitCell},
      {"Clear Unitcell", ClearUnitCell},
      {"Merge Coord.Sys.", MergeCoordSys},
      Separator(),
      Submenu("Handle", HandleMenu, HandleItems()),
      Submenu("Selection", SelectionMenu,
              {
                  Check("Hide Atom", SelectionHide),
                  Check("Show as Line", SelectionLines),
                  Check("Show as B and S", SelectionBallAndStick),
                  Check("Show as mod. B and S", SelectionModifiedBallAndStick),
                  Check("Show Spacefill", SelectionSpacefill),
                  Check("Show as Atom", SelectionRealAtom),
              }),
      Separator(),
      {"AutoBonds", AutoBonds},
      Submenu("Goodies", GoodiesMenu, GoodiesItems()),
  };
}

Items ChemistryItems() {
  return {
      Submenu("Spektra", SpectraMenu,
              {
                  {"IR", Infrared},
                  {"UV/VIS", UvVis},
                  {"NMR", Nmr},
                  {"Phonon", Phonon},
              }),
      Submenu("Diffraction", DiffractionMenu, {{"X-Ray", XRayDiffraction}, {"Neutron", NeutronDiffraction}}),
      {"Symmetry", Symmetry},
  };
}

Items ExportFormatItems() {
  return {
      Submenu("Generic Output", GenericOutputMenu, {}),
      {"Tovian-MULT", ExportMult},
      {"ABINIT", ExportAbinit},
      {"ADF", ExportAdf},
      {"Corvid", ExportCorvid},
      {"CIF", ExportCif},
      {"Cinema4D", ExportCinema4d},
      {"Conquest", ExportConquest},
      {"CML", ExportCml},
      {"CPMD", ExportCpmd},
      {"CrystalMaker", ExportCrystalMaker},
      {"Crystal", ExportCrystal},
      {"DL-Poly", ExportDlPoly},
      {"Excite", ExportExciting},
      {"FPLO", ExportFplo},
      {"Gamess-UK", ExportGamessUk},
      {"GPR", ExportGpr},
      {"LMTO-ASA", ExportLmto},
      {"MacMolecule", ExportMacMolecule},
      {"NWChem", ExportNwchem},
      {"OpenMX", ExportOpenMx},
      {"PDB Format", ExportPdb},
      {"PovRay", ExportPovRay},
      {"QuantumEspresso", ExportEspresso},
      {"Schakal", ExportSchakal},
      {"SIESTA", ExportSiesta},
      {"Simple XYZ", ExportSimpleXyz,
       "Element, coordinates and the atom's number, a row each; no count line, so not the XYZ that other programs "
       "read"},
      {"VASP\tCtrl-V", ExportVasp},
      {"VKL", ExportVkl},
      {"Wien2k", ExportWien2k},
      {"XMol XYZ", ExportXmolXyz,
       "The XYZ format that other programs read: a count line, a title, element and coordinates"},
  };
}

Items ExportItems() {
  return {
      Submenu("Pictures", PicturesMenu,
              {
                  {"BMP", PictureBmp},
                  {"JPEG", PictureJpeg},
                  {"PNG", PicturePng},
                  {"PPM", PicturePnm},
                  {"PCX", PicturePcx},
                  {"XPM", PictureXpm},
              }),
      Separator(),
      Submenu("Movie", MovieMenu, {{"PovRay Movie", PovRayMovie}}),
      Separator(),
      Submenu("Export", ExportMenu, ExportFormatItems()),
  };
}

Items ModulesItems() {
  return {
      {"New Molec&ule\tCtrl-U", NewMolecule},
      {"&New Z-Matrix\tCtrl-N", NewZMatrix},
      {"New Model", NewModel},
      {"New &Crystal\tCtrl-C", NewCrystal},
      Separator(),
      {"&Module Dialog\tCtrl-M", ModuleDialog},
      Separator(),
      {"PROPERTY", PropertyWindow},
      Separator(),
      {"Gaussian98", GaussianModule},
      {"Gamess-US", GamessModule},
      {"LMTO", LmtoModule},
      {"VASP", VaspModule},
      {"VASP Phonon Set-up", PhononSetup},
      {"Corvid MD Set-up", CorvidSetup},
      {"GULP", GulpModule},
      {"LOBSTER\tCtrl-R", LobsterModule},
      Separator(),
      {"Configure GenericOutput", ConfigureGenericOutput},
  };
}

Items MoleculeItems() {
  return {
      {"Show Molecule Info", MoleculeInfo},
      {"Merge Molecules", MergeMolecules},
      {"Compare Molecules", CompareMolecules},
      Separator(),
  };
}

Items CalculationsItems() {
  return {
      {"Mechanics", Mechanics},          {"Hueckel", Hueckel},
      {"Do ESFF Calc", EsffCalculation}, {"Do EHT Calc", EhtCalculation},
      {"Amorphize\tCtrl-G", Amorphize},
  };
}

}  // namespace

Items MenuBarTable() {
  return {
      Submenu("&File", None, FileItems()),
      Submenu("&Edit", None, EditItems()),
      Submenu("&Display", None, DisplayItems()),
      Submenu("Act&ion", None, ActionItems()),
      Submenu("&Chemistry", None, ChemistryItems()),
      Submenu("E&xport", None, ExportItems()),
      Submenu("&Modules", None, ModulesItems()),
      Submenu("Molec&ule", None, MoleculeItems()),
      Submenu("Calculations", None, CalculationsItems()),
  };
}

Items ViewMenuTable() {
  return {
      {"Stop Action", StopAction},
      Submenu("Handle", HandleMenu, HandleItems()),
      Check("MoveMode", MoveMode),
      Separator(),
      Check("Solid", Solid),
      Check("Wireframe", Wireframe),
      Separator(),
      Check("Spin Momentum", SpinMomentum),
      Check("Save Picture", SaveSpinPictures),
      Check("HighRes", HighResolution),
      Separator(),
      {"Prev Mol", PreviousFile},
      {"Reread Mol", RereadFile},
      {"Next Mol", NextFile},
      {"Save Settings", SaveViewSettings},
      Separator(),
      Check("Perspective", Perspective),
      Check("Orthoproj.", Orthographic),
      Submenu("3D", StereoMenu,
              {
                  Check("3D", Stereo),
                  Check("Red-Green", StereoRedGreen),
                  Check("Red-Blue", StereoRedBlue),
                  Check("Red-Cyan", StereoRedCyan),
                  Check("Green-Red", StereoGreenRed),
                  Check("Blue-Red", StereoBlueRed),
                  Check("Cyan-Red", StereoCyanRed),
              }),
      Check("Apply To All", ApplyToAll),
      Separator(),
      {"Open Molecule", Open},
      {"Merge Molecule", MergeWith},
      Separator(),
      Check("Selection Mode", SelectionMode),
  };
}

Items EmptyViewMenuTable() {
  return {
      {"Open Molecule", Open},      Separator(), {"New Molecule", NewZMatrix}, {"New Crystal", NewCrystal}, Separator(),
      {"Preferences", Preferences}, Separator(),
  };
}

}  // namespace osprey
