#include "readers/zone_letters.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace osprey {
namespace {

struct LetteredPoint {
  char letter;
  Vector3 k;
};

struct Lattice {
  std::string name;
  Matrix3 cell;
  std::vector<std::pair<int, Vector3>> atoms;  // element, fractional position
  std::vector<LetteredPoint> points;           // in fractional coordinates of the cell's reciprocal
};

// The cells and their special points are those of ASE's band paths; the fcc and hexagonal cells are also given in
// other bases of the same lattice.
const Lattice kLattices[]{
    {"fcc Si",
     {{0, 2.715, 2.715}, {2.715, 0, 2.715}, {2.715, 2.715, 0}},
     {{14, {0, 0, 0}}, {14, {0.25, 0.25, 0.25}}},
     {{'G', {0, 0, 0}},
      {'X', {0.5, 0, 0.5}},
      {'L', {0.5, 0.5, 0.5}},
      {'W', {0.5, 0.25, 0.75}},
      {'K', {0.375, 0.375, 0.75}},
      {'U', {0.625, 0.25, 0.625}},
      {'X', {0.5, 0.5, 0}},
      {'g', {1, 1, 1}},
      {' ', {0.25, 0, 0.25}}}},
    {"fcc Si, oblique basis",
     {{2.715, 2.715, 5.43}, {2.715, 0, 2.715}, {5.43, 2.715, 2.715}},
     {{14, {0, 0, 0}}, {14, {0.25, 0.75, 0.25}}},
     {{'X', {0.5, 0, 0.5}},
      {'L', {1, 0.5, 1}},
      {'W', {0.75, 0.25, 1}},
      {'K', {0.75, 0.375, 1.125}},
      {'U', {0.875, 0.25, 0.875}}}},
    {"bcc Fe",
     {{-1.435, 1.435, 1.435}, {1.435, -1.435, 1.435}, {1.435, 1.435, -1.435}},
     {{26, {0, 0, 0}}},
     {{'H', {0.5, -0.5, 0.5}}, {'P', {0.25, 0.25, 0.25}}, {'N', {0, 0, 0.5}}}},
    {"sc Po",
     {{3.35, 0, 0}, {0, 3.35, 0}, {0, 0, 3.35}},
     {{84, {0, 0, 0}}},
     {{'X', {0, 0.5, 0}}, {'X', {0.5, 0, 0}}, {'M', {0.5, 0.5, 0}}, {'R', {0.5, 0.5, 0.5}}}},
    {"hcp Mg",
     {{3.21, 0, 0}, {-1.605, 2.779942, 0}, {0, 0, 5.21}},
     {{12, {1 / 3.0, 2 / 3.0, 0.25}}, {12, {2 / 3.0, 1 / 3.0, 0.75}}},
     {{'M', {0.5, 0, 0}},
      {'K', {1 / 3.0, 1 / 3.0, 0}},
      {'A', {0, 0, 0.5}},
      {'L', {0.5, 0, 0.5}},
      {'H', {1 / 3.0, 1 / 3.0, 0.5}}}},
    {"hcp Mg, axes at 60 degrees",
     {{3.21, 0, 0}, {1.605, 2.779942, 0}, {0, 0, 5.21}},
     {{12, {0, 0, 0}}, {12, {2 / 3.0, 2 / 3.0, 0.5}}},
     {{'A', {0, 0, -0.5}}, {'H', {1 / 3.0, -1 / 3.0, -0.5}}, {'K', {1 / 3.0, -1 / 3.0, 0}}, {'M', {0.5, 0, 0}}}},
    {"rutile TiO2",
     {{4.59, 0, 0}, {0, 4.59, 0}, {0, 0, 2.96}},
     {{22, {0, 0, 0}},
      {22, {0.5, 0.5, 0.5}},
      {8, {0.305, 0.305, 0}},
      {8, {0.695, 0.695, 0}},
      {8, {0.805, 0.195, 0.5}},
      {8, {0.195, 0.805, 0.5}}},
     {{'A', {0.5, 0.5, 0.5}}, {'M', {0.5, 0.5, 0}}, {'R', {0, 0.5, 0.5}}, {'X', {0, 0.5, 0}}, {'Z', {0, 0, 0.5}}}},
    {"orthorhombic",
     {{3, 0, 0}, {0, 4, 0}, {0, 0, 5}},
     {{31, {0, 0, 0}}},
     {{'R', {0.5, 0.5, 0.5}},
      {'S', {0.5, 0.5, 0}},
      {'T', {0, 0.5, 0.5}},
      {'U', {0.5, 0, 0.5}},
      {'X', {0.5, 0, 0}},
      {'Y', {0, 0.5, 0}},
      {'Z', {0, 0, 0.5}}}},
};

TEST(ZoneLetters, NamesTheSpecialPointsOfEachLatticeInAnyBasis) {
  for (const Lattice& lattice : kLattices) {
    CellContent content{CellRecord{lattice.cell}, {}};
    for (const auto& [element, position] : lattice.atoms) content.atoms.emplace_back(element, position);
    const ZoneLetters letters = ZoneLetters::Of(content);
    for (const auto& [letter, k] : lattice.points) {
      EXPECT_EQ(letters.Letter(k), letter) << lattice.name << " at " << k.x << " " << k.y << " " << k.z;
    }
  }
}

TEST(ZoneLetters, WithoutATableTheLettersKnowNoLattice) {
  // A rhombohedral lattice, and no crystal at all.
  CellContent content{CellRecord{Matrix3{{1, 0, 2.5}, {-0.5, 0.866025, 2.5}, {-0.5, -0.866025, 2.5}}}, {}};
  content.atoms.emplace_back(83, Vector3{});
  for (const ZoneLetters& letters : {ZoneLetters::Of(content), ZoneLetters{}}) {
    EXPECT_EQ(letters.Letter({0.5, 0, 0.5}), 'W');
    EXPECT_EQ(letters.Letter({0.5, 0.5, 0.5}), 'M');
  }
}

}  // namespace
}  // namespace osprey
