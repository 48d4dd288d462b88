// Completes valences with hydrogens placed by the geometry of their neighbours (0.11 nm from the heavy atom), and
// sets the formal charges and terminal and side-chain bond orders of amino-acid chains from their protonation states.
#pragma once

#include <random>

#include "mm/model/model.h"

namespace osprey::mm {

// Every random draw of the engine comes from a generator that the caller owns and seeds.
using RandomGenerator = std::mt19937;
inline float DrawUniform(RandomGenerator& random) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }

// Protonation byte of a residue: bits 0-2 the magnitude of its net charge, then its sign; bit 5 on the first or last
// residue charges the amino or carboxyl terminus.
enum ProtonationBit : unsigned char { kChargeMagnitude = 0x07, kNegative = 0x08, kPositive = 0x10, kChargedEnd = 0x20 };

// Carbon 4, nitrogen 3, oxygen 2 and sulphur 2 bonds, counting the formal charge; conjugated bonds count 1.5.
void AddHydrogensToAtom(model& m, atom& a, RandomGenerator& random);
// To the selected atoms, or to every atom when none is selected; sets the protonation states first when the model
// has identified chains.
void AddHydrogens(model& m, RandomGenerator& random);
// Formal charges and bond orders of the termini and of ASP, GLU, CYS, HIS and LYS side chains of every amino-acid
// chain; identifies the chains first when the model has none.
void SetProtonationStates(model& m);

}  // namespace osprey::mm
