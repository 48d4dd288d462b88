// Quantum ESPRESSO and ABINIT. Both inputs have fixed parameters, which the user is to adapt.
#include "base/constants.h"
#include "base/text.h"
#include "export/writers/periodic_inputs.h"

namespace osprey {
namespace {

constexpr const char* kEspressoParameters =
    "ecutwfc = 30.0, ecutrho = 240.0,\n"
    "nspin=2,\n"
    "starting_magnetization(1)= 0.0,\n"
    "starting_magnetization(2)= 0.5,\n"
    "starting_magnetization(3)=-0.5,\n"
    "occupations='smearing', smearing='gauss', degauss=0.01,\n"
    " /\n"
    "&electrons\n"
    "mixing_mode = 'plain'\n"
    "mixing_beta = 0.3\n"
    "conv_thr =  1.0d-6\n"
    "mixing_fixed_ns = 0\n"
    " /\n";

std::string EspressoControl(const PreferenceSet& preferences, bool forLobster) {
  // Within a Fortran text a quote is doubled.
  const std::string potentials = ReplaceAll(preferences.GetPathOfKind(PathKind::EspressoPotentials), "'", "''");
  return Sprintf(
      "&control\n calculation = 'scf'\n restart_mode='from_scratch',\n prefix='osj_file',\n pseudo_dir = '%s',\n"
      " outdir='.'\n tprnfor = .true., tstress=.true.\n%s /\n",
      potentials, forLobster ? "wf_collect = .true.\n" : "");
}

ExportPanel PlaneWavePanel(std::string (*writer)(const ExportSource&, const PlaneWaveOptions&)) {
  auto [panel, options] = NewPanel(writer, PlaneWaveOptions{});
  panel.rows = {ToleranceRow(options.images),
                {CheckOption("LOBSTER-Settings", options.forLobster)},
                {CheckOption("Copy Potentials", options.copyPotentials)},
                {PotentialSetOption()}};
  return panel;
}

}  // namespace

std::string WriteEspressoInput(const ExportSource& source, const PlaneWaveOptions& options) {
  const auto [cell, atoms] = InStandardOrientation(CollectInputCell(source.record(), options.images));
  const std::vector<Species> species = SpeciesOf(atoms);
  const double a = cell.Constants().a;

  std::string text = "# quantum espresso input-fragment from wxOsprey\n\n";
  text += EspressoControl(source.preferences, options.forLobster);
  text += Sprintf("&system\nibrav= 0, celldm(1)=%.10f, nat= %d, ntyp= %d\n", a / kAngstromPerBohr, atoms.size(),
                  species.size());
  if (options.forLobster) text += "nosym=.true.\nnoinv=.true\n";
  text += kEspressoParameters;
  text += "CELL_PARAMETERS alat\n" + VectorLines(cell.Vectors() * (1 / a), "  ") + "ATOMIC_SPECIES\n";
  for (const Species& kind : species) {
    const std::string_view symbol = ElementSymbol(kind.element);
    text += Sprintf(" %s %.3f %s.UPF\n", symbol, source.preferences.elements[kind.element].mass, symbol);
  }
  text += "ATOMIC_POSITIONS {crystal}\n";
  for (const ExportAtom& atom : atoms)
    text += Sprintf(" %s %s\n", atom.symbol(), FormatCoordinates(Snapped(atom.fractional), kSiteDecimals));
  return text + "K_POINTS {automatic}\n6 6 6 0 0 0\n";
}

std::string WriteAbinitInput(const ExportSource& source, const PlaneWaveOptions& options) {
  constexpr int kTypesInALine = 20;
  auto [cell, atoms] = InStandardOrientation(CollectInputCell(source.record(), options.images));
  const std::vector<Species> species = SpeciesOf(atoms);
  SortByHeight(atoms);
  SortBySpecies(atoms, species);

  std::string charges, potentials, types, coordinates;
  for (int number = 0; const Species& kind : species) {
    charges += Sprintf(" %d", kind.element);
    potentials += Sprintf("# PSP-File %d -> %s/%s.psp\n", ++number,
                          source.preferences.GetPathOfKind(PathKind::AbinitPotentials), ElementSymbol(kind.element));
  }
  for (int count = 0; const ExportAtom& atom : atoms) {
    types += Sprintf(" %d%s", SpeciesNumber(species, atom.element()), ++count % kTypesInALine == 0 ? "\n" : "");
    coordinates += FormatCoordinates(Snapped(atom.fractional), kSiteDecimals) + "\n";
  }

  const CellConstants& k = cell.Constants();
  std::string text = Sprintf("# abinit input-fragment from wxOsprey\n\nacell   %s angstrom\nangdeg    %s\n",
                             FormatCoordinates({k.a, k.b, k.c}, kSiteDecimals),
                             FormatCoordinates({k.alpha, k.beta, k.gamma}, kSiteDecimals));
  // A centred cell is written whole, which ABINIT refuses unless told that a cell may be a supercell.
  text += "\necut 500 eV\nchksymbreak 0\nchkprim 0\nnstep 50\ntoldfe 1.0d-6\nngkpt 6 6 6\n\nprtwf 1\n";
  if (options.forLobster) text += "istwfk *1\nkptopt 3\n";
  return text + Sprintf("pawecutdg 20\n\nznucl%s\nntypat %d\n\ntypat%s\nnatom %d\n%sxred\n%s\n", charges,
                        species.size(), types, atoms.size(), potentials, coordinates);
}

ExportPanel EspressoPanel(const ExportSource&) { return PlaneWavePanel(WriteEspressoInput); }
ExportPanel AbinitPanel(const ExportSource&) { return PlaneWavePanel(WriteAbinitInput); }

}  // namespace osprey
