#include "mm/sf/parameters.h"

#include <charconv>
#include <cmath>

#include "base/error.h"

namespace osprey::mm {
namespace {

using Lists = std::array<std::vector<int>, 2>;
constexpr std::array<double, 2> kNone = {-1, -1};
constexpr std::array<std::array<double, 6>, 3> kNoAzimuth{};

// One row a residue, in letter order. Side-chain site lists name template atoms of the sequence builder (0x21 CG,
// 0x22 CD or CD1, ...); isoleucine's site sits on CG1, which its side-chain bond length belongs to.
const std::array<SfResidue, 20>& Residues() {
  static const std::array<SfResidue, 20> table = {{
      {'A', 1, {}, {71.1f, -1, -1}, {0.193391f, -1, -1}, 14.46, 8.465, kNone, kNone, kNone, kNone, kNoAzimuth},
      {'R', 3, Lists{{{0x22, 0x21}, {0x24}}}, {53.9f, 51.4f, 51.4f}, {0.222079f, 0.195669f, 0.189176f}, -6.833, 7.428,
       {0.29852, 6240.0}, {0.28736, 9510.0}, {-0.62392, 14.7}, {0.82733, 78.42},
       {{{1.66715, 2.52406, -0.8109, -0.44044, -0.56621, 0.16812},
         {2.81092, -2.18907, -1.31969, 0.80986, 0.21052, -0.0748},
         {1.84105, -0.34928, -1.37635, -1.07776, 0.50658, 0.43117}}}},
      {'N', 2, Lists{{{0x21}, {}}}, {58.4f, 55.7f, -1}, {0.224929f, 0.187591f, -1}, 9.452, 15.05, {0.25417, 38500.0},
       kNone, kNone, {0.79233, 135.9},
       {{{2.06084, 2.2181, -2.68616, -1.72997, 0.13154, 1.59189},
         {3.12145, -3.27636, -3.00767, 0.96246, 0.62799, 0.05736},
         {1.74298, -0.79241, -2.61712, -1.03069, 0.19134, 1.2552}}}},
      {'D', 2, Lists{{{0x21}, {}}}, {58.6f, 55.9f, -1}, {0.225038f, 0.187136f, -1}, 5.893, 9.706, {0.25474, 38300.0},
       kNone, kNone, {0.79856, 136.2},
       {{{1.85269, 2.31, -2.26981, -2.09388, -0.13391, 1.83416},
         {3.3929, -3.94822, -2.6558, 1.70965, -0.36173, -0.43294},
         {1.59474, -0.74304, -2.43083, -0.82258, -0.02264, 1.50055}}}},
      {'C', 2, Lists{{{0x21}, {}}}, {51.6f, 51.6f, -1}, {0.229061f, 0.179623f, -1}, 1.779, 9.969, {0.27946, 32600.0},
       kNone, kNone, {0.77013, 134.1},
       {{{1.29742, 2.82739, -2.06328, -1.07293, 0.12694, 1.99976},
         {2.17623, -2.82029, -3.48759, 0.45237, 0.60356, -0.52859},
         {1.39788, -0.52709, -2.47451, -0.95942, 0.51342, 0.9876}}}},
      {'Q', 2, Lists{{{0x22, 0x21}, {}}}, {64.1f, 64.1f, -1}, {0.226117f, 0.204211f, -1}, -16.67, 8.787,
       {0.29621, 5280.0}, kNone, kNone, {0.81477, 80.3},
       {{{1.71509, 1.93731, -0.76456, -1.01086, -1.05898, 0.48023},
         {2.80955, -2.04764, -1.83362, 0.63332, 0.24795, -0.05034},
         {1.85194, -0.29906, -1.32592, -1.41994, 0.29379, 0.35692}}}},
      {'E', 2, Lists{{{0x22, 0x21}, {}}}, {64.3f, 64.3f, -1}, {0.22204f, 0.191868f, -1}, 7.172, 9.782,
       {0.29818, 5480.0}, kNone, kNone, {0.81811, 97.26},
       {{{1.44402, 1.94219, -0.80589, -1.01587, -1.09656, -0.07502},
         {2.83636, -2.33477, -1.91387, 0.41781, -0.03389, 0.16658},
         {1.61321, -0.33262, -1.1601, -1.13465, -0.04564, 0.28664}}}},
      {'G', 1, {}, {57.1f, -1, -1}, {0.173764f, -1, -1}, 16.46, 8.186, kNone, kNone, kNone, kNone, kNoAzimuth},
      {'H', 2, Lists{{{0x21, 0x22, 0x23, 0x24, 0x25}, {}}}, {68.9f, 68.9f, -1}, {0.229728f, 0.213733f, -1}, 7.052,
       10.19, {0.35533, 21400.0}, kNone, kNone, {0.6879, 104.7},
       {{{2.5365, 2.7341, -3.45313, 0.20418, 0.76434, 2.08214},
         {2.26449, -2.53277, -4.92778, 0.01335, 0.70585, -0.44344},
         {1.83546, -0.26818, -3.69531, -1.45726, 0.46062, 0.96875}}}},
      {'I', 2, Lists{{{0x21}, {}}}, {56.6f, 56.6f, -1}, {0.22455f, 0.180242f, -1}, -12.36, 11.72, {0.25265, 49400.0},
       kNone, kNone, {0.84384, 108.5},
       {{{0.36523, 2.54766, -1.29027, -2.97542, -0.24663, 2.89687},
         {2.00042, -2.35794, -3.63292, -0.46656, 2.35817, -0.45473},
         {0.67483, -0.72266, -2.26144, -1.90307, 0.81662, 0.6467}}}},
      {'L', 2, Lists{{{0x21}, {}}}, {56.6f, 56.6f, -1}, {0.220761f, 0.182951f, -1}, 0.1775, 11.68, {0.26045, 32900.0},
       kNone, kNone, {0.8235, 175.9},
       {{{3.84136, 3.32244, -1.22385, -1.23669, -0.52039, 1.13885},
         {4.76904, -2.43156, -3.14965, 0.657, 0.38307, -0.30443},
         {3.52823, 0.38402, -1.72298, -2.37699, -0.036, 0.40297}}}},
      {'K', 3, Lists{{{0x21}, {0x23}}}, {49.7f, 39.8f, 39.8f}, {0.222174f, 0.184924f, 0.199069f}, -0.889, 6.592,
       {0.25549, 48100.0}, {0.25333, 35400.0}, {-0.85737, 9.65}, {0.7988, 144.6},
       {{{1.9105, 2.79925, -1.45299, -0.471, -0.31985, 1.06281},
         {2.98681, -1.90303, -2.31907, 0.31173, 0.01677, -0.22673},
         {1.96145, 0.12819, -1.91454, -1.33542, 0.2932, 0.55337}}}},
      {'M', 2, Lists{{{0x22, 0x21, 0x23}, {}}}, {65.6f, 65.6f, -1}, {0.230562f, 0.221798f, -1}, 4.644, 10.07,
       {0.35232, 1240.0}, kNone, kNone, {0.83147, 37.65},
       {{{1.88761, 0.43592, 0.43654, -0.5908, -0.24729, -0.97472},
         {2.95738, -1.50891, -0.86063, 0.77162, 0.23999, 0.00057},
         {2.17883, -0.87283, -0.2381, -0.78868, 0.60167, 0.11778}}}},
      {'F', 2, Lists{{{0x21, 0x24}, {}}}, {68.5f, 78.7f, -1}, {0.224414f, 0.198277f, -1}, 5.412, 14.14,
       {0.37875, 27700.0}, kNone, kNone, {0.67581, 114.0},
       {{{3.7355, 3.12113, -3.65848, 0.4683, 1.08106, 1.64272},
         {2.62637, -3.22908, -5.53782, -0.34849, 0.99799, -0.06089},
         {2.14212, -0.32047, -3.57612, -1.3762, 0.72569, 0.51568}}}},
      {'P', 1, {}, {97.1f, -1, -1}, {0.210783f, -1, -1}, -3.191, 9.055, kNone, kNone, kNone, kNone, kNoAzimuth},
      {'S', 1, {}, {87.1f, -1, -1}, {0.204505f, -1, -1}, 19.71, 7.65, kNone, kNone, kNone, kNone, kNoAzimuth},
      {'T', 1, {}, {101.1f, -1, -1}, {0.214132f, -1, -1}, 4.572, 14.05, kNone, kNone, kNone, kNone, kNoAzimuth},
      {'W', 3, Lists{{{0x21, 0x23, 0x24}, {0x28, 0x25}}}, {62.7f, 62.7f, 62.7f}, {0.232409f, 0.233762f, 0.225098f},
       -6.21, 9.975, {0.3412, 19900.0}, {0.21051, 60000.0}, {-0.48517, 68.5}, {0.70518, 111.5},
       {{{2.41235, 2.56594, -3.14962, 0.41312, 0.98169, 1.69113},
         {2.23143, -3.10454, -4.07617, 0.32407, 0.78458, -0.90925},
         {1.89729, -0.94277, -3.46953, -1.08009, 1.02104, 1.06076}}}},
      {'Y', 2, Lists{{{0x21, 0x24}, {}}}, {72.5f, 90.6f, -1}, {0.224633f, 0.19827f, -1}, -12.38, 14.31,
       {0.37809, 19600.0}, kNone, kNone, {0.6708, 106.7},
       {{{3.25507, 3.38981, -3.76346, 0.41418, 0.76818, 1.97564},
         {2.36446, -2.66255, -5.36649, -0.19421, 0.99025, -0.25182},
         {2.07289, -0.22634, -3.81184, -1.35353, 0.74664, 0.72466}}}},
      {'V', 1, {}, {99.1f, -1, -1}, {0.213718f, -1, -1}, -10.09, 12.85, kNone, kNone, kNone, kNone, kNoAzimuth},
  }};
  return table;
}

// Polar flags of the 37 site codes, in code order (residues in letter order, sites ascending).
constexpr std::array<bool, kSfSiteCodes> kPolar = {1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0,
                                                    1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0};

// First site code of each residue.
const std::array<int, 21>& FirstCodes() {
  static const std::array<int, 21> first = [] {
    std::array<int, 21> f{};
    for (int r = 0; r < 20; ++r) f[r + 1] = f[r] + Residues()[r].nsite;
    return f;
  }();
  return first;
}

// One finite number: from_chars would also take "nan" and "inf".
double ParseNumber(std::string_view token) {
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
    throw Error("Bad number \"" + std::string(token) + "\" in a force-field parameter row.");
  return value;
}

std::vector<std::string_view> Split(std::string_view row) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < row.size()) {
    while (i < row.size() && row[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < row.size() && row[i] != ' ') ++i;
    if (i > start) tokens.push_back(row.substr(start, i - start));
  }
  return tokens;
}

int PairIndex(std::string_view key) {
  const int a = key.size() == 2 ? SfResidueIndex(key[0]) : -1, b = key.size() == 2 ? SfResidueIndex(key[1]) : -1;
  if (a < 0 || b < 0) throw Error("Bad residue pair \"" + std::string(key) + "\" in a force-field parameter row.");
  return 20 * a + b;
}

int CodeOf(std::string_view token) {
  const int code = token.size() == 2 && token[1] >= '0' && token[1] <= '2' ? SfSiteCode(token[0], token[1] - '0') : -1;
  if (code < 0) throw Error("Bad site code \"" + std::string(token) + "\" in a force-field parameter row.");
  return code;
}

template <std::size_t N>
void ParseSeries(std::span<const std::string_view> rows, std::array<std::optional<std::array<double, N>>, 400>& out) {
  for (std::string_view row : rows) {
    const std::vector<std::string_view> tokens = Split(row);
    if (tokens.size() != N + 1) throw Error("A force-field parameter row has the wrong number of values: " + std::string(row));
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = ParseNumber(tokens[i + 1]);
    out[PairIndex(tokens[0])] = values;
  }
}

// Rows known exactly. Torsion: a1 a2 a3 b1 b2 b3 of a1 cos t + a2 cos 2t + a3 cos 3t + b1 sin t + b2 sin 2t +
// b3 sin 3t; dipole: the same series of the dipole angle, then k (times t) and a constant.
constexpr std::string_view kTorsionRows[] = {
    "AA 6.861310e-01 1.100529e+00 1.966261e-01 -6.327937e-01 -1.612688e+00 -5.494209e-01 ",
    "GG -3.446321e-01 7.837967e-01 -2.180355e-01 -9.580994e-02 4.578267e-01 -3.376391e-01 ",
    "GP -1.288862e+00 2.718832e-01 2.710898e-01 2.190019e+00 1.375114e-01 1.835666e-01 ",
    "PP 6.536567e-01 2.067569e+00 1.109209e+00 3.122697e+00 -3.359758e+00 -1.237508e+00 ",
    "VV 2.203900e+00 -3.642499e-01 -2.323855e-01 -1.026865e+00 -2.917201e+00 -4.901819e-01 ",
};
constexpr std::string_view kDipoleRows[] = {
    "AA 4.417133e-01 4.671931e-01 2.311892e-01 2.458682e-01 7.005820e-02 -1.700035e-02 1.000000e+00 -1.733201e+00",
    "GG -2.252230e-01 3.671522e-01 -5.213707e-01 -5.140888e-01 2.858420e-01 5.945671e-01 0.000000e+00 4.356180e-01",
    "GP -5.528941e-01 -1.497220e-01 -1.888645e-03 2.125722e-01 1.760079e-01 -2.503050e-01 1.000000e+00 -1.698932e+00",
    "PP 4.279029e-01 2.566900e-01 4.187423e-01 -7.131774e-01 -5.737764e-01 -4.817789e-02 0.000000e+00 1.954661e+00",
    "VV -8.825647e-01 -1.330777e-01 -2.167651e-01 -1.243989e+00 -2.923212e-01 8.835007e-02 0.000000e+00 8.244165e-01",
};
constexpr std::string_view kSitePairRows[] = {
    "A0 A0 1.71383", "R0 R0 0.468142", "K2 K2 0.182768", "D1 K2 0.473986", "R2 E1 1.36687",
    "C1 C1 0.799486", "L1 L1 1.17858", "I1 I1 1.19354", "F1 F1 2.69128", "G0 G0 1.60729",
    "Y1 Y1 3.47588", "P0 Y1 3.55798", "V0 V0 2.32857",
};

}  // namespace

