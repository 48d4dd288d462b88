#include "base/guard.h"

#include <string>

#include "base/error.h"

namespace osprey {

bool Guarded(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const Cancelled&) {
    return false;
  } catch (const Error& error) {
    ShowMessage(error.what());
  } catch (const std::exception& error) {
    ShowMessage(std::string{"Error: "} + error.what());
  }
  return false;
}

}  // namespace osprey
