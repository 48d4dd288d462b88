// All settings of the program, as one value; default-constructed, it holds the defaults. Members that are stored in
// "defaults_pref" carry the name of their key.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/colour.h"
#include "preferences/element_table.h"

namespace osprey {

enum class DisplayStyle { Lines = 1, BallAndStick, ModifiedBallAndStick, SpaceFilling };
enum class Axis { X, Y, Z };
enum class KeyPosition { Right = 1, Left, Top, Bottom };
enum class FrequencyUnit { Wavenumber, MilliEv, Terahertz };
enum class LengthUnit { Angstrom, Bohr, AtomicUnits, Nanometre, Picometre };
enum class EnergyUnit { Ev, Rydberg, KilojoulePerMol, Erg, AtomicUnits, KilocaloriePerMol };
enum class PrintQuality { BlackAndWhite, Low, High };

// How a structure of one kind is first shown.
struct LabelSwitches {
  bool symbol = true;
  bool csymbol = false;
  bool number = true;
  bool distance = false;
  bool angle = false;
  bool dihedral = false;
  bool charge1 = false;
  bool charge2 = false;
  bool magmom1 = false;
  bool magmom2 = false;
  bool dipol = false;
  bool quadrupol = false;
  bool energy1 = false;
  bool energy2 = false;
  bool temp1 = false;
  bool ignoreh = false;
  bool hydrogensym = true;
  bool hydrogennumber = true;
  bool nobonds = false;
  bool colbonds = false;
  bool showkey = false;
  bool nolines = false;
  bool xatom = false;
  bool catom = false;
  bool coord = false;
  bool labelunits = false;
  bool staticsize = false;
  bool relocatelabel = false;
  bool donthidelabel = false;
  bool labellines = false;
  bool aorder = false;  // key "1aorder"
  bool forces = false;  // not stored

  double zoom = 1;             // 1 is 100 %
  Axis orientation = Axis::Z;  // the axis that points out of the screen
  KeyPosition keypos = KeyPosition::Right;

  bool operator==(const LabelSwitches&) const = default;
};

// How a property plot of one kind starts.
struct PlotSettings {
  bool unitEV = true;  // else Rydberg
  double xMin = -10;
  double xMax = 100;
  double yMin = -10;
  double yMax = 10;
  int sizeX = 350;  // pixels
  int sizeY = 560;
  bool switchEV = true;
  bool relativeToFermi = true;
  bool showFermi = true;
  bool showTitle = true;
  bool showXLabel = true;
  bool showYLabel = true;
  bool showXTics = true;
  bool showYTics = true;
  bool showXZero = true;
  bool showYZero = true;
  int sParameter = 0;  // smoothing: 0 is off, n selects the n-th width

  bool operator==(const PlotSettings&) const = default;
};

// The outside programs, their folders, and the size of a POV-Ray preview.
enum class PathKind {
  PpmViewer = 1,
  PovrayPath,
  PovrayInclude,
  PovrayHeight,
  PovrayWidth,
  VaspPotentials,
  LmtoBin,
  VaspBin,
  GulpBin,
  GulpLib,
  VaspSubmit,
  EspressoPotentials,
  AbinitPotentials,
  LobsterBin,
};

struct PrintFont {
  std::string_view name;  // PostScript's
  std::string_view code;  // the procedure that selects it in our PostScript files
};

inline constexpr std::array<PrintFont, 14> kPrintFonts{{{"Helvetica", "CFH"},
                                                        {"Times-Roman", "CFT"},
                                                        {"Courier", "CFC"},
                                                        {"Helvetica-Bold", "CFHB"},
                                                        {"Times-Bold", "CFTB"},
                                                        {"Courier-Bold", "CFCB"},
                                                        {"Helvetica-Oblique", "CFH"},
                                                        {"Times-Italic", "CFT"},
                                                        {"Courier-Oblique", "CFC"},
                                                        {"Helvetica-BoldOblique", "CFHB"},
                                                        {"Times-BoldItalic", "CFTB"},
                                                        {"Courier-BoldOblique", "CFCB"},
                                                        {"Palatino", "CFP"},
                                                        {"Arial", "CFA"}}};

// The main window at start.
struct WindowGeometry {
  int width = 800;
  int height = 600;
  bool fullscreen = false;  // maximised

  std::string Text() const;  // "800x600" or "Fullscreen"
  // Nothing for a size that is not positive.
  static std::optional<WindowGeometry> Parse(std::string_view text);
  bool operator==(const WindowGeometry&) const = default;
};

inline constexpr int kMostThreads = 5;  // that the settings offer

struct PreferenceSet {
  ElementTable elements;

  int thread_num = 1;  // 1 to kMostThreads
  WindowGeometry geom;
  int mouse_button = 3;  // how many the mouse has
  int small_sys_dial = 0;
  bool spinmomentum = false;
  bool highres = true;
  bool first_step = false;  // a file with several steps opens at its first, not its last
  bool projection = false;  // orthographic, not perspective
  bool open_molec_crys = false;
  DisplayStyle display_style = DisplayStyle::BallAndStick;
  double bond_scale = 1.05;

  LabelSwitches molecule;
  LabelSwitches crystal{.nolines = true};
  LabelSwitches mdsim{.orientation = Axis::Y};

  FrequencyUnit def_freq = FrequencyUnit::Wavenumber;
  LengthUnit def_len = LengthUnit::Angstrom;
  EnergyUnit def_energy = EnergyUnit::Ev;
  // Decimals of energies, temperatures, charges and everything else.
  int e_accur = 6;
  int t_accur = 2;
  int c_accur = 2;
  int def_accur = 5;

  Colour surfacecolor{1, 0, 0};
  Colour negsurfacecolor{0, 1, 0};
  Colour arrowcolor{1, 0, 0};
  Colour bondcolor{0.5, 0.5, 0.5};
  Colour gbondcolor{0.5, 0.5, 0.5};  // the lattice lines
  Colour backcolor{0.4, 0.4, 0.4};
  Colour fontcolor{0.6, 0.6, 0.6};
  bool usefontcolor = false;

  bool p_perspective = false;
  bool p_shadedb = false;
  bool p_reducer = false;
  bool p_iso = true;
  PrintQuality print_quality = PrintQuality::BlackAndWhite;
  int print_iter = 4;
  int print_segnum = 3;
  int print_fontsize = 12;
  int print_fonttype = 0;  // index into kPrintFonts

  int tics_dens = 3;
  bool tics_s_x_minmax = false;
  bool tics_s_y_minmax = false;
  int prop_size_x = 780;
  int prop_size_y = 500;
  PlotSettings cohpPlot;
  PlotSettings dosPlot;
  PlotSettings bandsPlot;
  PlotSettings simplexyPlot{.showTitle = false, .showYTics = false};

  std::map<PathKind, std::string> paths;
  // Lines that begin and end every POV-Ray scene in place of the built-in ones.
  std::vector<std::string> povrayHead;
  std::vector<std::string> povrayTail;

  // Nothing when the path is not set or is empty.
  std::optional<std::string> FindPath(PathKind kind) const;
  // "." in that case.
  std::string GetPathOfKind(PathKind kind) const;
  // `fontcolor` when it is in use, else the complement of the view's background.
  Colour GetFontColour(const Colour& background) const;
  const PrintFont& GetPrintFont() const;

  bool operator==(const PreferenceSet&) const = default;
};

}  // namespace osprey
