// An atom: one identity, and a position, flags and values for each frame. Frames count from 0.
// Reading a frame never changes the atom.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/colour.h"
#include "base/flags.h"
#include "base/matrix.h"
#include "model/rare_block.h"
#include "model/series.h"
#include "preferences/element_table.h"

namespace osprey {

// How bonds, marks, picks and dialogs refer to an atom. A record never gives out the same id twice, and a copy of
// a record has the same ids.
enum class AtomId : std::uint32_t { None = 0 };

enum class AtomFlag : std::uint8_t {
  Shown = 1,
  Label = 2,
  Charge1 = 4,  // this and the next four: the value is displayed
  Charge2 = 8,
  Magmom1 = 16,
  Magmom2 = 32,
  MomentArrow = 64,
  OutOfRange = 128,  // not shown only because it lies outside the cell's display range
};
using AtomFlags = Flags<AtomFlag>;

enum class AtomValue { Charge1 = 1, Charge2 = 2, Magmom1 = 3, Magmom2 = 4 };
inline constexpr std::array kAtomValues{AtomValue::Charge1, AtomValue::Charge2, AtomValue::Magmom1, AtomValue::Magmom2};
AtomFlag FlagOfValue(AtomValue kind);

// Default means "as the record" on an atom, and draws no atoms when it is the record's own style.
enum class DrawStyle { Hide = -1, Default = 0, Lines = 1, BallStick = 2, ModBallStick = 3, Spacefill = 4, Special = 5 };

// The two halves of a polarisable ion in a shell model.
enum class AtomKind { Core = 1, Shell = 2 };

// A Cartesian tensor. As a displacement tensor it is U, in square angstrom.
using TensorRecord = Matrix3;

// An electric field gradient as Cartesian arrows.
struct EfgEntry {
  std::array<Vector3, 3> axes{};
  Vector3 major;  // along the axis of largest magnitude
  bool operator==(const EfgEntry&) const = default;
};

// An orbital drawn as simple lobes on its atom.
struct OrbitalShape {
  int type = 0;  // a code of the scene's lobe table
  double c1 = 0, c2 = 0;
  double t = 0, u = 0;  // radians
  bool operator==(const OrbitalShape&) const = default;
};

// What few atoms have: what the user or an unusual file set on single atoms, and data that few files give. A plain atom
// has none of it and pays one pointer; read through AtomTraits::Extras, which gives an empty block when there is none,
// and write through MutableExtras, which makes one.
struct AtomExtras {
  std::optional<double> mass;    // the element's when absent
  std::optional<double> radius;  // a factor on the element's
  std::optional<Colour> colour;
  Vector3 displacement;  // added to the position in every frame: the user has moved the atom

  std::vector<TensorRecord> tensors;             // displacement tensors; the last is drawn
  std::optional<TensorRecord> calculatedTensor;  // the displacement tensor summed over the normal modes
  std::optional<TensorRecord> bornCharge;
  std::vector<EfgEntry> efg;
  std::vector<OrbitalShape> orbitals;
  std::vector<Vector3> samplePoints;  // of the thermal motion, relative to the atom

  // Of the vibration being shown: the position in each frame of its cycle, and the arrow.
  Series<Vector3> animationPositions;
  std::optional<Vector3> vibrationArrow;

  bool operator==(const AtomExtras&) const = default;
};

// What is the same in every frame.
struct AtomTraits {
  AtomId id = AtomId::None;         // given by the record
  int element = 0;                  // the atomic number; 0 is the ghost "X"
  int number = 0;                   // as shown to the user, from 1
  int fileIndex = -1;               // in the source file, from 0. Images share their source's; it indexes normal modes.
  std::optional<int> parentNumber;  // of the atom that symmetry or a translation made this one from
  std::string label;
  std::string siteClass;
  double occupancy = 1;
  double coreCharge = 0;
  AtomKind kind = AtomKind::Core;
  AtomId partner = AtomId::None;  // a core's shell

