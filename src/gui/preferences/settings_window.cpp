#include "gui/preferences/settings_window.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "preferences/preference_store.h"

namespace osprey {
namespace {

struct KindColumn {
  const char* heading;
  LabelSwitches PreferenceSet::*switches;
};
constexpr std::array<KindColumn, 3> kKindColumns{
    {{"Molecule", &PreferenceSet::molecule}, {"MDSim", &PreferenceSet::mdsim}, {"Crystal", &PreferenceSet::crystal}}};

struct SwitchRow {
  const char* label;
  bool LabelSwitches::*first;
  bool LabelSwitches::*second = nullptr;
};
using L = LabelSwitches;
constexpr SwitchRow kSwitchRows[]{
    {"Show Symbol/Num.", &L::symbol, &L::number},
    {"Show Distance", &L::distance},
    {"Show Angle", &L::angle},
    {"Show Dihedral", &L::dihedral},
    {"Show Charge1/2", &L::charge1, &L::charge2},
    {"Show Dipole", &L::dipol},
    {"Show Quadrupol", &L::quadrupol},
    {"Show Temperatur", &L::temp1},
    {"Show Energy1/2", &L::energy1, &L::energy2},
    {"Ignore H", &L::ignoreh},
    {"Show H Sym./Num.", &L::hydrogensym, &L::hydrogennumber},
    {"Show No Bonds", &L::nobonds},
    {"Show Dummy Atom", &L::xatom},
    {"No Lines", &L::nolines},
    {"Label Units/Lines", &L::labelunits, &L::labellines},
    {"Static Size", &L::staticsize},
    {"Relocate Label", &L::relocatelabel},
    {"Don't Hide Label", &L::donthidelabel},
    {"XA Order", &L::aorder},
    {"Show Forces", &L::forces},
    {"Show Coord.", &L::coord},
    {"Show Mag.Mom.1/2", &L::magmom1, &L::magmom2},
    {"Colord Bond", &L::colbonds},
    {"Show Atomkey", &L::showkey},
};

struct ZoomEntry {
  int percent;
  int upTo;  // the largest percentage that this entry stands for
};
constexpr std::array<ZoomEntry, 16> kZoomEntries{{{5, 7},
                                                  {10, 14},
                                                  {20, 24},
                                                  {30, 34},
                                                  {40, 44},
                                                  {50, 54},
                                                  {75, 84},
                                                  {100, 124},
                                                  {150, 174},
                                                  {200, 224},
                                                  {250, 274},
                                                  {300, 324},
                                                  {350, 374},
                                                  {400, 424},
                                                  {450, 474},
                                                  {500, 500}}};

int SelectZoomEntry(double zoom) {
  const auto last = kZoomEntries.end() - 1;
  const auto entry =
      std::find_if(kZoomEntries.begin(), last, [&](const ZoomEntry& e) { return 100 * zoom < e.upTo + 1; });
  return static_cast<int>(entry - kZoomEntries.begin());
}

template <class Range, class Function>
std::vector<std::string> TextsOf(const Range& range, Function text) {
  std::vector<std::string> texts;
  for (const auto& item : range) texts.emplace_back(text(item));
  return texts;
}

// A table with a column for each kind of structure.
class KindGrid {
 public:
  KindGrid(Form parent, PreferenceSet& set) : grid_{parent.Grid(kKindColumns.size() + 1)}, set_{set} {
    grid_.Label("");
    for (const KindColumn& column : kKindColumns) grid_.Label(column.heading);
  }

  // `addCell` gets the grid, the kind's switches and a name for its control.
  void AddRow(const std::string& label, const std::function<void(Form, LabelSwitches&, const std::string&)>& addCell) {
    grid_.Label(label);
    for (const KindColumn& column : kKindColumns) {
      addCell(grid_, set_.*column.switches, std::string{column.heading} + " " + std::string{Before(label, "\n")});
    }
  }

