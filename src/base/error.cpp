#include "base/error.h"

#include <cstdio>
#include <utility>

#include "base/scoped_value.h"

namespace osprey {
namespace {

thread_local MessageHandler* innermostHandler = nullptr;

}  // namespace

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
