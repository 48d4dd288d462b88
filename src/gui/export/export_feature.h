// The commands of the Export menu that write a structure as text, and the generic output modules.
#pragma once

namespace osprey {

struct Features;

void RegisterExport(Features& features);

}  // namespace osprey
