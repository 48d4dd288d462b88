#include "base/error.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "base/scoped_value.h"

namespace osprey {
namespace {

thread_local MessageHandler* innermostHandler = nullptr;

std::string PlaceText(const Place& place) {
  std::string unit{place.unit};
  if (place.file.empty()) {
    if (!unit.empty()) unit[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(unit[0])));
    return unit + " " + std::to_string(place.number);
  }
  return place.file + ", " + unit + " " + std::to_string(place.number);
}

}  // namespace

Error::Error(const Place& place, std::string_view problem)
    : std::runtime_error{PlaceText(place) + ": " + std::string{problem}}, hasPlace_{true} {}

std::string Placed(const Place& place, const Error& problem) {
  return problem.HasPlace() ? std::string{problem.what()} : Error{place, problem.what()}.what();
}

MessageHandler::MessageHandler(std::function<void(const std::string&)> receive)
    : receive_{std::move(receive)}, outer_{std::exchange(innermostHandler, this)} {}

MessageHandler::~MessageHandler() { innermostHandler = outer_; }

void ShowMessage(const std::string& text) {
  if (MessageHandler* handler = innermostHandler) {
    const ScopedValue passOutwards{innermostHandler, handler->outer_};
    handler->receive_(text);
  } else {
    std::fprintf(stderr, "%s%s", text.c_str(), text.ends_with('\n') ? "" : "\n");
  }
}

}  // namespace osprey
