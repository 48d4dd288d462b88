// Atom-typing rules: a parenthesised list of sub-rules over an atom's bonded neighbourhood, such as "(-N(-C(=O)),vl=2)"
// (a single bond to a nitrogen that has a single bond to a carbon double-bonded to oxygen, valence sum 2) or
// "([-*?*?*-],bS=4,vl=8)" (on a four-membered ring). An empty list matches every atom.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace osprey::mm {

class model;
class atom;

struct typerule_subrule {
  int kind = 0;      // 0 neighbour, 1 vl, 2 fc, 3 bS, 4 bC, 5 bD, 6 bT, 7 nA, 8 nB, 9 nH, 10 nX, 11 ring size, 12 ring pattern
  int bond = -1;     // bond code, -1 any
  int element = -1;  // atomic number, -1 any
  int value = -1;    // count, or the ring pattern's index
  int next = -1;
  int nested = -1;
};

class typerule {
 public:
  typerule() = default;
  // Throws Error naming the fault when the text cannot be read whole: a list or ring that runs off the end, a bad
  // key, a count without "=", a ring without bonds or longer than 255 characters. Unknown elements and bond symbols
  // become wildcards and are noted in warnings.
  explicit typerule(const std::string& text);

  bool Check(model& m, atom& a, int level) const;
  bool CheckRules(model& m, atom& a, int level, int index) const;
  bool empty() const { return first < 0; }
  friend std::ostream& operator<<(std::ostream& out, const typerule& rule);  // the printed form

  int first = -1;
  std::vector<std::string> ring_patterns;  // 2u - 1 cells for a ring of u bonds
  std::vector<typerule_subrule> sr_vector;
  std::vector<std::string> warnings;

 private:
  int ReadSubRule(const std::string& text, std::size_t& position);
  void PrintList(std::ostream& out, int index) const;
};

// A walk of exactly `length` bonds from `current` that reaches `target` only with its last bond and uses no bond
// twice, marking the bonds it holds with mark `flag`; with a pattern its bonds and atoms must match the cells.
bool FindPath(model& m, atom& current, atom& target, const std::string* pattern, int length, int flag, int depth,
              std::string& path);

}  // namespace osprey::mm
