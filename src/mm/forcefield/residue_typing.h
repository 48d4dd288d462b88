// Residue codes of the default force field: water molecules and the residues of identified amino-acid and
// nucleic-acid chains get, per atom, a code that says the kind of residue, its place in the chain and the atom's
// standard name. Each residue is checked against its table (main-chain atoms, side-chain atoms, hydrogen counts).
//
// code = category << 16 | residue kind << 8 | atom-name id. Categories: 0x10 water; 0x20, 0x21, 0x22 amino-acid
// residue inside a chain, first, last; 0x30, 0x31, 0x32 nucleotide inside, 5' end, 3' end.
#pragma once

#include <string>

namespace osprey::mm {

class model;

// Sets the residue code (atom::secondary_type) of every atom; -1 for atoms that get none. A residue without its
// main-chain atoms is skipped with a message; one that does not fit its table is refused with Error. Answers 0.
int DoResidueTyping(model& m);

// The standard name of an atom-name id ("CA", "O5'", "H(H2O)"), "" for an unknown id.
std::string ResidueAtomName(int name_id);
// The residue name of a code's category and kind ("ALA", "DA5"), "" when none.
std::string ResidueName(int code);

}  // namespace osprey::mm
