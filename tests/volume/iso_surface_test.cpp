#include "volume/iso_surface.h"

#include <map>
#include <numbers>
#include <random>

#include "base/constants.h"
#include "support/test_support.h"
#include "volume/grids.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

double EnclosedVolume(const IsoSurfaceMesh& mesh, const std::vector<MeshTriangle>& triangles) {
  double volume = 0;
  for (const auto& t : triangles) volume += mesh.vertices[t[0]].Dot(mesh.vertices[t[1]].Cross(mesh.vertices[t[2]])) / 6;
  return volume;
}

// Zero when every edge is run through as often in one direction as in the other.
int UnpairedEdges(const std::vector<MeshTriangle>& triangles) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> balance;
  for (const auto& t : triangles) {
    for (int n = 0; n < 3; ++n) balance[std::minmax(t[n], t[(n + 1) % 3])] += t[n] < t[(n + 1) % 3] ? 1 : -1;
  }
  return static_cast<int>(std::ranges::count_if(balance, [](const auto& edge) { return edge.second != 0; }));
}

TEST(IsoSurface, AGaussianGivesASphereOnItsAtomInEveryLayoutAndHandedness) {
  const Vector3 centre{0.52, 0.47, 0.5};
  const double radius = 2;
  GridBox leftHanded = kTriclinicBox;
  leftHanded.edges[2] = -leftHanded.edges[2];
  for (const auto& [layout, box] : {std::pair{GridLayout::Periodic, kTriclinicBox},
                                    {GridLayout::RepeatsFarPlane, kTriclinicBox},
                                    {GridLayout::Open, leftHanded}}) {
    const Matrix3 edges = box.edges;
    const auto grid = SampledGrid(
        {40, 44, 48}, layout, [&](const Vector3& f) { return std::exp(-((f - centre) * edges).SquaredLength() / 4); });
    const IsoSurfaceMesh mesh = GenerateIsoSurface(grid, box, std::exp(-radius * radius / 4));
    const auto& triangles = mesh.triangles.positive;

    EXPECT_EQ(UnpairedEdges(triangles), 0);
    EXPECT_EQ(std::ssize(mesh.vertices) - std::ssize(triangles) * 3 / 2 + std::ssize(triangles), 2);
    EXPECT_NEAR(EnclosedVolume(mesh, triangles) / (4 * kPi / 3 * std::pow(radius, 3)), 1, 0.01);
    for (std::size_t n = 0; n < mesh.vertices.size(); ++n) {
      const Vector3 outward = mesh.vertices[n] - (box.origin + centre * edges);
      ASSERT_NEAR(outward.Length(), radius, 0.005);
      ASSERT_GT(mesh.normals[n].Dot(outward.Normalized()), 0.99);
    }
  }
}

TEST(IsoSurface, NoiseGivesASurfaceWithoutHoles) {
  std::mt19937 random{1};
  const auto grid = SampledGrid({16, 16, 16}, GridLayout::RepeatsFarPlane, [&](const Vector3& f) {
    const bool onFace = std::min({f.x, f.y, f.z}) == 0 || std::max({f.x, f.y, f.z}) == 1;
    return onFace ? 0 : std::uniform_real_distribution<>{}(random);
  });
  const IsoSurfaceMesh mesh = GenerateIsoSurface(grid, kTriclinicBox, 0.5);
  EXPECT_GT(mesh.triangles.positive.size(), 5000u);
  EXPECT_EQ(UnpairedEdges(mesh.triangles.positive), 0);
}

TEST(IsoSurface, LobesKeepTheirSignAcrossASteepNode) {
  const auto grid = SampledGrid({21, 21, 21}, GridLayout::Open, [](const Vector3& f) {
    const Vector3 r = f - Vector3{0.5, 0.5, 0.5};
    return r.x * std::exp(-60 * r.SquaredLength());
  });
  grid->isSigned = true;
  const IsoSurfaceMesh mesh = GenerateIsoSurface(grid, {{}, Matrix3::Identity()}, 0.002);
  for (const auto& t : mesh.triangles.positive) ASSERT_GT(mesh.vertices[t[0]].x, 0.5);
  for (const auto& t : mesh.triangles.negative) ASSERT_LT(mesh.vertices[t[0]].x, 0.5);
  EXPECT_GT(EnclosedVolume(mesh, mesh.triangles.negative), 0.01);
  EXPECT_NEAR(EnclosedVolume(mesh, mesh.triangles.positive), EnclosedVolume(mesh, mesh.triangles.negative), 1e-3);
}

