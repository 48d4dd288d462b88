// The numbered pictures that the players record, for an outside tool to join into a film.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "workspace/picture_format.h"

namespace osprey {

// The first entry stands for no recording.
std::vector<std::string> MovieChoices();
std::optional<PictureFormat> MovieFormatForChoice(int selection);

// Without a folder: the pictures go into the working folder.
Path MovieFrameName(int number, PictureFormat format);

}  // namespace osprey
