// The PostScript procedures through which every drawing line of an EPS picture is drawn, the picture's colour
// definitions and the page set-up. Names, operand orders and definitions belong together.
#pragma once

#include <string>
#include <vector>

#include "picture/primitives.h"

namespace osprey {

// Ends with the line after which the drawing starts.
std::string EpsPrologue(PictureQuality quality, const std::vector<std::string>& colourDefinitions, double originX,
                        double originY, double scale);

}  // namespace osprey
