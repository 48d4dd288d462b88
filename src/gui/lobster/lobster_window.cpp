// The LOBSTER window: edits the lobsterin of the structure's folder on seven pages, runs LOBSTER there and opens what
// it leaves. Every edit rewrites the preview, which is what Save writes.
#include "gui/lobster/lobster_window.h"

#include <algorithm>
#include <cstdlib>

#include "base/error.h"
#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/process.h"
#include "base/text.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"
#include "gui/app/tool_windows.h"
#include "gui/volume/surface_module.h"
#include "interfaces/lobster/icohp_bond.h"
#include "interfaces/lobster/lobsterin.h"
#include "interfaces/lobster/results.h"

namespace osprey {
namespace {

// A table cell shows no more: a long text is slow to measure and draw.
constexpr std::size_t kLongestCell = 200;

// The label of a bond field: that of the page as it opens, then the meaning the chosen kind of line gives the field.
std::string_view BondFieldLabel(LobsterBonds bonds, int field) {
  static constexpr std::array<std::string_view, 4> kOpening{"Atomnumber A:", "Atomnumber B:", "Min.Distance:",
                                                            "Max.Distance:"};
  static constexpr std::array<std::string_view, 4> kBetween{"Atomnumber A:", "Atomnumber B:", "", ""};
  static constexpr std::array<std::string_view, 4> kGenerator{"Min.Distance:", "Max.Distance:", "Atomtype A:",
                                                              "Atomtype B:"};
  switch (bonds) {
    case LobsterBonds::CohpBetween: return kBetween.at(field);
    case LobsterBonds::CohpGenerator: return kGenerator.at(field);
    default: return kOpening.at(field);
  }
}

// OMP_NUM_THREADS when it holds a number above 0, within the spin control's range; else 2.
int StartingThreads() {
  const char* variable = std::getenv("OMP_NUM_THREADS");
  const int threads = ReadTypedInteger(variable ? variable : "").value_or(0);
  return threads > 0 ? std::min(threads, 32) : 2;
}

// A value that LOBSTER reads as a number: what does not read is refused at the field, and kept there as typed to be
// put right. No filter of keys stands before it, which would make "2*0.05" 20.05 and "abc" an empty field.
Binding<std::string> NumberOf(LobsterSettings& settings, const std::string& keyword) {
  return {[&settings, keyword] { return settings.Value(keyword); },
          [&settings, keyword](std::string text) {
            if (const std::optional<std::string> refusal = LobsterNumberRefusal(keyword, text))
              throw RefusedText{*refusal};
            settings.values[keyword] = std::move(text);
          }};
}

Binding<bool> SwitchOf(LobsterSettings& settings, const std::string& keyword) {
  return {[&settings, keyword] { return settings.IsChecked(keyword); },
          [&settings, keyword](bool on) { settings.Check(keyword, on); }};
}

class IcohpViewer : public FormWindow {
 public:
  IcohpViewer(wxWindow* parent, const ToolContext& context, IcohpList list)
      : FormWindow{parent, "ICOHPLIST.lobster-File"}, context_{context}, list_{std::move(list)} {
    // A list of an older LOBSTER has no translations, and may give the number of bonds that each value is the
    // average of: its columns are headed as the file heads them.
    std::vector<TableSource::Column> columns{{"COHP#", 6}, {"atomMU", 12}, {"atomNU", 12}, {"distance", 9}};
    kinds_ = {Kind::Number, Kind::AtomA, Kind::AtomB, Kind::Distance};
    if (list_.hasTranslation) {
      columns.push_back({"translation", 10});
      kinds_.push_back(Kind::Translation);
    }
    columns.push_back({list_.valueHeading, 12});
    kinds_.push_back(Kind::Value);
    if (!list_.hasTranslation && !list_.countHeading.empty()) {
      columns.push_back({list_.countHeading, 10});
      kinds_.push_back(Kind::Bonds);
    }
    columns.push_back({"Desc.", 12});
    kinds_.push_back(Kind::Description);
    TableSource source{.columns = std::move(columns),
                       .rowCount = [this] { return static_cast<int>(list_.rows.size()); },
                       .cell = [this](int row, int column) { return Cell(list_.rows.at(row), column); },
                       .visibleRows = 18};
    table_ = form.Table(source).OnEnter([this] { ShowBond(); }).Named("ICOHP pairs");
    Form buttons = form.Buttons();
    buttons.Button("Clear Bond", [this] {
      context_.record().CurrentStep().bonds.clear();
      context_.Redraw();
    });
    buttons.Button("Mini-/Maximize Atoms", [this] {
      ToggleAtomsAroundBond(context_.record());
      context_.Redraw();
    });
    buttons.Button("Close", [this] { Hide(); });
  }

