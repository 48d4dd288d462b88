// The settings that a Corvid run echoes at the top of its output, before "Simulation starts now...", read back into
// the record of the next run.
//
// Each setting is found by a marker anywhere in a line; its values are pieces of that line, taken one after the other
// up to a delimiter (a blank, or a mark such as "=" for the values of a potential). A marker that the output lacks
// leaves the setting at zero; a missing piece gives 0.
#pragma once

#include "base/files.h"
#include "base/text_file_reader.h"
#include "interfaces/corvid/corvid_settings.h"

namespace osprey {

// Throws when the file does not open. Gives no time step or box: those come from the structure.
CorvidSettings ReadCorvidSettings(const Path& path);
CorvidSettings ReadCorvidSettings(TextFileReader& lines);

}  // namespace osprey
