// The structure part of an OpenMX input. The names of the bases and potentials are placeholders.
#include "base/text.h"
#include "export/writers/periodic_inputs.h"

namespace osprey {

std::string WriteOpenMXFile(const ExportSource& source, const OpenMxOptions& options) {
  PeriodicContents contents = CollectInputCell(source.record(), options.start.images, kEssentialDataMissing);
  Synchronize(contents, source, options.synchronisation, options.start.images);
  const auto [cell, atoms] = WithoutRepeats(WithVacuum(std::move(contents), options.vacuum));
  const std::vector<Species> species = SpeciesOf(atoms);

  std::string text = "#OPENMX Inputfile by wxOsprey\n\nAtoms.UnitVectors.Unit             Ang #  Ang|AU\n";
  text += "<Atoms.UnitVectors\n" + VectorLines(cell.Vectors()) + "Atoms.UnitVectors>\n\n";
  text += Sprintf("Species.Number  %d\n<Definition.of.Atomic.Species\n", species.size());
  for (const Species& kind : species) {
    const std::string_view symbol = ElementSymbol(kind.element);
    text += Sprintf("%s  %s0.0   %s_CA13    #Attn: NEEDS additional infos!\n", symbol, symbol, symbol);
  }
  text += "Definition.of.Atomic.Species>\n\n";
  text += Sprintf("Atoms.Number  %d\nAtoms.SpeciesAndCoordinates.Unit   %s # Ang|AU\n<Atoms.SpeciesAndCoordinates\n",
                  atoms.size(), options.direct ? "FRAC" : "Ang");
  Displacer displacer{options.start};
  for (int number = 0; const ExportAtom& atom : atoms) {
    text += Sprintf("%d %s %s\n", ++number, atom.symbol(),
                    FormatCoordinates(displacer.Coordinates(atom, options.direct), options.decimals, "  "));
  }
  return text + "Atoms.SpeciesAndCoordinates>\n\n";
}

ExportPanel OpenMxPanel(const ExportSource& source) {
  const molData& record = source.record();
  auto [panel, options] = NewPanel(WriteOpenMXFile, OpenMxOptions{DefaultStartOptions(record)});
  OptionRow coordinates = CrystCoordRow(options.start, record);
  coordinates.push_back(DirectOption(options.direct, record));
  panel.rows = {RandomDisplacementRow(options.start),
                {DigitsOption(options.decimals)},
                PeriodicAxesRow("PBC in %c", options.start, record),
                coordinates,
                ToleranceRow(options.start.images),
                FixedDisplacementRow(options.start)};
  std::ranges::move(VacuumRows(options.vacuum), std::back_inserter(panel.rows));
  panel.rows.push_back(SynchronisationRow(options.synchronisation, source));
  panel.rows.push_back({PotentialSetOption()});
  return panel;
}

}  // namespace osprey
