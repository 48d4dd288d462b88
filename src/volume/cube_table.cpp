#include "volume/cube_table.h"

namespace osprey {
namespace {

// The two faces that meet at an edge (0 and 1 are low and high along the first axis, and so on), and the edge that
// follows it clockwise on each.
struct EdgeLinks {
  int leftFace;
  int rightFace;
  int nextOnLeft;
  int nextOnRight;
};

constexpr std::array<EdgeLinks, 12> kLinks{{{2, 0, 8, 3},
                                            {0, 3, 2, 11},
                                            {0, 4, 0, 10},
                                            {5, 0, 9, 1},
                                            {1, 2, 6, 9},
                                            {3, 1, 10, 7},
                                            {4, 1, 8, 5},
                                            {1, 5, 4, 11},
                                            {4, 2, 2, 4},
                                            {2, 5, 0, 7},
                                            {3, 4, 1, 6},
                                            {5, 3, 3, 5}}};

int NextClockwiseEdge(int edge, int face) {
  return face == kLinks[edge].leftFace ? kLinks[edge].nextOnLeft : kLinks[edge].nextOnRight;
}

int OtherFace(int edge, int face) {
  return face == kLinks[edge].leftFace ? kLinks[edge].rightFace : kLinks[edge].leftFace;
}

bool IsInside(int pattern, int corner) { return (pattern >> corner & 1) != 0; }

bool IsCut(int pattern, int edge) {
  return IsInside(pattern, kCubeEdges[edge].lowCorner) != IsInside(pattern, kCubeEdges[edge].highCorner);
}

// Walks round each face to its next cut edge and crosses there to the neighbouring face, until the loop closes.
std::vector<int> TracePolygon(int pattern, int start) {
  std::vector<int> polygon;
  int edge = start;
  int face = IsInside(pattern, kCubeEdges[start].lowCorner) ? kLinks[start].rightFace : kLinks[start].leftFace;
  do {
    do {
      edge = NextClockwiseEdge(edge, face);
    } while (!IsCut(pattern, edge));
    polygon.push_back(edge);
    face = OtherFace(edge, face);
  } while (edge != start);
  return polygon;
}

}  // namespace

CubeTable BuildCubeTable() {
  CubeTable table;
  for (int pattern = 0; pattern < std::ssize(table); ++pattern) {
    std::array<bool, kCubeEdges.size()> done{};
    for (int start = 0; start < std::ssize(kCubeEdges); ++start) {
      if (done[start] || !IsCut(pattern, start)) continue;
      const std::vector<int> polygon = TracePolygon(pattern, start);
      for (const int edge : polygon) done[edge] = true;
      for (std::size_t n = 2; n < polygon.size(); ++n)
        table[pattern].push_back({polygon[0], polygon[n], polygon[n - 1]});
    }
  }
  return table;
}

}  // namespace osprey
