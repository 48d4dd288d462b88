// Point symmetry of the job's structure about the coordinate axes: the candidate elements, their test, the half-turns
// and mirrors generated about a higher axis, the characters of the molecular orbitals, and the elements that hold at
// every step of a Walsh series.
//
// The d matrices act on coefficients in the order dx2-y2, dz2, dxy, dxz, dyz. Characters ignore the overlap between
// atomic orbitals, and f coefficients are taken untransformed.
#pragma once

#include "eht/crystal.h"

namespace osprey {

// The active rotation by `theta` about coordinate axis `axis` (0 = x) for coordinates and d coefficients, written over
// the entries it owns; callers pass identities.
void MakeRotationMatrix(int axis, double theta, std::array<double, 9>& matrix, std::array<double, 25>& dMatrix);
// The 44 candidates: inversion, proper rotations of orders 2 to 8 and improper ones of orders 3 to 8 about x, y and z,
// the three coordinate mirrors and the identity.
std::vector<EhtSymElement> BuildSymOpList();
// equiv[j] = i when the transformed atom j lands on atom i (each coordinate strictly within tol). False when an atom
// finds no image.
bool CheckAtomsEquivalent(std::span<const EhtAtom> atoms, std::span<const Point3> reference,
                          std::span<const Point3> transformed, std::vector<int>& equiv, double tol);
// p coefficients by the element's matrix, d coefficients by its d matrix; s and f stay.
void TransformAOCoeffs(const EhtAtom& atom, std::span<double> coeffs, const EhtSymElement& element);
// The analysis of the job's geometry into run.symOps, with its report.
void FindSymOps(EhtRun& run);
// The elements that hold at every Walsh step (the geometry is left at the last step).
void FindWalshSymOps(EhtRun& run);
// The character of every molecular orbital under every element, as a table in the report and in job.characters.
void FindMOSymmetries(EhtRun& run, const Eigenset& eigenset);
// The elements found, as the k-point reduction takes them.
std::vector<EhtSymOp> KpointSymmetryOps(const EhtRun& run);
// The one-line description of an element.
std::string DescribeSymElement(const EhtSymElement& element);

}  // namespace osprey
