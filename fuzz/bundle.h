// The input of a fuzz target: several files in one text, as `tail -v -n +1 OUTCAR POSCAR` prints them.
//
//   ==> OUTCAR <==
//   ...
//   ==> 01/POSCAR <==
//   ...
#pragma once

#include <string_view>
#include <vector>

namespace osprey {

struct BundledFile {
  std::string_view name;     // relative, and never leading out of its folder
  std::string_view options;  // what follows the name in its heading
  std::string_view contents;
};

// Text before the first heading, and files with an unusable name, are left out. The views point into `bundle`.
std::vector<BundledFile> SplitBundle(std::string_view bundle);

}  // namespace osprey