 private:
  Form grid_;
  PreferenceSet& set_;
};

void AddSwitches(Form parent, PreferenceSet& set) {
  KindGrid grid{std::move(parent), set};
  for (const SwitchRow& row : kSwitchRows) {
    grid.AddRow(row.label, [&](Form cells, LabelSwitches& kind, const std::string& name) {
      Form boxes = cells.Row();
      boxes.Check("", kind.*row.first).Named(name);
      if (row.second) boxes.Check("", kind.*row.second).Named(name + " 2");
    });
  }
}

void AddStartViews(Form parent, PreferenceSet& set) {
  KindGrid grid{std::move(parent), set};
  grid.AddRow("Zoom", [](Form cells, LabelSwitches& kind, const std::string& name) {
    const Binding<int> entry{[&kind] { return SelectZoomEntry(kind.zoom); },
                             [&kind](int index) { kind.zoom = kZoomEntries.at(index).percent / 100.0; }};
    cells.Choice("", entry, TextsOf(kZoomEntries, [](const ZoomEntry& e) { return Sprintf("%d %%", e.percent); }))
        .Named(name);
  });
  grid.AddRow("Orientation\n(Axis to point\nout of screen)",
              [](Form cells, LabelSwitches& kind, const std::string& name) {
                cells.Radio("", kind.orientation, {"x", "y", "z"}).Named(name);
              });
  grid.AddRow("Position of\nAtom-Key", [](Form cells, LabelSwitches& kind, const std::string& name) {
    cells.Radio("", CountedFrom(1, kind.keypos), {"Right", "Left", "Top", "Bottom"}).Named(name);
  });
}

void AddDisplayPage(Form page, PreferenceSet& set) {
  Form columns = page.Row();
  AddSwitches(columns, set);
  columns.Separator();
  Form right = columns.Column();
  AddStartViews(right, set);
  right.Separator();
  Form choices = right.Row();
  choices.Column().Radio("Display Style:", CountedFrom(1, set.display_style),
                         {"Lines", "Ball & Stick", "mod. B&S", "Spacefill"});
  choices.Column().Radio("Open with...", Among(set.first_step, {true, false}), {"First Step", "Last Step"});
  choices.Column().Radio("View:", set.projection, {"Perspective", "Orthoproj."});
  right.Check("High Res", set.highres);
  right.Check("Spin Momentum", set.spinmomentum);
}

void AddMoleculePage(Form page, PreferenceSet& set) {
  page.Choice("Default Unit Frequency:", set.def_freq, {"cm-1", "mev", "THz"});
  page.Choice("Default Unit Length:", set.def_len, {"Angstrom", "Bohr", "a.u.", "nanometer", "picometer"});
  page.Choice("Default Unit Energy:", set.def_energy, {"eV", "Rydberg", "kJ/mol", "erg", "a.u.", "kcal/mol"});
}

void AddApplicationsPage(Form page, PreferenceSet& set) {
  using enum PathKind;
  const auto path = [&set](PathKind kind) {
    return Binding<std::string>{[&set, kind] { return set.FindPath(kind).value_or(""); },
                                [&set, kind](std::string text) { set.paths[kind] = std::move(text); }};
  };
  page.FilePath("Path to PPM_Viewer:", path(PpmViewer), {.title = "Path for PPM-Viewer"});
  page.FilePath("Path to POVRAY:", path(PovrayPath), {.title = "Path for POVRAY"});
  page.FolderPath("Path for POVRAY includes:", path(PovrayInclude), "Path for POVRAY includes");
  Form preview = page.Row("POVRAY Preview Height:");
  preview.Text("", path(PovrayHeight)).Width(5).Named("POVRAY Preview Height:");
  preview.Text("Width:", path(PovrayWidth)).Width(5);
  page.FilePath("Path to VASP:", path(VaspBin), {.title = "Path for VASP"});
  page.FolderPath("Path to VASP-Potentials:", path(VaspPotentials), "Path for VASP Potentials");
  page.Text("Commando for submitting VASP-job:", path(VaspSubmit));
  page.FilePath("Path to GULP:", path(GulpBin), {.title = "Path for GULP"});
  page.FolderPath("Path to GULP-Libs:", path(GulpLib), "Path for GULP-Libs");
  page.FolderPath("Path to LMTO-Progs:", path(LmtoBin), "Path for LMTO-Bins");
  page.FolderPath("Path to Espresso-Potentials:", path(EspressoPotentials), "Path for Espresso Potentials");
  page.FolderPath("Path to Abinit-Potentials:", path(AbinitPotentials), "Path for Abinit Potentials");
  page.FilePath("Path and Exe of LOBSTER:", path(LobsterBin), {.title = "Path and Exe for LOBSTER-Bin"});
}

void AddPrintPage(Form page, PreferenceSet& set) {
  Form columns = page.Row();
  Form left = columns.Column();
  left.Label("Option for Printing:");
  left.Check("Perspective", set.p_perspective);
  left.Check("Shaded Balls", set.p_shadedb);
  left.Check("Reduced Radii", set.p_reducer);
  left.Check("Fill Iso-Planes", set.p_iso);
  left.Radio("Print Quality:", set.print_quality, {"Black/White", "Low Quality", "High Quality"});
  columns.Separator();
  Form right = columns.Column();
  right.Integer("Fragment nb.(2-5 seems ok, 3 looks good):", set.print_segnum);
  right.Integer("Iterations (2-8 seems ok, 4 looks good):", set.print_iter);
  right.Integer("Font-Size:", set.print_fontsize);
  right.Choice("Font:", set.print_fonttype, TextsOf(kPrintFonts, [](const PrintFont& font) { return font.name; }));
}

void AddAccuracyPage(Form page, PreferenceSet& set) {
  const Entries digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  page.Label("Digits ... ");
  page.Choice("for Energy", set.e_accur, digits);
  page.Choice("for Temperatur", set.t_accur, digits);
  page.Choice("for Charge", set.c_accur, digits);
  page.Choice("Default", set.def_accur, digits);
  page.Separator();
  page.Number("Scalefactor for\nAutomatic Bonds", set.bond_scale, "%.4f");
}

void AddSystemPage(Form page, PreferenceSet& set) {
  const std::vector<WindowGeometry> sizes{{480, 320}, {600, 480}, {800, 600}, {1024, 768}, {1200, 1024}, {1600, 1200}};
  page.Radio("Mouse buttons:", CountedFrom(1, set.mouse_button), {"1", "2", "3"}, 3);
  page.Choice("Startgeometry:", Among(set.geom, sizes), TextsOf(sizes, std::mem_fn(&WindowGeometry::Text)));
  page.Spin("Number of Threads:", set.thread_num, 1, kMostThreads);
  page.Check("Small Dialogs",
             {[&set] { return set.small_sys_dial != 0; }, [&set](bool small) { set.small_sys_dial = small; }});
}

void AddPropertyPage(Form page, PreferenceSet& set) {
  Form size = page.Row("Size of drawing Frame:");
  size.Integer("", set.prop_size_x).Named("Frame width");
  size.Integer("", set.prop_size_y).Named("Frame height");
  page.Slider("Density of Tics:", set.tics_dens, 1, 5);
  page.Check("Show X Min/Max only", set.tics_s_x_minmax);
  page.Check("Show Y Min/Max only", set.tics_s_y_minmax);
}

// The menus change these two modes as well, so only a changed setting overrules them.
WorkspaceModes ModesWith(const Workspace& workspace, const PreferenceSet& edited) {
  const PreferenceSet& current = workspace.preferences();
  WorkspaceModes modes = workspace.modes;
  if (edited.display_style != current.display_style) modes.displayStyle = static_cast<DrawStyle>(edited.display_style);
  if (edited.spinmomentum != current.spinmomentum) modes.spinMomentum = edited.spinmomentum;
  return modes;
}

}  // namespace

AtomPrefs::AtomPrefs(AppContext& app) : FormWindow{app.window(), "Preferences"}, app_{app} { BuildSettingsDialog(); }

void AtomPrefs::BuildSettingsDialog() {
  AddMenu("Options",
          {{"Apply", [this] { Apply(); }}, {}, {"Save", [this] { Save(); }}, {}, {"Close", [this] { Hide(); }}});
  AddDisplayPage(form.Page("Display"), draft_);
  AddMoleculePage(form.Page("Molecule"), draft_);
  // These two pages have no settings of their own; a word on them keeps them from looking broken.
  form.Page("MDSim").Label("MD data are set in the MDSim column of the Display page.\n"
                           "Apply, Save and Close are in the Options menu.");
  form.Page("Crystal").Check("Open as Molecular Crystal", draft_.open_molec_crys);
  AddApplicationsPage(form.Page("Applications"), draft_);
  AddPrintPage(form.Page("Print"), draft_);
  form.Page("Modules").Label("The modules keep their settings in their own windows.\n"
                             "Apply, Save and Close are in the Options menu.");
  AddAccuracyPage(form.Page("Accuracy"), draft_);
  AddColourPage(form.Page("Color"));
  AddSystemPage(form.Page("System"), draft_);
  AddPropertyPage(form.Page("Property"), draft_);
}

// A chosen colour goes into the current settings at once, without Apply.
void AtomPrefs::AddColourPage(Form page) {
  const auto add = [&](const char* label, Colour PreferenceSet::*colour) {
    page.ColourButton(label, draft_.*colour).OnChange([this, colour] {
      app_.workspace().preferences().*colour = draft_.*colour;
    });
  };
  add("Bond", &PreferenceSet::bondcolor);
  add("Lattice", &PreferenceSet::gbondcolor);
  add("Background", &PreferenceSet::backcolor);
  add("Surface (default/positive)", &PreferenceSet::surfacecolor);
  add("Surface (negative)", &PreferenceSet::negsurfacecolor);
  add("Arrows", &PreferenceSet::arrowcolor);
  add("Font Color", &PreferenceSet::fontcolor);
  page.Check("Use font color", draft_.usefontcolor);
}

void AtomPrefs::FillSettingsDialog() {
  draft_ = app_.workspace().preferences();
  form.Load();
}

// What this window does not edit may have changed since the draft was made.
PreferenceSet AtomPrefs::EditedSettings() const {
  const PreferenceSet& current = app_.workspace().preferences();
  PreferenceSet edited = draft_;
  edited.elements = current.elements;
  for (const auto plot :
       {&PreferenceSet::cohpPlot, &PreferenceSet::dosPlot, &PreferenceSet::bandsPlot, &PreferenceSet::simplexyPlot}) {
    edited.*plot = current.*plot;
  }
  for (const KindColumn& column : kKindColumns) (edited.*column.switches).forces = (current.*column.switches).forces;
  return edited;
}

void AtomPrefs::Apply() {
  Workspace& workspace = app_.workspace();
  PreferenceSet& current = workspace.preferences();
  PreferenceSet edited = EditedSettings();
  edited.thread_num = current.thread_num;
  edited.geom = current.geom;
  workspace.modes = ModesWith(workspace, edited);
  current = std::move(edited);

  workspace.Background(workspace.currentView()) = current.backcolor;
  if (molData* record = workspace.CurrentRecord()) {
    record->display.bondColour = current.bondcolor;
    record->display.ghostBondColour = current.gbondcolor;
  }
  workspace.Notify(Notice::Redraw);
}

void AtomPrefs::Save() {
  const PreferenceSet edited = EditedSettings();
  const WorkspaceModes modes = ModesWith(app_.workspace(), edited);
  app_.preferenceStore().SaveDefaults(edited);
  app_.workspace().modes = modes;
  Hide();
}

}  // namespace osprey