 private:
  enum class Kind { Number, AtomA, AtomB, Distance, Translation, Value, Bonds, Description };

  std::string Cell(const IcohpRow& row, int column) const {
    switch (kinds_.at(column)) {
      case Kind::Number: return std::to_string(row.number);
      case Kind::AtomA: return row.atomA;
      case Kind::AtomB: return row.atomB;
      case Kind::Distance: return fmt::sprintf("%.5f", row.distance);
      case Kind::Translation:
        return fmt::sprintf("%d %d %d", row.translation[0], row.translation[1], row.translation[2]);
      case Kind::Value: return fmt::sprintf("%.5f", row.value);
      case Kind::Bonds: return row.bonds ? std::to_string(*row.bonds) : std::string{};
      case Kind::Description: return row.description;
    }
    return {};
  }

  void ShowBond() {
    const std::optional<int> row = table_->SelectedRow();
    if (!row) return;
    ShowIcohpBond(context_.record(), list_, list_.rows.at(*row));
    context_.Changed();
  }

  ToolContext context_;
  IcohpList list_;
  std::vector<Kind> kinds_;  // what each column shows
  TableView* table_ = nullptr;
};

class LobsterWindow : public ToolWindow {
 public:
  explicit LobsterWindow(const ToolContext& context)
      : ToolWindow{context}, folder_{std::filesystem::absolute(record().source.fileName).parent_path()} {
    LoadLobsterin();
    threads_ = StartingThreads();
    Form notebook = form.Column();
    BuildBasic(notebook.Page("Basic settings"));
    BuildBasis(notebook.Page("Basis"));
    BuildBonds(notebook.Page("Bonds"));
    BuildChecks(notebook.Page("Skipping"), LobsterPage::Skipping);
    BuildPrint(notebook.Page("Print PAW/LCAO"));
    BuildExperts(notebook.Page("Experts"));
    BuildBwdf(notebook.Page("BWDF settings"));
    notebook.KeepSize();
    Form preview = form.Column();
    preview.Label("lobsterin:");
    preview.OutputArea([this] { return ShownPreview(); }, 72, 5);
    preview.KeepSize();
    BuildResults(form.Row());
    BuildCommands(form.Buttons());
    form.OnAnyChange([this] { RewritePreview(); });
    results_ = ScanLobsterResults(folder_);
    if (!results_.listed) {
      ShowMessage("Ups!\nThe folder " + ToUtf8(folder_.string()) +
                  " cannot be listed: no FATBAND, KspaceCOHP or wave-function file is offered.");
    }
  }

 private:
  void RewritePreview() { preview_ = WriteLobsterin(settings_); }

  // While a field is refused the settings still hold its last value that read, which Save would not write.
  std::string ShownPreview() const {
    if (const std::optional<std::string> refusal = form.Refusal())
      return "Save writes nothing while a field is refused:\n" + *refusal + "\n";
    return ShownLobsterin(preview_);
  }

  void LoadLobsterin() {
    FolderLobsterin read = ReadFolderLobsterin(folder_);
    if (read.problem) return ShowMessage(*read.problem);
    settings_ = std::move(read.settings);
    preview_ = std::move(read.text);
  }

  void BuildBasic(Form page) {
    Form energies = page.Row();
    for (const char* keyword : {"COHPstartEnergy", "COHPendEnergy", "COHPsteps"})
      energies.Text(std::string{keyword} + ":", NumberOf(settings_, keyword)).Width(6);
    page.Check("forceEnergyRange (dont shift to Fermilevel)", SwitchOf(settings_, "forceEnergyRange"));
    page.Separator();
    Form smearing = page.Row();
    smearing.Check("DensityofEnergy", SwitchOf(settings_, "DensityofEnergy"));
    smearing.Check("gaussianSmearingWidth:", SwitchOf(settings_, "gaussianSmearingWidth"));
    smearing.Text("", NumberOf(settings_, "gaussianSmearingWidth")).Width(6).Named("smearing width");
    page.Spin("No. of Threads for LOBSTER:", threads_, 1, 32);
  }

