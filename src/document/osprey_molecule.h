// The structure document: the records of one open structure, the view state that they share, and the undo list.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/segment.h"
#include "document/undo_record.h"
#include "model/mol_data.h"
#include "preferences/preference_set.h"

namespace osprey {

// An atom of a document. It may have gone since: OspreyMolecule::FindAtom tells.
struct AtomRef {
  int record = 0;
  AtomId id = AtomId::None;
  bool operator==(const AtomRef&) const = default;
};

// A face of a document, known by where it lies. It too may have gone.
struct FaceRef {
  int record = 0;
  std::vector<Vector3> corners;
  bool operator==(const FaceRef&) const = default;
};

enum class RenderQuality { Default = 0, Simple = 1, Normal = 2, Enhanced = 3, Fancy = 4 };

// The highlights of the picked atoms.
inline constexpr std::array<Colour, 4> kPickColours{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}}};

class OspreyMolecule {
 public:
  explicit OspreyMolecule(molData record = {});

  // Never empty. Add and remove with AddRecord and RemoveRecord; adding leaves references to records valid.
  std::deque<molData> records;
  int currentRecord = 0;

  Axis initialOrientation = Axis::Z;
  KeyPosition atomKeyPosition = KeyPosition::Right;
  RenderQuality renderQuality = RenderQuality::Default;
  bool realAtomSize = false;
  bool spinning = false;
  bool originInCellCentre = false;
  Vector3 originShift;
  // Of the polyhedra window: faces without an opacity of their own are drawn with this one, and faces made by picking
  // take this colour.
  double faceOpacity = 1;
  std::optional<Colour> newFaceColour;

  bool selectionMode = false;
  bool applyToAll = false;
  bool moveMode = false;
  bool atomPickOnly = false;
  std::array<AtomRef, 4> pickedAtoms{};  // the most recent first
  std::array<bool, 4> pickColourOn{};
  std::vector<FaceRef> pickedFaces;  // plane 1, then plane 2

  Matrix3 coordSystem = Matrix3::Identity();  // the user's axes
  bool coordSystemMoving = false;
  std::vector<Segment> overlayBonds;  // guide lines, drawn with every record

  // For atoms that are coloured by a value.
  double colourScaleMin = 0;
  double colourScaleMax = 1;

  molData& Current() { return records.at(currentRecord); }
  const molData& Current() const { return records.at(currentRecord); }
  // Appends the record and makes it current.
  molData& AddRecord(molData record);
  // Also drops the record's undo entries and picks. Throws for the only record.
  void RemoveRecord(int index);

  // Null for an atom that has gone.
  AtomRecord* FindAtom(const AtomRef& atom);
  const AtomRecord* FindAtom(const AtomRef& atom) const;

  // The box around the extents of all records that have something to draw.
  Extent TotalExtent() const;
  // Turns the current record to its saved rotation, or else so that `initialOrientation` points at the viewer.
  void SetInitialOrientation();

  void SetDisplayStyle(DrawStyle style) { Current().display.displayStyle = style; }
  void CopyRecordSettings(int from, int to);

  void SetColourScaleRange(double low, double high);
  // The entry, from 0 to 255, of a colour table; values outside the range take the end entries.
  int ColourScaleIndex(double value) const;

  // Whether the atom key lists the species at this position.
  bool IsSpeciesShown(int position) const;
  void SetSpeciesShown(int position, bool shown);
  // One entry a species of the key, in its order; the choice made for species that have gone is forgotten.
  void SetShownSpecies(std::vector<bool> shown) { speciesShown_ = std::move(shown); }

  // Push BEFORE the change, and the smallest entry that covers it. They concern the current record unless one is named.
  void PushMeasureUndo(std::optional<int> record = {});  // bonds of the step shown, marks, triangles and quads
  void PushAtomUndo(std::span<const AtomId> atoms, std::optional<int> record = {});  // flags, label, style, positions
  void PushAtomUndo(const AtomRef& atom) { PushAtomUndo({&atom.id, 1}, atom.record); }
  void PushUndoRecord(std::optional<int> record = {});  // everything: the cell, the steps, which atoms there are
  // Pushes everything and makes the change. When that throws, the record and the undo list are as they were.
  void Change(const std::function<void(molData&)>& change, std::optional<int> record = {});

  bool CanUndo() const { return !undoList_.empty(); }
  int UndoCount() const { return static_cast<int>(undoList_.size()); }
  void UndoLastAction();

 private:
  std::vector<bool> speciesShown_;
  std::vector<UndoRecord> undoList_;
};

using Documents = std::vector<std::unique_ptr<OspreyMolecule>>;

// Gives the record its own element table and the display switches that the settings hold for its kind.
void InitRecordFromPrefs(molData& record, const PreferenceSet& preferences);
// A document of one record, displayed and turned as the settings say.
std::unique_ptr<OspreyMolecule> MakeDocument(molData record, const PreferenceSet& preferences);
// An empty molecule titled "New".
std::unique_ptr<OspreyMolecule> NewMolecule(const PreferenceSet& preferences);

struct CopyOptions {
  bool visibleOnly = false;
  bool allSteps = true;  // else one step, with the positions shown and without bonds and marks
};

// An independent document of one record: the current one, with the atoms of all records, numbered from 1.
std::unique_ptr<OspreyMolecule> OspreyMoleculeCopy(const OspreyMolecule& source, const CopyOptions& options = {});

}  // namespace osprey
