#include "export/writers/atom_lists.h"

#include "base/error.h"
#include "base/text.h"
#include "base/trackball.h"
#include "base/version.h"
#include "export/periodic_contents.h"

namespace osprey {
namespace {

ExportAtoms Reversed(ExportAtoms atoms) {
  std::ranges::reverse(atoms);
  return atoms;
}

ExportAtoms RealAtomsReversed(const OspreyMolecule& document) {
  ExportAtoms atoms = Reversed(CollectExportAtoms(document));
  DropGhosts(atoms);
  return atoms;
}

std::string Coordinates(const Vector3& position) {
  const auto [x, y, z] = Snapped(position);
  return Sprintf("%7.3f %7.3f %7.3f", x, y, z);
}

std::string XyzHeader(const ExportSource& source, const ExportAtoms& atoms) {
  const auto count = std::ranges::count_if(atoms, [](const ExportAtom& atom) { return !atom.atom->IsGhost(); });
  return Sprintf(" %d \nFile %s (wxOsprey)\n", count, source.name());
}

// A ghost among the atoms is not written, but uses up its number.
std::string LabelledXyz(const ExportSource& source, const ExportAtoms& atoms, const Vector3& shift) {
  std::string text = XyzHeader(source, atoms);
  int number = 0;
  for (const ExportAtom& atom : atoms) {
    ++number;
    if (!atom.atom->IsGhost()) text += Sprintf("%s%d  %s\n", atom.symbol(), number, Coordinates(atom.position + shift));
  }
  return text;
}

std::string PdbCoordinates(const Vector3& position) {
  constexpr std::size_t kColumns = 24;
  const auto [x, y, z] = Snapped(position);
  std::string text = Sprintf("%8.3f%8.3f%8.3f", x, y, z);
  if (text.size() > kColumns) throw Error{"The PDB format holds only coordinates from -999.999 to 9999.999."};
  return text;
}

// The records' atoms are each in a step of their own.
double ChargeOf(const OspreyMolecule& document, const AtomRecord& atom) {
  for (const molData& record : document.records) {
    if (record.atoms.Find(atom.id) == &atom) return atom.GetCharge(record.Frame());
  }
  return 0;
}

}  // namespace

std::string WriteXyzFile(const ExportSource& source, const XyzOptions& options) {
  const Matrix3 rotation = ViewRotation(source.record().view.rotation);
  std::string text;
  for (const ExportAtom& atom : RealAtomsReversed(source.document)) {
    const Vector3 position =
        options.useDisplayOrientation ? rotation * atom.position : atom.position + source.document.originShift;
    text += Sprintf("%s %s %d\n", atom.symbol(), Coordinates(position), atom.atom->number);
  }
  return text;
}

ExportPanel XyzPanel(const ExportSource&) {
  auto [panel, options] = NewPanel(WriteXyzFile, XyzOptions{});
  panel.rows = {{CheckOption("Use Displayorientation", options.useDisplayOrientation)}};
  return panel;
}

// Each row begins with the element's symbol, as the format has it and every other program reads it; a label such as
// "C1" there would make the atoms of no element.
std::string WriteXmolFile(const ExportSource& source) {
  const ExportAtoms atoms = RealAtomsReversed(source.document);
  std::string text = XyzHeader(source, atoms);
  for (const ExportAtom& atom : atoms) {
    text += Sprintf("%-2s  %s\n", atom.symbol(), Coordinates(atom.position + source.document.originShift));
  }
  return text;
}

std::string WriteGprFile(const ExportSource& source) {
  return LabelledXyz(source, Reversed(CollectExportAtoms(source.document)), {});
}

std::string WriteVklFile(const ExportSource& source) {
  auto [cell, atoms] = CollectPeriodicContents(source.record());
  DropCoincident(atoms);
  std::string text =
      Sprintf("# NUMBER OF ATOMS: \n  \t%d \n# Positions of atoms from crystal coordinates\n", atoms.size());
  int number = 0;
  for (const ExportAtom& atom : Reversed(atoms)) {
    text += Sprintf("%d %s %s \n", ++number, atom.symbol(), Coordinates(atom.position));
  }
  text += "#Dimensionality: 3\n#Lattice Vectors\n";
  for (int axis = 0; axis < 3; ++axis) {
    const auto [x, y, z] = Snapped(cell.Vectors()[axis]);
    text += Sprintf("(%c) %.3f %.3f %.3f\n", "abc"[axis], x, y, z);
  }
  return text;
}

std::string WritePdbFile(const ExportSource& source) {
  std::string text = Sprintf("HEADER  %s \nCOMPND    %s\nAUTHOR    Created by wxOSPREY %s\n", source.name(),
                             source.name(), ProgramVersionText());
  int serial = 0;
  for (const ExportAtom& atom : RealAtomsReversed(source.document)) {
    ++serial;
    // The element in columns 77-78 too: a name such as "Hg10" fills the four columns of the name, from which a reader
    // could not tell the element.
    text += Sprintf("ATOM %6d %-4.4s UNK     1    %s%6.2f  0.00 %9s%2s\n", serial,
                    Sprintf("%s%d", atom.symbol(), serial), PdbCoordinates(atom.position + source.document.originShift),
                    ChargeOf(source.document, *atom.atom), "", ToUpper(atom.symbol()));
  }
  return text + Sprintf("MASTER        0    0    0    0    0    0    0    0 %4d    0 %4d    0\nEND\n", serial, 0);
}

std::string WriteCmlFile(const ExportSource& source) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE molecule SYSTEM \"cml.dtd\" [\n"
      "<!ATTLIST list convention CDATA #IMPLIED>\n]>\n<list convention=\"JMOL-ANIMATION\">\n<molecule id=\"FRAME0\">\n";
  int number = 0;
  for (const ExportAtom& atom : Reversed(CollectExportAtoms(source.document))) {
    ++number;
    if (atom.atom->IsGhost()) continue;
    text += Sprintf(
        "<atom id=\"a%d\">\n<string builtin=\"elementType\">%s</string>\n"
        "<coordinate3 builtin=\"xyz3\">%s</coordinate3>\n</atom>\n",
        number, atom.symbol(), Coordinates(atom.position));
  }
  return text + "</molecule>\n</list>\n";
}

std::string WriteAdfInput(const ExportSource& source) {
  std::string text = Sprintf("TITLE    %s (wxOsprey)\n\nATOMS\n", source.name());
  for (const ExportAtom& atom : ShownAtoms(source.record())) {
    if (!atom.atom->IsGhost()) text += Sprintf("%s  %s\n", atom.symbol(), Coordinates(atom.position));
  }
  return text + "END\n";
}

}  // namespace osprey
