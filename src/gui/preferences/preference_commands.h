// Edit > Preferences, Edit > Atom Preferences and the background colour.
#pragma once

namespace osprey {

struct Features;

void RegisterPreferenceCommands(Features& features);

}  // namespace osprey
