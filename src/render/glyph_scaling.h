// Enlarging a one-bit glyph image so that its edges stay smooth: a picture larger than the view draws its texts
// from a finer image of the same bitmap font.
#pragma once

#include <vector>

namespace osprey {

// A square image of `size` x `size` pixels, 1 for ink and 0 for none, rows in order.
struct InkMask {
  int size = 0;
  std::vector<unsigned char> ink;

  unsigned char At(int x, int y) const { return ink[static_cast<std::size_t>(y) * size + x]; }
};

// Doubles the mask as Scale2x (EPX) does: a corner of a pixel takes the colour of its two neighbours there when they
// agree and the other two do not, so that a diagonal step of one pixel becomes steps of half a pixel.
InkMask EnlargeTwice(const InkMask& mask);
// As many doublings as fit into `factor`; a factor below 2 returns the mask as it is.
InkMask EnlargeSmoothly(InkMask mask, int factor);

// For each pixel, its distance in pixels (along rows and columns) to the nearest ink, 0 on ink.
std::vector<int> DistanceToInk(const InkMask& mask);

}  // namespace osprey