int SfResidueIndex(char code) {
  const std::size_t at = kSfResidueLetters.find(code);
  return code != '\0' && at != std::string_view::npos ? static_cast<int>(at) : -1;
}

const SfResidue& SfResidueOf(char code) {
  const int r = SfResidueIndex(code);
  if (r < 0) throw Error(std::string("BUG: unknown residue ") + code + " at aa2sf_Convert_sub1().");
  return Residues()[r];
}

int SfSiteCode(char code, int site) {
  const int r = SfResidueIndex(code);
  if (r < 0 || site < 0 || site >= Residues()[r].nsite) return -1;
  return FirstCodes()[r] + site;
}

bool SfSitePolar(int site_code) { return kPolar.at(static_cast<std::size_t>(site_code)); }

std::string SfSiteCodeName(int site_code) {
  for (int r = 0; r < 20; ++r)
    if (site_code < FirstCodes()[r + 1]) return std::string(1, kSfResidueLetters[r]) + char('0' + site_code - FirstCodes()[r]);
  return "?";
}

SfPairTables SfPairTables::Parse(std::span<const std::string_view> torsion_rows,
                                 std::span<const std::string_view> dipole_rows,
                                 std::span<const std::string_view> site_pair_rows) {
  SfPairTables tables;
  ParseSeries(torsion_rows, tables.torsion);
  ParseSeries(dipole_rows, tables.dipole);
  for (std::string_view row : site_pair_rows) {
    const std::vector<std::string_view> tokens = Split(row);
    if (tokens.size() != 3) throw Error("A site-pair parameter row needs two codes and a value: " + std::string(row));
    const int a = CodeOf(tokens[0]), b = CodeOf(tokens[1]);
    tables.site_pair[a * kSfSiteCodes + b] = tables.site_pair[b * kSfSiteCodes + a] = ParseNumber(tokens[2]);
  }
  return tables;
}

