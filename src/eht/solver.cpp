// The generalized eigenproblem H c = E S c of a molecule, real and symmetric, S positive definite.
#include <cmath>

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>

#include "base/error.h"
#include "base/text.h"
#include "eht/engine.h"

namespace osprey {

namespace {

// The full symmetric matrix of a real packed one (upper triangle and diagonal).
Eigen::MatrixXd Unpack(std::span<const double> packed, int n) {
  Eigen::MatrixXd full(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) full(i, j) = full(j, i) = packed[std::size_t(i) * n + j];
  return full;
}

}  // namespace

void RequireFiniteLevels(const Eigenset& levels, std::string_view where) {
  for (std::size_t m = 0; m < levels.val.size(); ++m)
    if (!std::isfinite(levels.val[m]))
      throw Error(Sprintf("Level %d %s lies at %g eV, which is no energy: the job's parameters (Hii, exponents or "
                          "coefficients) are out of range.",
                          int(m + 1), std::string{where}, levels.val[m]));
}

bool SolveGeneralizedEigenproblem(std::span<const double> h, std::span<const double> s, int n, Eigenset& result) {
  result.dim = n;
  result.val.assign(n, 0.0);
  result.vectR.assign(std::size_t(n) * n, 0.0);
  result.vectI.assign(std::size_t(n) * n, 0.0);
  if (n == 0) return true;
  const Eigen::MatrixXd hm = Unpack(h, n), sm = Unpack(s, n);
  // The solver does not report a failed factorisation of S: test it first.
  if (Eigen::LLT<Eigen::MatrixXd>(sm).info() != Eigen::Success) return false;
  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(hm, sm);
  if (solver.info() != Eigen::Success) return false;
  for (int k = 0; k < n; ++k) {
    Eigen::VectorXd v = solver.eigenvectors().col(k);
    Eigen::Index largest = 0;
    v.cwiseAbs().maxCoeff(&largest);
    if (v(largest) < 0) v = -v;
    result.val[k] = solver.eigenvalues()(k);
    for (int i = 0; i < n; ++i) result.vectR[std::size_t(k) * n + i] = v(i);
  }
  return true;
}

}  // namespace osprey
