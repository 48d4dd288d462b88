// The geometry part of a SIESTA input, as coordinates or as a Z-matrix.
#include "base/text.h"
#include "export/writers/periodic_inputs.h"
#include "export/z_matrix_text.h"
#include "geometry/measure.h"

namespace osprey {
namespace {

// Where the first three atoms of a Z-matrix lie, which its rows leave open.
struct Placement {
  std::string origin = "0.0 0.0 0.0";  // fractional
  std::string direction = "90.0 0.0";  // of the first bond: polar angle and azimuth
  std::string torsion = "90.0";        // of the third atom, from the z direction
};

Placement PlacementInCell(const molData& record, const CellRecord& cell, const ZMatrix& lines) {
  const auto position = [&](std::optional<int> number) { return ShownPosition(record, lines[*number - 1].atom); };
  Placement placement{.origin = FormatCoordinates(cell.ToFractional(position(1)), kSiteDecimals)};
  if (lines.size() > 1) {
    const Direction bond = VectorAngles(position(2) - position(1));
    placement.direction = Sprintf("%.4f %.4f", bond.polarAngle, bond.azimuth);
  }
  if (lines.size() > 2) {
    const Vector3 a = position(lines[2].distance.reference), b = position(lines[2].angle.reference);
    placement.torsion = Sprintf("%.4f", DihedralDegrees(position(3), a, b, b + Vector3{0, 0, 1}));
  }
  return placement;
}

// The torsion from the z direction is undefined for a first bond along z.
bool CanPlace(const molData& record, const ZMatrix& lines) {
  if (!record.cell || lines.size() < 3) return true;
  const Vector3 bond = ShownPosition(record, lines[1].atom) - ShownPosition(record, lines[0].atom);
  return std::hypot(bond.x, bond.y) > 0.01;
}

std::string ZMatrixBlock(const ZMatrix& lines, std::span<const Species> species, const Placement& placement) {
  std::string text = "ZM.UnitsLength Ang\nZM.UnitsAngle deg\n%block Zmatrix\nmolecule fractional\n";
  for (int index = 0; index < std::ssize(lines); ++index) {
    std::array<int, 3> references{}, varies{};
    for (int which = 0; const ZMatrixValue& value : ValuesOfRow(lines, index)) {
      references[which] = *value.reference;
      varies[which++] = !value.isStatic;
    }
    const auto name = [&](int which) { return VariableName(index, which); };
    const std::string values = index == 0 ? placement.origin
                               : index == 1
                                   ? name(0) + " " + placement.direction
                                   : name(0) + "  " + name(1) + " " + (index == 2 ? placement.torsion : name(2));
    text += Sprintf("%d %d %d %d   %s %d %d %d\n", SpeciesNumber(species, lines[index].elementIndex), references[0],
                    references[1], references[2], values, varies[0], varies[1], varies[2]);
  }
  const auto [free, fixed] = DefineVariables(lines, "%s %.4f\n");
  return text + "variables\n" + free + (fixed.empty() ? "" : "constants\n" + fixed) + "%endblock Zmatrix\n";
}

std::string CoordinateBlock(const ExportAtoms& atoms, std::span<const Species> species, const StartOptions& start,
                            bool direct) {
  std::string text = direct ? "AtomicCoordinatesFormat  Fractional\n" : "\nAtomicCoordinatesFormat Ang\n";
  text += "%block  AtomicCoordinatesAndAtomicSpecies\n";
  Displacer displacer{start};
  for (const ExportAtom& atom : GroupBySpecies(atoms, species)) {
    text += Sprintf("%s %d\n", FormatCoordinates(displacer.Coordinates(atom, direct), kSiteDecimals),
                    SpeciesNumber(species, atom.element()));
  }
  return text + "%endblock  AtomicCoordinatesAndAtomicSpecies\n";
}

}  // namespace

std::string WriteSiestaFdf(const ExportSource& source, const SiestaOptions& options) {
  const molData& record = source.record();
  const auto [cell, atoms] = record.cell ? WithoutRepeats(CollectInputCell(record, options.start.images))
                                         : PeriodicContents{.atoms = FilterPeriodicImages(record)};
  const std::vector<Species> species = SpeciesOf(atoms);

  std::string text = Sprintf("SystemName %s\nSystemLabel %s\n\nNumberOfAtoms %d\nNumberOfSpecies %d\n\n", source.name(),
                             source.name(), atoms.size(), species.size());
  text += "%block Chemical_Species_label\n";
  for (int number = 0; const Species& kind : species)
    text += Sprintf("%d %d %s\n", ++number, kind.element, ElementSymbol(kind.element));
  text += "%endblock Chemical_Species_label\n\n";
  if (record.cell) {
    text += "LatticeConstant 1.0 Ang\n%block LatticeVectors\n" + VectorLines(cell.Vectors(), " ") +
            "%endblock LatticeVectors\n\n";
  }

  // SIESTA has no dummy atoms, so a Z-matrix must have just the atoms to be written.
  const std::optional<ZMatrix> lines = options.useZMatrix ? ShownZMatrix(record) : std::nullopt;
  if (!lines || lines->size() != atoms.size() || !CanPlace(record, *lines))
    return text + CoordinateBlock(atoms, species, options.start, options.direct && record.cell);
  return text + ZMatrixBlock(*lines, species, record.cell ? PlacementInCell(record, cell, *lines) : Placement{});
}

ExportPanel SiestaPanel(const ExportSource& source) {
  const molData& record = source.record();
  auto [panel, options] = NewPanel(WriteSiestaFdf, SiestaOptions{DefaultStartOptions(record)});
  options.start.images.tolerance = 0.01;
  panel.rows = {RandomDisplacementRow(options.start),
                PeriodicAxesRow("Clear %c=0", options.start, record),
                {DirectOption(options.direct, record), CheckOption("Use Z-Matrix", options.useZMatrix)},
                ToleranceRow(options.start.images),
                FixedDisplacementRow(options.start)};
  return panel;
}

}  // namespace osprey
