#include "geometry/centring_images.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace osprey {
namespace {

CellRecord CubicCell(int group) {
  CellRecord cell{CellConstants{10, 10, 10}};
  cell.setting = {group};
  return cell;
}

std::string Places(const std::vector<AtomRecord>& atoms, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < atoms.size(); ++i) {
    const Vector3 p = atoms[i].GetPosition(0);
    text += Sprintf("(%.4f %.4f %.4f)", p.x, p.y, p.z);
  }
  return text;
}

TEST(CentringImages, EachTranslationGivesOneImageInTheCell) {
  struct Case {
    int group;
    Vector3 site;
    std::string images;
  };
  const Case cases[] = {
      {1, {0.1, 0.2, 0.3}, ""},
      {229, {0.25, 0.25, 0.25}, "(0.7500 0.7500 0.7500)"},
      // The sign variants of (1/2, 1/2, 0) lead to the same place.
      {65, {0, 0, 0.3}, "(0.5000 0.5000 0.3000)"},
      {229, {0.5, 0.5, 0.5}, "(0.0000 0.0000 0.0000)"},
      {225, {0.1, 0.2, 0.3}, "(0.1000 0.7000 0.8000)(0.6000 0.2000 0.8000)(0.6000 0.7000 0.3000)"},
  };
  for (const Case& c : cases) {
    std::vector<AtomRecord> atoms{AtomRecord{8, c.site}};
    atoms[0].number = 1;
    EXPECT_TRUE(TestTranslations(atoms, 0, CubicCell(c.group), 0)) << c.group;
    EXPECT_EQ(Places(atoms, 1), c.images) << c.group;
    for (std::size_t i = 1; i < atoms.size(); ++i) {
      EXPECT_EQ(atoms[i].element, 8);
      EXPECT_EQ(atoms[i].number, static_cast<int>(i) + 1);
      EXPECT_EQ(atoms[i].parentNumber, 1);
    }
  }
}

TEST(CentringImages, AnImageOnAnAtomBeforeTheStopEndsTheTest) {
  const CellRecord cell = CubicCell(225);
  const AtomRecord other{14, {0.6, 0.2, 0.7999}};  // on the second image
  std::vector<AtomRecord> atoms{other, AtomRecord{8, {0.1, 0.2, 0.3}}};
  EXPECT_FALSE(TestTranslations(atoms, 1, cell, 1));
  EXPECT_EQ(Places(atoms, 2), "(0.1000 0.7000 0.8000)");  // the first image stays, the third is not tried

  // Atoms from the stop on do not take places; a place is the same across a face of the cell.
  atoms = {AtomRecord{8, {0.1, 0.2, 0.3}}, other};
  EXPECT_TRUE(TestTranslations(atoms, 0, cell, 0));
  EXPECT_EQ(atoms.size(), 5);
  std::vector<AtomRecord> reference{AtomRecord{14, {0.7501, 0.7499, 0.9999}}};
  atoms = {AtomRecord{8, {0.25, 0.25, 0.5}}};
  EXPECT_FALSE(TestTranslationsInList(atoms, 0, CubicCell(229), reference, 1));
  EXPECT_TRUE(TestTranslationsInList(atoms, 0, CubicCell(229), reference, 0));
  // A template beyond the list makes nothing.
  EXPECT_TRUE(TestTranslations(atoms, 5, cell, 0));
}

TEST(CentringImages, AnImageAgainstAReferenceListIsDrawnByItsOccupancy) {
  std::minstd_rand draw{7};
  const auto parents = [&](double occupancy) {
    std::vector<AtomRecord> atoms{AtomRecord{8, {0.1, 0.2, 0.3}}};
    atoms[0].parentNumber = 4;
    EXPECT_TRUE(TestTranslationsInList(atoms, 0, CubicCell(225), {}, 0, {.occupancy = occupancy, .draw = &draw}));
    std::string text;
    for (std::size_t i = 1; i < atoms.size(); ++i) text += Sprintf("%d ", atoms[i].parentNumber.value_or(0));
    return text;
  };
  EXPECT_EQ(parents(1), "4 4 4 ");
  EXPECT_EQ(parents(0), "-1000 -1000 -1000 ");
  // Against the list itself the occupancy decides nothing.
  std::vector<AtomRecord> atoms{AtomRecord{8, {0.1, 0.2, 0.3}}};
  atoms[0].number = 2;
  EXPECT_TRUE(TestTranslations(atoms, 0, CubicCell(225), 0, {.occupancy = 0, .draw = &draw}));
  EXPECT_EQ(atoms.back().parentNumber, 2);
}

}  // namespace
}  // namespace osprey
