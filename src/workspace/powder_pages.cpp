#include "workspace/powder_pages.h"

#include "base/text.h"
#include "document/osprey_molecule.h"

namespace osprey {

void AddPowderPatternPage(Workspace& workspace, OspreyMolecule& document, const diffract::PowderPattern& pattern,
                          bool firstOfWindow) {
  molData& record = document.Current();
  const std::string name = firstOfWindow ? ToUtf8(record.source.fileName.filename().string()) : "Diffraction";
  record.properties.push_back(diffract::PowderPatternItem(pattern, name.empty() ? "Diffraction" : name));
  workspace.Notify(Notice::PropertyAdded, &document);
}

}  // namespace osprey
