// The controls of one tab of the Surface Module.
#pragma once

#include <functional>

#include "gui/widgets/form.h"
#include "model/surface_page.h"

namespace osprey {

// `page` is asked at every use, because a record's pages can move.
void AddPageControls(Form form, const std::function<SurfacePage&()>& page);

}  // namespace osprey
