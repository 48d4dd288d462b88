// One entry of a document's undo list: the state that a part of one record had before a change.
#pragma once

#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

// What picking changes between atoms: the bonds of one step, the marks and the faces.
struct SavedConnections {
  int frame = 0;
  AtomId newestAtom = AtomId::None;
  std::vector<BondRecord> bonds;
  bool bondsSetByHand = false;
  std::vector<BondRecord> distanceMarks;
  std::vector<AngleMarkRecord> angleMarks;
  std::vector<DihedralMarkRecord> dihedralMarks;
  std::vector<TriangleRecord> triangles;
  std::vector<QuadRecord> quads;
};

struct UndoRecord {
  int record = 0;  // its index in the document
  std::variant<SavedConnections, std::vector<AtomRecord>, std::unique_ptr<molData>> before;
};

SavedConnections SaveConnections(const molData& record);
std::vector<AtomRecord> SaveAtoms(const molData& record, std::span<const AtomId> atoms);
// Without the curves and grids, which no edit changes.
std::unique_ptr<molData> SaveRecord(molData& record);

// Whatever concerns atoms that have gone in the meantime is passed over. The view, the display switches and the data
// loaded since stay as they are.
void Restore(UndoRecord entry, molData& record);

}  // namespace osprey
