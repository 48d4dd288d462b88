#include "workspace/export_table.h"

#include "base/text.h"
#include "export/writers/atom_lists.h"
#include "export/writers/cif.h"
#include "export/writers/corvid.h"
#include "export/writers/cpmd.h"
#include "export/writers/crystal06.h"
#include "export/writers/crystal_drawing.h"
#include "export/writers/lmto.h"
#include "export/writers/periodic_inputs.h"
#include "export/writers/poscar.h"
#include "export/writers/wien2k.h"

namespace osprey {
namespace {

using enum Command;

constexpr ExportFormat kFormats[] = {
    {ExportAdf, "ADF Export", "*.adf", PlainPanel<WriteAdfInput>},
    {ExportSchakal, "SCHAKAL Export", "*.log", PlainPanel<WriteSchakalFile>},
    {ExportLmto, "LMTO Export", "INIT", PlainPanel<WriteLmtoInit>},
    {ExportCpmd, "Export", "cpmd_in.*", CpmdPanel, FirstText::OnApply},
    {ExportCorvid, "Export", "*.sys", CorvidPanel, FirstText::OnApply},
    {ExportSimpleXyz, "XYZ Export", "*.xyz", XyzPanel},
    {ExportPdb, "PDB Export", "*.pdb", PlainPanel<WritePdbFile>},
    {ExportWien2k, "WIEN2K Export", "*.struct", PlainPanel<WriteWien2kStruct>},
    {ExportXmolXyz, "XMOL Export", "*.xmol", PlainPanel<WriteXmolFile>},
    {ExportVkl, "VKL Export", "*.vkl", PlainPanel<WriteVklFile>},
    {ExportCif, "CIF Export", "*.cif", CifPanel},
    {ExportCml, "CML Export", "*.cml", PlainPanel<WriteCmlFile>},
    {ExportCrystal, "CRYSTAL06 Export", "*.crys", Crystal06Panel},
    {ExportGpr, "GPR Export", "*.gxyz", PlainPanel<WriteGprFile>},
    {ExportCrystalMaker, "CRYSMON Export", "*.crm", PlainPanel<WriteCrystalMakerFile>},
    {ExportVasp, "VASP Export", "POSCAR", VaspPanel, FirstText::OnApply},
    {ExportNwchem, "NWCHEM Export", "nwchem.in", NwchemPanel, FirstText::OnApply},
    {ExportEspresso, "QuantumEspresso Export", "espresso.in", EspressoPanel},
    {ExportAbinit, "ABINIT Export", "abinit.in", AbinitPanel},
    {ExportExciting, "EXCITING/ELK Export", "exciting.in", ExcitingPanel},
    {ExportSiesta, "SIESTA Options", "siesta.fdf", SiestaPanel, FirstText::OnApply},
    {ExportConquest, "Conquest Options", "coord.in", ConquestPanel, FirstText::OnApply},
    {ExportOpenMx, "OpenMX Export", "OpenMX.dat", OpenMxPanel, FirstText::OnApply},
    {ExportDlPoly, "DL-POLY Export", "CONFIG.NEW", DlPolyPanel, FirstText::OnApply},
    {ExportFplo, "FPLO Export", "=.sym", PlainPanel<WriteFploInput>},
};

}  // namespace

std::string ExportFileName(std::string_view pattern, std::string_view name) {
  const std::string_view extension = After(pattern, "*");
  if (pattern.starts_with('*') && name.size() > extension.size() &&
      ToLower(name.substr(name.size() - extension.size())) == ToLower(extension)) {
    return std::string{name};
  }
  return ReplaceAll(pattern, "*", name);
}

std::string ExportFormat::DefaultName(const ExportSource& source) const {
  return ExportFileName(defaultName, source.name());
}

std::span<const ExportFormat> ExportFormats() { return kFormats; }

}  // namespace osprey
