// The engine's own PDB import: chain sequences from SEQRES records, then the atoms of the twenty standard amino acids
// from ATOM records, with bonds from fixed residue tables rather than from distances, formal charges, missing
// terminal oxygens, disulfide bonds and hydrogens. Only the first model and the first alternate location are read;
// an insertion code makes a residue of its own. Coordinates go from Angstrom to nm.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mm/model/hydrogens.h"

namespace osprey::mm {

struct pdb_chain_data {
  char chain_id = '_';  // a blank chain is '_'
  std::optional<std::string> sequence;  // one letter a residue, '?' for other names; none without SEQRES
  std::vector<int> missing_residues;    // 0-based sequence positions without atoms
  std::vector<atom*> alpha_carbons;     // of every residue built, in chain order
};

// The chains of the SEQRES records, in the order of their first record. Throws when the file cannot be read.
std::vector<pdb_chain_data> readpdb_ReadMData(const std::string& file_name);

// Builds the atoms of one chain (an index into `chains`) or of all (-1) into the model, appending records for chains
// without SEQRES and filling the missing residues and alpha carbons. Throws, leaving the model as it was, when the
// file cannot be read, holds a broken ATOM record or no ATOM record of the chain.
void ReadPDBAtoms(model& m, const std::string& file_name, std::vector<pdb_chain_data>& chains, int chain,
                  RandomGenerator& random);

// The one-letter code of a standard residue name, '?' for any other.
char OneLetterCode(const std::string& residue_name);

}  // namespace osprey::mm
