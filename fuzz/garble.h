// Damages a text in the ways that hurt a reader most: a cut, a lost or repeated line, an absurd number.
#pragma once

#include <random>
#include <string>

namespace osprey {

// One change. The same state of `random` gives the same change on every platform.
std::string Garble(std::string text, std::minstd_rand& random);

}  // namespace osprey