TEST(IsoSurface, OnlyPeriodicGridsReachTheFarFace) {
  for (const auto& [layout, reach] : {std::pair{GridLayout::Periodic, 1.0}, {GridLayout::Open, 0.9}}) {
    const auto grid = SampledGrid({10, 10, 10}, layout, [](const Vector3& f) { return std::sin(2 * kPi * f.z); });
    const IsoSurfaceMesh mesh = GenerateIsoSurface(grid, {{}, Matrix3::Identity()}, 0.3);
    EXPECT_NEAR(std::ranges::max(mesh.vertices, {}, &Vector3::x).x, reach, 1e-12);
  }
}

TEST(IsoSurface, ImagesCoverTheDisplayedRangeAndAreCutAtItsEnds) {
  const auto grid =
      SampledGrid({10, 10, 10}, GridLayout::Periodic, [](const Vector3& f) { return std::sin(2 * kPi * f.z); });
  const auto mesh = std::make_shared<const IsoSurfaceMesh>(GenerateIsoSurface(grid, kTriclinicBox, 0.3));
  const std::size_t whole = mesh->triangles.positive.size();

  const auto images = BuildPeriodicSurfaces(mesh, kTriclinicBox, {{-0.45, 0, 0}, {1.25, 1, 1}});
  ASSERT_EQ(images.size(), 3u);
  EXPECT_THAT(images[0].translation, IsNear(-kTriclinicBox.edges[0]));
  EXPECT_EQ(images[0].triangles->positive.size(), whole * 5 / 10);
  EXPECT_EQ(images[1].triangles.get(), &mesh->triangles);
  EXPECT_EQ(images[2].triangles->positive.size(), whole * 3 / 10);

  EXPECT_TRUE(BuildPeriodicSurfaces(mesh, kTriclinicBox, {{0, 0, 1}, {1, 1, 1}}).empty());
  const std::size_t inSphere =
      BuildPeriodicSurfaces(mesh, kTriclinicBox, {}, ClipSphere{mesh->vertices[0], 1})[0].triangles->positive.size();
  EXPECT_GT(inSphere, 0u);
  EXPECT_LT(inSphere, whole / 10);
}

// A plotting box of its own, like Elk's: half the cell high and starting half a cell along a.
TEST(IsoSurface, ABoxSmallerThanTheCellIsCopiedByTheCellVectors) {
  GridBox box{kTriclinicBox.origin + 0.5 * kTriclinicBox.edges[0], kTriclinicBox.edges};
  box.edges[2] = 0.5 * box.edges[2];
  const auto grid = SampledGrid({12, 12, 12}, GridLayout::Open, [](const Vector3& f) {
    return std::exp(-(f - Vector3{0.5, 0.5, 0.5}).SquaredLength() * 40);
  });
  const auto mesh = std::make_shared<const IsoSurfaceMesh>(GenerateIsoSurface(grid, box, 0.5));
  ASSERT_FALSE(mesh->triangles.positive.empty());

  const auto images = BuildPeriodicSurfaces(mesh, kTriclinicBox, {{0, 0, 0}, {1, 1, 2}});
  ASSERT_EQ(images.size(), 2u);
  EXPECT_THAT(images[1].translation, IsNear(kTriclinicBox.edges[2]));
  // The blob lies at 1.0 a + 0.25 c of the cell, on the far face along a, so each copy keeps the triangles that
  // reach into the range there.
  for (const SurfaceImage& image : images) {
    EXPECT_GT(image.triangles->positive.size(), 0u);
    EXPECT_LT(image.triangles->positive.size(), mesh->triangles.positive.size());
  }
}

// Cube files beside a molecule's output: no cell, so the grid is neither copied nor cut.
TEST(SurfacePage, AMoleculesGridIsShownWholeAndOnce) {
  auto grid = SampledGrid({12, 12, 12}, GridLayout::Open, [](const Vector3& f) { return f.x + f.y + f.z; });
  grid->box = kTriclinicBox;
  molData molecule;
  molecule.surfacePages.emplace_back();
  SurfacePage& page = molecule.surfacePages[0];
  SetDataSets(page, {*grid});
  page.settings.showIsosurface = true;
  const GridFrame frame = FrameOf(molecule, page);
  EXPECT_EQ(frame.cell, kTriclinicBox);
  RefreshPage(page, frame);
  ASSERT_FALSE(page.mesh->triangles.positive.empty());
  const auto images = BuildPeriodicSurfaces(page.mesh, frame.cell, frame.range);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].triangles->positive.size(), page.mesh->triangles.positive.size());

  molecule.cell = CellRecord{Matrix3::Diagonal({20, 20, 20})};
  EXPECT_EQ(FrameOf(molecule, page).cell.edges, molecule.cell->Vectors());
}

