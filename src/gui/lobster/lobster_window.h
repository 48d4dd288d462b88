// The LOBSTER window of a crystal: lobsterin pages, the run, and the ICOHP list with its bonds.
#pragma once

namespace osprey {

class ToolWindows;
void RegisterLobsterWindow(ToolWindows& windows);

}  // namespace osprey
