#include "loader/load_file.h"

#include <cmath>

#include "base/constants.h"
#include "base/text.h"
#include "loader/format_table.h"
#include "loader/load_grid.h"
#include "loader/load_property.h"
#include "readers/reader_context.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;

std::string Candidates(const Path& name, std::string text) {
  TextFileReader file = TextFileReader::FromText(std::move(text));
  std::vector<std::string> names;
  for (const FormatRule* rule : DetectFormats(name, file)) names.emplace_back(Trim(rule->typeName));
  return Join(names, ", ");
}

std::string Repeated(std::string_view text, int count) { return Join(std::vector(count, std::string{text}), ""); }

TEST(Detection, OrdersTheCandidates) {
  const std::array<std::string, 3> cases[] = {
      {"input/.config/notes.txt", "x", ""},
      {"AECCAR0.chg", "x", "VASP-POSCAR"},
      {"CHG.old", "x", ""},
      {"benzene.mol.xyz", "x", "MD-MOL, XMol-XYZ"},
      {"a.inp", "x\n $contrl\n&ATOMS", "GAMESS-US Input"},
      {"a.inp", "&atoms $CONTRL", "CPMD"},
      {"si.inp", "&control", "PWSCF, Gaussian Input"},
      {"input.sx", "format sphinx TITL", ""},
      {"job.gjf", "! note\n%chk=a", "Gaussian Input"},
      {"job.txt", "%chk=a", ""},
      {"a.xml", "<?xml?>\n <i name='program'>vasp</i>", "VASP-XML-File"},
      {"a.xml", "program vasp\nQuantum ESPRESSO", "QE-XML-File, VASP"},
      // vasprun.xml's root: without a generator, or with one of another program, for the reader to tell.
      {"vasprun.xml", "<?xml?>\n<modeling>\n <incar>", "VASP-XML-File"},
      {"vasprun.xml", "<?xml?>\n<modeling>\n <generator>\n  <i name='program'>other</i>", "VASP-XML-File"},
      {"a.cml", "<?xml?>\n<wxOsprey>", "wxOsprey Internal"},
      {"out", "start\n PROGRAM CPMD STARTED", "CPMD"},
      {"out", "\nx\n\nLMASA-47", "LMTO-ASA CTRL"},
      {"out", "x\ny\nLMASA-47 ABINIT", ""},
      {"out", "TITL\nMoldy Copyright\nTURBOMOLE\nTURBOMOLE", "Schakal, Moldy, TurboMol"},
      {"out", Repeated("x\n\n", 1000) + "TURBOMOLE", "TurboMol"},
      {"out", Repeated("x\n", 1001) + "TURBOMOLE", ""},
      {"supercell-001.in", "avec\n1 0 0\n0 1 0\n0 0 1\natoms\n", "EXCTING-IN-File"},
      {"notes", "avec plaisir\natoms", ""},
      {"input.fdf", "NumberOfAtoms 1\n", "SIESTA-Input"},
      {"supercell-001.in", "!    ibrav = 0, nat = 1, ntyp = 1\nCELL_PARAMETERS bohr\nATOMIC_POSITIONS crystal\n", "PWSCF"},
      {"supercell-001.in", "! nat = 1\nATOMIC_POSITIONS crystal\n", ""}};
  for (const auto& [name, text, expected] : cases) EXPECT_EQ(Candidates(name, text), expected) << name << ": " << text;
}

TEST(LoadFile, OpensTheExamplesFromAFolderWhoseNameMisleads) {
  const TemporaryFolder folder;
  PreferenceSet preferences{.crystal = {.showkey = true, .zoom = 2}};
  preferences.elements.Edit(8).radius = 0.75;
  for (const auto& [name, atoms] :
       {std::pair{"rutile.cif", 6}, {"rock_salt.cif", 8}, {"water.xyz", 3}, {"benzene.mol", 12}}) {
    const Path file = folder.Write(Path{"input/.config/BAND"} / name, ReadWholeFile(SourcePath("examples") / name));
    EXPECT_FALSE(IsPropertyFileName(file));
    const molData record = LoadFile(file, preferences).at(0)->Current();
    EXPECT_EQ(record.source.title, name);
    EXPECT_THAT(record.source.infoText, HasSubstr(Sprintf("\n%d Atoms found\n", atoms)));
    EXPECT_EQ(record.display.showKey, record.cell.has_value());
    EXPECT_EQ(record.elements[8].radius, 0.75);
    EXPECT_GT(record.view.extent.ViewRadius(), 1);
  }
}

