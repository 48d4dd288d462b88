// What the force field needs to know of a structure whose file gives no bonds or gives them in Kekule form: bonds
// from distances limited by each atom's valence, aromatic rings, and the delocalised groups (carboxylate, nitro,
// guanidinium and amidinium) whose bonds are all alike.
#pragma once

#include <vector>

#include "mm/model/model.h"

namespace osprey::mm {

// Bonds, single, between atoms closer than 1.25 times the sum of their covalent radii, the closest pairs (against
// that sum) first and those with a metal after all others, while neither atom has as many bonds as MostBonds
// allows; bonds the model already has count.
// So the far corners of a four-membered ring, 2.1 A apart, are never bonded. Answers the bonds made.
std::vector<bond*> BondByDistances(model& m);

// Every ring of five to seven three-bonded carbons, two- or three-bonded nitrogens and two-bonded oxygens and
// sulphurs, each once, as the walk round it.
std::vector<std::vector<atom*>> SmallRings(model& m);

// The rings that PerceiveAromaticRings makes aromatic, as the walk round each; the model is not changed.
std::vector<std::vector<atom*>> AromaticRings(model& m);

// Five- to seven-membered rings of three-bonded carbons, two- or three-bonded nitrogens and two-bonded oxygens and
// sulphurs with six pi electrons, fused rings included, become conjugated all round, from a puckered start as much
// as from a flat one. A ring atom with a double bond to an atom outside every such ring (a ring C=O, as in a
// pyridone or the six-ring of caffeine) keeps the ring as it is.
void PerceiveAromaticRings(model& m);

// A carbon or nitrogen with two oxygens that have no other bond (carboxylate, nitro), a four-bonded sulphur with
// three such oxygens (sulfonate), and a three-bonded carbon with two or three three-bonded nitrogens and only single
// bonds to anything else (guanidinium, amidinium), gets conjugated bonds to them.
void ConjugateDelocalisedGroups(model& m);

}  // namespace osprey::mm
