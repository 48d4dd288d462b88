// The readers for the files of solid-state and molecular-dynamics codes. docs/file-formats.md says what each reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/reader_context.h"

namespace osprey {

void ReadAbinitInput(ReaderContext& context);
void ReadAbinitOutput(ReaderContext& context);
void ReadCpmdInput(ReaderContext& context);
void ReadCpmdOutput(ReaderContext& context);
void ReadCritic2File(ReaderContext& context);
void ReadCrystalInput(ReaderContext& context);
void ReadCrystal06Output(ReaderContext& context);
void ReadCrystal14Output(ReaderContext& context);
// The box at the head of a CRYSTAL output names the program and its version, " *    CRYSTAL17    *": the name, or none
// for another line.
std::optional<std::string> CrystalBannerName(std::string_view line);
// An output of a version that no other rule names is read as CRYSTAL14's, which later versions keep; the info text
// begins with the name that its banner gives.
void ReadCrystalOutputOfBanner(ReaderContext& context);
void ReadDftbFile(ReaderContext& context);
void ReadDlPolyConfig(ReaderContext& context);
void ReadDlPolyTrajectory(ReaderContext& context);
void ReadExcitingInput(ReaderContext& context);
void ReadExcitingOutput(ReaderContext& context);
void ReadFploFile(ReaderContext& context);
void ReadLmtoCtrl(ReaderContext& context);
// LMTO's INIT file, and CRYSTAL's keyword file, which has the same form.
void ReadKeywordCrystal(ReaderContext& context);
void ReadOpenMXFile(ReaderContext& context);
void RefuseOpenMXOutput(ReaderContext& context);
void ReadSchakalFile(ReaderContext& context);
void ReadSiestaInput(ReaderContext& context);
void ReadVmdScript(ReaderContext& context);
void ReadVSimFile(ReaderContext& context);
void ReadWien2kStruct(ReaderContext& context);

std::vector<IsoDataSet> LoadElkGrid(const GridSource& source, const molData& record, const Progress& progress);
std::vector<IsoDataSet> LoadCritic2Grid(const GridSource& source, const molData& record, const Progress& progress);
// Replaces the record's cell and atoms by the cube's box and atoms. A cube without atoms changes nothing.
void TakeStructureOfCube(const GridSource& source, molData& record);

// Three counts, a line that is not used, then the values. The first count is that of the third axis, which runs
// fastest.
IsoDataSet LoadCrystalGrid(const Path& file);

}  // namespace osprey