  DrawStyle drawStyle = DrawStyle::Default;
  bool isLatticeImage = false;  // a whole-cell translate of another atom, made to fill the display range
  bool drawn = true;            // false: cut away by a lattice plane
  bool picked = false;
  bool tracked = false;
  bool colourScaled = false;

  // Few atoms have any of these: see AtomExtras.
  const AtomExtras& Extras() const { return extras_.Get(); }
  AtomExtras& MutableExtras() { return extras_.Make(); }
  bool HasExtras() const { return extras_.Exists(); }
  void TidyExtras() { extras_.Tidy(); }
  // Sets one member back to its default, allocating nothing for an atom that has no block.
  template <class T>
  void ResetExtra(T AtomExtras::*member) {
    if (!HasExtras()) return;
    MutableExtras().*member = T{};
    TidyExtras();
  }

  bool operator==(const AtomTraits&) const = default;

 private:
  RareBlock<AtomExtras> extras_;
};

class AtomRecord : public AtomTraits {
 public:
  AtomRecord() = default;
  explicit AtomRecord(int atomicNumber) { element = atomicNumber; }
  AtomRecord(int atomicNumber, const Vector3& position) : AtomRecord{atomicNumber} { SetPosition(0, position); }

  Series<Vector3> forces;
  Series<Vector3> moments;

  // One more than the last frame with a position.
  int FrameCount() const { return positions_.size(); }
  bool HasPosition(int frame) const { return positions_.Covers(frame) && !IsGap(positions_[frame]); }
  Vector3 GetPosition(int frame) const { return HasPosition(frame) ? positions_[frame] : Vector3{}; }
  // A frame's first position makes the atom shown and labelled in it. Throws for a position that is not finite.
  void SetPosition(int frame, const Vector3& position);
  void ClearPositions();
  void ReserveFrames(int frames);
  // Forgets everything about the frames from `frames` on.
  void TruncateFrames(int frames);

  AtomFlags GetFrameFlags(int frame) const { return flags_[frame]; }
  bool HasFrameFlags(AtomFlags flags, int frame) const { return flags_[frame].Has(flags); }
  void SetFrameFlags(AtomFlags flags, int frame) { flags_.Set(frame, flags); }
  void AddFrameFlags(AtomFlags flags, int frame) { SwitchFrameFlags(flags, frame, true); }
  void SwitchFrameFlags(AtomFlags flags, int frame, bool on);
  bool IsShown(int frame) const { return HasFrameFlags(AtomFlag::Shown, frame) && HasPosition(frame); }
  bool IsGhost() const { return element <= 0; }

  // Setting a value also sets its flag; a frame without one gives 0.
  void SetValue(AtomValue kind, int frame, double value);
  double GetValue(AtomValue kind, int frame) const { return Values(kind)[frame]; }
  const Series<double>& Values(AtomValue kind) const { return values_.Get()[static_cast<int>(kind) - 1]; }
  void ClearValues(AtomValue kind);
  void SetCharge(int frame, double charge) { SetValue(AtomValue::Charge1, frame, charge); }
  double GetCharge(int frame) const { return GetValue(AtomValue::Charge1, frame); }

  void SetMomentArrow(int frame, const Vector3& moment);
  // Beyond the last frame with a force, that frame's.
  std::optional<Vector3> GetForceArrow(int frame) const;

  // Also fills a file index that is still unset.
  void SetNumber(int newNumber);
  double GetMass(const ElementTable& elements) const;

  // A copy that holds only this atom's frame `from`, as its frame `to`.
  AtomRecord CopyFrame(int from, int to = 0) const;

  bool operator==(const AtomRecord&) const = default;

 private:
  // Fills the frames before a later position in which the atom does not exist.
  static constexpr double kGap = -1.7e308;
  static bool IsGap(const Vector3& position) { return position.x == kGap; }

  FrameSeries<Vector3> positions_;
  FrameSeries<AtomFlags> flags_;
  // Charges and moments: one pointer for an atom that has none.
  RareBlock<std::array<Series<double>, kAtomValues.size()>> values_;
};

}  // namespace osprey
