#include "export/export_source.h"

#include "scene/camera.h"

namespace osprey {

ExportAtoms CollectExportAtoms(const OspreyMolecule& document) {
  ExportAtoms all;
  for (const molData& record : document.records) {
    ExportAtoms atoms = ShownAtoms(record);
    DropCoincident(atoms);
    const Placement placement = PlacementOf(record.view);
    for (const ExportAtom& atom : atoms) all.push_back({atom.atom, placement.Apply(atom.position)});
  }
  return all;
}

}  // namespace osprey