  // The plain check boxes of a page, in the order of the keyword table.
  void BuildChecks(Form page, LobsterPage which) {
    for (const LobsterKeyword& entry : LobsterKeywords())
      if (entry.page == which && entry.kind == LobsterKeywordKind::Switch)
        page.Check(std::string{entry.label}, SwitchOf(settings_, std::string{entry.keyword}));
  }

  // Two columns of switches in the page's own order; the lobsterin writes them in the keyword table's.
  void BuildExperts(Form page) {
    static constexpr std::array<std::array<std::string_view, 6>, 2> kColumns{{
        {"autoRotate", "kSpaceCOHP", "realspaceOverlap", "writeBasisFunctions", "writeMatricesToFile", "RMSp"},
        {"onlyReadVasprun.xml", "noMemoryMappedFiles", "useOriginalTetrahedronMethod", "saveProjectionToFile",
         "loadProjectionFromFile", "realSpaceHamiltonian"},
    }};
    Form columns = page.Row();
    for (const auto& keywords : kColumns) {
      Form column = columns.Column();
      for (const std::string_view keyword : keywords) {
        const auto entry = std::ranges::find(LobsterKeywords(), keyword, &LobsterKeyword::keyword);
        column.Check(std::string{entry->label}, SwitchOf(settings_, std::string{keyword}));
      }
    }
    Form rotation = page.Row();
    rotation.Check("basisRotation:", SwitchOf(settings_, "basisRotation"));
    rotation.Check("X", settings_.rotateX);
    rotation.Check("Y", settings_.rotateY);
    rotation.Check("Z", settings_.rotateZ);
    rotation.Text("Degree:", settings_.degree).Width(6);
    Form fatband = page.Row();
    fatband.Check("createFatband", SwitchOf(settings_, "createFatband"));
    fatband.Text("Atomtype:", settings_.fatbandType).Width(6);
    fatband.Text("Orbital:", settings_.fatbandOrbital).Width(6);
  }

  void BuildBwdf(Form page) {
    Form row = page.Row();
    for (const char* keyword : {"BWDF", "BWDFCOHP"}) {
      row.Check(std::string{keyword} + ", Binningwidth:", SwitchOf(settings_, keyword));
      row.Text("", NumberOf(settings_, keyword)).Width(6).Named(std::string{keyword} + " width");
    }
  }

  void BuildBasis(Form page) {
    Form top = page.Row();
    top.Radio("Orbitals:", settings_.orbitals, {"Default", "basisFunctions", "includeorbitals"}, 3);
    std::vector<std::string> sets(LobsterBasisSets().begin(), LobsterBasisSets().end());
    top.Choice("Basisset:", Among(settings_.basisSet, sets), Entries{sets});
    Form entry = page.Row();
    entry.Text("", basisEntry_).Width(30).Named("basis entry");
    entry.Button("Add", [this] { AddBasisRow(); });
    entry.Button("Remove", [this] { RemoveBasisRow(); });
    page.Label("Orbitals-Defs list:");
    basisTable_ = page.Table({.columns = {{"Item", 16}, {"Options", 30}},
                              .rowCount = [this] { return static_cast<int>(settings_.basis.size()); },
                              .cell = [this](int row, int column) {
                                const LobsterBasisRow& basis = settings_.basis.at(row);
                                return ShortenedLine(column == 0 ? basis.item : basis.options, kLongestCell);
                              },
                              .visibleRows = 5})
                      .OnEnter([this] { EditBasisRow(); });
    page.Check("useRecommendedbasisfunctions", SwitchOf(settings_, "useRecommendedbasisfunctions"));
  }

  void AddBasisRow() {
    if (settings_.orbitals == LobsterOrbitals::Default) return;
    const char* item = settings_.orbitals == LobsterOrbitals::BasisFunctions ? "basisFunctions" : "includeorbitals";
    const LobsterBasisRow row{item, basisEntry_};
    if (editedBasis_) {
      settings_.basis.at(*editedBasis_) = row;
    } else {
      settings_.basis.insert(settings_.basis.begin(), row);
    }
    editedBasis_.reset();
    basisEntry_.clear();
    basisTable_->Reload();
    RewritePreview();
  }

