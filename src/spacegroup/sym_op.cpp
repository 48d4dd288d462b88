#include "spacegroup/sym_op.h"

#include <algorithm>
#include <numeric>

#include "base/numbers.h"
#include "base/text.h"

namespace osprey {
namespace {

constexpr int kTwelve = 12;

int WrapTwelfths(int twelfths) { return (twelfths % kTwelve + kTwelve) % kTwelve; }

std::string ComponentText(const std::array<int, 3>& factors, int twelfths, bool decimalQuarters) {
  std::string text;
  for (int axis = 0; axis < 3; ++axis) {
    if (factors[axis] == 0) continue;
    if (factors[axis] < 0 || !text.empty()) text += factors[axis] < 0 ? '-' : '+';
    if (std::abs(factors[axis]) > 1) text += std::to_string(std::abs(factors[axis]));
    text += "xyz"[axis];
  }
  if (twelfths == 0) return text;
  if (decimalQuarters && twelfths % 3 == 0) return text + Sprintf("%+g", twelfths / double{kTwelve});
  const int common = std::gcd(twelfths, kTwelve);
  return text + Sprintf("%+d/%d", twelfths / common, kTwelve / common);
}

std::string OperationText(const SymOp& op, char separator, bool decimalQuarters) {
  const auto row = [&](int i) { return ComponentText(op.matrix[i], op.twelfths[i], decimalQuarters); };
  return row(0) + separator + row(1) + separator + row(2);
}

std::optional<double> ParseFraction(std::string_view text) {
  const std::optional<double> numerator = ParseDouble(Before(text, "/"));
  if (!numerator || !Contains(text, "/")) return numerator;
  const std::optional<double> denominator = ParseDouble(After(text, "/"));
  if (!denominator || *denominator == 0) return std::nullopt;
  return *numerator / *denominator;
}

// A number, or a coordinate letter with an optional factor before it.
bool AddTerm(SymOpComponent& sum, std::string_view term, double sign) {
  if (term.empty()) return false;
  const std::size_t axis = std::string_view{"xyz"}.find(term.back());
  const bool isConstant = axis == std::string_view::npos;
  if (!isConstant) term.remove_suffix(term.size() > 2 && term[term.size() - 2] == '*' ? 2 : 1);
  const std::optional<double> value = term.empty() ? 1.0 : ParseFraction(term);
  if (value) (isConstant ? sum.constant : sum.factors[static_cast<int>(axis)]) += sign * *value;
  return value.has_value();
}

}  // namespace

std::optional<SymOp> SymOp::From(const Matrix3& rotation, const Vector3& translation) {
  constexpr double kSlack = 0.05;  // in twelfths: 0.33 passes for 1/3
  constexpr double kLargest = 1000;
  const auto isWhole = [](double value, double slack) {
    return std::abs(value) < kLargest && std::abs(value - std::round(value)) < slack;
  };
  SymOp op;
  for (int row = 0; row < 3; ++row) {
    if (!isWhole(translation[row] * kTwelve, kSlack)) return std::nullopt;
    op.twelfths[row] = WrapTwelfths(static_cast<int>(std::lround(translation[row] * kTwelve)));
    for (int column = 0; column < 3; ++column) {
      if (!isWhole(rotation[row][column], 1e-6)) return std::nullopt;
      op.matrix[row][column] = static_cast<int>(std::lround(rotation[row][column]));
    }
  }
  if (std::abs(op.Rotation().Determinant()) != 1) return std::nullopt;
  return op;
}

Matrix3 SymOp::Rotation() const {
  const auto row = [&](int i) { return Vector3{1.0 * matrix[i][0], 1.0 * matrix[i][1], 1.0 * matrix[i][2]}; };
  return {row(0), row(1), row(2)};
}

Vector3 SymOp::Translation() const {
  return Vector3{1.0 * twelfths[0], 1.0 * twelfths[1], 1.0 * twelfths[2]} / kTwelve;
}

Vector3 SymOp::Apply(const Vector3& fractional) const { return Rotation() * fractional + Translation(); }

SymOp SymOp::Negated() const { return SymOp{.matrix = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}} * *this; }

std::string SymOp::Text() const { return OperationText(*this, ' ', true); }

std::string SymOp::Triplet() const { return OperationText(*this, ',', false); }

SymOp operator*(const SymOp& a, const SymOp& b) {
  SymOp product{.matrix = {}, .twelfths = a.twelfths};
  for (int row = 0; row < 3; ++row) {
    for (int k = 0; k < 3; ++k) {
      product.twelfths[row] += a.matrix[row][k] * b.twelfths[k];
      for (int column = 0; column < 3; ++column) product.matrix[row][column] += a.matrix[row][k] * b.matrix[k][column];
    }
    product.twelfths[row] = WrapTwelfths(product.twelfths[row]);
  }
  return product;
}

std::optional<SymOpComponent> ParseSymOpComponent(std::string_view text) {
  std::string packed = ToLower(text);
  std::erase_if(packed, IsSpace);
  std::string_view rest = packed;
  SymOpComponent sum;
  do {
    const double sign = rest.starts_with('-') ? -1 : 1;
    if (rest.starts_with('-') || rest.starts_with('+')) rest.remove_prefix(1);
    const std::string_view term = rest.substr(0, rest.find_first_of("+-"));
    if (!AddTerm(sum, term, sign)) return std::nullopt;
    rest.remove_prefix(term.size());
  } while (!rest.empty());
  return sum;
}

std::optional<Matrix4> ParseAffineOperation(std::string_view text) {
  const std::vector<std::string_view> components = Contains(text, ",") ? Split(text, ',') : SplitWords(text);
  if (components.size() < 3) return std::nullopt;
  Matrix3 linear;
  Vector3 translation;
  for (int row = 0; row < 3; ++row) {
    const std::optional<SymOpComponent> component = ParseSymOpComponent(components[row]);
    if (!component) return std::nullopt;
    linear[row] = component->factors;
    translation[row] = component->constant;
  }
  return Matrix4::Affine(linear, translation);
}

std::optional<SymOp> CompileSymOp(std::string_view text) {
  const std::optional<Matrix4> affine = ParseAffineOperation(text);
  if (!affine) return std::nullopt;
  return SymOp::From(affine->Linear(), affine->TransformPoint({}));
}

}  // namespace osprey
