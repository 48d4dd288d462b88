// The marching-cubes table: how a surface crosses a cube, for each of the 256 patterns of inside and outside corners.
//
// Corner n lies at (bit 2, bit 1, bit 0) of n, and bit n of a pattern is set when that corner is inside.
#pragma once

#include <array>
#include <vector>

namespace osprey {

struct CubeEdge {
  int lowCorner;
  int highCorner;
  int axis;
};

inline constexpr std::array<CubeEdge, 12> kCubeEdges{{{0, 1, 2},
                                                      {2, 3, 2},
                                                      {0, 2, 1},
                                                      {1, 3, 1},
                                                      {4, 5, 2},
                                                      {6, 7, 2},
                                                      {4, 6, 1},
                                                      {5, 7, 1},
                                                      {0, 4, 0},
                                                      {1, 5, 0},
                                                      {2, 6, 0},
                                                      {3, 7, 0}}};

constexpr std::array<int, 3> CornerOffset(int corner) { return {corner >> 2 & 1, corner >> 1 & 1, corner & 1}; }

// Triangles as three edges each, anticlockwise as seen from outside.
using CubeTriangles = std::vector<std::array<int, 3>>;
using CubeTable = std::array<CubeTriangles, 256>;

// Neighbouring cubes always cut their common face in the same way, so surfaces have no holes.
CubeTable BuildCubeTable();

}  // namespace osprey
