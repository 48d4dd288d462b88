#include "render/glyph_scaling.h"

#include <algorithm>

namespace osprey {

InkMask EnlargeTwice(const InkMask& mask) {
  const int size = mask.size;
  InkMask large{2 * size, std::vector<unsigned char>(4 * static_cast<std::size_t>(size) * size)};
  const auto at = [&](int x, int y) { return mask.At(std::clamp(x, 0, size - 1), std::clamp(y, 0, size - 1)); };
  const auto set = [&](int x, int y, unsigned char value) {
    large.ink[static_cast<std::size_t>(y) * large.size + x] = value;
  };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const unsigned char centre = at(x, y);
      const unsigned char before = at(x, y - 1);  // the row before, and so on round the pixel
      const unsigned char left = at(x - 1, y);
      const unsigned char right = at(x + 1, y);
      const unsigned char after = at(x, y + 1);
      const bool differ = before != after && left != right;
      set(2 * x, 2 * y, differ && left == before ? left : centre);
      set(2 * x + 1, 2 * y, differ && before == right ? right : centre);
      set(2 * x, 2 * y + 1, differ && left == after ? left : centre);
      set(2 * x + 1, 2 * y + 1, differ && after == right ? right : centre);
    }
  }
  return large;
}

InkMask EnlargeSmoothly(InkMask mask, int factor) {
  for (int reached = 2; reached <= factor; reached *= 2) mask = EnlargeTwice(mask);
  return mask;
}

// Two passes of the city-block distance transform.
std::vector<int> DistanceToInk(const InkMask& mask) {
  const int size = mask.size;
  const int far = 2 * size + 1;
  std::vector<int> distance(mask.ink.size());
  const auto index = [size](int x, int y) { return static_cast<std::size_t>(y) * size + x; };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int& here = distance[index(x, y)];
      here = mask.At(x, y) ? 0 : far;
      if (x > 0) here = std::min(here, distance[index(x - 1, y)] + 1);
      if (y > 0) here = std::min(here, distance[index(x, y - 1)] + 1);
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    for (int x = size - 1; x >= 0; --x) {
      int& here = distance[index(x, y)];
      if (x + 1 < size) here = std::min(here, distance[index(x + 1, y)] + 1);
      if (y + 1 < size) here = std::min(here, distance[index(x, y + 1)] + 1);
    }
  }
  return distance;
}

}  // namespace osprey
