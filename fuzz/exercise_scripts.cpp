#include <algorithm>
#include <stdexcept>

#include "export/writers/povray.h"
#include "fuzz/bundle.h"
#include "fuzz/exercise.h"
#include "fuzz/showing.h"
#include "interfaces/lobster/icohp_bond.h"
#include "interfaces/lobster/lobsterin.h"
#include "interfaces/lobster/results.h"
#include "loader/load_file.h"
#include "mm/forcefield/tripos52_tables.h"
#include "mm/model/model.h"
#include "preferences/defaults_file.h"
#include "preferences/element_file.h"
#include "property/property_script.h"
#include "tools/building/fragments.h"
#include "workspace/script.h"

namespace osprey {
namespace {

const std::vector<std::string> kMolecule{"3", "water", "O 0 0 0.12", "H 0 0.76 -0.47", "H 0 -0.76 -0.47"};
const std::vector<std::string> kCrystal{"data_CsCl", "_cell_length_a 4.1 _cell_length_b 4.1 _cell_length_c 4.1",
                                        "_cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90",
                                        "loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y",
                                        "_atom_site_fract_z Cs1 0 0 0 Cl1 0.5 0.5 0.5"};

PropertyItem SmallProperty(PropertyType type) {
  PropertyItem item{.type = type, .name = "curves"};
  item.record.fermiEnergy = 0.5;
  for (const char* name : {"G X", "X L"}) {
    for (PropertySeries& series : item.record.AddDataSet(name, 2, 2).series)
      series = {.x = {0, 1, 2}, .y = {-1, 0, 3}, .integral = {0, 1, 3}};
  }
  item.record.SetWindowFromData();
  return item;
}

// Makes what the scripts ask for, and drops it.
struct DryHost final : WorkspaceHost {
  explicit DryHost(Workspace& open) : workspace{open} {
    using enum PropertyType;
    for (const PropertyType type : {Doscar, Doscar, Cohpcar, VaspBands, SimpleXy, LmtoCopl})
      book.AddProperty(SmallProperty(type), workspace.preferences());
  }

  void RunWithProgress(const std::string&, const std::function<void(const Progress&)>& work) override { work({}); }
  void ShowRecentLines(const std::string&, const std::string& reason, const std::vector<std::string>&) override {
    ShowMessage(reason);
  }
  void Print(std::string_view) override {}
  void SavePicture(OspreyMolecule& document, const Path&, PictureFormat) override {
    ShowScene(document, workspace.preferences());
  }
  void SaveGenericOutput(const GomEntry& module) override { WriteGomFile(*workspace.CurrentRecord(), module); }
  std::optional<std::string> RunWindowLine(std::string_view word, std::string_view rest) override {
    if (word != "prop") return std::nullopt;
    RunPropertyLine({.book = book,
                     .preferences = workspace.preferences(),
                     .saveJpeg = [](const Path&) {},
                     .writeFile = [](const Path&, std::string_view) {}},
                    rest);
    return std::string{};  // why a line was passed over would only fill standard error
  }
  void Quit() override {}

  Workspace& workspace;
  PropertyBook book;
};

struct UserFiles {
  PreferenceSet preferences;
  std::vector<GomEntry> modules;
  std::vector<ScriptEntry> scripts;

