// What a control of a Form shows and edits: a variable that outlives the control, or a pair of functions.
#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace osprey {

template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(T)> set;

  // A Binding<int> also takes an enum, a bool or another kind of integer.
  template <class Variable>
  requires std::same_as<Variable, T> ||
      (std::same_as<T, int> && (std::is_enum_v<Variable> || std::is_integral_v<Variable>))
          Binding(Variable& variable)  // NOLINT(google-explicit-constructor)
      : get{[&variable] { return static_cast<T>(variable); }}, set{[&variable](T value) {
          variable = static_cast<Variable>(std::move(value));
        }} {}

  Binding(std::function<T()> getter, std::function<void(T)> setter) : get{std::move(getter)}, set{std::move(setter)} {}
};

// For a choice whose n-th entry stands for the n-th of `values`. Any other value selects nothing.
template <class T>
Binding<int> Among(T& variable, std::vector<std::type_identity_t<T>> values) {
  return {[&variable, values] {
            const auto found = std::ranges::find(values, variable);
            return found == values.end() ? -1 : static_cast<int>(found - values.begin());
          },
          [&variable, values](int index) { variable = values.at(index); }};
}

// For a choice whose first entry stands for the number `first`.
inline Binding<int> CountedFrom(int first, const Binding<int>& value) {
  return {[=] { return value.get() - first; }, [=](int index) { value.set(index + first); }};
}

// The entries of a choice or list: fixed, or asked for whenever the form loads.
struct Entries {
  std::function<std::vector<std::string>()> get;

  // NOLINTBEGIN(google-explicit-constructor)
  Entries(std::vector<std::string> texts) : get{[texts = std::move(texts)] { return texts; }} {}
  Entries(std::initializer_list<std::string> texts) : Entries{std::vector<std::string>{texts}} {}
  template <std::invocable Function>
  Entries(Function function) : get{std::move(function)} {}
  // NOLINTEND(google-explicit-constructor)
};

}  // namespace osprey
