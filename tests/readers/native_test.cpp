#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/supercell.h"
#include "open_text.h"
#include "readers/native/native_files.h"

namespace osprey {
namespace {

const std::string kAwkwardText = " a: <b> & \"Å\" \\n\nEND ";

std::unique_ptr<OspreyMolecule> Example(const char* name) {
  return std::move(LoadFile(SourcePath("examples") / name, {})[0]);
}

// No atom is removed before it is saved, so equal ids mean the same atoms.
std::unique_ptr<OspreyMolecule> DecoratedMolecule() {
  auto document = Example("benzene.mol");
  molData& record = document->Current();
  const auto id = [&](int index) { return record.atoms[index].id; };
  AtomRecord& atom = record.atoms[2];
  atom.label = kAwkwardText;
  atom.MutableExtras().mass = 13.003;
  atom.drawStyle = DrawStyle::Hide;
  atom.MutableExtras().radius = 1.0 / 3;
  atom.MutableExtras().colour = {0.1, 0.2, 0.3};
  atom.partner = id(9);
  atom.MutableExtras().displacement = {1e-17, 2, 3};
  atom.MutableExtras().tensors = {Matrix3::Identity(), Matrix3::Diagonal({1, 2, 3})};
  atom.MutableExtras().efg = {{.major = {1, 2, 3}}};
  atom.MutableExtras().orbitals = {{3, 0.5, 0.25, 1, 2}};
  atom.MutableExtras().calculatedTensor = Matrix3::Diagonal({0.01, 0.02, 0.03});
  atom.MutableExtras().bornCharge = Matrix3{{2, 0.1, 0}, {0, 2, 0}, {0, 0, 1.5}};
  atom.MutableExtras().samplePoints = {{0.1, 0, 0}, {0, -0.2, 0.3}};
  atom.SetValue(AtomValue::Magmom2, 0, -2.5);
  atom.SetMomentArrow(0, {0, 0, 1});
  atom.SwitchFrameFlags({AtomFlag::Shown, AtomFlag::Magmom2}, 0, false);
  record.CurrentStep().bonds[0] = {id(0), id(7), BondType::Hydrogen, BondStyle::Dashed, false,
                                   true,  0.5,   Colour{1, 0, 0}};
  record.distanceMarks = {{id(0), id(3), BondType::DistanceMark}};
  record.angleMarks = {{{id(0), id(1), id(2)}}};
  record.dihedralMarks = {{{id(3), id(4), id(5), id(0)}}};
  record.triangles = {{.atoms = {id(0), id(2), id(4)}, .normal = {0, 0, 1}, .opacity = 0.3}};
  record.quads = {{.vertices = {{{1, 2, 3}}}, .drawKind = FaceDrawKind::Outlined}};
  record.planeFaces = {{.planeIndices = {1, -1, 0}}};
  record.textLabels = {{kAwkwardText, 0.25, 0.5, 12}};
  record.zMatrices = {{{.elementIndex = 6, .atom = id(0)}, {6, id(1), "C2", {1.39, 1, "r", true}}}, {}};
  record.vibrations = {{"set", kFromTerahertz, true, "km/mol", {{7, -3.5, 1, "A1g", {{0, 0, 1}, {0, 1, 0}}}}}};
  record.orbitalSets = {{1, std::nullopt, {{-0.5, "1a", {{1, 22, 0.7}}}}, 31}};
  record.excitedStates = {{"S1", 4.9, "eV", 253, "nm", 0.01}};
  record.values = {.hasMagmom2 = true, .charge1Name = "Mulliken"};
  record.display.showKey = true;
  record.view.rotation = {0.5, -0.5, 0.5, 0.5};
  record.elements.Edit(6).radius = 0.5;
  return document;
}

std::unique_ptr<OspreyMolecule> CrystalBesideMolecule() {
  auto document = Example("rutile.cif");
  CellRecord cell{CellConstants{5.4, 5.5, 7.7}};
  cell.setting = {.number = 62, .axisSetting = "cab"};
  cell.range.max = {2, 1, 0.5};
  molData crystal{.source = document->Current().source,
                  .steps = {{.baseAtoms = document->Current().CurrentStep().baseAtoms}}};
  ApplyCellToStructure(crystal, cell);
  document->Current() = molData{crystal};
  document->AddRecord(Example("water.xyz")->Current()).view.positionShift = {1, 2, 3};
  document->currentRecord = 0;
  return document;
}

std::unique_ptr<OspreyMolecule> Trajectory() {
  auto document = std::move(OpenAll("a.xyz", "1\n\nH 0 0 0\n2\n\nH 1 0 0\nF 1 0 .9\n2\n\nH 2 0 0\nF 2 0 .9\n")[0]);
  molData& record = document->Current();
  for (double edge = 4; StepData & step : record.steps) {
    step.lattice = Matrix3{{0, edge, 0}, {edge, 0, 1}, {0, 1, -edge}};
    step.energy1 = -edge++;
  }
  record.atoms[0].forces.Set(2, {1, 2, 3});
  record.SelectStep(2);
  MakeSupercell(record, {{0, 0, 0}, {2, 1, 1}});
  return document;
}

auto Contents(const molData& r) {
  return std::tie(r.atoms, r.cell, r.steps, r.stepCount, r.bondsFromFile, r.distanceMarks, r.angleMarks,
                  r.dihedralMarks, r.triangles, r.quads, r.planeFaces, r.textLabels, r.values, r.zMatrices,
                  r.vibrations, r.orbitalSets, r.excitedStates, r.display, r.elements, r.source.dataKind,
                  r.view.rotation, r.view.positionShift);
}

const std::pair<const char*, decltype(&SaveXmlFile)> kFormats[] = {{"POSCAR.cif.osp", SaveNativeFile},
                                                                   {"a.xml", SaveXmlFile}};

TEST(NativeFiles, SavingAndOpeningLosesNothing) {
  const TemporaryFolder folder;
  for (const auto make : {DecoratedMolecule, CrystalBesideMolecule, Trajectory}) {
    for (const auto& [name, save] : kFormats) {
      const auto saved = make();
      save(*saved, folder / name, {});
      const Documents opened = LoadFile(folder / name, {.display_style = DisplayStyle::Lines});
      ASSERT_EQ(opened.at(0)->records.size(), saved->records.size());
      EXPECT_EQ(opened[0]->currentRecord, saved->currentRecord);
      for (std::size_t i = 0; i < saved->records.size(); ++i)
        EXPECT_TRUE(Contents(opened[0]->records[i]) == Contents(saved->records[i])) << ReadWholeFile(folder / name);
    }
  }
}

TEST(NativeFiles, HiddenAtomsCanBeLeftOut) {
  const auto document = DecoratedMolecule();
  EXPECT_TRUE(HasHiddenAtoms(*document));
  EXPECT_FALSE(HasHiddenAtoms(*Trajectory()));
  const TemporaryFolder folder;
  SaveNativeFile(*document, folder / "a.osp", {.visibleOnly = true});
  const molData record = LoadFile(folder / "a.osp", {})[0]->Current();
  EXPECT_EQ(record.atoms.size(), 11);
  EXPECT_TRUE(record.angleMarks.empty());
  EXPECT_THAT(record.atoms.Find(record.distanceMarks.at(0).atom2)->GetPosition(0), IsNear({-1.39, 0, 0}));
}

TEST(NativeFiles, DamagedFilesAreRefused) {
  const TemporaryFolder folder;
  SaveNativeFile(*DecoratedMolecule(), folder / "a.osp");
  const std::string text = ReadWholeFile(folder / "a.osp");
  const std::array<const char*, 3> cases[] = {{" layout 1", "", "another version"},
                                              {"\nEND\n", "\n", "ends before"},
                                              {"atom2: 8", "atom2: 99", "no atom 99"},
                                              {"element: 6", "element: 600", "element"},
                                              {"stepCount: 1", "stepCount: 2", "step shown"},
                                              {"drawStyle: -1", "drawStyle: 77", "no valid code"},
                                              {"currentRecord: 0", "currentRecord: 1", "current record"}};
  for (const auto& c : cases) EXPECT_THAT([&] { OpenText("a.osp", ReplaceAll(text, c[0], c[1])); }, FailsWith(c[2]));
}

// The loader puts its own line atop the information text; everything else must come back as it was saved.
std::string SavedData(const Path& file) {
  const std::string whole = ReadWholeFile(file);
  std::string text;
  for (const std::string_view line : Split(whole, '\n')) {
    if (!Contains(line, "infoText")) text.append(line).append("\n");
  }
  return text;
}

TEST(NativeFiles, WhatAnyReaderMadeSurvivesTheRoundTrip) {
  const TemporaryFolder folder;
  int structures = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FixturePath("."))) {
    Documents documents;
    try {
      if (entry.is_regular_file()) documents = LoadFile(entry.path(), {});
    } catch (const Error&) {
      continue;  // a grid, a property file or a damaged fixture
    }
    for (const auto& document : documents) {
      for (const auto& [name, save] : kFormats) {
        save(*document, folder / name, {});
        const std::string saved = SavedData(folder / name);
        save(*LoadFile(folder / name, {}).at(0), folder / name, {});
        EXPECT_EQ(SavedData(folder / name), saved) << entry.path() << " as " << name;
      }
      ++structures;
    }
  }
  EXPECT_GT(structures, 25);
}

}  // namespace
}  // namespace osprey