  void Read(const BundledFile& file) {
    TextFileReader lines = TextFileReader::FromText(std::string{file.contents});
    if (file.name == "defaults_pref") {
      ReadDefaults(lines, preferences);
      FormatDefaults(preferences, DefaultsLayout::Saved);
    } else if (file.name == "osprey_atoms_pref") {
      preferences.elements = ReadElementFile(lines).elements;
      FormatElementFile(preferences.elements, ElementFileLayout::Saved);
    } else if (file.name.ends_with(".t52")) {
      mm::tripos52_tables tables = mm::tripos52_tables::Builtin();
      mm::ReadTriposFile(std::string{file.contents}, std::string{file.name}, tables);
      mm::model water;
      mm::atom& o = water.AddAtom(mm::atom(mm::element(8), mm::Position{0, 0, 0}));
      for (const float y : {0.096f, -0.096f})
        water.AddBond(mm::bond(&o, &water.AddAtom(mm::atom(mm::element(1), mm::Position{0, y, 0})), mm::bondtype(1)));
      tables.DoAtomTyping(water);
      tables.SetPartialCharges(water);
    } else if (file.name.ends_with(".frag")) {
      // Each fragment as the Z-matrix builder offers it, after two lines of its own and at the start.
      for (const Fragment& fragment : ReadFragmentFile(file.contents)) {
        for (int i = 0; i < std::ssize(fragment.atoms); ++i) {
          for (const int offset : {0, 2}) {
            OfferFragmentAtom(fragment, i, offset);
            FragmentAtomComplete(fragment, i, offset);
          }
        }
      }
    } else if (file.name == "lobsterin") {
      // Read, written, and read again: what the dialog writes it must read back as the same settings.
      std::vector<std::string> read;
      while (lines.ReadNextLine()) read.emplace_back(lines.Line());
      const std::string written = WriteLobsterin(ParseLobsterin(read));
      std::vector<std::string> again;
      TextFileReader writtenLines = TextFileReader::FromText(written);
      while (writtenLines.ReadNextLine()) again.emplace_back(writtenLines.Line());
      if (WriteLobsterin(ParseLobsterin(again)) != written)
        throw std::logic_error{"A lobsterin read back from what was written is written otherwise."};
    } else if (file.name.starts_with("ICOHPLIST")) {
      // Read, and its first rows drawn one by one on a crystal of two atoms, as the viewer draws a chosen row: the
      // partner found by its distance, the crystal extended over the list's translations.
      const IcohpList list = ReadIcohpList(lines);
      constexpr std::size_t kRowsDrawn = 20;
      for (std::size_t row = 0; row < std::min(list.rows.size(), kRowsDrawn); ++row) {
        Documents crystal = OspreyMoleculeFromText(kCrystal, preferences, Format::Cif);
        try {
          ShowIcohpBond(crystal.front()->Current(), list, list.rows[row]);
        } catch (const Error&) {
          // a row that names an atom the crystal lacks, or an image it cannot hold, is refused by name
        }
      }
    } else if (file.name.ends_with(".gom")) {
      if (std::optional<GomEntry> module = ReadGomEntry(lines)) modules.push_back(std::move(*module));
    } else {
      scripts.push_back(ReadScript(lines));
    }
  }

  bool RunOn(const std::vector<std::string>& structure, Format format) {
    Workspace workspace{preferences};
    const OspreyMolecule& document =
        workspace.Add(std::move(OspreyMoleculeFromText(structure, preferences, format).front()), "structure");
    DryHost host{workspace};
    bool whole = true;
    for (const ScriptEntry& script : scripts) whole &= Succeeds([&] { RunScript(script, workspace, modules, host); });
    for (const GomEntry& module : modules) {
      if (module.Accepts(document.Current())) whole &= Succeeds([&] { host.SaveGenericOutput(module); });
    }
    ShowScene(document, preferences);
    WritePovScene({document, preferences}, workspace.SceneOf(ViewId::Main), {});
    if (format == Format::Cif && !scripts.empty()) ShowPlots(host.book);
    return whole;
  }
};

}  // namespace

bool ExerciseScripts(std::string_view bundle) {
  const MessageHandler silence{[](const std::string&) {}};
  UserFiles user;
  bool whole = true;
  for (const BundledFile& file : SplitBundle(bundle)) whole &= Succeeds([&] { user.Read(file); });
  const bool ran = Succeeds([&] {
    whole &= user.RunOn(kCrystal, Format::Cif);
    whole &= user.RunOn(kMolecule, Format::Xyz);
  });
  return ran && whole;
}

}  // namespace osprey