TEST(LoadFile, AFailedAttemptLeavesNothingBehind) {
  const TemporaryFolder folder;
  CapturedMessages messages;
  // As a MOL file this gets as far as an atom of an unknown element.
  const Path file =
      folder.Write("a.mol.pdb", "\n\n\n  2  0\n0 0 0 Qq\nHETATM    1  O   HOH     1       0.000   0.000   0.000\n");
  const molData record = LoadFile(file, {}).at(0)->Current();
  EXPECT_EQ(record.source.infoText, "PDB File\n1 Atoms found\n");
  EXPECT_THAT(messages.texts, testing::IsEmpty());
}

TEST(LoadFile, ReportsWhyNothingOpened) {
  const TemporaryFolder folder;
  EXPECT_THAT([&] { LoadFile(folder / "NEWMOL", {}); }, FailsWith("Could not open File!"));
  // A compressed file is named so, not read as text whose bytes would reach the message.
  for (const auto& [bytes, kind] : {std::pair<std::string, std::string>{"\x1f\x8b\x08\x00\x00\x00", "gzip"},
                                    {"\xfd\x37zXZ\x00\x00\x04", "xz"},
                                    {"BZh91AY&SY\x12", "bzip2"}}) {
    folder.Write("OUTCAR", bytes);
    EXPECT_THAT([&] { LoadFile(folder / "OUTCAR", {}); },
                FailsWith("The file OUTCAR is compressed (" + kind + "), which the program does not read"));
  }
  EXPECT_THAT([&] { LoadFile(folder.Write("out", "Moldy Copyright"), {}); },
              FailsWith("Moldy is recognised but not supported"));
  EXPECT_THAT([&] { LoadFile(folder.Write("a.xyz", "2\nMoldy Copyright\nH"), {}); }, FailsWith("atom 1 of 2"));
  EXPECT_THAT([&] { LoadFile(folder.Write("notes", "a\nb"), {}); },
              testing::Throws<LoadFailure>(testing::Field(&LoadFailure::recentLines, testing::ElementsAre("a", "b"))));
  // Of text, only the last line read is shown, not a thousand bytes of it.
  EXPECT_THAT([&] { OspreyMoleculeFromText({"a", "b", "c", "d"}, {}); },
              testing::Throws<LoadFailure>(testing::Field(&LoadFailure::recentLines, testing::ElementsAre("d"))));
  EXPECT_THROW(LoadFile(SourcePath("examples/water.xyz"), {}, [](double) { return false; }), Cancelled);
  EXPECT_THAT([] { LoadVolumetricData({.file = "grid"}, {}); }, FailsWith("not supported"));
}

// ABINIT's netCDF files keep a copy of the input, whose words would make them pass for an ABINIT input.
TEST(LoadFile, RefusesBinaryNetcdfBeforeAnyReaderTriesIt) {
  const TemporaryFolder folder;
  const std::string input = "acell 3*10.26\nntypat 1\nznucl 14\nnatom 1\ntypat 1\nxred 0 0 0\n";
  using namespace std::string_literals;
  for (const std::string& signature : {"CDF\x01\0\0\0\x01"s, "CDF\x02\0\0\0\x01"s, "\x89HDF\r\n\x1a\n\0\0"s}) {
    const Path file = folder.Write("runo_GSR.nc", signature + "\n" + input);
    EXPECT_EQ(Candidates(file, ReadWholeFile(file)), signature.starts_with("CDF") ? "netCDF" : "HDF5");
    EXPECT_THAT([&] { LoadFile(file, {}); }, FailsWith("is a binary netCDF file, which wxOsprey does not read"));
  }
  // The same text without the signature is an input.
  EXPECT_EQ(Candidates("runo_GSR.nc", "CDF\n" + input), "ABINIT IN");
  // An HDF5 file of another name is no netCDF file.
  const Path hdf5 = folder.Write("force_constants.hdf5", "\x89HDF\r\n\x1a\n\0\0"s + "\n" + input);
  EXPECT_EQ(Candidates(hdf5, ReadWholeFile(hdf5)), "HDF5");
  EXPECT_THAT([&] { LoadFile(hdf5, {}); }, FailsWith("is a binary HDF5 file (such as phonopy's force_constants.hdf5)"));
}

