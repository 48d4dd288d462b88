// What the Z-matrix builder makes, as the writers export it and another program reads it.
#include "base/files.h"
#include "base/text.h"
#include "base/tokens.h"
#include "document/osprey_molecule.h"
#include "export/writers/gaussian.h"
#include "geometry/measure.h"
#include "support/test_support.h"
#include "tools/building/z_matrix_editing.h"

namespace osprey {
namespace {

void Accept(molData& record, const LineFields& fields) {
  const int index = static_cast<int>(record.zMatrices[0].size());
  const LineCheck check = CheckLine(record, 0, index, fields, CheckMode::Messages, 2);
  ASSERT_TRUE(check.acceptable) << check.problem;
  AppendLine(record, 0, MakeLine(record, 0, index, check.fields), {});
}

std::vector<Vector3> ReadXyz(std::string_view text) {
  std::vector<Vector3> positions;
  const std::vector<std::string_view> lines = Split(text, '\n');
  for (std::size_t i = 2; i < lines.size(); ++i) {
    Tokens words{lines[i]};
    if (words.Next().empty()) continue;
    positions.push_back(words.NextVector());
  }
  return positions;
}

// Open Babel reads the Gaussian input that the builder's H2O2 becomes: the same molecule, with the same hand.
TEST(BuiltZMatrix, HydrogenPeroxideIsReadBackByOpenBabel) {
  if (!std::filesystem::exists("/usr/bin/obabel")) GTEST_SKIP() << "Open Babel is not installed";
  molData record;
  EnsureZMatrix(record);
  Accept(record, {.atom = "O"});
  Accept(record, {.atom = "O", .distanceAtom = "O1", .distance = "1.475"});
  Accept(record, {.atom = "H", .distanceAtom = "O1", .distance = "0.950", .angleAtom = "O2", .angle = "94.8"});
  Accept(record, {.atom = "H",
                  .distanceAtom = "O2",
                  .distance = "0.950",
                  .angleAtom = "O1",
                  .angle = "94.8",
                  .dihedralAtom = "H3",
                  .dihedral = "111.5"});
  const OspreyMolecule document{record};
  const std::string input = WriteGaussianInput({document, PreferenceSet{}}, {});

  const TemporaryFolder folder;
  // Open Babel takes neither labels such as O1 for the atoms nor for their references, which Gaussian takes: the
  // script writes them as the element and the line number.
  const std::string xyz = RunPython(R"(
import re, subprocess, sys
lines = open(sys.argv[1]).read().split("\n")
start = lines.index("0 1") + 1
end = lines.index("Variables:")
for n in range(start, end):
    words = lines[n].split()
    words[0] = re.sub(r"\d+$", "", words[0])
    words[1::2] = [re.sub(r"^[A-Za-z]+", "", w) for w in words[1::2]]
    lines[n] = " ".join(words)
open(sys.argv[1], "w").write("\n".join(lines))
print(subprocess.run(["/usr/bin/obabel", "-igzmat", sys.argv[1], "-oxyz"], capture_output=True, text=True,
                     check=True).stdout)
)",
                                    {folder.Write("h2o2.com", input).string()});
  const std::vector<Vector3> read = ReadXyz(xyz);
  ASSERT_EQ(read.size(), 4) << input << xyz;
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      const Vector3 a = record.atoms[i].GetPosition(0), b = record.atoms[j].GetPosition(0);
      EXPECT_NEAR(read[i].DistanceTo(read[j]), a.DistanceTo(b), 1e-4) << i << " " << j;
    }
  }
  const double dihedral = DihedralDegrees(read[3], read[1], read[0], read[2]);
  EXPECT_NEAR(dihedral, 111.5, 0.01);
}

}  // namespace
}  // namespace osprey
