// Crystallographic Information Files. Every data block with atoms is a structure of its own.
#include "base/constants.h"
#include "base/neighbour_grid.h"
#include "base/numbers.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "readers/cif_syntax.h"
#include "readers/listed_symmetry.h"
#include "readers/structure_readers.h"

namespace osprey {
namespace {

using Column = std::span<const std::string>;

// A number may carry its standard uncertainty: "5.431(2)". `value` is one of the block's.
double Number(const CifBlock& block, const std::string& value) {
  if (const std::optional<double> number = ParseDouble(Before(value, "("))) return *number;
  block.Fail(value, NumberRefusal({}, value));
}

std::string_view At(Column column, std::size_t row) {
  return row < column.size() && !IsCifNull(column[row]) ? column[row] : std::string_view{};
}

struct VectorColumns {
  VectorColumns(const CifBlock& block, const std::string& stem)
      : block{block}, x{block.Column({stem + "x"})}, y{block.Column({stem + "y"})}, z{block.Column({stem + "z"})} {}

  bool Has(std::size_t row) const { return !At(x, row).empty() && !At(y, row).empty() && !At(z, row).empty(); }
  Vector3 operator[](std::size_t row) const {
    return {Number(block, x[row]), Number(block, y[row]), Number(block, z[row])};
  }

