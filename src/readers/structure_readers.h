// The readers of the exchange formats, which belong to no simulation code. docs/file-formats.md says what each takes.
#pragma once

#include "readers/reader_context.h"

namespace osprey {

void ReadXyzFile(ReaderContext& context);
// The extended-Hueckel engine's report.
void ReadEhtOutput(ReaderContext& context);
void ReadCifFile(ReaderContext& context);
void ReadPdbFile(ReaderContext& context);
void ReadCmlFile(ReaderContext& context);
void ReadMdMolFile(ReaderContext& context);

}  // namespace osprey
