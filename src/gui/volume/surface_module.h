// The Surface Module: one tab for each grid of a record, with the controls of its isosurface and slices.
#pragma once

#include <string>

namespace osprey {

struct Features;
class ToolContext;

void RegisterSurfaceModule(Features& features);

// Opens the window on the page of the grid file with that name, or else on the first page, and loads it.
void ShowSurfacePage(const ToolContext& context, const std::string& fileName = {});

}  // namespace osprey