  const CifBlock& block;
  Column x, y, z;
};

constexpr std::string_view kAngleTags[] = {"_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

std::optional<CellConstants> ReadCellConstants(const CifBlock& block) {
  if (block.Value({"_cell_length_a"}).empty()) return std::nullopt;
  const auto length = [&](std::string_view tag) {
    if (block.Value({tag}).empty()) throw Error{Sprintf("%s is missing", tag)};
    return Number(block, block.Column({tag}).front());
  };
  // The dictionary's default; CheckDefaultAngles looks whether the group allows it.
  const auto angle = [&](std::string_view tag) {
    return block.Value({tag}).empty() ? 90 : Number(block, block.Column({tag}).front());
  };
  return CellConstants{length("_cell_length_a"), length("_cell_length_b"), length("_cell_length_c"),
                       angle(kAngleTags[0]),     angle(kAngleTags[1]),     angle(kAngleTags[2])};
}

std::string_view SpaceGroupSymbol(const CifBlock& block) {
  return block.Value({"_space_group_name_h-m_alt", "_symmetry_space_group_name_h-m", "_space_group_name_h-m_ref"});
}

// An angle that the file leaves out is 90 degrees, which a hexagonal or rhombohedral group contradicts.
std::string MissingAngles(const CifBlock& block) {
  std::vector<std::string> missing;
  for (const std::string_view tag : kAngleTags) {
    if (block.Value({tag}).empty()) missing.emplace_back(tag);
  }
  return Join(missing, ", ");
}

// Where the group leaves the angle free, as a monoclinic beta, the default is said, since it may well be wrong.
void CheckDefaultAngles(const CifBlock& block, const CellRecord& cell, ReaderContext& context) {
  const std::string missing = MissingAngles(block);
  if (missing.empty()) return;
  std::vector<Matrix4> operations;
  for (const SymOp& operation : AllOperations(cell.setting))
    operations.push_back(Matrix4::Affine(operation.Rotation(), operation.Translation()));
  if (FindGroupFault(cell, operations)) {
    throw Error{Sprintf("%s: %s is not given, and its default of 90 degrees does not fit the space group %s",
                        block.source, missing, SpaceGroupSymbol(block))};
  }
  std::vector<std::string> free;
  for (int i = 0; i < 3; ++i) {
    if (!block.Value({kAngleTags[i]}).empty()) continue;
    CellConstants tilted = cell.Constants();
    (i == 0 ? tilted.alpha : i == 1 ? tilted.beta : tilted.gamma) = 100;
    if (!FindGroupFault(CellRecord{tilted}, operations)) free.emplace_back(kAngleTags[i]);
  }
  if (!free.empty())
    context.Note(Sprintf("%s %s not given and taken as 90 degrees.", Join(free, ", "), free.size() > 1 ? "are" : "is"));
}

class SiteElements {
 public:
  SiteElements(const CifBlock& block, ReaderContext& context)
      : context_{context},
        types_{block.Column({"_atom_site_type_symbol"})},
        labels_{block.Column({"_atom_site_label"})} {
    for (const std::string_view word : SplitWords(block.Value({"_chemical_formula_sum"}), "()")) {
      if (const auto element = GuessElement(word)) inFormula_.insert(*element);
    }
  }

  int operator[](std::size_t row) const {
    const bool hasType = !At(types_, row).empty();
    const std::string_view name = At(hasType ? types_ : labels_, row);
    if (StartsWithIgnoringCase(name, "Wat")) return context_.ElementOf("O");
    // Only the formula tells whether the label "HO1" is holmium or the hydrogen on O1.
    const int element = context_.ElementOf(name);
    const std::optional<int> ofFirstLetter = GuessElement(name.substr(0, 1));
    const bool isOther =
        !hasType && ofFirstLetter && !inFormula_.contains(element) && inFormula_.contains(*ofFirstLetter);
    return isOther ? *ofFirstLetter : element;
  }

 private:
  ReaderContext& context_;
  Column types_, labels_;
  std::set<int> inFormula_;
};

// Some ICSD files write the coordinate 0 of a special position as ".".
void SpellOutZeros(CifBlock& block) {
  const Column wyckoffLetters = block.Column({"_atom_site_wyckoff_symbol"});
  for (auto& [tag, column] : block.columns) {
    for (std::size_t row = 0; tag.starts_with("_atom_site_fract_") && row < column.size(); ++row) {
      if (column[row] == "." && !At(wyckoffLetters, row).empty()) column[row] = "0";
    }
  }
}

void ReadFractionalSites(const CifBlock& block, ReaderContext& context) {
  const VectorColumns positions{block, "_atom_site_fract_"};
  const SiteElements elements{block, context};
  const Column labels = block.Column({"_atom_site_label"});
  const Column occupancies = block.Column({"_atom_site_occupancy"});
  const Column calcFlags = block.Column({"_atom_site_calc_flag"});
  const Column types = block.Column({"_atom_site_type_symbol"});
  std::vector<std::string> unplaced, repeated;
  // A row that gives a site's label, element, place and occupancy once more is the same site, not a second atom.
  std::set<std::array<std::string_view, 6>> sitesSeen;
  for (std::size_t row = 0; row < positions.x.size(); ++row) {
    if (!positions.Has(row) || EqualsIgnoringCase(At(calcFlags, row), "dum")) {
      unplaced.emplace_back(At(labels, row));
      continue;
    }
    const std::array site{At(labels, row),      At(types, row),       At(positions.x, row),
                          At(positions.y, row), At(positions.z, row), At(occupancies, row)};
    if (!site[0].empty() && !sitesSeen.insert(site).second) {
      repeated.push_back(Sprintf("%s (%s)", site[0], block.Where(labels[row])));
      continue;
    }
    AtomRecord& atom = context.AddBaseAtom(elements[row], positions[row]);
    atom.siteClass = At(labels, row);
    if (!At(occupancies, row).empty()) atom.occupancy = Number(block, occupancies[row]);
  }
  if (!unplaced.empty()) context.Note("These sites have no position and are left out: " + Join(unplaced, " "));
  if (!repeated.empty())
    context.Note("These rows repeat a site given before and are left out: " + Join(repeated, ", "));
}

// The file gives U on the reciprocal axes scaled to unit length, B = 8 pi^2 U, or beta = 2 pi^2 U on the axes unscaled.
void ReadDisplacements(const CifBlock& block, molData& record) {
  const CellRecord& cell = *record.cell;
  const Matrix3 reciprocal = cell.Inverse().Transposed();
  const Matrix3 unitAxes =
      Matrix3::Diagonal({reciprocal[0].Length(), reciprocal[1].Length(), reciprocal[2].Length()}) * cell.Vectors();
  const struct {
    std::string_view name;
    Matrix3 axes;
    double factor;
  } forms[] = {{"u", unitAxes, 1}, {"b", unitAxes, 1 / (8 * kPi * kPi)}, {"beta", cell.Vectors(), 1 / (2 * kPi * kPi)}};

  std::unordered_map<std::string_view, AtomRecord*> siteOfLabel;
  for (AtomRecord& site : record.CurrentStep().baseAtoms) siteOfLabel.emplace(site.siteClass, &site);
  const Column labels = block.Column({"_atom_site_aniso_label", "_atom_site_label"});
  for (const auto& form : forms) {
    std::vector<Column> columns;
    for (const int ij : {11, 22, 33, 12, 13, 23})
      columns.push_back(block.Column({Sprintf("_atom_site_aniso_%s_%d", form.name, ij)}));
    for (std::size_t row = 0; row < labels.size(); ++row) {
      const auto site = siteOfLabel.find(labels[row]);
      const auto lacksValue = [&](Column column) { return At(column, row).empty(); };
      if (site == siteOfLabel.end() || std::ranges::any_of(columns, lacksValue)) continue;
      const auto u = [&](int i) { return Number(block, columns[i][row]) * form.factor; };
      const Matrix3 given{{u(0), u(3), u(4)}, {u(3), u(1), u(5)}, {u(4), u(5), u(2)}};
      if (given != Matrix3{}) site->second->MutableExtras().tensors = {form.axes.Transposed() * given * form.axes};
    }
  }
}

void ReadSymmetry(const CifBlock& block, ReaderContext& context) {
  molData& record = context.record;
  std::vector<Matrix4> operations;
  const Column texts = block.Column({"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"});
  for (const std::string& text : texts) {
    const std::optional<Matrix4> operation = ParseAffineOperation(text);
    if (!operation) block.Fail(text, Sprintf("\"%s\" is no symmetry operation", text));
    operations.push_back(*operation);
  }
  if (const std::optional<OperationFault> fault = FindGroupFault(*record.cell, operations)) {
    const std::string& text = texts[fault->index];
    const std::string missing = MissingAngles(block);
    block.Fail(text, Sprintf("The symmetry operation \"%s\" %s%s", text, fault->problem,
                             missing.empty() ? "" : Sprintf(" (%s is not given, and taken as 90 degrees)", missing)));
  }
  if (!operations.empty()) return ApplyListedOperations(context, operations);

  const std::string_view symbol = SpaceGroupSymbol(block);
  const std::string_view choice = block.Value({"_space_group_it_coordinate_system_code"});
  if (!choice.empty() && ApplySpaceGroupText(record, Sprintf("%s:%s", symbol, choice))) return;
  if (ApplySpaceGroupText(record, symbol)) return;
  const std::string_view number = block.Value({"_space_group_it_number", "_symmetry_int_tables_number"});
  const std::string_view name =
      symbol.empty() ? block.Value({"_space_group_name_hall", "_symmetry_space_group_name_hall"}) : symbol;
  if (ApplySpaceGroupText(record, number)) {
    if (!name.empty())
      context.Note(Sprintf("The symbol \"%s\" is unknown; the standard setting of group %s is assumed.", name, number));
  } else if (!name.empty() && ReplaceAll(name, " ", "") != "P1") {
    throw Error{Sprintf("The space group \"%s\" is unknown, and its operations are not listed", name)};
  }
}

// Filling the cell keeps one atom a place unless the file gives occupancies.
void WarnOfDisplacedSites(ReaderContext& context) {
  const molData& record = context.record;
  constexpr double kMergeReach = 1;  // angstrom
  const std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  std::vector<bool> isShown(sites.size());
  NeighbourGrid grid{kMergeReach, record.cell->Vectors()};
  for (const AtomRecord& atom : record.atoms) {
    isShown.at(atom.fileIndex) = true;
    grid.Add(atom.GetPosition(0));
  }
  std::vector<std::string> lost;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const auto isLike = [&](int index) { return record.atoms[index].element == sites[i].element; };
    if (!isShown[i] && !grid.FindNearest(record.cell->ToCartesian(sites[i].GetPosition(0)), isLike))
      lost.push_back(sites[i].siteClass);
  }
  if (!lost.empty())
    context.Note("These sites share a place with another element and are not shown: " + Join(lost, " "));
}

void ReadCrystal(const CifBlock& block, ReaderContext& context) {
  const std::optional<CellConstants> constants = ReadCellConstants(block);
  if (!constants) throw Error{"There are fractional coordinates but no cell"};
  context.SetCell(CellRecord{*constants});
  context.record.cell->symbolText = SpaceGroupSymbol(block);
  if (!SpaceGroupSymbol(block).empty()) context.AddInfo(Sprintf("Spacegroup: %s", SpaceGroupSymbol(block)));
  ReadFractionalSites(block, context);
  ReadDisplacements(block, context.record);
  ReadSymmetry(block, context);
  CheckDefaultAngles(block, *context.record.cell, context);
  context.record.source.dataKind = Kind::Crystal;
  RebuildCrystal(context.record, context.preferences.open_molec_crys);
  WarnOfDisplacedSites(context);
}

// As macromolecular files have them. They are read like a PDB file: the listed atoms, models as steps.
void ReadCartesianSites(const CifBlock& block, ReaderContext& context) {
  const VectorColumns positions{block, "_atom_site_cartn_"};
  const SiteElements elements{block, context};
  const Column models = block.Column({"_atom_site_pdbx_pdb_model_num"});
  const Column alternates = block.Column({"_atom_site_label_alt_id"});
  const Column identity[] = {block.Column({"_atom_site_label_asym_id"}), block.Column({"_atom_site_label_atom_id"}),
                             block.Column({"_atom_site_label_seq_id"}), block.Column({"_atom_site_auth_seq_id"})};
  const Column ids = block.Column({"_atom_site_id"});
  const Column labels = block.Column({"_atom_site_label"});
  std::vector<AtomSite> sites;
  std::vector<std::string> unplaced;
  std::set<std::array<std::string_view, 4>> alternatesSeen;
  // A row given twice would be an atom on top of its twin, and a model number that does not read would begin a
  // model in the middle of one: the ids are unique, and each model's rows come together. A residue number that does
  // not read would make an alternate conformer look like another atom, which would then be shown beside the first.
  std::set<std::string_view> idsSeen, modelsEnded, labelsSeen;
  for (std::size_t row = 0; row < positions.x.size(); ++row) {
    if (row < ids.size() && !IsCifNull(ids[row]) && !idsSeen.insert(ids[row]).second)
      block.Fail(ids[row], Sprintf("The atom site \"%s\" is given twice", ids[row]));
    // A molecule's sites as ASE writes them have a label each, and no id.
    if (!At(labels, row).empty() && !labelsSeen.insert(labels[row]).second)
      block.Fail(labels[row], Sprintf("The atom site \"%s\" is given twice", labels[row]));
    for (const Column residues : {identity[2], identity[3]}) {
      if (row < residues.size() && !IsCifNull(residues[row]) && !ParseInt(residues[row]))
        block.Fail(residues[row], NumberRefusal("The residue number", residues[row], true));
    }
    if (row < models.size() && !IsCifNull(models[row])) {
      if (!ParseInt(models[row])) block.Fail(models[row], NumberRefusal("The model number", models[row], true));
      if (modelsEnded.contains(models[row]))
        block.Fail(models[row], Sprintf("Model %s comes again after another model", models[row]));
    }
    const std::array key{At(identity[0], row), At(identity[1], row), At(identity[2], row), At(identity[3], row)};
    if (!positions.Has(row)) {
      unplaced.emplace_back(At(labels, row).empty() ? At(ids, row) : At(labels, row));
    } else if (At(alternates, row).empty() || alternatesSeen.insert(key).second) {
      sites.push_back({elements[row], positions[row]});
    }
    if (row + 1 < positions.x.size() && At(models, row + 1) == At(models, row)) continue;
    modelsEnded.insert(At(models, row));
    if (!sites.empty()) context.AddStep(std::exchange(sites, {}));
    alternatesSeen.clear();
    labelsSeen.clear();
  }
  if (!unplaced.empty()) context.Note("These sites have no position and are left out: " + Join(unplaced, " "));
  const std::optional<CellConstants> constants = ReadCellConstants(block);
  if (!constants) return;
  // The group is not applied to the listed atoms, but it tells whether an angle left out may be 90 degrees.
  if (!MissingAngles(block).empty()) {
    molData group;
    group.cell = CellRecord{*constants};
    ApplySpaceGroupText(group, SpaceGroupSymbol(block));
    CheckDefaultAngles(block, *group.cell, context);
  }
  SetCellOfListedAtoms(context, *constants, SpaceGroupSymbol(block));
}

void ReadBlock(const CifBlock& block, ReaderContext& context) {
  if (!block.Column({"_atom_site_fract_x"}).empty()) {
    ReadCrystal(block, context);
  } else if (!block.Column({"_atom_site_cartn_x"}).empty()) {
    ReadCartesianSites(block, context);
  } else {
    return;
  }
  context.record.source.commentLine = block.name;
  context.AddInfo("Data block: " + block.name);
  context.BeginNextStructure();
}

}  // namespace

void ReadCifFile(ReaderContext& context) {
  std::vector<CifBlock> blocks = ParseCif(context.WholeText(), ToUtf8(context.file.filename().string()));
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    try {
      SpellOutZeros(blocks[i]);
      ReadBlock(blocks[i], context);
    } catch (const Error& problem) {
      if (blocks.size() == 1 && dynamic_cast<const TooLargeToShow*>(&problem)) throw;  // no other format reads it
      // A refusal that names no line, such as that of a tag that is missing, is placed at the block's heading.
      const std::string text = Sprintf("Data block %s: %s", blocks[i].name, problem.what());
      problems.push_back(
          problem.HasPlace() || blocks[i].line <= 0 ? text : Placed(context.PlaceOfLine(blocks[i].line), Error{text}));
      context.DiscardRecord();
    }
    ReportProgress(context.progress, static_cast<double>(i + 1) / static_cast<double>(blocks.size()));
  }
  if (problems.empty()) return;
  if (!context.HasData()) throw Error{problems.front()};
  context.Note("Not all structures could be read.\n" + Join(problems, "\n"));
}

}  // namespace osprey
