// The "Diffraction Control" window: a powder X-ray pattern of its structure, plotted as a page of the property window.
#pragma once

namespace osprey {

struct Features;

void RegisterDiffractionWindow(Features& features);

}  // namespace osprey
