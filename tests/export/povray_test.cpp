#include "export/writers/povray.h"

#include <set>
#include <thread>

#include "base/text.h"
#include "base/tokens.h"
#include "export/cell_table.h"
#include "export/povray_preview.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string SceneOf(const molData& record, const PovOptions& options = {}, const SceneOptions& view = {}) {
  return Written([&](const ExportSource& source) { return WritePovScene(source, view, options); }, record);
}

std::size_t Count(const std::string& text, std::string_view part) {
  return (text.size() - ReplaceAll(text, part, "").size()) / part.size();
}

PreferenceSet SmallPreview() {
  PreferenceSet preferences;
  preferences.paths = {{PathKind::PovrayPath, "povray +WT1"},
                       {PathKind::PpmViewer, "true"},
                       {PathKind::PovrayWidth, "32"},
                       {PathKind::PovrayHeight, "24"}};
  return preferences;
}

void Finish(PovPreview& preview) {
  while (!preview.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds{10});
}

// A red atom at +x and a blue one at -x, with every other kind of object between them.
molData Showpiece() {
  molData record = MakeMolecule({{26, {6, 0, 0}}, {20, {-6, 0, 0}}, {6, {}}, {6, {0, 1, 0}}, {6, {0, 1, 0}}});
  record.display.displayStyle = DrawStyle::Spacefill;
  record.display.showVibrationArrows = true;
  record.atoms[2].MutableExtras().vibrationArrow = Vector3{0, 0, 0.9};
  record.atoms[3].MutableExtras().vibrationArrow = Vector3{};
  const auto bond = [&](int a, int b) { return BondRecord{record.atoms[a].id, record.atoms[b].id}; };
  record.CurrentStep().bonds = {bond(2, 3), bond(3, 4)};
  record.quads.emplace_back().vertices = {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
  return record;
}

TEST(PovRay, RendersEveryLayoutTheRightWayRound) {
  const TemporaryFolder pictures;
  std::vector<std::string> files;
  for (const PovOptions& layout :
       {PovOptions{}, {.complexFormat = true}, {.complexFormat = true, .inlineTextures = true}}) {
    molData record = Showpiece();
    record.display.colourBonds = layout.inlineTextures;
    const std::string scene = SceneOf(record, layout);
    EXPECT_EQ(Contains(scene, "Atom_Fe"), !layout.inlineTextures);
    PovPreview preview{scene, SmallPreview()};
    Finish(preview);
    files.push_back(pictures.Write(Sprintf("%d.png", files.size()), ReadWholeFile(preview.Picture())));
  }
  RunPython(R"(
import numpy as np, PIL.Image, sys
for file in sys.argv[1:]:
    pixels = np.asarray(PIL.Image.open(file).convert('RGB'), int)
    redness = pixels[..., 0] - pixels[..., 2]
    assert redness.shape == (24, 32) and redness[:, 19:].max() > 60 and redness[:, :13].min() < -60, redness
)",
            files);
}

TEST(PovRay, DashesArrowsAndFaces) {
  molData record = Showpiece();
  record.CurrentStep().bonds[0].style = BondStyle::Dashed;
  const std::string scene = SceneOf(record);
  EXPECT_EQ(Count(scene, "texture { Bond }"), 3);
  EXPECT_EQ(Count(scene, "texture {IsoT}"), 2);
  EXPECT_EQ(Count(scene, "object { VectorS ("), 1);
  EXPECT_THAT(SceneOf(record, {}, {.arrowFilter = {.threshold = 1}}), Not(HasSubstr("object { Vector")));
  EXPECT_EQ(Count(SceneOf(RockSalt()), "texture { GBond }"), 12);
}

TEST(PovRay, AnArrowKeepsItsDirection) {
  molData record = Showpiece();
  record.atoms[2].MutableExtras().vibrationArrow = Vector3{0.8, -0.2, 0.1};
  const std::string scene = SceneOf(record);
  const Vector3 drawn = Tokens{After(After(scene, "object { Vector"), ">"), ",<>"}.NextVector();
  EXPECT_NEAR(std::abs(drawn.Normalized().Dot({0.8, -0.2, 0.1})), std::sqrt(0.69), 1e-5);
}

TEST(PovRay, BothLobesOfAnIsosurfaceLieWhereTheGridPutsThem) {
  // The value is x, so the lobes are bounded by two planes on either side of the atom.
  IsoDataSet grid{.countA = 5, .countB = 5, .countC = 5, .layout = GridLayout::Open, .isSigned = true};
  grid.box = GridBox{{-2, -2, -2}, Matrix3::Identity() * 5};
  for (int i = 0; i < 125; ++i) grid.values.push_back(i % 5 - 2);
  grid.UpdateRange();
  molData record = MakeMolecule({{6, {}}});
  record.surfacePages.push_back(
      {.dataSets = {std::make_shared<IsoDataSet>(grid)}, .settings = {.showIsosurface = true, .isoFraction = 0.7}});

  const std::string scene = SceneOf(record);
  std::set<std::pair<bool, bool>> sideAndSign;
  for (const std::string_view line : Split(scene, '\n')) {
    if (line.starts_with("triangle"))
      sideAndSign.emplace(line.starts_with("triangle {<-"), Contains(line, "{IsoNegS0}"));
  }
  EXPECT_THAT(sideAndSign, testing::ElementsAre(std::pair{false, false}, std::pair{true, true}));
  PovPreview preview{scene, SmallPreview()};
  Finish(preview);
}

TEST(PovRay, TheUsersHeadReplacesOnlyTheHead) {
  const OspreyMolecule document{Showpiece()};
  const PreferenceSet preferences{.povrayHead = {"// mine"}};
  const std::string scene = WritePovScene({document, preferences}, {}, {.usePrefFiles = true});
  EXPECT_THAT(scene, HasSubstr("\n\n// mine\n#declare Atom_Fe"));
  EXPECT_THAT(scene, testing::EndsWith("no_shadow\n}\n"));
}

TEST(PovRay, SettingsReachNoShell) {
  const TemporaryFolder folder;
  const Path awkward = folder / "a b;$(touch x)'";
  folder.Write(awkward / "mine.inc", "sphere { 0, 1 }\n");
  std::filesystem::create_symlink("/usr/bin/povray", awkward / "renderer");
  PreferenceSet preferences = SmallPreview();
  preferences.paths[PathKind::PovrayPath] = awkward / "renderer";
  preferences.paths[PathKind::PovrayInclude] = awkward;
  PovPreview preview{"#include \"mine.inc\"\n", preferences};
  Finish(preview);
  EXPECT_TRUE(FileExists(preview.Picture()));
  EXPECT_FALSE(FileExists("x") || FileExists(preview.Picture().parent_path() / "x"));
}

TEST(PovRay, FailuresAreReportedAndStartNoViewer) {
  PreferenceSet preferences = SmallPreview();
  preferences.paths[PathKind::PpmViewer] = "/no/such/viewer";
  PovPreview broken{"sphere { nonsense", preferences};
  EXPECT_THAT([&] { Finish(broken); }, FailsWith("Parse Error"));
  preferences.paths[PathKind::PovrayWidth] = "32; touch x";
  EXPECT_THAT([&] { PovPreview("", preferences); }, FailsWith("is no size"));
  EXPECT_THAT([] { PovPreview("", {}); }, FailsWith("is not set"));
}

}  // namespace
}  // namespace osprey
