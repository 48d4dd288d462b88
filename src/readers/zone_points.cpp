#include "readers/zone_points.h"

#include <cmath>

namespace osprey {
namespace {

constexpr double kHalf = 0.5;
constexpr double kThird = 1.0 / 3;
constexpr double kQuarter = 0.25;

// Of the primitive cells, in units of the conventional edges.
constexpr Matrix3 kSame = Matrix3::Identity();
constexpr Matrix3 kFaceCentred{{0, kHalf, kHalf}, {kHalf, 0, kHalf}, {kHalf, kHalf, 0}};
constexpr Matrix3 kBodyCentred{{-kHalf, kHalf, kHalf}, {kHalf, -kHalf, kHalf}, {kHalf, kHalf, -kHalf}};
constexpr Matrix3 kBaseCentred{{kHalf, -kHalf, 0}, {kHalf, kHalf, 0}, {0, 0, 1}};
constexpr Matrix3 kMonoclinicCentred{{kHalf, kHalf, 0}, {-kHalf, kHalf, 0}, {0, 0, 1}};

// Where 1/a^2 equals 1/b^2 + 1/c^2, the face-centred orthorhombic zone changes its kind.
constexpr double kRelativeTolerance = 1e-6;

std::vector<ZonePoint> WithGamma(std::vector<ZonePoint> points) {
  points.insert(points.begin(), {"G", {0, 0, 0}});
  return points;
}

ZoneTable TetragonalI(double a, double c) {
  if (c < a) {
    const double eta = (1 + c * c / (a * a)) / 4;
    return {kBodyCentred, WithGamma({{"M", {-kHalf, kHalf, kHalf}},
                                     {"N", {0, kHalf, 0}},
                                     {"P", {kQuarter, kQuarter, kQuarter}},
                                     {"X", {0, 0, kHalf}},
                                     {"Z", {eta, eta, -eta}},
                                     {"Z1", {-eta, 1 - eta, eta}}})};
  }
  const double eta = (1 + a * a / (c * c)) / 4;
  const double zeta = a * a / (2 * c * c);
  return {kBodyCentred, WithGamma({{"N", {0, kHalf, 0}},
                                   {"P", {kQuarter, kQuarter, kQuarter}},
                                   {"\u03a3", {-eta, eta, eta}},
                                   {"\u03a31", {eta, 1 - eta, -eta}},
                                   {"X", {0, 0, kHalf}},
                                   {"Y", {-zeta, zeta, kHalf}},
                                   {"Y1", {kHalf, kHalf, -zeta}},
                                   {"Z", {kHalf, kHalf, -kHalf}}})};
}

ZoneTable OrthorhombicF(double a, double b, double c) {
  const double a2 = a * a, b2 = b * b, c2 = c * c;
  const double balance = 1 / a2 - 1 / b2 - 1 / c2;
  if (balance > -kRelativeTolerance / a2) {  // also where the two kinds meet
    const double zeta = (1 + a2 / b2 - a2 / c2) / 4;
    const double eta = (1 + a2 / b2 + a2 / c2) / 4;
    return {kFaceCentred, WithGamma({{"A", {kHalf, kHalf + zeta, zeta}},
                                     {"A1", {kHalf, kHalf - zeta, 1 - zeta}},
                                     {"L", {kHalf, kHalf, kHalf}},
                                     {"T", {1, kHalf, kHalf}},
                                     {"X", {0, eta, eta}},
                                     {"X1", {1, 1 - eta, 1 - eta}},
                                     {"Y", {kHalf, 0, kHalf}},
                                     {"Z", {kHalf, kHalf, 0}}})};
  }
  const double eta = (1 + a2 / b2 - a2 / c2) / 4;
  const double phi = (1 + c2 / b2 - c2 / a2) / 4;
  const double delta = (1 + b2 / a2 - b2 / c2) / 4;
  return {kFaceCentred, WithGamma({{"C", {kHalf, kHalf - eta, 1 - eta}},
                                   {"C1", {kHalf, kHalf + eta, eta}},
                                   {"D", {kHalf - delta, kHalf, 1 - delta}},
                                   {"D1", {kHalf + delta, kHalf, delta}},
                                   {"L", {kHalf, kHalf, kHalf}},
                                   {"H", {1 - phi, kHalf - phi, kHalf}},
                                   {"H1", {phi, kHalf + phi, kHalf}},
                                   {"X", {0, kHalf, kHalf}},
                                   {"Y", {kHalf, 0, kHalf}},
                                   {"Z", {kHalf, kHalf, 0}}})};
}

ZoneTable OrthorhombicI(double a, double b, double c) {
  const double a2 = a * a, b2 = b * b, c2 = c * c;
  const double zeta = (1 + a2 / c2) / 4;
  const double eta = (1 + b2 / c2) / 4;
  const double delta = (b2 - a2) / (4 * c2);
  const double mu = (a2 + b2) / (4 * c2);
  return {kBodyCentred, WithGamma({{"L", {-mu, mu, kHalf - delta}},
                                   {"L1", {mu, -mu, kHalf + delta}},
                                   {"L2", {kHalf - delta, kHalf + delta, -mu}},
                                   {"R", {0, kHalf, 0}},
                                   {"S", {kHalf, 0, 0}},
                                   {"T", {0, 0, kHalf}},
                                   {"W", {kQuarter, kQuarter, kQuarter}},
                                   {"X", {-zeta, zeta, zeta}},
                                   {"X1", {zeta, 1 - zeta, -zeta}},
                                   {"Y", {eta, -eta, eta}},
                                   {"Y1", {1 - eta, eta, -eta}},
                                   {"Z", {kHalf, kHalf, -kHalf}}})};
}

ZoneTable OrthorhombicC(double a, double b) {
  const double zeta = (1 + a * a / (b * b)) / 4;
  return {kBaseCentred, WithGamma({{"A", {zeta, zeta, kHalf}},
                                   {"A1", {-zeta, 1 - zeta, kHalf}},
                                   {"R", {0, kHalf, kHalf}},
                                   {"S", {0, kHalf, 0}},
                                   {"T", {-kHalf, kHalf, kHalf}},
                                   {"X", {zeta, zeta, 0}},
                                   {"X1", {-zeta, 1 - zeta, 0}},
                                   {"Y", {-kHalf, kHalf, 0}},
                                   {"Z", {0, 0, kHalf}}})};
}

ZoneTable Rhombohedral(double alpha) {
  if (alpha < std::acos(0.0)) {
    const double eta = (1 + 4 * std::cos(alpha)) / (2 + 4 * std::cos(alpha));
    const double nu = 0.75 - eta / 2;
    return {kSame, WithGamma({{"B", {eta, kHalf, 1 - eta}},
                              {"B1", {kHalf, 1 - eta, eta - 1}},
                              {"F", {kHalf, kHalf, 0}},
                              {"L", {kHalf, 0, 0}},
                              {"L1", {0, 0, -kHalf}},
                              {"P", {eta, nu, nu}},
                              {"P1", {1 - nu, 1 - nu, 1 - eta}},
                              {"P2", {nu, nu, eta - 1}},
                              {"Q", {1 - nu, nu, 0}},
                              {"X", {nu, 0, -nu}},
                              {"Z", {kHalf, kHalf, kHalf}}})};
  }
  const double eta = 1 / (2 * std::pow(std::tan(alpha / 2), 2));
  const double nu = 0.75 - eta / 2;
  return {kSame, WithGamma({{"F", {kHalf, -kHalf, 0}},
                            {"L", {kHalf, 0, 0}},
                            {"P", {1 - nu, -nu, 1 - nu}},
                            {"P1", {nu, nu - 1, nu - 1}},
                            {"Q", {eta, eta, eta}},
                            {"Q1", {1 - eta, -eta, -eta}},
                            {"Z", {kHalf, -kHalf, kHalf}}})};
}

ZoneTable MonoclinicP(double b, double c, double alpha) {
  const double eta = (1 - b * std::cos(alpha) / c) / (2 * std::pow(std::sin(alpha), 2));
  const double nu = kHalf - eta * c * std::cos(alpha) / b;
  return {kSame, WithGamma({{"A", {kHalf, kHalf, 0}},
                            {"C", {0, kHalf, kHalf}},
                            {"D", {kHalf, 0, kHalf}},
                            {"D1", {kHalf, 0, -kHalf}},
                            {"E", {kHalf, kHalf, kHalf}},
                            {"H", {0, eta, 1 - nu}},
                            {"H1", {0, 1 - eta, nu}},
                            {"H2", {0, eta, -nu}},
                            {"M", {kHalf, eta, 1 - nu}},
                            {"M1", {kHalf, 1 - eta, nu}},
                            {"M2", {kHalf, eta, -nu}},
                            {"X", {0, kHalf, 0}},
                            {"Y", {0, 0, kHalf}},
                            {"Y1", {0, 0, -kHalf}},
                            {"Z", {kHalf, 0, 0}}})};
}

// The angle between the first two vectors of the primitive cell's reciprocal cell is 90 degrees or more.
ZoneTable MonoclinicCObtuse(double a, double b, double c, double alpha) {
  const double zeta = (2 - b * std::cos(alpha) / c) / (4 * std::pow(std::sin(alpha), 2));
  const double eta = kHalf + 2 * zeta * c * std::cos(alpha) / b;
  const double psi = 0.75 - a * a / (4 * b * b * std::pow(std::sin(alpha), 2));
  const double phi = psi + (0.75 - psi) * b * std::cos(alpha) / c;
  return {kMonoclinicCentred, WithGamma({{"N", {kHalf, 0, 0}},
                                         {"N1", {0, -kHalf, 0}},
                                         {"F", {1 - zeta, 1 - zeta, 1 - eta}},
                                         {"F1", {zeta, zeta, eta}},
                                         {"F2", {-zeta, -zeta, 1 - eta}},
                                         {"F3", {1 - zeta, -zeta, 1 - eta}},
                                         {"I", {phi, 1 - phi, kHalf}},
                                         {"I1", {1 - phi, phi - 1, kHalf}},
                                         {"L", {kHalf, kHalf, kHalf}},
                                         {"M", {kHalf, 0, kHalf}},
                                         {"X", {1 - psi, psi - 1, 0}},
                                         {"X1", {psi, 1 - psi, 0}},
                                         {"X2", {psi - 1, -psi, 0}},
                                         {"Y", {kHalf, kHalf, 0}},
                                         {"Y1", {-kHalf, -kHalf, 0}},
                                         {"Z", {0, 0, kHalf}}})};
}

// The points that both kinds of zone with an acute reciprocal angle have, after those of their own.
ZoneTable WithAcuteReciprocalPoints(std::vector<ZonePoint> own, double zeta, double eta, double mu, double delta) {
  own.insert(own.end(), {{"H", {zeta, zeta, eta}},
                         {"H1", {1 - zeta, -zeta, 1 - eta}},
                         {"H2", {-zeta, -zeta, 1 - eta}},
                         {"M", {kHalf, 0, kHalf}},
                         {"N", {kHalf, 0, 0}},
                         {"N1", {0, -kHalf, 0}},
                         {"X", {kHalf, -kHalf, 0}},
                         {"Y", {mu, mu, delta}},
                         {"Y1", {1 - mu, -mu, -delta}},
                         {"Y2", {-mu, -mu, -delta}},
                         {"Y3", {mu, mu - 1, delta}},
                         {"Z", {0, 0, kHalf}}});
  return {kMonoclinicCentred, WithGamma(std::move(own))};
}

// That angle is acute, and b cos(alpha) / c + (b sin(alpha) / a)^2 is at most 1; for the next kind it is more.
ZoneTable MonoclinicCAcuteLongA(double a, double b, double c, double alpha) {
  const double mu = (1 + b * b / (a * a)) / 4;
  const double delta = b * c * std::cos(alpha) / (2 * a * a);
  const double zeta = mu - kQuarter + (1 - b * std::cos(alpha) / c) / (4 * std::pow(std::sin(alpha), 2));
  const double eta = kHalf + 2 * zeta * c * std::cos(alpha) / b;
  const double phi = 1 + zeta - 2 * mu;
  const double psi = eta - 2 * delta;
  return WithAcuteReciprocalPoints({{"F", {1 - phi, 1 - phi, 1 - psi}},
                                    {"F1", {phi, phi - 1, psi}},
                                    {"F2", {1 - phi, -phi, 1 - psi}},
                                    {"I", {kHalf, -kHalf, kHalf}}},
                                   zeta, eta, mu, delta);
}

ZoneTable MonoclinicCAcuteShortA(double a, double b, double c, double alpha) {
  const double a2 = a * a, b2 = b * b, cosine = std::cos(alpha), sine2 = std::pow(std::sin(alpha), 2);
  const double zeta = (b2 / a2 + (1 - b * cosine / c) / sine2) / 4;
  const double eta = kHalf + 2 * zeta * c * cosine / b;
  const double mu = eta / 2 + b2 / (4 * a2) - b * c * cosine / (2 * a2);
  const double nu = 2 * mu - zeta;
  const double rho = 1 - zeta * a2 / b2;
  const double omega = (4 * nu - 1 - b2 * sine2 / a2) * c / (2 * b * cosine);
  const double delta = zeta * c * cosine / b + omega / 2 - kQuarter;
  return WithAcuteReciprocalPoints({{"F", {nu, nu, omega}},
                                    {"F1", {1 - nu, 1 - nu, 1 - omega}},
                                    {"F2", {nu, nu - 1, omega}},
                                    {"I", {rho, 1 - rho, kHalf}},
                                    {"I1", {1 - rho, rho - 1, kHalf}},
                                    {"L", {kHalf, kHalf, kHalf}}},
                                   zeta, eta, mu, delta);
}

// The three kinds of zone, each with its boundary case.
ZoneTable MonoclinicC(double a, double b, double c, double alpha) {
  const Vector3 first{a / 2, b / 2, 0}, second{-a / 2, b / 2, 0}, third{0, c * std::cos(alpha), c * std::sin(alpha)};
  const Vector3 firstReciprocal = second.Cross(third), secondReciprocal = third.Cross(first);
  const double reciprocalCosine =
      firstReciprocal.Dot(secondReciprocal) / (firstReciprocal.Length() * secondReciprocal.Length());
  if (reciprocalCosine <= kRelativeTolerance) {
    return MonoclinicCObtuse(a, b, c, alpha);
  }
  const double balance = b * std::cos(alpha) / c + b * b * std::pow(std::sin(alpha), 2) / (a * a);
  return balance <= 1 + kRelativeTolerance ? MonoclinicCAcuteLongA(a, b, c, alpha)
                                           : MonoclinicCAcuteShortA(a, b, c, alpha);
}

}  // namespace

ZoneTable ZoneTableOf(BravaisLattice lattice, double a, double b, double c, double alpha) {
  switch (lattice) {
    case BravaisLattice::CubicP:
      return {kSame, WithGamma({{"M", {kHalf, kHalf, 0}}, {"R", {kHalf, kHalf, kHalf}}, {"X", {0, kHalf, 0}}})};
    case BravaisLattice::CubicF:
      return {kFaceCentred, WithGamma({{"K", {0.375, 0.375, 0.75}},
                                       {"L", {kHalf, kHalf, kHalf}},
                                       {"U", {0.625, kQuarter, 0.625}},
                                       {"W", {kHalf, kQuarter, 0.75}},
                                       {"X", {kHalf, 0, kHalf}}})};
    case BravaisLattice::CubicI:
      return {kBodyCentred,
              WithGamma({{"H", {kHalf, -kHalf, kHalf}}, {"P", {kQuarter, kQuarter, kQuarter}}, {"N", {0, 0, kHalf}}})};
    case BravaisLattice::TetragonalP:
      return {kSame, WithGamma({{"A", {kHalf, kHalf, kHalf}},
                                {"M", {kHalf, kHalf, 0}},
                                {"R", {0, kHalf, kHalf}},
                                {"X", {0, kHalf, 0}},
                                {"Z", {0, 0, kHalf}}})};
    case BravaisLattice::TetragonalI: return TetragonalI(a, c);
    case BravaisLattice::OrthorhombicP:
      return {kSame, WithGamma({{"R", {kHalf, kHalf, kHalf}},
                                {"S", {kHalf, kHalf, 0}},
                                {"T", {0, kHalf, kHalf}},
                                {"U", {kHalf, 0, kHalf}},
                                {"X", {kHalf, 0, 0}},
                                {"Y", {0, kHalf, 0}},
                                {"Z", {0, 0, kHalf}}})};
    case BravaisLattice::OrthorhombicF: return OrthorhombicF(a, b, c);
    case BravaisLattice::OrthorhombicI: return OrthorhombicI(a, b, c);
    case BravaisLattice::OrthorhombicC: return OrthorhombicC(a, b);
    case BravaisLattice::HexagonalP:
      return {kSame, WithGamma({{"A", {0, 0, kHalf}},
                                {"H", {kThird, kThird, kHalf}},
                                {"K", {kThird, kThird, 0}},
                                {"L", {kHalf, 0, kHalf}},
                                {"M", {kHalf, 0, 0}}})};
    case BravaisLattice::Rhombohedral: return Rhombohedral(alpha);
    case BravaisLattice::MonoclinicP: return MonoclinicP(b, c, alpha);
    case BravaisLattice::MonoclinicC: return MonoclinicC(a, b, c, alpha);
    case BravaisLattice::TriclinicObtuse:
      return {kSame, WithGamma({{"L", {kHalf, kHalf, 0}},
                                {"M", {0, kHalf, kHalf}},
                                {"N", {kHalf, 0, kHalf}},
                                {"R", {kHalf, kHalf, kHalf}},
                                {"X", {kHalf, 0, 0}},
                                {"Y", {0, kHalf, 0}},
                                {"Z", {0, 0, kHalf}}})};
    case BravaisLattice::TriclinicAcute:
      return {kSame, WithGamma({{"L", {kHalf, -kHalf, 0}},
                                {"M", {0, 0, kHalf}},
                                {"N", {-kHalf, -kHalf, kHalf}},
                                {"R", {0, -kHalf, kHalf}},
                                {"X", {0, -kHalf, 0}},
                                {"Y", {kHalf, 0, 0}},
                                {"Z", {-kHalf, 0, kHalf}}})};
  }
  return {};
}

}  // namespace osprey
