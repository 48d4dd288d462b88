#include "loader/format_table.h"

#include <algorithm>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/espresso/espresso.h"
#include "readers/gulp/gulp.h"
#include "readers/molecular/cube.h"
#include "readers/molecular/molecular.h"
#include "readers/native/native_files.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/structure_readers.h"
#include "readers/vasp/vasp.h"

namespace osprey {
namespace {

using Condition = std::function<bool(FormatProbe&)>;

FormatTest operator&(const FormatTest& test, const Condition& also) {
  return {test.phase, [=](FormatProbe& probe) { return test.holds(probe) && also(probe); }};
}

FormatTest NameHas(auto... markers) {
  return {DetectionPhase::Name, [=](FormatProbe& probe) { return (Contains(probe.name, markers) || ...); }};
}

FormatTest FirstLineHas(auto... markers) {
  return {DetectionPhase::FirstLine, [=](FormatProbe& probe) { return (Contains(probe.Line(0), markers) || ...); }};
}

FormatTest LineHas(auto... markers) {
  return {DetectionPhase::EveryLine,
          [=](FormatProbe& probe) { return (Contains(probe.lines[probe.index], markers) || ...); }};
}

FormatTest LineHasInAnyCase(auto... markers) {
  return {DetectionPhase::EveryLine,
          [=](FormatProbe& probe) { return (ContainsIgnoringCase(probe.lines[probe.index], markers) || ...); }};
}

FormatTest WhateverTheName(FormatTest test) { return {DetectionPhase::Name, std::move(test.holds)}; }

FormatTest AtLast(FormatTest test) { return {DetectionPhase::LastResort, std::move(test.holds)}; }

Condition Named(auto... markers) { return NameHas(markers...).holds; }

Condition Not(const Condition& condition) {
  return [=](FormatProbe& probe) { return !condition(probe); };
}

Condition OnLines(std::size_t first, std::size_t last) {
  return [=](FormatProbe& probe) { return probe.index + 1 >= first && probe.index + 1 <= last; };
}

Condition XmlOf(Format format) {
  return [=](FormatProbe& probe) { return SniffXmlType(probe.file) == format; };
}

// Whether the first section heading that only CPMD or GAMESS has is `heading`; "" for neither.
Condition FirstSection(std::string_view heading) {
  return [=](FormatProbe& probe) {
    probe.file.Rewind();
    while (probe.file.ReadNextLine()) {
      for (const std::string_view known : {"&ATOMS", "$CONTRL"}) {
        if (ContainsIgnoringCase(probe.file.Line(), known)) return known == heading;
      }
    }
    return heading.empty();
  };
}

// netCDF classic and 64-bit files begin with "CDF" and a version byte.
FormatTest BeginsAsNetcdf() {
  return {DetectionPhase::Signature, [](FormatProbe& probe) {
            const std::string_view first = probe.Line(0);
            return first.size() > 3 && first.starts_with("CDF") && (first[3] == 1 || first[3] == 2 || first[3] == 5);
          }};
}

FormatTest BeginsAsHdf5() {
  return {DetectionPhase::Signature, [](FormatProbe& probe) { return probe.Line(0).starts_with("\x89HDF"); }};
}

constexpr const char* kNetcdfRefusal =
    "The file is a binary netCDF file, which wxOsprey does not read; open the program's text output instead (of "
    "ABINIT, the .abo file).";

void RefuseNetcdf(ReaderContext&) { throw Error{kNetcdfRefusal}; }

// netCDF-4 files are HDF5 files too; those are named ".nc".
void RefuseHdf5(ReaderContext& context) {
  if (ToLower(context.lines.GetFileName().extension().string()) == ".nc") throw Error{kNetcdfRefusal};
  throw Error{"The file is a binary HDF5 file (such as phonopy's force_constants.hdf5), which wxOsprey does not read; "
              "open the program's text output instead."};
}

// Kinds of file that no reader takes, told by their lines, and tried before a reader that their name fits would refuse
// them with a text of its own.
FormatTest BeginsAsMolden() {
  return {DetectionPhase::Name,
          [](FormatProbe& probe) { return StartsWithIgnoringCase(Trim(probe.Line(0)), "[Molden Format]"); }};
}

FormatTest HasTriposSection() {
  return {DetectionPhase::Name, [](FormatProbe& probe) {
            return std::ranges::any_of(probe.lines, [](const std::string& line) { return line.starts_with("@<TRIPOS>"); });
          }};
}

// VASP 5 heads each frame of an XDATCAR "Direct configuration=     1", after the species and their counts.
FormatTest HasXdatcarFrame() {
  return {DetectionPhase::Name, [](FormatProbe& probe) {
            for (std::size_t at = 0; at < 10; ++at) {
              const std::string_view line = Trim(probe.Line(at));
              if (line.starts_with("Direct configuration=") || line.starts_with("Cartesian configuration="))
                return true;
            }
            return false;
          }};
}

// SIESTA writes the cell and atoms of a step to SystemLabel.STRUCT_OUT (and the next to .STRUCT_NEXT_ITER): three
// lattice vectors in angstrom, the atom count, then species, atomic number and fractions. The name fits WIEN2k's.
FormatTest BeginsAsSiestaStruct() {
  return {DetectionPhase::Name, [](FormatProbe& probe) {
            const auto hasName = [&](std::string_view end) { return probe.name.ends_with(end); };
            const std::vector<std::string_view> first = SplitWords(probe.Line(0));
            return (hasName(".STRUCT_OUT") || hasName(".STRUCT_NEXT_ITER") || hasName(".STRUCT_IN")) &&
                   first.size() == 3 && std::ranges::all_of(first, [](auto word) { return !!ParseDouble(word); });
          }};
}

// " *                               CRYSTAL17                                     *": of that version, or of any.
FormatTest HasCrystalBanner(std::string_view version = {}) {
  return {DetectionPhase::EveryLine, [version](FormatProbe& probe) {
            const std::optional<std::string> name = CrystalBannerName(probe.lines[probe.index]);
            return name && (version.empty() || *name == version);
          }};
}

// Wannier90 reads seedname.win: "keyword = value" lines and "begin unit_cell_cart ... end unit_cell_cart" blocks, in
// any case. VASP writes one (wannier90.win) whose first line may name VASP, which would make it pass for an OUTCAR.
FormatTest BeginsAsWannier90Input() {
  return {DetectionPhase::Name, [](FormatProbe& probe) {
            return probe.name.ends_with(".WIN") && std::ranges::any_of(probe.lines, [](const std::string& line) {
                     const std::string_view text = Trim(line);
                     return StartsWithIgnoringCase(text, "num_wann") ||
                            StartsWithIgnoringCase(text, "begin unit_cell") ||
                            StartsWithIgnoringCase(text, "begin atoms_");
                   });
          }};
}

void RefuseWannier90Input(ReaderContext&) {
  throw Error{"The file is a Wannier90 input (.win), which wxOsprey does not read; open the output of the calculation "
              "that it belongs to (of VASP, the OUTCAR or vasprun.xml) instead."};
}

void RefuseSiestaStruct(ReaderContext&) {
  throw Error{"The file is a SIESTA structure file (STRUCT_OUT or STRUCT_NEXT_ITER), the cell and atoms of a step of a "
              "run, which wxOsprey does not read; open the run's fdf input or its output instead."};
}

void RefuseMolden(ReaderContext&) {
  throw Error{"The file is in the Molden format, which wxOsprey does not read; open the output of the program that "
              "wrote it instead."};
}

void RefuseMol2(ReaderContext&) {
  throw Error{"The file is a Tripos MOL2 file, which wxOsprey does not read; save the molecule as an MDL molfile, PDB "
              "or XYZ file instead."};
}

void RefuseXdatcar(ReaderContext&) {
  throw Error{"The file is a VASP XDATCAR, the positions of a run, which wxOsprey does not read; open the run's "
              "OUTCAR or vasprun.xml instead."};
}

void RefuseLobsterList(ReaderContext&) {
  throw Error{"The file is a LOBSTER list of integrated values of atom pairs (ICOHPLIST, ICOOPLIST or ICOBILIST), a "
              "table with no structure or curves, which wxOsprey does not open alone; the LOBSTER tools show a run's "
              "ICOHPLIST and ICOOPLIST beside its structure."};
}

bool SecondLineIsOurs(FormatProbe& probe) { return Contains(probe.Line(1), "wxOsprey"); }

bool HasOutcarHeader(FormatProbe& probe) { return std::ranges::any_of(probe.lines, IsOutcarHeaderLine); }

bool HasVaspStructureName(FormatProbe& probe) {
  return Named("POSCAR", "CHGCAR", "PARCHG", "ELFCAR", "LOCPOT", "CONTCAR", "AECCAR")(probe) ||
         (Contains(probe.name, "CHG") && After(probe.name, "CHG").empty());
}

// A DL_POLY trajectory's first record follows its two heading lines.
bool HasTimestepRecord(FormatProbe& probe) { return Trim(probe.Line(2)).starts_with("timestep"); }

// phonopy names the Elk inputs of its supercells "supercell-001.in": blocks of elk.in, the cell's first.
bool BeginsLikeElkInput(FormatProbe& probe) {
  return Trim(probe.Line(0)) == "avec" &&
         std::ranges::any_of(probe.lines, [](const std::string& line) { return Trim(line) == "atoms"; });
}

// phonopy writes the cards of a pw.x input alone, under a comment that counts them: "!    ibrav = 0, nat = 2, ntyp = 1".
bool BeginsLikePwCards(FormatProbe& probe) {
  const std::string_view first = Trim(probe.Line(0));
  return first.starts_with('!') && Contains(first, "ibrav") && Contains(first, "nat") &&
         std::ranges::any_of(probe.lines, [](const std::string& line) {
           return StartsWithIgnoringCase(Trim(line), "ATOMIC_POSITIONS");
         });
}

bool BeginsLikeGaussianInput(FormatProbe& probe) {
  const auto first = std::ranges::find_if(probe.lines, [](const std::string& line) { return line[0] != '!'; });
  return first != probe.lines.end() && (first->starts_with('#') || first->starts_with('%'));
}

std::vector<FormatRule> MakeTable() {
  const FormatTest vaspStructureName{DetectionPhase::Name, HasVaspStructureName};
  const FormatTest gaussianRoute{DetectionPhase::FirstLine, BeginsLikeGaussianInput};
  const FormatTest elkBlocks{DetectionPhase::FirstLine, BeginsLikeElkInput};
  const FormatTest pwCards{DetectionPhase::FirstLine, BeginsLikePwCards};
  // The order matters: within a phase the first rule that holds is tried. The type names are stored in files, as spelt.
  // clang-format off
  return {
    {BeginsAsNetcdf(), "netCDF\n", RefuseNetcdf},
    {BeginsAsHdf5(), "HDF5\n", RefuseHdf5},
    {BeginsAsMolden(), "Molden\n", RefuseMolden},
    {HasTriposSection(), "MOL2\n", RefuseMol2},
    {HasXdatcarFrame(), "XDATCAR\n", RefuseXdatcar},
    {BeginsAsSiestaStruct(), "SIESTA STRUCT\n", RefuseSiestaStruct},
    {BeginsAsWannier90Input(), "Wannier90\n", RefuseWannier90Input},
    {WhateverTheName(FirstLineHas("OSPREYINTERNAL")), "wxOsprey\n", ReadNativeStructureFile, Format::Native},
    {NameHas("ICOHPLIST", "ICOOPLIST", "ICOBILIST"), "LOBSTER list\n", RefuseLobsterList},
    {NameHas(".MOL", ".SD", ".MDL"), "MD-MOL\n", ReadMdMolFile, Format::MdMol, Kind::Molecule},
    {NameHas(".GOUT"), "GULP\n", ReadGulpOutput, Format::Gulp},
    {NameHas(".GIN"), "GULP\n", ReadGinFile, Format::Gulp},
    {NameHas(".CUBE"), "CUBE-Files\n", ReadCubeStructure, Format::Gaussian, Kind::Molecule},
    {NameHas(".HIN"), "HyperChem-Files\n", ReadHinFile, Format::HyperChem, Kind::Molecule},
    {NameHas(".INP") & FirstSection("&ATOMS"), "CPMD\n", ReadCpmdInput, Format::Cpmd, Kind::Dynamics},
    {NameHas(".INP") & FirstSection("$CONTRL"), "GAMESS-US Input\n", ReadGamessInput, Format::GamessUs, Kind::Molecule},
    {AtLast(NameHas(".INP") & FirstSection("")), "Gaussian Input\n", ReadGaussianInput, Format::Gaussian, Kind::Molecule},
    {NameHas(".PDB"), "PDB File\n", ReadPdbFile, Format::Pdb},
    {NameHas(".STRUCT"), "WIEN\n", ReadWien2kStruct, Format::Wien2k, Kind::Crystal},
    {NameHas(".CIF"), "CIF\n", ReadCifFile, Format::Cif},
    {NameHas(".XYZ", ".XMOL"), "XMol-XYZ\n", ReadXyzFile, Format::Xyz, Kind::Molecule},
    {NameHas(".GPR"), "GPR\n", nullptr, Format::Gpr, Kind::Molecule},
    {NameHas("GEOM.OUT.GEN"), "DFTB+\n", ReadDftbFile, Format::Dftb},
    {NameHas(".CML") & Not(SecondLineIsOurs), "CML-File\n", ReadCmlFile, Format::Cml},
    {NameHas(".XML") & XmlOf(Format::NativeXml), "wxOsprey Internal\n", LoadInternalFile, Format::NativeXml},
    {NameHas(".XML") & XmlOf(Format::Espresso), "QE-XML-File\n", ReadQEXml, Format::Espresso, Kind::Crystal},
    {NameHas(".XML") & XmlOf(Format::Vasp), "VASP-XML-File\n", ReadVasprunXml, Format::Vasp},
    {NameHas(".XML", ".CML"), ""},
    {NameHas(".VMD"), "VMD-Script-File\n", ReadVmdScript, Format::VmdScript},
    {vaspStructureName, "VASP-POSCAR\n", ReadPoscar, Format::Vasp},
    {NameHas("INCAR"), "VASP-INCAR\n", ReadIncarChain, Format::Vasp},
    {NameHas("OUTCAR") & HasOutcarHeader, "VASP\n", ReadOutcar, Format::Vasp},
    {NameHas("CONFIG", "REVCON"), "DL_POLY\n", ReadDlPolyConfig, Format::DlPoly, Kind::Dynamics},
    {NameHas("HISTORY"), "DL_POLY\n", ReadDlPolyTrajectory, Format::DlPoly, Kind::Dynamics},
    {NameHas("INFO.OUT"), "EXCTING-INFO-File\n", ReadExcitingOutput, Format::Elk},
    {NameHas("EXCITING.IN", "ELK.IN"), "EXCTING-IN-File\n", ReadExcitingInput, Format::Elk, Kind::Crystal},
    // A SIESTA input is often "input.fdf", which is no CRYSTAL input.
    {NameHas("INPUT.SX", ".INP", ".FDF"), ""},
    {NameHas("INPUT"), "Crsytal-Input-File\n", ReadCrystalInput, Format::Crystal, Kind::Crystal},
    {NameHas("CTRL"), "LMTO-ASA CTRL\n", ReadLmtoCtrl, Format::Lmto, Kind::Crystal},

    {FirstLineHas(" mult "), "Tovian-MULT\n", nullptr, Format::Mult, Kind::Crystal},
    {elkBlocks, "EXCTING-IN-File\n", ReadExcitingInput, Format::Elk, Kind::Crystal},
    {pwCards, "PWSCF\n", ReadPwInput, Format::Espresso, Kind::Crystal},
    {FirstLineHas("!BIOSYM archive"), "GULP\n", ReadCarFile, Format::Gulp, Kind::Dynamics},
    {FirstLineHas("v_sim", "V_Sim"), "v_sim\n", ReadVSimFile, Format::VSim, Kind::Dynamics},
    {FirstLineHas("format sphinx"), ""},
    {FirstLineHas("TITL"), "Schakal\n", ReadSchakalFile, Format::Schakal},
    {FirstLineHas("SystemName", "Systemname", "systemname", "SIESTA"), "SIESTA-Input\n", ReadSiestaInput, Format::Siesta},
    {FirstLineHas("<?xml") & SecondLineIsOurs, "wxOsprey Internal\n", LoadInternalFile, Format::NativeXml},
    {FirstLineHas("molstruct"), "molstructMAC\n", nullptr, Format::Molstruct, Kind::Molecule},
    {FirstLineHas("crystal torino"), "CRYSTAL\n", ReadKeywordCrystal, Format::CrystalOutput, Kind::Crystal},
    {FirstLineHas("CRYSTAL14"), "CRYSTAL14\n", ReadCrystal14Output, Format::Crystal},
    {FirstLineHas("ELK"), "EXCTING-OUT-File\n", ReadExcitingOutput, Format::Elk},
    {FirstLineHas("SPCGRP="), "LMTO-ASA\n", ReadKeywordCrystal, Format::Lmto, Kind::Crystal},
    {FirstLineHas("PHONON CALC"), "Phonon Calc\n", ReadPhononCalc, Format::Phonon, Kind::Phonon},
    {FirstLineHas("&CPMD"), "CPMD\n", ReadCpmdInput, Format::Cpmd, Kind::Dynamics},
    {FirstLineHas("PROGRAM CPMD "), "CPMD\n", ReadCpmdOutput, Format::Cpmd, Kind::Dynamics},
    {FirstLineHas("VASP", "vasp"), "VASP\n", ReadOutcar, Format::Vasp},
    {FirstLineHas("EHT_OUTPUT"), "EHT\n", ReadEhtOutput, Format::Eht},
    {gaussianRoute & Named(".COM", ".GJF"), "Gaussian Input\n", ReadGaussianInput, Format::Gaussian, Kind::Molecule},
    {FirstLineHas("JANA2000"), "JANA2000\n", nullptr, Format::Jana2000, Kind::Crystal},
    {FirstLineHas("ICSD Collection"), "ICSD Data\n", nullptr, Format::Icsd, Kind::Crystal},
    {FirstLineHas("ICSD"), "ICSD Data\n", nullptr, Format::Icsd, Kind::Crystal},
    {FirstLineHas("Corvid Vers"), "Corvid\n", nullptr, Format::Corvid, Kind::Dynamics},
    {FirstLineHas("DL_POLY") & HasTimestepRecord, "DL_POLY\n", ReadDlPolyTrajectory, Format::DlPoly, Kind::Dynamics},
    // A HISTORY that its reader refused is no configuration: its first record's cell would pass for a CONFIG's.
    {FirstLineHas("DL_POLY") & Not(Named("REVCON", "HISTORY")), "DL_POLY\n", ReadDlPolyConfig, Format::DlPoly,
     Kind::Dynamics},
    {FirstLineHas("GAMESS execut", "GAMESS VERSION ="), "GAMESS US\n", ReadGamessFile, Format::GamessUs, Kind::Molecule},
    {FirstLineHas("timestep") & Named("HISTORY"), "DL_POLY\n", ReadDlPolyTrajectory, Format::DlPoly, Kind::Dynamics},

    {LineHas("GENERAL UTILITY LATTICE PROGRAM"), "GULP\n", ReadGulpOutput, Format::Gulp},
    {LineHasInAnyCase("&CONTROL"), "PWSCF\n", ReadPwInput, Format::Espresso, Kind::Crystal},
    {LineHas("Species.Number", "SPECIES.NUMBER"), "OpenMX Input\n", ReadOpenMXFile, Format::OpenMx, Kind::Dynamics},
    {LineHas("Welcome to OpenMX", "WELCOME TO OPENMX"), "OpenMX\n", RefuseOpenMXOutput, Format::OpenMx},
    {LineHas("Amsterdam Density Functional  (ADF)         1."), "ADF\n", ReadAdfOutput, Format::Adf, Kind::Molecule},
    {LineHas("* CRITIC2: analysis"), "CRITIC2\n", ReadCritic2File, Format::Critic2, Kind::Dynamics},
    {LineHas("p l o c"), "PLOC-NDDO\n", nullptr, Format::PlocNddo},
    {LineHas("Program PWSCF"), "PWSCF\n", ReadPwscfOutput, Format::Espresso, Kind::Dynamics},
    // The banner alone tells the version: a title or a path may name another. A job script may echo the input deck
    // first, so the banner can stand hundreds of lines down. CRYSTAL09 prints its output as CRYSTAL14 does.
    {HasCrystalBanner("CRYSTAL06"), "CRYSTAL06\n", ReadCrystal06Output, Format::CrystalOutput},
    {HasCrystalBanner("CRYSTAL14"), "CRYSTAL14\n", ReadCrystal14Output, Format::Crystal},
    {HasCrystalBanner("CRYSTAL09"), "CRYSTAL09\n", ReadCrystal14Output, Format::Crystal},
    // Later versions keep that layout, and the reader puts the banner's name at the info text's head.
    {HasCrystalBanner(), "CRYSTAL", ReadCrystalOutputOfBanner, Format::Crystal},
    {LineHas("ELK"), "EXCTING-INFO-File\n", ReadExcitingOutput, Format::Elk},
    {LineHas("FULL-POTENTIAL LOCAL-ORBITAL", "FPLO bandstructure package"), "FPLO\n", ReadFploFile, Format::Fplo},
    {LineHas("TURBOMOLE"), "TurboMol\n", ReadTurbomoleOutput, Format::Turbomole, Kind::Molecule},
    {LineHas("Moldy Copyright"), "Moldy\n", nullptr, Format::None, Kind::Dynamics},
    {LineHas("G A M E S S - U K"), "GAMESS UK\n", ReadGamessUkOutput, Format::GamessUk, Kind::Molecule},
    {LineHas("GAMESS execut", "GAMESS VERSION ="), "GAMESS US\n", ReadGamessFile, Format::GamessUs, Kind::Molecule},
    {LineHas("Gaussian(R) 16"), "Gaussian 16\n", ReadGaussianFile, Format::Gaussian},
    {LineHas("Gaussian(R) 09"), "Gaussian 09\n", ReadGaussianFile, Format::Gaussian},
    {LineHas("Gaussian(R) 03"), "Gaussian 03\n", ReadGaussianFile, Format::Gaussian},
    {LineHas("Gaussian(R) 99"), "Gaussian 99\n", ReadGaussianFile, Format::Gaussian},
    {LineHas("Gaussian(R) 98"), "Gaussian 98\n", ReadGaussianFile, Format::Gaussian},
    {LineHas("Gaussian 94"), "Gaussian 94\n", ReadGaussianFile, Format::Gaussian},
    {LineHas("Gaussian 92"), "Gaussian 92\n", ReadGaussianFile, Format::Gaussian},
    {LineHas("Amsterdam Density Functional  (ADF)"), "ADF\n", ReadAdfOutput, Format::Adf, Kind::Molecule},
    {LineHas("MPQC: Massively Parallel Quantum Chemistry"), "MPQC\n", ReadMpqcOutput, Format::Mpqc, Kind::Molecule},
    {LineHas("LMASA") & OnLines(2, 2), "LMTO-ASA CTRL\n", ReadLmtoCtrl, Format::Lmto, Kind::Crystal},
    {LineHas("ASW-") & OnLines(2, 2), "ASW CTRL\n", nullptr, Format::Asw, Kind::Crystal},
    {LineHas("SystemName", "Systemname", "systemname", "SIESTA"), "SIESTA-Input\n", ReadSiestaInput, Format::Siesta},
    {LineHas("ABINIT") & OnLines(1, 2) & Not(LineHas("#").holds), "ABINIT OUT\n", ReadAbinitOutput, Format::Abinit},
    // An input that takes its atoms from another file need not give znucl. ABINIT reads its keywords in any case.
    {LineHasInAnyCase("znucl", "xyzfile \"", "structure \"poscar:"), "ABINIT IN\n", ReadAbinitInput, Format::Abinit,
     Kind::Crystal},
    {LineHas("PROGRAM CPMD "), "CPMD\n", ReadCpmdOutput, Format::Cpmd, Kind::Dynamics},

    {AtLast(NameHas(".FDF")), "SIESTA-Input\n", ReadSiestaInput, Format::Siesta},
    {AtLast(NameHas(".GEN")), "DFTB+\n", ReadDftbFile, Format::Dftb},
    {AtLast(NameHas("CPMD_IN")), "CPMD\n", ReadCpmdInput, Format::Cpmd, Kind::Dynamics},
    {AtLast(NameHas(".CRYS", ".D12")), "Crsytal-Input-File\n", ReadCrystalInput, Format::Crystal, Kind::Crystal},
  };
  // clang-format on
}

}  // namespace

std::span<const FormatRule> FormatTable() {
  static const std::vector<FormatRule> table = MakeTable();
  return table;
}

}  // namespace osprey