const std::array<double, 6>& SfPairTables::Torsion(char first, char second) const {
  const int a = SfResidueIndex(first), b = SfResidueIndex(second);
  if (a < 0 || b < 0 || !torsion[20 * a + b])
    throw Error(std::string("ERROR : end of file was reached at loopdip.txt ") + first + second);
  return *torsion[20 * a + b];
}

const std::array<double, 8>& SfPairTables::Dipole(char first, char second) const {
  const int a = SfResidueIndex(first), b = SfResidueIndex(second);
  if (a < 0 || b < 0 || !dipole[20 * a + b])
    throw Error(std::string("ERROR : end of file was reached at loopdip.txt ") + first + second);
  return *dipole[20 * a + b];
}

double SfPairTables::SitePair(int code1, int code2) const {
  const std::optional<double>& value = site_pair.at(static_cast<std::size_t>(code1 * kSfSiteCodes + code2));
  if (!value) throw Error("nonbonded lookup failed!!! " + SfSiteCodeName(code1) + " " + SfSiteCodeName(code2));
  return *value;
}

const SfPairTables& ShippedSfPairTables() {
  static const SfPairTables tables = SfPairTables::Parse(kTorsionRows, kDipoleRows, kSitePairRows);
  return tables;
}

SfDielectric SfScreening(double r, double R, double n0, double n2, double rep) {
  const double n = n0 + n2 * r * r;
  const double C = std::pow(r / R, n);
  // q = C / (1 + C) and C / (1 + C)^2 = q (1 - q), finite also where C overflows or vanishes.
  const double q = std::isinf(C) ? 1.0 : C / (1.0 + C);
  const double dlnC = n / r + 2.0 * n2 * r * std::log(r / R);
  const double r9 = rep != 0 ? std::pow(r, 9) : 1.0;
  return {rep / r9 + 2.0 + 76.0 * q, 76.0 * q * (1.0 - q) * dlnC - (rep != 0 ? 9.0 * rep / (r9 * r) : 0.0)};
}

}  // namespace osprey::mm