  void RemoveBasisRow() {
    if (!editedBasis_) {
      const std::optional<int> selected = basisTable_->SelectedRow();
      if (!selected) throw Error("Select basis-row to delete first!");
      settings_.basis.erase(settings_.basis.begin() + *selected);
    }
    editedBasis_.reset();
    basisEntry_.clear();
    basisTable_->Reload();
    RewritePreview();
  }

  void EditBasisRow() {
    const std::optional<int> selected = basisTable_->SelectedRow();
    if (!selected) return;
    const LobsterBasisRow& row = settings_.basis.at(*selected);
    editedBasis_ = *selected;
    settings_.orbitals = ToLower(row.item) == "includeorbitals" ? LobsterOrbitals::IncludeOrbitals
                                                               : LobsterOrbitals::BasisFunctions;
    basisEntry_ = row.options;
  }

  void BuildBonds(Form page) {
    Form top = page.Row();
    top.Radio("Bonds:", settings_.bonds, {"Default", "cohpBetween", "cohpGenerator"}, 3);
    top.Check("Orbitalwise", orbitalwise_);
    // The first two fields hold atom numbers for cohpBetween and distances for cohpGenerator; the labels say which.
    // "Add" ends the first row of fields, "Remove" the second.
    Form fields = page.Grid(5);
    for (int i = 0; i < 4; ++i) {
      const bool pair = i < 2;
      // A label is greyed with its field.
      const auto used = [this, pair] {
        return settings_.bonds == LobsterBonds::CohpGenerator || (pair && settings_.bonds == LobsterBonds::CohpBetween);
      };
      fields.Output("", [this, i] { return std::string{BondFieldLabel(settings_.bonds, i)}; })
          .Width(14)
          .Named(Sprintf("bond label %d", i + 1))
          .EnabledIf(used);
      fields.Text("", bondFields_[i]).Width(8).Named(Sprintf("bond field %d", i + 1)).EnabledIf(used);
      if (i == 1) fields.Button("Add", [this] { AddBondRow(); });
      if (i == 3) fields.Button("Remove", [this] { RemoveBondRow(); });
    }
    page.Label("Bond-Defs list:");
    bondTable_ = page.Table({.columns = {{"Item", 14}, {"A", 10}, {"B", 10}, {"Options", 24}},
                             .rowCount = [this] { return static_cast<int>(settings_.bondRows.size()); },
                             .cell = [this](int row, int column) {
                               const LobsterBondRow& bond = settings_.bondRows.at(row);
                               const std::array<const std::string*, 4> cells{&bond.item, &bond.a, &bond.b,
                                                                             &bond.options};
                               return ShortenedLine(*cells.at(column), kLongestCell);
                             },
                             .visibleRows = 5})
                     .OnEnter([this] { EditBondRow(); });
  }

  void ClearBondFields() {
    for (std::string& field : bondFields_) field.clear();
    orbitalwise_ = false;
    editedBond_.reset();
  }

  void AddBondRow() {
    const LobsterBondRow* edited = editedBond_ ? &settings_.bondRows.at(*editedBond_) : nullptr;
    const std::optional<LobsterBondRow> row = MakeBondRow(settings_.bonds, bondFields_, orbitalwise_, edited);
    if (row && edited) {
      settings_.bondRows.at(*editedBond_) = *row;
    } else if (row) {
      settings_.bondRows.insert(settings_.bondRows.begin(), *row);
    }
    const std::optional<int> kept = row ? std::nullopt : editedBond_;
    ClearBondFields();
    editedBond_ = kept;
    bondTable_->Reload();
    RewritePreview();
  }

  void RemoveBondRow() {
    if (!editedBond_) {
      const std::optional<int> selected = bondTable_->SelectedRow();
      if (!selected) throw Error("Select bond-row to delete first!");
      settings_.bondRows.erase(settings_.bondRows.begin() + *selected);
    }
    ClearBondFields();
    bondTable_->Reload();
    RewritePreview();
  }

