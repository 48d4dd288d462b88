#include "workspace/picture_format.h"

#include <algorithm>

namespace osprey {

ViewSize PictureSize(const ViewSize& view) {
  constexpr int kLimit = 2600;
  ViewSize size{std::max(view.width / 4 * 4, 4), std::max(view.height / 4 * 4, 4)};
  if (size.width > kLimit) size = {kLimit, size.height * kLimit / size.width};
  if (size.height > kLimit) size = {size.width * kLimit / size.height, kLimit};
  return size;
}

}  // namespace osprey
