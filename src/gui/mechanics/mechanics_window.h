// The Mechanics window: energies, geometry optimisation, dynamics, energy scans and Tripos parameter files for the
// current structure; and the ESFF window, which has the same buttons but no force field behind them.
#pragma once

#include <optional>
#include <string>

#include "gui/app/tool_windows.h"
#include "mm/run/settings.h"

namespace osprey {

// Both windows, under "Mechanics" and "Do ESFF Calc". The menu never enables the second: its window opens only
// when the command is sent.
void RegisterMechanicsWindow(ToolWindows& windows);
void RegisterEsffWindow(ToolWindows& windows);

// The run whose energies the curve shows.
enum class RunKind { Optimisation, Dynamics };

// The energies of the record's steps as a curve "Energy-Curve" over the step numbers 1 to n. The first curve names
// its plots "Energy Curve GeomOpt", or "Energy Curve MD" after a dynamics run; given the title of plots already open,
// it is a page "Energy-Curve" of those.
void ShowEnergyCurve(const ToolContext& context, const std::optional<std::string>& plotsTitle = {},
                     RunKind run = RunKind::Optimisation);
// The optimisation's "Options": the three limits, shown with the same start every time; false on Cancel.
bool AskGeomOptOptions(wxWindow* parent, mm::GeomOptSettings& settings);

}  // namespace osprey
