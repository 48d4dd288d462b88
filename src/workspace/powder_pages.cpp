#include "workspace/powder_pages.h"

#include "base/text.h"
#include "document/osprey_molecule.h"
#include "workspace/property_pages.h"

namespace osprey {

PropertyItem PowderPageItem(const molData& record, const diffract::PowderPattern& pattern, bool firstOfWindow) {
  const std::string file = ToUtf8(record.source.fileName.filename().string());
  return diffract::PowderPatternItem(pattern, firstOfWindow && !file.empty() ? file : "Diffraction");
}

void AddPowderPatternPage(Workspace& workspace, OspreyMolecule& document, const diffract::PowderPattern& pattern,
                          bool firstOfWindow) {
  document.Current().properties.push_back(PowderPageItem(document.Current(), pattern, firstOfWindow));
  TakePropertyPages(workspace, document);
  workspace.propertyBook.pages.back().ShowEachDataSet();
  workspace.Notify(Notice::PropertyAdded, &document);
}

}  // namespace osprey
