#include "preferences/defaults_file.h"

#include <cstdlib>
#include <functional>
#include <limits>

#include "base/error.h"
#include "base/text.h"
#include "preferences/setting_words.h"

namespace osprey {
namespace {

// How the value of one setting is read and written. It refers to a member of a set. Reading gives false, and leaves
// the member as it was, when a number does not read or lies beyond its range.
struct Value {
  std::function<bool(SettingWords&)> read;
  std::function<std::optional<std::string>()> write;  // nothing leaves the line out
};

// A line of the file. Without a key it is only its `after` text.
struct Setting {
  std::string key;
  Value value;
  std::string after = "\n";
};

Setting Text(std::string text) { return {.after = std::move(text)}; }

template <class T>
Value Number(T& member, int lowest = std::numeric_limits<int>::min(), int highest = std::numeric_limits<int>::max()) {
  return {[=, &member](SettingWords& words) {
            const std::optional<int> number = words.NextInt();
            if (!number || *number < lowest || *number > highest) return false;
            member = static_cast<T>(*number);
            return true;
          },
          [&member] { return std::to_string(static_cast<int>(member)); }};
}

Value OnOff(bool& member) {
  return {[&member](SettingWords& words) { return (member = words.ReadOnOffToken(), true); }, Number(member).write};
}

Value Real(double& member) {
  return {[&member](SettingWords& words) {
            const std::optional<double> number = words.NextDouble();
            if (number) member = *number;
            return number.has_value();
          },
          [&member] { return Sprintf("%f", member); }};
}

Value Zoom(double& member) {
  return {[&member](SettingWords& words) {
            const std::optional<double> percent = words.NextDouble();
            if (!percent) return false;
            const double zoom = *percent / 100;
            member = zoom >= 0.001 && zoom <= 5 ? zoom : 1;
            return true;
          },
          [&member] { return Sprintf("%.0f", 100 * member); }};
}

Value Rgb(Colour& member) {
  // A channel left out keeps its value; one that does not read, or lies beyond 0 to 1, keeps the whole colour.
  return {[&member](SettingWords& words) {
            Colour colour = member;
            for (double* channel : {&colour.red, &colour.green, &colour.blue}) {
              if (words.AtEnd()) break;
              const std::optional<double> number = words.NextDouble();
              if (!number || *number < 0 || *number > 1) return false;
              *channel = *number;
            }
            member = colour;
            return true;
          },
          [&member] { return Sprintf("%.4f %.4f %.4f", member.red, member.green, member.blue); }};
}

Value Geometry(WindowGeometry& member) {
  return {[&member](SettingWords& words) {
            const std::optional<WindowGeometry> geometry = WindowGeometry::Parse(words.Next());
            if (geometry) member = *geometry;
            return geometry.has_value();
          },
          [&member] { return member.Text(); }};
}

Value Font(PreferenceSet& set) {
  return {[&set](SettingWords& words) {
            const auto font = std::ranges::find(kPrintFonts, words.Next(), &PrintFont::name);
            if (font != kPrintFonts.end()) set.print_fonttype = static_cast<int>(font - kPrintFonts.begin());
            return true;
          },
          [&set] { return std::string{set.GetPrintFont().name}; }};
}

// Of several lines for one kind the first counts.
Value PathText(PreferenceSet& set, PathKind kind) {
  return {[&set, kind](SettingWords& words) { return (set.paths.emplace(kind, words.Rest()), true); },
          [&set, kind] { return set.FindPath(kind); }};
}

constexpr bool PlotSettings::*kPlotSwitches[] = {
    &PlotSettings::switchEV,   &PlotSettings::relativeToFermi, &PlotSettings::showFermi, &PlotSettings::showTitle,
    &PlotSettings::showXLabel, &PlotSettings::showYLabel,      &PlotSettings::showXTics, &PlotSettings::showYTics,
    &PlotSettings::showXZero,  &PlotSettings::showYZero};

// All or nothing: a number that does not read keeps the plot's settings as they were.
bool ReadPlotSettings(SettingWords& words, PlotSettings& member) {
  PlotSettings plot = member;
  plot.unitEV = Contains(words.Next(), "ev");
  for (double* limit : {&plot.xMin, &plot.xMax, &plot.yMin, &plot.yMax}) {
    const std::optional<double> number = words.NextDouble();
    if (!number) return false;
    *limit = *number;
  }
  // A size may have been written negative; its length counts.
  for (int* size : {&plot.sizeX, &plot.sizeY}) {
    const std::optional<int> number = words.NextInt();
    if (!number || *number == std::numeric_limits<int>::min()) return false;
    *size = std::abs(*number);
  }
  for (const auto switched : kPlotSwitches) {
    const std::optional<int> number = words.NextInt();
    if (!number) return false;
    plot.*switched = *number != 0;
  }
  if (const std::string_view last = words.Next(); last.starts_with('s')) {
    const std::optional<int> number = ReadTypedInteger(Field(last, 2, last.size()));
    if (!number) return false;
    plot.sParameter = *number;
  }
  member = plot;
  return true;
}

std::string FormatPlotSettings(const PlotSettings& plot) {
  std::string text = Sprintf(" %s  %.3f %.3f %.3f %.3f %d %d ", plot.unitEV ? "ev" : "ry", plot.xMin, plot.xMax,
                             plot.yMin, plot.yMax, plot.sizeX, plot.sizeY);
  for (const auto member : kPlotSwitches) text += plot.*member ? "1 " : "0 ";
  return text + std::to_string(plot.sParameter - 2L);
}

Value Plot(PlotSettings& member) {
  return {[&member](SettingWords& words) { return ReadPlotSettings(words, member); },
          [&member] { return FormatPlotSettings(member); }};
}

Value OnlyRead(Value value) { return {.read = std::move(value.read)}; }
Value OnlyWritten(Value value) { return {.write = std::move(value.write)}; }

struct LabelKey {
  std::string_view suffix;
  bool LabelSwitches::*member;
  bool isWritten = true;
};

using L = LabelSwitches;
constexpr LabelKey kLabelKeys[] = {{"_symbol", &L::symbol},
                                   {"_csymbol", &L::csymbol, false},
                                   {"_number", &L::number},
                                   {"_distance", &L::distance},
                                   {"_angle", &L::angle},
                                   {"_dihedral", &L::dihedral},
                                   {"_charge1", &L::charge1},
                                   {"_charge2", &L::charge2},
                                   {"_magmom1", &L::magmom1},
                                   {"_magmom2", &L::magmom2},
                                   {"_dipol", &L::dipol},
                                   {"_quadrupol", &L::quadrupol},
                                   {"_temp1", &L::temp1},
                                   {"_energy1", &L::energy1},
                                   {"_energy2", &L::energy2},
                                   {"_ignoreh", &L::ignoreh},
                                   {"_hydrogensym", &L::hydrogensym},
                                   {"_hydrogennumber", &L::hydrogennumber},
                                   {"_nobonds", &L::nobonds},
                                   {"_nolines", &L::nolines},
                                   {"_xatom", &L::xatom},
                                   {"_catom", &L::catom},
                                   {"_coord", &L::coord},
                                   {"_labelunits", &L::labelunits},
                                   {"_staticsize", &L::staticsize},
                                   {"_relocatelabel", &L::relocatelabel},
                                   {"_donthidelabel", &L::donthidelabel},
                                   {"_labellines", &L::labellines},
                                   {"_1aorder", &L::aorder},
                                   {"_colbonds", &L::colbonds},
                                   {"_showkey", &L::showkey}};

constexpr std::pair<std::string_view, PathKind> kPathKeys[] = {{"ppm_viewer", PathKind::PpmViewer},
                                                               {"povray_path", PathKind::PovrayPath},
                                                               {"povray_inc", PathKind::PovrayInclude},
                                                               {"povray_w", PathKind::PovrayWidth},
                                                               {"povray_h", PathKind::PovrayHeight},
                                                               {"vasp_pp", PathKind::VaspPotentials},
                                                               {"abinit_pp", PathKind::AbinitPotentials},
                                                               {"lobster_bin", PathKind::LobsterBin},
                                                               {"qespresso_pp", PathKind::EspressoPotentials},
                                                               {"vasp_bin", PathKind::VaspBin},
                                                               {"gulp_bin", PathKind::GulpBin},
                                                               {"gulp_lib", PathKind::GulpLib},
                                                               {"vasp_submit", PathKind::VaspSubmit},
                                                               {"lmto_bin", PathKind::LmtoBin}};

using Settings = std::vector<Setting>;

Settings GeneralSettings(PreferenceSet& set) {
  return {Text("# DON'T EDIT ANYTHING HERE!!!!!!!\n# DO IT OVER THE 'PREFERENCES' DIALOG WITHIN OSPREY!\n\n"),
          Text(Sprintf("#VERSION %d.%d.%d\n\n", 1, 1, 0)),
          {"thread_num", Number(set.thread_num, 1, kMostThreads)},
          {"geom", Geometry(set.geom)},
          {"molecule_zoom", Zoom(set.molecule.zoom)},
          {"crystal_zoom", Zoom(set.crystal.zoom)},
          {"mdsim_zoom", Zoom(set.mdsim.zoom)},
          {"molecule_orientation", Number(set.molecule.orientation, 0, 2)},
          {"crystal_orientation", Number(set.crystal.orientation, 0, 2)},
          {"mdsim_orientation", Number(set.mdsim.orientation, 0, 2), "\n\n"},
          {"molecule_keypos", Number(set.molecule.keypos, 1, 4)},
          {"crystal_keypos", Number(set.crystal.keypos, 1, 4)},
          {"mdsim_keypos", Number(set.mdsim.keypos, 1, 4), "\n\n"},
          {"font_size", OnlyWritten(Number(set.print_fontsize)), "\n\n"},
          {"first_step", Number(set.first_step), "\n\n"},
          {"projection", Number(set.projection), "\n\n"},
          {"spinmomentum", Number(set.spinmomentum), "\n\n"},
          {"highres", Number(set.highres), "\n\n"},
          {"mouse_button", Number(set.mouse_button, 1, 3), "\n\n"},
          {"open_molec_crys", Number(set.open_molec_crys), "\n\n"},
          {"display_style", Number(set.display_style, 1, 4), "\n\n"}};
}

Settings LabelSettings(PreferenceSet& set) {
  Settings settings;
  for (const auto& [letter, group] : {std::pair{"m", &set.molecule}, {"c", &set.crystal}, {"d", &set.mdsim}}) {
    for (const LabelKey& key : kLabelKeys) {
      const Value value = OnOff(group->*key.member);
      settings.push_back({Sprintf("show=%s%s", letter, key.suffix), key.isWritten ? value : OnlyRead(value)});
    }
  }
  return settings;
}

Settings UnitColourAndPrintSettings(PreferenceSet& set, DefaultsLayout layout) {
  constexpr int kMostDigits = 11;
  const bool isSaved = layout == DefaultsLayout::Saved;
  const Setting smallDialogs{"show=small_sys_dial", Number(set.small_sys_dial)};
  return {{"show=def_freq", Number(set.def_freq, 0, 2)},
          {"show=def_len", Number(set.def_len, 0, 4)},
          {"show=def_energy", Number(set.def_energy, 0, 5)},
          {"show=e_accur", Number(set.e_accur, 0, kMostDigits)},
          {"show=c_accur", Number(set.c_accur, 0, kMostDigits)},
          {"show=t_accur", Number(set.t_accur, 0, kMostDigits)},
          {"show=def_accur", Number(set.def_accur, 0, kMostDigits)},
          isSaved ? smallDialogs : Text(""),
          Text("\n\n# Colors\n\n"),
          {"show=surfacecolor", Rgb(set.surfacecolor)},
          {"show=negsurfacecolor", Rgb(set.negsurfacecolor)},
          {"show=backcolor", Rgb(set.backcolor)},
          {"show=bondcolor", Rgb(set.bondcolor)},
          {"show=gbondcolor", Rgb(set.gbondcolor)},
          {"show=usefontcolor", OnOff(set.usefontcolor)},
          {"show=fontcolor", Rgb(set.fontcolor)},
          {"show=arrowcolor", Rgb(set.arrowcolor)},
          Text("\n\n# Printing\n\n"),
          {"show=p_perspective", OnOff(set.p_perspective)},
          {"show=p_shadedb", OnOff(set.p_shadedb)},
          isSaved ? Text("") : smallDialogs,
          {"show=p_reducer", OnOff(set.p_reducer)},
          {"show=p_iso", OnOff(set.p_iso)},
          {"show=p_filliso", OnlyRead(OnOff(set.p_iso))},
          {"bond_scale", Real(set.bond_scale)},
          {"print_quality", Number(set.print_quality, 0, 2)},
          {"print_iter", Number(set.print_iter)},
          {"print_segnum", Number(set.print_segnum)},
          {"print_fontsize", Number(set.print_fontsize)},
          {"print_fonttype", Font(set), isSaved ? "\n" : "\n\n"}};
}

Settings PathSettings(PreferenceSet& set) {
  Settings settings{Text("\n\n# Path in wxOsprey\n")};
  for (const auto& [name, kind] : kPathKeys) settings.push_back({Sprintf("path=%s", name), PathText(set, kind)});
  return settings;
}

Settings PropertySettings(PreferenceSet& set, DefaultsLayout layout) {
  return {Text("\n# Properties\n"),
          {"tics_dens", Number(set.tics_dens, 1, 5)},
          {"tics_s_x_minmax", Number(set.tics_s_x_minmax)},
          {"tics_s_y_minmax", Number(set.tics_s_y_minmax)},
          {"prop_size_x", Number(set.prop_size_x)},
          {"prop_size_y", Number(set.prop_size_y)},
          Text("# What?(COHP DOS SIMPLEXY)= Dimension MinX MaxX MinY MaxY SizeX,SizeY of DrawWindow\n"
               "# On/Off for eV,relative to fermi,show fermi,show title,show xlabel,show ylabel,\n"
               "# show xtics, show ytics,show x-zero, show y-zero\n"),
          {"COHP", Plot(set.cohpPlot)},
          Text("DOS=  ev  0 150 -10 10 350 560 1 1 1 1 1 1 1 1 1 0\n"),  // overridden by the next line
          {"DOS", Plot(set.dosPlot)},
          {"SIMPLEXY", Plot(set.simplexyPlot)},
          {"BANDS", Plot(set.bandsPlot), layout == DefaultsLayout::Saved ? "\n\n" : "\n"}};
}

// The whole file, in its order.
Settings AllSettings(PreferenceSet& set, DefaultsLayout layout) {
  Settings all;
  for (const Settings& section : {GeneralSettings(set), LabelSettings(set), UnitColourAndPrintSettings(set, layout),
                                  PathSettings(set), PropertySettings(set, layout)}) {
    all.insert(all.end(), section.begin(), section.end());
  }
  return all;
}

// A label's key is its group's letter and a listed suffix, as "m_symbol"; the bare suffix, "_symbol", belongs to the
// group that was named last. Every other key stands as written, and is known or not as it is.
std::string NormalShowKey(std::string_view key, std::string& currentGroup) {
  const auto isLabel = [](std::string_view suffix) {
    return std::ranges::find(kLabelKeys, suffix, &LabelKey::suffix) != std::end(kLabelKeys);
  };
  if (key.size() > 1 && Contains("mdc", key.substr(0, 1)) && isLabel(key.substr(1))) {
    currentGroup = key.substr(0, 1);
  } else if (isLabel(key) && !currentGroup.empty()) {
    return Sprintf("show=%s%s", currentGroup, key);
  }
  return Sprintf("show=%s", key);
}

}  // namespace

void ReadDefaults(TextFileReader& lines, PreferenceSet& set) {
  const Settings settings = AllSettings(set, DefaultsLayout::Saved);
  std::string currentGroup;
  std::vector<std::string> kept;  // the lines whose value did not read
  while (lines.ReadNextLine()) {
    if (lines.Line().starts_with('#')) continue;
    SettingWords words{lines.Line()};
    std::string key{words.NextKey()};
    if (key == "show") {
      key = NormalShowKey(words.NextKey(), currentGroup);
    } else if (key == "path") {
      key = Sprintf("path=%s", words.NextKey());
    } else if (words.AtEnd()) {
      continue;
    }
    const auto setting = std::ranges::find(settings, key, &Setting::key);
    if (setting != settings.end() && setting->value.read && !setting->value.read(words))
      kept.push_back(Sprintf("line %d: %s", lines.GetLineNumber(), ToUtf8(Trim(lines.Line()).substr(0, 80))));
  }
  if (!kept.empty()) {
    ShowMessage(Sprintf("%s: these settings hold no number, or one beyond their range, and keep their values:\n%s",
                        ToUtf8(lines.GetFileName().filename().string()), Join(kept, "\n")));
  }
}

std::string FormatDefaults(const PreferenceSet& set, DefaultsLayout layout) {
  PreferenceSet written = set;
  written.fontcolor = set.GetFontColour(set.backcolor);
  std::string text;
  for (const Setting& setting : AllSettings(written, layout)) {
    if (setting.key.empty()) text += setting.after;
    const std::optional<std::string> value = setting.value.write ? setting.value.write() : std::nullopt;
    if (value) text += setting.key + "=" + *value + setting.after;
  }
  return text;
}

}  // namespace osprey