// Kinds that no reader takes are told by their lines, before a reader that their name fits refuses them as its own.
TEST(LoadFile, SaysWhatAFileOfAKindThatNoReaderTakesIs) {
  const TemporaryFolder folder;
  const std::string xdatcar =
      "Si2 by vasp 5.4\n 1\n 27.156736 0.000000 0.000000\n 0 27.156736 0\n 0 0 27.156736\n Si\n 2\n"
      "Direct configuration=     1\n 0 0 0\n 0.25 0.25 0.25\n";
  // Wannier90's input as VASP writes it beside a run: the first line names VASP, as an OUTCAR's does.
  const std::string win =
      "! written by VASP 6.4.2 (LWANNIER90 = .TRUE.)\nnum_wann = 8\nnum_bands = 8\n\nbegin unit_cell_cart\n"
      " -2.715 0.000 2.715\n 0.000 2.715 2.715\n -2.715 2.715 0.000\nend unit_cell_cart\n\nbegin atoms_frac\n"
      "Si 0.00 0.00 0.00\nSi 0.25 0.25 0.25\nend atoms_frac\n\nmp_grid = 4 4 4\n";
  const std::array<std::string, 4> cases[] = {
      {"dynmat.mold", "[Molden Format]\n[FREQ]\n 100.0\n", "Molden",
       "The file is in the Molden format, which wxOsprey does not read"},
      {"water.mol2", "# written by hand\n@<TRIPOS>MOLECULE\nwater\n 3 2\n", "MOL2",
       "The file is a Tripos MOL2 file, which wxOsprey does not read"},
      {"XDATCAR", xdatcar, "XDATCAR", "The file is a VASP XDATCAR, the positions of a run"},
      {"a.mol", "\n\n\nnone\n", "MD-MOL", "Expected the numbers of atoms and bonds"},
      {"wannier90.win", win, "Wannier90", "The file is a Wannier90 input (.win), which wxOsprey does not read"},
      // The same text under another name: no OUTCAR, and no file whose lines name a POSCAR and an OUTCAR.
      {"wannier90.txt", win, "VASP", "line 2: The first line names VASP, but the file is no OUTCAR"}};
  for (const auto& [name, text, candidate, refusal] : cases) {
    const Path file = folder.Write(name, text);
    EXPECT_THAT(Candidates(file, text), testing::StartsWith(candidate)) << name;
    EXPECT_THAT([&] { LoadFile(file, {}); }, FailsWith(refusal)) << name;
  }
}

