// The commands that belong to no feature of their own. Each function has a file.
#pragma once

namespace osprey {

struct Features;

void RegisterFileCommands(Features& features);
void RegisterPropertyFileCommands(Features& features);
void RegisterPictureCommands(Features& features);
void RegisterDisplayCommands(Features& features);
void RegisterStructureCommands(Features& features);

}  // namespace osprey
