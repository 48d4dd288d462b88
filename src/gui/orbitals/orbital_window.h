// The orbital control: picks a molecular orbital of the structure and shows it as simple lobes on the atoms.
#pragma once

namespace osprey {

struct Features;

void RegisterOrbitalWindow(Features& features);

}  // namespace osprey
