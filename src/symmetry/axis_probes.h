// Questions about single axes that the element catalogue does not list. Each takes a code for the axis' direction and
// place, and is false for a code that it does not know.
#pragma once

#include "symmetry/cell_content.h"

namespace osprey {

enum class TurnSense { AToB, BToA };

// Codes 1 to 512, which also give the translation.
bool ProbeFourFoldScrewAlongC(const SymmetryTest& test, unsigned code, TurnSense sense);
// Codes 1, 2, 4: along c, b, a through the cell's centre; 8: along c through the origin.
bool ProbeFourFoldAxisByCode(const SymmetryTest& test, unsigned code);
// Codes 8, 16, 32, 64: along [111], [11-1], [1-11], [1-1-1] through the cell's centre.
bool ProbeBodyDiagonalThreeFoldAxisWrapped(const SymmetryTest& test, unsigned code);

// Axes along the edges of a right-angled cell.
bool ProbeTwoFoldAxisCartesian(const SymmetryTest& test, unsigned code);
bool ProbeFourFoldAxisCartesian(const SymmetryTest& test, unsigned code);
bool ProbeScrewAxis41Cartesian(const SymmetryTest& test, unsigned code);
bool ProbeScrewAxis42Cartesian(const SymmetryTest& test, unsigned code);
bool ProbeFourFoldRotoinversionCartesian(const SymmetryTest& test, unsigned code);

}  // namespace osprey
