// The records a model holds: engine atoms with one position per coordinate set (nm, single precision), bonds,
// the connection through which an atom knows its bonds, identified chains and distance constraints.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mm/model/element.h"

namespace osprey::mm {

class model;
class atom;
class bond;

// Atom flag bits.
enum AtomFlag : std::uint32_t {
  kSelected = 0x1,      // atom typing found no type
  kLocked = 0x4,        // optimisation and dynamics leave it in place
  kSolvent = 0x100,
  kHidden = 0x200,
  kQmAtom = 0x400,
  kMmAtom = 0x800,
  kSfAtom = 0x1000,
  kDensityCounted = 0x1000000,
  kInRdfShell = 0x2000000,
};

struct connection {
  atom* partner = nullptr;
  bond* link = nullptr;  // the bond in the model's list
  friend bool operator==(const connection& a, const connection& b) { return a.link == b.link; }
};

using Position = std::array<float, 3>;  // nm

class atom {
 public:
  // Every coordinate set starts at the position, or at the origin. Zero sets are refused.
  atom(element el, std::optional<Position> position = std::nullopt, unsigned int sets = 1);
  atom(const atom& other);  // the copy has no owner until a model adopts it
  atom& operator=(const atom&) = delete;

  model* owner = nullptr;
  element el;
  int formal_charge = 0;
  int atmtp = -1;  // force-field atom type, -1 when none was found
  int secondary_type = -1;
  std::array<char, 4> type_name{};  // at most 3 characters
  double charge = 0.0;              // partial charge, elementary charges
  double mass;                      // g/mol
  double vdwr;                      // nm
  std::vector<connection> cr_list;
  std::vector<Position> crd_table;  // one position per coordinate set
  std::array<int, 3> id = {-1, -1, -1};  // molecule, chain, residue
  // Chain identification: template x 256 + atom in the template; a hydrogen has its heavy atom's with low byte 0xFF.
  std::int32_t builder_id = -1;
  int index = -1;        // position in the model's atom list
  int setup_index = -1;  // position in the setup's table of atoms, -1 when left out
  std::uint32_t flags = 0;
  int ecomp_grp = 0;

  unsigned int crd_table_size_loc() const { return static_cast<unsigned int>(crd_table.size()); }
  const float* GetCRD(int set) const;
  float* GetCRD(int set);
  void SetCRD(int set, float x, float y, float z);  // a negative set writes every set
  bool IsSelected() const { return flags & kSelected; }
  void SetSelected(bool on) { SetFlag(kSelected, on); }
  bool IsLocked() const { return flags & kLocked; }
  void SetLocked(bool on) { SetFlag(kLocked, on); }
  bool CompareIds(const atom& other) const;  // sorts before by (id[0], id[1], id[2])

 private:
  void SetFlag(std::uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }
};

class bond {
 public:
  bond() = default;
  bond(atom* a, atom* b, bondtype type) : atmr{a, b}, bt(type) {}
  bond(const bond& other) : atmr(other.atmr), bt(other.bt), flags(other.flags) {}
  bond& operator=(const bond&) = delete;

  std::array<atom*, 2> atmr{};
  bondtype bt;
  std::array<bool, 3> flags{};  // in-use marks of nested path searches
  int term_index = -1;          // scratch of the force-field term builders

  atom* other(const atom* one) const { return atmr[0] == one ? atmr[1] : atmr[0]; }
  // Equal when they join the same two atoms, in either order.
  friend bool operator==(const bond& a, const bond& b) {
    return (a.atmr[0] == b.atmr[0] && a.atmr[1] == b.atmr[1]) || (a.atmr[0] == b.atmr[1] && a.atmr[1] == b.atmr[0]);
  }
};

struct chain_info {
  chain_info() = default;
  chain_info(int kind, int length);

  int type = 0;        // 1 amino acids, 2 nucleic acids
  int molecule = -1;   // id[0] of its atoms
  int chain = -1;      // position in the model's chain list
  int length = -1;     // residues
  std::string sequence1;               // one letter a residue (length + 1 zero bytes when made)
  std::vector<std::string> sequence3;  // three-letter names, length + 1 entries
  std::optional<std::string> state;        // secondary structure, a byte a residue
  std::optional<std::string> p_state;      // protonation flags, a byte a residue
  std::optional<std::string> description;
};

class DistanceConstraint {
 public:
  DistanceConstraint(atom* a, atom* b) : atmr{a, b} {}

  std::array<atom*, 2> atmr;
  int type = 0;  // 1 lower limit, 2 upper limit, 3 both
  int skipNB = 0;
  float mindist = 0, minFC = 0, maxdist = 0, maxFC = 0;  // nm, kJ/mol/nm^2

  int GetType() const { return type; }
  int GetSkipNonbonded() const { return skipNB; }
  float GetMinDistance() const { return mindist; }
  float GetMinForceConstant() const { return minFC; }
  float GetMaxDistance() const { return maxdist; }
  float GetMaxForceConstant() const { return maxFC; }
  void SetType(int value) { type = value; }
  void SetSkipNonbonded(int value) { skipNB = value; }
  void SetMinDistance(float value) { mindist = value; }
  void SetMinForceConstant(float value) { minFC = value; }
  void SetMaxDistance(float value) { maxdist = value; }
  void SetMaxForceConstant(float value) { maxFC = value; }

  friend bool operator==(const DistanceConstraint& a, const DistanceConstraint& b) {
    return (a.atmr[0] == b.atmr[0] && a.atmr[1] == b.atmr[1]) || (a.atmr[0] == b.atmr[1] && a.atmr[1] == b.atmr[0]);
  }
};

}  // namespace osprey::mm
