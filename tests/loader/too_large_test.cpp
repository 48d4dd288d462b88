#include "base/text.h"
#include "loader/load_file.h"
#include "support/test_support.h"

namespace osprey {
namespace {

// 60,000 general sites in F m -3 m make some 1.1e7 atoms in the cell: a sound file, too large to show, that is refused
// before its atoms are made, not taken for a file of no known format.
TEST(TooLarge, ACrystalOfMoreAtomsThanAreShownIsRefusedAsSoundAndAtOnce) {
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
      FailsWith("The file " + file.string() +
                " is sound. The crystal is too large to show: 60000 sites and 192 symmetry operations make some 1"));
}

}  // namespace
}  // namespace osprey