  void EditBondRow() {
    const std::optional<int> selected = bondTable_->SelectedRow();
    if (!selected) return;
    const LobsterBondRow& row = settings_.bondRows.at(*selected);
    editedBond_ = *selected;
    auto without = [](std::string text, std::string_view word) {
      for (size_t at; (at = text.find(word)) != std::string::npos;) text.erase(at, word.size());
      return std::string{Trim(text)};
    };
    orbitalwise_ = row.options.find("orbitalwise") != std::string::npos;
    if (row.item == "cohpbetween") {
      settings_.bonds = LobsterBonds::CohpBetween;
      bondFields_ = {without(row.a, "atom"), without(row.b, "atom"), "", ""};
    } else if (row.item == "cohpgenerator") {
      settings_.bonds = LobsterBonds::CohpGenerator;
      Tokens words{row.options};  // "type A type B ..."
      const bool typed = row.options.find("type") != std::string::npos;
      const std::string_view typeA = words.Skip().Next(), typeB = words.Skip().Next();
      bondFields_ = {without(row.a, "from"), without(row.b, "to"), typed ? std::string{typeA} : "",
                     typed ? std::string{typeB} : ""};
    }
  }

  void BuildPrint(Form page) {
    page.Check("Print PAW", SwitchOf(settings_, "printPAWRealSpaceWavefunction"));
    page.Check("Print LCAO", SwitchOf(settings_, "printLCAORealSpaceWavefunction"));
    // Each line keeps its own arguments; the fields show those of one.
    Form shown = page.Row();
    shown.Radio("Arguments of:", plotShown_, {"PAW", "LCAO"}, 2);
    shown.Text("KPoint:", PlotText(&LobsterWavePlot::kpoint)).Width(6);
    Binding<int> position{[this] { return static_cast<int>(Plot().position); },
                          [this](int index) { Plot().position = static_cast<LobsterPlotPosition>(index); }};
    page.Radio("Position:", position, {"Atom 1:", "StartCoordinate:"}, 2);
    Form atoms = page.Row();
    atoms.Text("Atom 1:", PlotText(&LobsterWavePlot::atom1)).Width(6);
    atoms.Text("Atom 2:", PlotText(&LobsterWavePlot::atom2)).Width(6);
    Form points = page.Row();
    points.Text("StartCoordinate:", PlotText(&LobsterWavePlot::start)).Width(10);
    points.Text("EndCoordinate:", PlotText(&LobsterWavePlot::end)).Width(10);
    page.Check("box", PlotSwitch(&LobsterWavePlot::box));
    Form density = page.Row();
    density.Check("pointsPerAngstrom:", PlotSwitch(&LobsterWavePlot::pointsPerAngstrom));
    // The listed densities, and one beyond them that the lobsterin gave, shown as it will be written.
    const auto items = [this] {
      std::vector<std::string> listed(LobsterPointsPerAngstrom().begin(), LobsterPointsPerAngstrom().end());
      if (std::ranges::find(listed, Plot().points) == listed.end()) listed.push_back(Plot().points);
      return listed;
    };
    Binding<int> chosen{[this, items] {
                          const std::vector<std::string> listed = items();
                          return static_cast<int>(std::ranges::find(listed, Plot().points) - listed.begin());
                        },
                        [this, items](int index) { Plot().points = items().at(index); }};
    density.Choice("", chosen, Entries{items}).Named("points per angstrom");
    Form bands = page.Row();
    bands.Check("bandlist:", PlotSwitch(&LobsterWavePlot::bandlist));
    bands.Text("", PlotText(&LobsterWavePlot::bands)).Width(10).Named("bands");
    page.Check("noFFTforVisualization", SwitchOf(settings_, "noFFTforVisualization"));
  }

  LobsterWavePlot& Plot() { return plotShown_ == 0 ? settings_.paw : settings_.lcao; }
  Binding<std::string> PlotText(std::string LobsterWavePlot::*member) {
    return {[this, member] { return Plot().*member; }, [this, member](std::string text) { Plot().*member = text; }};
  }
  Binding<bool> PlotSwitch(bool LobsterWavePlot::*member) {
    return {[this, member] { return Plot().*member; }, [this, member](bool on) { Plot().*member = on; }};
  }

  void BuildResults(Form row) {
    row.Button("Open lobsterout", [this] { ShowText("lobsterout", "Lobsterout-File"); }).EnabledIf([this] {
      return results_.lobsterout;
    });
    row.Button("Open ICOHPLIST", [this] { ShowIcohpList(); }).EnabledIf([this] { return results_.icohplist; });
    row.Button("Open ICOOPLIST", [this] { ShowText("ICOOPLIST.lobster", "ICOOPLIST.lobster-File"); }).EnabledIf([this] {
      return results_.icooplist;
    });
    row.Button("Open WAVEFunc", [this] { ChooseWaveFunctionFiles(); }).EnabledIf([this] {
      return results_.waveFunctions;
    });
    row.Choice("", property_, [this] { return results_.properties; }).Named("result files");
    row.Button("Open PROP", [this] { OpenProperty(); }).EnabledIf([this] { return !results_.properties.empty(); });
  }

