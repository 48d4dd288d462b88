// The 3D view joins the application: its canvas, its context menu, the pick modes and the measure window.
#pragma once

namespace osprey {

struct Features;

void RegisterView(Features& features);

}  // namespace osprey
