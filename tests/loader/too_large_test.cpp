#include <array>

#include "base/text.h"
#include "loader/load_file.h"
#include "support/test_support.h"

namespace osprey {
namespace {

// 60,000 sites in F m -3 m on a grid that the operations map onto itself make some 5.7e6 atoms in the cell, not the
// 1.2e7 of as many general sites: a sound file, too large to show, that is refused before its atoms are made, not
// taken for a file of no known format.
TEST(TooLarge, ACrystalOfMoreAtomsThanAreShownIsRefusedByNameAndAtOnce) {
  std::string cif =
      "data_large\n_cell_length_a 400\n_cell_length_b 400\n_cell_length_c 400\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'F m -3 m'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  for (int n = 0; n < 60'000; ++n) {
    cif += Sprintf("C%d %.4f %.4f %.4f\n", n, 0.011 + 0.002 * (n % 100), 0.013 + 0.002 * (n / 100 % 100),
                   0.017 + 0.04 * (n / 10'000));
  }
  TemporaryFolder folder;
  const Path file = folder.Write("large.cif", cif);
  EXPECT_THAT(
      [&] { LoadFile(file, {}); },
      FailsWith(file.string() +
                ": The crystal is too large to show: 60000 sites and 192 symmetry operations make more atoms in "
                "the range shown than the 4000000"));
}

// 30,000 general sites make 5.8e6 atoms, beyond the 4e6 shown but within twice that: the count is known before any
// image is made, so none is made.
TEST(TooLarge, TheCountOfImagesIsKnownBeforeTheyAreMade) {
  const std::string head =
      "data_large\n_cell_length_a 300\n_cell_length_b 300\n_cell_length_c 300\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'F m -3 m'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  const auto general = [](int n) {
    return std::array{0.011 + 0.004 * (n % 50), 0.013 + 0.004 * (n / 50 % 50), 0.017 + 0.03 * (n / 2'500)};
  };
  std::string large = head;
  for (int n = 0; n < 30'000; ++n) {
    const auto [x, y, z] = general(n);
    large += Sprintf("C%d %.4f %.4f %.4f\n", n, x, y, z);
  }
  TemporaryFolder folder;
  const Path file = folder.Write("large.cif", large);
  EXPECT_THAT([&] { LoadFile(file, {}); },
              FailsWith(": The crystal is too large to show: 30000 sites and 192 symmetry operations make more "
                        "atoms in the range shown than the 4000000"));
}

}  // namespace
}  // namespace osprey