  void BuildCommands(Form buttons) {
    buttons.Button("Apply", [this] { RewritePreview(); });
    buttons.Button("Save", [this] { Save(); });
    buttons.Button("Run LOBSTER", [this] { Run(LobsterRunMode::Wait); });
    buttons.Button("Batchrun LOBSTER", [this] { Run(LobsterRunMode::Batch); });
    buttons.Button("Close", [this] { Hide(); });
  }

  // A value read from the file that is no number is not written as it stands.
  void Save() {
    if (const std::optional<std::string> refusal = LobsterNumberRefusal(settings_)) throw Error{*refusal};
    const Path path = folder_ / "lobsterin";
    WriteFileSafely(path, preview_);
    ShowMessage("Saved as " + path.string() + "!");
  }

  void Run(LobsterRunMode mode) {
    if (AskYesNo(this, "Save new lobsterin before running LOBSTER?", "Save?")) Save();
    const std::string executable = context().preferences().GetPathOfKind(PathKind::LobsterBin);
    const std::optional<ProcessResult> result = RunLobster(LobsterRunRequest(executable, threads_, folder_), mode);
    if (result && result->status != 0)
      ShowMessage(LobsterFailureMessage(*result, folder_));
    results_ = ScanLobsterResults(folder_);
    property_ = 0;
  }

  void ShowText(const std::string& name, const std::string& title) {
    const Path path = folder_ / name;
    ShowLongText(this, title, FileExists(path) ? ReadWholeFile(path) : std::string{}, "Close");
  }

  void ShowIcohpList() {
    TextFileReader reader{folder_ / "ICOHPLIST.lobster"};
    IcohpList list = ReadIcohpList(reader);
    if (viewer_) viewer_->Destroy();
    viewer_ = new IcohpViewer{this, context(), std::move(list)};
    viewer_->Present();
  }

  // Grids go to the structure's surface window, values along a line to the property window.
  void ChooseWaveFunctionFiles() {
    const std::vector<Path> files = ListWaveFunctionFiles(folder_);
    std::vector<std::string> names;
    for (const Path& file : files) names.push_back(file.filename().string());
    bool all = false;
    FormDialog chooser{this, "Choose Files"};
    chooser.form.Label("Choose Files to open (press CTRL for multiple selection)");
    TableView* list = chooser.form
                          .Table({.columns = {{"Filename", 60}},
                                  .rowCount = [&] { return static_cast<int>(names.size()); },
                                  .cell = [&](int row, int) { return names.at(row); },
                                  .visibleRows = 12,
                                  .multipleSelection = true})
                          .Named("Filename");
    chooser.form.Check("All", all);
    if (!chooser.Run("Open")) return;
    const std::vector<int> chosen = list->SelectedRows();
    if (all) return ShowSurfacePage(context());
    // A file that does not read ends the opening, as its message says, so those after it are not opened unasked.
    for (int index : chosen) {
      const Path& file = files.at(index);
      if (IsWaveFunctionGrid(file)) {
        ShowSurfacePage(context(), file.filename().string());
      } else if (!context().OpenPropertyFile(file)) {
        return;
      }
    }
  }

  void OpenProperty() {
    if (property_ < 0 || property_ >= static_cast<int>(results_.properties.size())) return;
    const Path path = LobsterPropertyFile(results_, folder_, results_.properties[property_]);
    if (!path.empty()) context().OpenPropertyFile(path);
  }

  Path folder_;
  LobsterSettings settings_;
  std::string preview_;
  int threads_ = 2;
  std::string basisEntry_;
  std::optional<int> editedBasis_, editedBond_;
  std::array<std::string, 4> bondFields_;
  bool orbitalwise_ = false;
  int plotShown_ = 0;
  LobsterResults results_;
  int property_ = 0;
  TableView* basisTable_ = nullptr;
  TableView* bondTable_ = nullptr;
  wxWeakRef<IcohpViewer> viewer_;
};

}  // namespace

void RegisterLobsterWindow(ToolWindows& windows) {
  windows.Add({.command = Command::LobsterModule, .title = "LOBSTER: ", .when = HasCell, .make = Make<LobsterWindow>,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
