// Gives a variable another value until the end of the scope, however the scope is left.
#pragma once

#include <type_traits>
#include <utility>

namespace osprey {

template <class T>
class ScopedValue {
 public:
  ScopedValue(T& variable, std::type_identity_t<T> value)
      : variable_{variable}, saved_{std::exchange(variable, std::move(value))} {}
  ~ScopedValue() { variable_ = std::move(saved_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T saved_;
};

}  // namespace osprey
