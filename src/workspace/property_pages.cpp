#include "workspace/property_pages.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "base/text.h"
#include "document/osprey_molecule.h"
#include "loader/load_property.h"

namespace osprey {
namespace {

// 0 when there is no such pick.
int PickedNumber(const Workspace& workspace, int pick) {
  const OspreyMolecule* document = workspace.Current();
  const AtomRecord* atom = document ? document->FindAtom(document->pickedAtoms[pick]) : nullptr;
  return atom ? atom->parentNumber.value_or(atom->number) : 0;
}

// The blocks of one file have its name; their number, which ends the tab, tells them apart.
void NumberLikeNames(std::vector<PropertyItem>& items) {
  std::map<std::string, int> counts;
  for (const PropertyItem& item : items) ++counts[item.name];
  std::map<std::string, int> numbers;
  for (PropertyItem& item : items) {
    if (counts[item.name] > 1) item.name += Sprintf(" (%d)", ++numbers[item.name]);
  }
}

}  // namespace

void TakePropertyPages(Workspace& workspace, OspreyMolecule& document) {
  PropertyBook& book = workspace.propertyBook;
  const int firstNew = book.PageCount();
  std::vector<PropertyItem> items;
  for (molData& record : document.records)
    std::ranges::move(std::exchange(record.properties, {}), std::back_inserter(items));
  NumberLikeNames(items);
  for (PropertyItem& item : items) book.AddProperty(std::move(item), workspace.preferences(), &document);
  if (book.HasPage(firstNew)) book.selected = firstNew;
}

void PlotCurves(Workspace& workspace, OspreyMolecule& document, PropertyItem item) {
  AddProperties(document, {std::move(item)});
  TakePropertyPages(workspace, document);
  workspace.propertyBook.pages.back().ShowEachDataSet();
  workspace.Notify(Notice::PropertyAdded, &document);
}

bool HasPropertyPages(const Workspace& workspace, const OspreyMolecule& document) {
  return std::ranges::count(workspace.propertyBook.pages, &document, &PropertyPage::owner) > 0;
}

std::string StructureNameOf(const Workspace& workspace, const PropertyPage& page) {
  for (int position = 0; position < workspace.Count(); ++position) {
    const OspreyMolecule* document = workspace.Get(position);
    if (document == page.owner) return ToUtf8(document->Current().source.fileName.stem().string());
  }
  return {};
}

namespace {

// A file's folder and name, which tell whose curves they are; a producer's name as it stands.
std::string SourceOfPage(const PropertyPage& page) {
  const std::string& name = page.item.name;
  const std::size_t last = name.rfind('/');
  if (last == std::string::npos || last == 0) return name;
  const std::size_t folder = name.rfind('/', last - 1);
  return folder == std::string::npos ? name : name.substr(folder + 1);
}

}  // namespace

PropertyTitles PropertyWindowTitles(const Workspace& workspace, int selected) {
  const PropertyBook& book = workspace.propertyBook;
  if (!book.HasPage(selected)) return {"PropertyControl: ", "Property: "};
  const PropertyPage& page = book.pages[selected];
  const std::string owner = StructureNameOf(workspace, page);
  std::vector<std::string> owners;
  for (const PropertyPage& each : book.pages) {
    const std::string name = StructureNameOf(workspace, each);
    if (!name.empty() && std::ranges::find(owners, name) == owners.end()) owners.push_back(name);
  }
  const std::string plots = page.item.windowTitle.value_or("Property: " + Join(owners, ", "));
  return {"PropertyControl: " + owner + " - " + SourceOfPage(page), plots};
}

bool UpdateMarkedAtoms(Workspace& workspace) {
  const int picked = PickedNumber(workspace, 0);
  bool changed = false;
  for (PropertyPage& page : workspace.propertyBook.pages) {
    if (page.settings.markAtom) changed |= std::exchange(page.settings.pickedAtom, picked) != picked;
  }
  return changed;
}

std::vector<std::pair<int, int>> PickedAtomPairs(const Workspace& workspace) {
  std::vector<std::pair<int, int>> pairs;
  for (const int first : {0, 2}) {
    const std::pair pair{PickedNumber(workspace, first), PickedNumber(workspace, first + 1)};
    if (pair.first == 0 || pair.second == 0) break;
    pairs.push_back(pair);
  }
  return pairs;
}

}  // namespace osprey