// phonopy writes its supercells in the layouts of the codes, under names of its own, without a line break at the end.
TEST(LoadFile, OpensTheInputsThatPhonopyWritesUnderItsNames) {
  const TemporaryFolder folder;
  const Path elk = folder.Write("supercell-001.in",
                                "avec\n"
                                "    0.0000000000000000    5.1316642116000000    5.1316642116000000\n"
                                "    5.1316642116000000    0.0000000000000000    5.1316642116000000\n"
                                "    5.1316642116000000    5.1316642116000000    0.0000000000000000\n"
                                "atoms\n 1\n 'Si.in'\n 2\n"
                                "  0.0026039653146255  0.0000000000000000  0.0000000000000000\n"
                                "  0.2500000000000000  0.2500000000000000  0.2499999999999999");
  const molData record = LoadFile(elk, {}).at(0)->Current();
  const std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  ASSERT_EQ(sites.size(), 2);
  EXPECT_EQ(sites[0].element, 14);
  EXPECT_NEAR(record.cell->Constants().a, 5.1316642116 * std::sqrt(2) * kAngstromPerBohr, 1e-9);
  EXPECT_NEAR(sites[0].GetPosition(0).x, 0.0026039653146255, 1e-12);
  // Its SIESTA supercells name their species by number only, for the input that includes them to label: the
  // refusal is SIESTA's, not that of a CRYSTAL input, which the name "input" would make it.
  const Path siesta = folder.Write("input.fdf",
                                   "NumberOfAtoms 1\n\n%block LatticeVectors\n 10 0 0\n 0 10 0\n 0 0 10\n"
                                   "%endblock LatticeVectors\n\nAtomicCoordinatesFormat  Fractional\n\nLatticeConstant 1.0 Bohr\n\n"
                                   "%block AtomicCoordinatesAndAtomicSpecies\n 0 0 0 1\n"
                                   "%endblock AtomicCoordinatesAndAtomicSpecies\n");
  EXPECT_THAT([&] { LoadFile(siesta, {}); }, FailsWith("Species 1 is not in the block ChemicalSpeciesLabel"));
}

// ABINIT reads its keywords in any case.
TEST(LoadFile, TakesAnAbinitInputWhateverTheCaseOfItsKeywords) {
  const TemporaryFolder folder;
  for (const char* keyword : {"znucl", "ZNUCL", "Znucl"}) {
    const std::string text = Sprintf("ACELL 3*10.26\nNTYPAT 1\n%s 14\nNATOM 1\nTYPAT 1\nXRED 0 0 0\n", keyword);
    const Path file = folder.Write("si.txt", text);
    EXPECT_EQ(Candidates(file, text), "ABINIT IN") << keyword;
    EXPECT_EQ(LoadFile(file, {}).at(0)->Current().atoms[0].element, 14) << keyword;
  }
}

// Memory runs out inside a reader as it would at any allocation: the user learns which file, and how large it is.
TEST(LoadFile, AReadThatRunsOutOfMemorySaysSo) {
  const TemporaryFolder folder;
  const Progress noMemory = [](double) -> bool { throw std::bad_alloc{}; };
  const std::string steps = Repeated("2\n\nH 0 0 0\nH 0 0 0.74\n", 400);
  const Path xyz = folder.Write("big.xyz", steps);
  EXPECT_THAT([&] { LoadFile(xyz, {}, noMemory); },
              FailsWith(Sprintf("The file %s (%.1f kB) needs more memory than the program may use.",
                                ToUtf8(xyz.string()), steps.size() / 1024.0)));
}

TEST(LoadFile, TextNeedsAHintWhereOnlyANameWouldTell) {
  const std::vector<std::string> lines{"3", "", "O 0 0 0", "H 0 0 1", "H 0 1 0"};
  EXPECT_THROW(OspreyMoleculeFromText(lines, {}), LoadFailure);
  EXPECT_EQ(OspreyMoleculeFromText(lines, {}, Format::Xyz).at(0)->Current().source.title, "Intern-Generiert");
}

TEST(LoadFile, TakesTheRangeFromTheFolder) {
  const TemporaryFolder folder;
  const Path file = folder.Write("a.cif", ReadWholeFile(SourcePath("examples/rock_salt.cif")));
  const std::pair<const char*, int> cases[] = {
      {"", 27}, {"z 0 1/2\nxrange -1 1\n\ny 0 5", 5 * 3 * 2}, {"x 0\nX 0 2", 27}, {"x 0 1e9", 27},
      {"x 0 abc\ny abc 2", 27}};
  CapturedMessages messages;
  for (const auto& [range, shown] : cases) {
    folder.Write(".vuzuzi", range);
    const molData record = LoadFile(file, {})[0]->Current();
    EXPECT_EQ(std::ranges::count_if(record.atoms, [](const AtomRecord& atom) { return atom.IsShown(0); }), shown)
        << range;
  }
  EXPECT_THAT(messages.texts,
              testing::ElementsAre(HasSubstr(".vuzuzi, line 1: the range along x needs two numbers; it is kept."),
                                   HasSubstr(".vuzuzi is ignored"),
                                   HasSubstr(".vuzuzi, line 1: \"abc\" is not a number; the range along x is kept."),
                                   HasSubstr(".vuzuzi, line 2: \"abc\" is not a number; the range along y is kept.")));
}

