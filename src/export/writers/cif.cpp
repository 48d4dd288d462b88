#include "export/writers/cif.h"

#include "base/text.h"
#include "base/version.h"
#include "export/symmetric_contents.h"

namespace osprey {
namespace {

using Steps = CifOptions::Steps;
using Tensors = CifOptions::Tensors;

int TensorSetCount(const molData& record) {
  std::size_t count = 0;
  for (const AtomRecord& atom : record.atoms) count = std::max(count, atom.Extras().tensors.size());
  return static_cast<int>(count);
}

std::string Formula(const SymmetricContents& contents) {
  std::array<double, kElementCount> amounts{};
  for (const ExportAtom& site : contents.sites) {
    amounts.at(site.element()) += site.atom->occupancy * static_cast<double>(contents.Orbit(site.fractional).size());
  }
  std::string formula;
  for (const Species& species : SpeciesOf(contents.sites)) {
    formula += Sprintf("%s%.10g ", ElementSymbol(species.element), std::round(amounts[species.element] * 1e4) / 1e4);
  }
  return Sprintf("_chemical_formula_sum\n'%s'\n\n", formula);
}

std::string Cell(const CellConstants& k) {
  return Sprintf(
      "_cell_length_a  %16.10f\n_cell_length_b  %16.10f\n_cell_length_c  %16.10f\n"
      "_cell_angle_alpha  %16.10f\n_cell_angle_beta  %16.10f\n_cell_angle_gamma  %16.10f\n\n",
      k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
}

// Some readers go by the symbol alone and others by the number and the operations, so each tells the whole setting.
std::string Symmetry(const SymmetricContents& contents) {
  const SpaceGroupSetting& setting = contents.setting();
  std::string symbol = ReplaceAll(SettingSymbol(setting), "_", "");
  if (HasTwoOrigins(setting)) symbol += Sprintf(":%d", setting.originChoice);
  if (HasRhombohedralAxes(setting)) symbol += ":R";
  std::string text = Sprintf("_symmetry_space_group_name_H-M  '%s'\n\n", symbol);
  text += Sprintf("_symmetry_Int_Tables_number  %d\n\nloop_\n_symmetry_equiv_pos_as_xyz\n", setting.number);
  for (const SymOp& operation : contents.operations) text += Sprintf("'%s'\n", operation.Triplet());
  return text + "\n";
}

std::string Sites(const ExportAtoms& sites) {
  if (sites.empty()) return "";
  const bool isPartial = std::ranges::any_of(sites, [](const ExportAtom& site) { return site.atom->occupancy != 1; });
  std::string text =
      "loop_\n_atom_site_type_symbol\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  if (isPartial) text += "_atom_site_occupancy\n";
  int number = 0;
  for (const ExportAtom& site : sites) {
    const auto [x, y, z] = site.fractional;
    text += Sprintf("%s   %s%d     %16.10f %16.10f %16.10f", site.symbol(), site.symbol(), ++number, x, y, z);
    text += isPartial ? Sprintf(" %8.6f\n", site.atom->occupancy) : "\n";
  }
  return text;
}

std::optional<TensorRecord> TensorOf(const AtomRecord& atom, Tensors choice, int set) {
  if (choice == Tensors::Calculated) return atom.Extras().calculatedTensor;
  if (choice == Tensors::None || atom.Extras().tensors.empty()) return std::nullopt;
  if (choice == Tensors::Last) return atom.Extras().tensors.back();
  return set < std::ssize(atom.Extras().tensors) ? std::optional{atom.Extras().tensors[set]} : std::nullopt;
}

std::string Displacements(const molData& record, const SymmetricContents& contents, Tensors choice, int set) {
  // CIF gives U on the reciprocal axes, scaled to unit length.
  Matrix3 axes = contents.cell.Inverse().Transposed();
  for (Vector3& axis : axes.rows) axis = axis.Normalized();

  std::string rows;
  int number = 0;
  for (const ExportAtom& site : contents.sites) {
    ++number;
    const std::optional<TensorRecord> cartesian = TensorOf(*site.atom, choice, set);
    if (!cartesian) continue;
    const Matrix3 u = axes * *cartesian * axes.Transposed();
    rows += Sprintf("%s%d %.6f %.6f %.6f %.6f %.6f %.6f\n", site.symbol(), number, u[0][0], u[1][1], u[2][2], u[1][2],
                    u[0][2], u[0][1]);
  }
  if (rows.empty()) return "";

  std::string text =
      "\nloop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
      "_atom_site_aniso_U_23\n_atom_site_aniso_U_13\n_atom_site_aniso_U_12\n";
  if (choice != Tensors::Calculated) {
    const std::vector<double>& temperatures = record.tensorTemperatures;
    text += Sprintf("# Additional Data for U_Iso: %f\n", set < std::ssize(temperatures) ? temperatures[set] : 0.0);
  }
  return text + rows;
}

// The first and the last step, from 1.
std::pair<int, int> StepsToWrite(const molData& record, Steps choice) {
  switch (choice) {
    case Steps::First: return {1, 1};
    case Steps::Last: return {record.NumberOfSteps(), record.NumberOfSteps()};
    case Steps::All: return {1, record.NumberOfSteps()};
    default: return {record.stepCount, record.stepCount};
  }
}

// The first and the last set of tensors, from 0.
std::pair<int, int> SetsToWrite(const molData& record, Tensors choice) {
  const int last = std::max(TensorSetCount(record) - 1, 0);
  switch (choice) {
    case Tensors::OfStep: return {record.Frame(), record.Frame()};
    case Tensors::Last: return {last, last};
    case Tensors::All: return {0, last};
    default: return {0, 0};
  }
}

}  // namespace

std::string WriteCifFile(const ExportSource& source, const CifOptions& options) {
  std::vector<std::string> blocks;
  const auto [firstStep, lastStep] = StepsToWrite(source.record(), options.steps);
  ForEachStep(source.record(), firstStep, lastStep, [&](const molData& record) {
    const SymmetricContents contents = options.setP1 ? CollectP1Contents(record) : CollectSymmetricContents(record);
    const std::string structure =
        Formula(contents) + Cell(contents.cell.Constants()) + Symmetry(contents) + Sites(contents.sites);
    const auto [firstSet, lastSet] = SetsToWrite(record, options.tensors);
    for (int set = firstSet; set <= lastSet; ++set) {
      blocks.push_back(structure + Displacements(record, contents, options.tensors, set));
    }
  });

  std::string text;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::string name = blocks.size() == 1 ? "data_wxOsprey" : Sprintf("data_wxOsprey_%d", i + 1);
    text += Sprintf("%s\n\n_audit_creation_method     'generated by wxOsprey %s   '\n\n", name, ProgramVersionText());
    text += blocks[i] + Sprintf("#end of %s\n", name);
  }
  return text;
}

ExportPanel CifPanel(const ExportSource& source) {
  const molData& record = source.record();
  std::vector<std::pair<std::string, Steps>> steps{{"Actual Step", Steps::Actual}};
  if (record.HasSteps()) {
    steps.insert(steps.end(), {{"First Step", Steps::First}, {"Last Step", Steps::Last}, {"All Steps", Steps::All}});
  }
  std::vector<std::pair<std::string, Tensors>> tensors{{"No U_Iso's", Tensors::None},
                                                       {"Actual U_Iso", Tensors::OfStep}};
  const auto isCalculated = [](const AtomRecord& atom) { return atom.Extras().calculatedTensor.has_value(); };
  if (std::ranges::any_of(record.atoms, isCalculated)) tensors.emplace_back("Calculated U_Iso's", Tensors::Calculated);
  const int sets = TensorSetCount(record);
  if (sets == 1) tensors.emplace_back("U_Iso", Tensors::First);
  if (sets > 1) {
    tensors.insert(tensors.end(),
                   {{"First U_Iso", Tensors::First}, {"Last U_Iso", Tensors::Last}, {"All U_Iso", Tensors::All}});
  }

  auto [panel, options] = NewPanel(WriteCifFile, CifOptions{});
  panel.rows = {{CheckOption("Set P1", options.setP1), ChoiceOption("", options.steps, steps)},
                {ChoiceOption("", options.tensors, tensors)}};
  return panel;
}

}  // namespace osprey
