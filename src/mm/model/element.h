// The engine's own element and bond order: small values made from numbers, symbols or characters, independent of
// the program's preference-driven element table.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace osprey::mm {

// An atomic number 1..110, or -1 for the undefined element ("Du").
class element {
 public:
  element() = default;
  explicit element(int atomic_number);
  explicit element(const std::string& symbol);  // exact, case-sensitive; no match gives -1

  int GetAtomicNumber() const { return number_; }
  bool IsDefined() const { return number_ > 0; }
  const char* GetSymbol() const;
  const char* GetFullName() const;
  const std::array<float, 3>& GetColor() const;
  float GetAtomicMass() const;  // g/mol; -1 when undefined
  float GetVDWRadius() const;   // nm; -1 when undefined
  void Next();                  // 110 wraps to 1
  void Previous();              // 1 wraps to 110

  static constexpr int kCount = 110;
  friend bool operator==(element, element) = default;

 private:
  std::int32_t number_ = -1;
};

// A bond order: -1 invalid, 0 conjugated, 1 single, 2 double, 3 triple, 4 quadruple.
class bondtype {
 public:
  bondtype() = default;
  explicit bondtype(int code) : code_(code) {}
  explicit bondtype(char symbol);  // C ~, S -, D =, T #; any other character gives -1

  int GetValue() const { return code_; }
  char GetSymbol1() const;  // from "~-=#%"; an invalid code warns and answers '-'
  char GetSymbol2() const;  // from "CSDTQ"; an invalid code warns and answers 'S'
  const char* GetName() const;  // "Conjugated" .. "Quadruple"; "" for others
  void Next();
  void Previous();

  friend bool operator==(bondtype, bondtype) = default;
  friend std::ostream& operator<<(std::ostream& out, bondtype type);  // lower-case name, "???" when invalid

 private:
  std::int32_t code_ = -1;
};

// Covalent radius in Angstrom (Cordero et al. 2008; sp3 carbon); 0 for an element beyond curium or undefined.
double CovalentRadius(int atomic_number);
// The most bonds an atom of the element takes when bonds are found from distances: its usual valence (C 4, N 4 as
// in ammonium, O 2, hydrogen and halogens 1, P 5, S 6), 8 for the others.
int MostBonds(int atomic_number);

inline constexpr int kConjugated = 0, kSingle = 1, kDouble = 2, kTriple = 3, kQuadruple = 4;

}  // namespace osprey::mm
