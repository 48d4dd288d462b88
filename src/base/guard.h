// The guard around every command, window handler and script run: the one place where a failure becomes a message.
#pragma once

#include <functional>

namespace osprey {

// Runs the action and returns whether it came to its end. An Error is shown with its own text, any other exception
// after "Error: ", and a cancellation not at all.
bool Guarded(const std::function<void()>& action);

}  // namespace osprey
