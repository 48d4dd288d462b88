#include "tools/diffraction/form_factors.h"

#include <array>
#include <cmath>
#include <span>

namespace osprey::diffract {
namespace {

struct FormFactorRow {
  const char* symbol;
  int atomicNumber;
  float a1, b1, a2, b2, a3, b3, a4, b4, c;  // a in electrons, b in square angstrom
};

constexpr FormFactorRow kRows[] = {
#include "form_factors.inc"
};

const FormFactorRow* FindRow(int atomicNumber) {
  // One row an element, from helium on.
  const int index = atomicNumber - 2;
  if (index < 0 || index >= std::ssize(kRows)) return nullptr;
  return &kRows[index];
}

static_assert(std::size(kRows) == 97 && kRows[0].atomicNumber == 2 && kRows[96].atomicNumber == 98);

}  // namespace

bool HasFormFactor(int atomicNumber) { return FindRow(atomicNumber) != nullptr; }

double AtomicFormFactor(int atomicNumber, double wavelength, double sinSquaredTheta) {
  const FormFactorRow* row = FindRow(atomicNumber);
  if (!row) return 0;
  const double s2 = sinSquaredTheta / (wavelength * wavelength);
  double f = double{row->a1} * std::exp(-double{row->b1} * s2);
  f += double{row->a2} * std::exp(-double{row->b2} * s2);
  f += double{row->a3} * std::exp(-double{row->b3} * s2);
  f += double{row->a4} * std::exp(-double{row->b4} * s2);
  return f + double{row->c};
}

}  // namespace osprey::diffract