TEST(SurfacePage, ASurfaceTooLargeForMemoryIsRefusedByItsGrid) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer maps its own memory and cannot live under a lowered address-space limit";
#endif
  // Every cell of a checkerboard is crossed by the surface.
  const auto grid = SampledGrid({120, 120, 120}, GridLayout::Open, [](const Vector3& f) {
    return static_cast<int>(std::lround(119 * (f.x + f.y + f.z))) % 2 ? 1.0 : -1.0;
  });
  grid->name = "ELF";
  SurfacePage page;
  SetDataSets(page, {*grid});
  page.settings.showIsosurface = page.settings.slices[0].active = true;
  const std::string message = WhatFailsWithLittleMemory([&] { RefreshPage(page, {kTriclinicBox, kTriclinicBox, {}}); });
  EXPECT_EQ(message,
            "The surface and slices of \"ELF\" (120 x 120 x 120 points) need more memory than the program may use.");
}

TEST(SurfacePage, RebuildsOnlyWhatASettingChanges) {
  SurfacePage page;
  page.settings.showIsosurface = page.settings.slices[2].active = true;
  RefreshPage(page, {kTriclinicBox, kTriclinicBox, {}});
  EXPECT_FALSE(page.mesh || page.slices[2]);

  SetDataSets(page, {*SampledGrid({3, 3, 3}, GridLayout::RepeatsFarPlane, [](const Vector3& f) { return 2 + 8 * f.x; }),
                     *SampledGrid({3, 3, 3}, GridLayout::RepeatsFarPlane, [](const Vector3& f) { return f.y; })});
  page.settings.highFraction = 0.5;
  RefreshPage(page, {kTriclinicBox, kTriclinicBox, {}});
  EXPECT_DOUBLE_EQ(page.mesh->isoLevel, 4);

  const SurfacePage before = page;
  page.settings.opacity = 0.1;
  RefreshPage(page, {kTriclinicBox, kTriclinicBox, {{}, {2, 1, 1}}});
  EXPECT_EQ(page.mesh, before.mesh);
  EXPECT_NE(page.slices[2], before.slices[2]);

  page.settings.activeSet = 1;
  RefreshPage(page, {kTriclinicBox, kTriclinicBox, {}});
  EXPECT_DOUBLE_EQ(page.mesh->isoLevel, 0.25);
  EXPECT_EQ(page.slices[2]->request.dataSet, page.dataSets[1]);
}

// An orbital: the middle of its range is zero, where the two lobes meet and no surface is drawn.
TEST(SurfacePage, SignedDataStartAtALevelThatShowsBothLobes) {
  const auto orbital = [](const Vector3& f) { return 3 * std::sin(2 * std::numbers::pi * f.x) - 1; };
  IsoDataSet signedSet = *SampledGrid({8, 8, 8}, GridLayout::Periodic, orbital);
  signedSet.isSigned = true;
  SurfacePage page;
  page.settings.showIsosurface = true;
  SetDataSets(page, {signedSet});
  EXPECT_NEAR(IsoLevel(page), 0.5 * std::max(-signedSet.minValue, signedSet.maxValue), 1e-12);
  RefreshPage(page, {kTriclinicBox, kTriclinicBox, {}});
  EXPECT_FALSE(page.mesh->triangles.positive.empty());
  EXPECT_FALSE(page.mesh->triangles.negative.empty());

  // A level chosen before, and data of one sign or not drawn as lobes, keep the middle.
  page.settings.isoFraction = 0.3;
  SetDataSets(page, {signedSet});
  EXPECT_DOUBLE_EQ(page.settings.isoFraction, 0.3);
  for (const bool isSigned : {false, true}) {
    IsoDataSet other = *SampledGrid({4, 4, 4}, GridLayout::Periodic, [](const Vector3& f) { return 1 + f.x; });
    if (!isSigned) other = signedSet;
    other.isSigned = isSigned;
    SurfacePage fresh;
    SetDataSets(fresh, {other});
    EXPECT_DOUBLE_EQ(fresh.settings.isoFraction, 0.5) << isSigned;
  }
}

TEST(SurfacePage, LongFileNamesLoseTheirMiddle) {
  SurfacePage page;
  page.source.file = "/data/" + std::string(40, 'a');
  EXPECT_EQ(page.PageTitle(), std::string(40, 'a'));
  page.source.file = "/data/" + std::string(17, 'a') + "äxxxxx" + std::string(18, 'b');
  EXPECT_EQ(page.PageTitle(), "aaaaaaaaaaaaaaaaaä...bbbbbbbbbbbbbbbbbb");
}

}  // namespace
}  // namespace osprey