// As after "Make" in the module: an atom that has left the cell is hidden there, and its image inside is shown.
TEST(LoadFile, ShowsARunOverItsCellFromTheStart) {
  const TemporaryFolder folder;
  const Path file =
      folder.Write("POSCAR", "argon\n1.0\n4 0 0\n0 4 0\n0 0 4\nAr\n2\nDirect\n0.5 0.5 0.5\n1.3 0.5 0.5\n");
  const molData record = LoadFile(file, {})[0]->Current();
  std::vector<Vector3> shown;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.IsShown(0)) shown.push_back(record.cell->ToFractional(atom.GetPosition(0)));
  }
  EXPECT_THAT(shown, testing::ElementsAre(IsNear(Vector3{0.5, 0.5, 0.5}, 1e-9), IsNear(Vector3{0.3, 0.5, 0.5}, 1e-9)));
}

TEST(Properties, AddingCurvesLeavesTheStructureAsItIs) {
  const Documents documents = LoadFile(SourcePath("examples/rutile.cif"), {});
  const molData& record = documents[0]->Current();
  const std::string info = record.source.infoText;
  EXPECT_THROW(LoadPropertyFromText(*documents[0], {"1 2"}, PropertyType::UnknownDos, "x"), Error);
  EXPECT_FALSE(record.Is(Kind::Property));

  EXPECT_EQ(AddProperties(*documents[0], {{.type = PropertyType::EhtDos, .name = "total"}}).size(), 1U);
  EXPECT_EQ(record.source.title, "rutile.cif");
  EXPECT_EQ(record.source.formatCode, Format::Cif);
  EXPECT_EQ(record.source.dataKind, (DataKind{Kind::Crystal, Kind::Property}));
  EXPECT_EQ(record.source.infoText, info + "EHT DOS Property\nNew Property: total\n");
}

// abipy names a run's files after a prefix ("GaAs_COHPCAR.lobster").
TEST(Properties, TheNameOrTheFirstLineTellsTheType) {
  using enum PropertyType;
  const std::pair<const char*, PropertyType> cases[] = {{"doscar", Doscar},       {"DOS.DAT", DosDat},
                                                        {"DOS", LmtoDos},         {"case.dos", EhtDos},
                                                        {".DOSX", Unknown},       {"FATBAND_a.lobster", Fatband},
                                                        {"FATBAND.dat", Unknown}, {"DOS/out.txt", Unknown},
                                                        {"GaAs_COHPCAR.lobster", Cohpcar},
                                                        {"GaAs_COOPCAR.lobster", Coopcar},
                                                        {"GaAs_DOSCAR.lobster", Doscar},
                                                        {"run_DOS_AT0001", AbinitDos}};
  for (const auto& [name, type] : cases) EXPECT_EQ(PropertyTypeOfFile(name), type) << name;
  const TemporaryFolder folder;
  EXPECT_EQ(PropertyTypeOfFile(folder.Write("DOSCAR", "-%-0BAND")), CrystalBands);
  EXPECT_TRUE(IsPropertyFileName("a/COOPCAR.lobster"));
  EXPECT_FALSE(IsPropertyFileName("ENDOSULFAN.cif"));
  // LOBSTER's lists of atom pairs are tables, refused by name as such.
  EXPECT_FALSE(IsPropertyFileName("ICOOPLIST.lobster"));
  for (const char* name : {"ICOHPLIST.lobster", "ICOOPLIST.lobster", "ICOBILIST.lobster"}) {
    EXPECT_THAT([&] { LoadFile(folder.Write(name, "  COOP#  atomMU  atomNU     distance     translation      ICOOP (at) "
                                                  "eF   for spin  1\n      1     Na1     Na2      3.99586      -1   0   "
                                                  "0           -0.00519\n"),
                               {}); },
                FailsWith("The file is a LOBSTER list of integrated values of atom pairs"))
        << name;
  }
}

