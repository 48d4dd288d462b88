// What one page of the crystal editor holds, and the edits that it makes to its record. Each edit rebuilds the
// crystal and is one entry of the undo list; one that fails leaves the record as it was.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "document/osprey_molecule.h"
#include "tools/crystal/cell_rules.h"

namespace osprey {

// The placeholder cell of a crystal that is still to be typed in, or none at all.
bool IsBlankCrystal(const molData& record);
// Appends a blank crystal, displayed like the first record, and returns its index. The current record stays.
int AddBlankCrystal(OspreyMolecule& document, const PreferenceSet& preferences);

class CrystalEntry {
 public:
  CrystalEntry(OspreyMolecule& document, int recordIndex);

  // These two reach the record with the next edit.
  CellRange range;
  bool molecularCrystal = false;

  int recordIndex() const { return recordIndex_; }
  molData& record() const { return document_.records.at(recordIndex_); }
  const std::vector<AtomRecord>& sites() const { return std::as_const(record()).CurrentStep().baseAtoms; }
  const std::optional<SpaceGroupSetting>& setting() const { return setting_; }
  const CellConstants& constants() const { return constants_; }  // 0 where still to be entered

  // Takes the record's cell if that has changed by other means, such as undo; true when it has.
  bool FillFromRecord();

  bool IsComplete() const { return setting_ && !FirstMissingConstant(constants_); }
  // The free constants are entered one after the other.
  bool CanEnter(int constant) const;
  // With those that follow from it. Reaches the record with the next edit.
  void SetConstant(int constant, double value);
  // Throws, naming the constant, when the value typed for it can make no cell; a blank one is still to be entered.
  void CheckConstant(int constant) const;

  // These change only the entry while it is incomplete.
  void SetSpaceGroup(std::string_view text);
  void SetAxisChoice(AxisChoice choice);  // between hexagonal and rhombohedral axes the crystal stays the same
  void ConvertOrigin(bool transformAtoms);
  void ApplyCellFields();

  // Adds a site, or changes the one in `row`. False for a blank line; throws for a short one.
  bool SetAtomLine(std::string_view line, std::optional<int> row = {});
  bool RemoveAtomLine(std::string_view line);
  void RemoveSite(int row);
  void ReduceSites();

 private:
  void Edit(const std::function<void(molData&)>& change);
  void Change(const std::function<void(molData&)>& change);
  void TakeCell();

  OspreyMolecule& document_;
  int recordIndex_;
  std::optional<CellRecord> cellSeen_;
  std::optional<SpaceGroupSetting> setting_;
  CellConstants constants_{0, 0, 0, 0, 0, 0};
};

}  // namespace osprey
