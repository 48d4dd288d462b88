// Fragments: small Z-matrix templates, such as a ring or a functional group, that the Z-matrix builder adds atom after
// atom. A fragment file ("*.frag") starts with a line that holds "wxOsprey Fragmentfile 1."; after it, a line that
// holds "Frag " opens a fragment (its name is the first word after the line's first ":"), and each following line
// is an atom, words split at white space:
//
//   C1
//   C2 C1 1.4
//   C3 C2 1.4 C1 120
//   C4 C3 1.4 C2 120 C1 0
//   END
//
// that is, a label and then up to three pairs of an earlier label and a distance, an angle and a dihedral. A line
// whose first word holds "END", an empty line or the end of the file closes the fragment. Other lines are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/building/z_matrix_editing.h"

namespace osprey {

struct FragmentAtom {
  std::string label;
  int element = 0;
  std::optional<int> distanceAtom, angleAtom, dihedralAtom;  // earlier atoms of the fragment, from 0
  double distance = 0, angle = 0, dihedral = 0;              // angstrom, degrees
};

struct Fragment {
  std::string name;
  std::vector<FragmentAtom> atoms;
};

// A fragment with an atom of an unknown element is left out, with a warning that names its line.
std::vector<Fragment> ReadFragmentFile(std::string_view text);

// The fields that offer atom `index` of the fragment when the page has `offset` lines before it: fragment atom k is
// then line offset + k + 1. A reference that the fragment leaves open stays empty, for the user to fill.
LineFields OfferFragmentAtom(const Fragment& fragment, int index, int offset);
// Whether the fragment gives the atom every reference that its line needs.
bool FragmentAtomComplete(const Fragment& fragment, int index, int offset);

}  // namespace osprey