// A property file's structure beside it that cannot be read leaves the curves without its elements and cell: that is
// said, where it was passed over as if there were none.
TEST(Properties, AStructureBesideThatCannotBeReadIsLeftOutAndSaid) {
  const TemporaryFolder folder;
  const Path doscar = folder.Write("DOSCAR", " 2 2 2 2\na\nb\n CAR\nLiH\n 6.0 4.0 2 5.0 1.0\n-1.0 4.0 6.0 0.0 0.0\n"
                                             "1.0 12.0 15.0 24.0 30.0\n");
  const std::string poscar = "LiH\n1.0\n3 0 0\n0 3 0\n0 0 3\nLi H\n1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n";
  folder.Write("POSCAR", poscar);
  {
    const CapturedMessages messages;
    EXPECT_FALSE(LoadPropertyFile(doscar, PropertyType::Doscar, {})->Current().atoms.empty());
    EXPECT_THAT(messages.texts, testing::IsEmpty());
  }
  folder.Write("POSCAR", ReplaceAll(poscar, "\n1 1\n", "\n1 abc\n"));
  const CapturedMessages messages;
  const std::unique_ptr<OspreyMolecule> document = LoadPropertyFile(doscar, PropertyType::Doscar, {});
  EXPECT_TRUE(document->Current().atoms.empty());
  EXPECT_FALSE(document->Current().properties.empty());
  EXPECT_THAT(messages.texts, testing::Contains(testing::AllOf(HasSubstr("POSCAR is left out: "),
                                                               HasSubstr("POSCAR, line 7: The atom count"))));
}

// A structure kept under a name that makes it a property file is refused with what the name made of it; lacking the
// headings of that kind, it is no corrupt file of it, and as its content says it is a structure.
TEST(Properties, ARefusalSaysThatTheNameMadeTheType) {
  const TemporaryFolder folder;
  const Path poscar = folder.Write("POSCAR.lobster.spin_DOS", "KF\n1.0\n4 0 0\n0 4 0\n0 0 4\nK1 F1\n1 1\nDirect\n"
                                                              "0 0 0\n0.5 0.5 0.5\n");
  ASSERT_EQ(PropertyTypeOfFile(poscar), PropertyType::AbinitDos);
  EXPECT_THAT([&] { LoadPropertyFile(poscar, PropertyType::AbinitDos, {}); },
              FailsWith("POSCAR.lobster.spin_DOS, line 1: "));
  EXPECT_THAT([&] { LoadPropertyFile(poscar, PropertyType::AbinitDos, {}); },
              FailsWith("\nIts name, which holds \"_DOS\", made it an ABINIT DOS file."));
  // A type that the user chose is not put down to the name.
  EXPECT_EQ(WhatTheNameMade(poscar, PropertyType::Doscar), "");
  try {
    LoadPropertyFile(poscar, PropertyType::AbinitDos, {});
    ADD_FAILURE() << "read as a DOS";
  } catch (const OfAnotherKind& refusal) {
    EXPECT_THAT(refusal.what(), testing::Not(HasSubstr("Corrupt File?")));
    const molData record = std::move(LoadFileOfAnotherKind(poscar, refusal, {}).at(0)->Current());
    EXPECT_TRUE(record.source.infoText.starts_with("VASP-POSCAR"));
    EXPECT_NEAR(record.cell->Constants().a, 4, 1e-12);
  }
}

TEST(Grids, ALobsterCutAlongALineGetsNoPage) {
  const TemporaryFolder folder;
  molData record;
  EXPECT_FALSE(OpenSurfaceModule(record, {folder / "missing", GridType::Lobster}));
  EXPECT_TRUE(OpenSurfaceModule(record, {folder.Write("line", Repeated("w ", 9)), GridType::Lobster}));
  EXPECT_TRUE(OpenSurfaceModule(record, {folder.Write("grid", Repeated("w ", 10)), GridType::Lobster}));
  EXPECT_EQ(record.surfacePages.size(), 1U);
}

}  // namespace
}  // namespace osprey
