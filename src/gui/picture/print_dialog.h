// File > Print: the 3D view as an EPS or FIG picture.
#pragma once

namespace osprey {

struct Features;

void RegisterPrintCommand(Features& features);

}  // namespace osprey
