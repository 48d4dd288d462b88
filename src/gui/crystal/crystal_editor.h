// The crystal editor: a page for each crystal of the document, and the commands on the first one as a whole.
#pragma once

namespace osprey {

class ToolWindows;

void RegisterCrystalEditor(ToolWindows& windows);

}  // namespace osprey
