#include "gui/widgets/prompts.h"
#include "support/test_support.h"

namespace osprey {
namespace {

TEST(Prompts, TheChosenFileTypeGivesItsExtensionUnlessTheUserTypedOne) {
  const FileRequest request{.wildcard = "Osprey files (*.osp)|*.osp|Osprey XML files (*.xml)|*.xml",
                            .suggestion = "rutile.osp"};
  const struct {
    const char* typed;
    int type;
    const char* saved;
  } cases[] = {{"/a/rutile.osp", 1, "/a/rutile.xml"},
               {"si", 1, "si.xml"},
               {"si", 0, "si.osp"},
               {"rutile.osp", 0, "rutile.osp"},
               {"si.xml", 0, "si.xml"},
               {"si.in.cif", 1, "si.in.cif"},
               {"si.OSP", 1, "si.xml"},
               {"rutile.osp", 2, "rutile.osp"}};
  for (const auto& c : cases) EXPECT_EQ(WithExtensionOfType(c.typed, request, c.type), Path{c.saved}) << c.typed;
  for (const char* single : {"*", "Pictures (*.png)|*.png", "Pictures (*.png;*.jpg)|*.png;*.jpg|All|*"})
    EXPECT_EQ(WithExtensionOfType("a", {.wildcard = single}, 0), Path{"a"}) << single;
}

}  // namespace
}  // namespace osprey
