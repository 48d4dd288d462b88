// A writer with its options, and the rows of controls that edit them. The export window lays out any such panel:
//
//   ExportPanel FooPanel(const ExportSource& source) {
//     auto [panel, options] = NewPanel(WriteFooInput, FooOptions{});
//     panel.rows = {{NumberOption("Tolerance", options.tolerance)},
//                   {CheckOption("Direct Coord.", options.direct).EnabledIf(source.record().cell.has_value())}};
//     return panel;
//   }
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "export/export_source.h"

namespace osprey {

struct OptionControl {
  struct Number {
    double* value;
    std::string format;
  };
  struct Choice {
    std::vector<std::string> entries;
    std::function<int()> selected;
    std::function<void(int)> select;
  };

  std::string label;
  std::variant<std::monostate, bool*, std::string*, Number, Choice> value;  // without one, only the label is shown
  std::function<bool()> enabled;                                            // always, when empty

  OptionControl EnabledIf(std::function<bool()> condition) const { return {label, value, std::move(condition)}; }
  OptionControl EnabledIf(bool condition) const {
    return EnabledIf([condition] { return condition; });
  }
};

using OptionRow = std::vector<OptionControl>;

inline OptionControl CheckOption(std::string label, bool& value) { return {std::move(label), &value}; }
inline OptionControl TextOption(std::string label, std::string& value) { return {std::move(label), &value}; }
inline OptionControl NumberOption(std::string label, double& value, std::string format = "%g") {
  return {std::move(label), OptionControl::Number{&value, std::move(format)}};
}

// Each entry stands for a value.
template <class T>
OptionControl ChoiceOption(std::string label, T& value, const std::vector<std::pair<std::string, T>>& entries) {
  OptionControl::Choice choice;
  for (const auto& entry : entries) choice.entries.push_back(entry.first);
  choice.selected = [&value, entries] {
    const auto found = std::ranges::find(entries, value, &std::pair<std::string, T>::second);
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
  };
  choice.select = [&value, entries](int index) { value = entries.at(index).second; };
  return {std::move(label), std::move(choice)};
}

// Each entry stands for its own text.
inline OptionControl KeywordOption(std::string label, std::string& value, const std::vector<std::string>& keywords) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& keyword : keywords) entries.emplace_back(keyword, keyword);
  return ChoiceOption(std::move(label), value, entries);
}

struct ExportPanel {
  std::function<std::string(const ExportSource&)> write;  // owns the options that the rows refer to
  std::vector<OptionRow> rows;
  // For files that go with the saved one. May be empty.
  std::function<void(const ExportSource&, const Path& saved)> afterSave;
};

template <class Options>
struct PanelAndOptions {
  ExportPanel panel;
  Options& options;
};

template <class Options>
PanelAndOptions<Options> NewPanel(std::string (*writer)(const ExportSource&, const Options&), Options initial) {
  const auto options = std::make_shared<Options>(std::move(initial));
  return {{[writer, options](const ExportSource& source) { return writer(source, *options); }}, *options};
}

// The panel of a writer without options.
template <std::string (*kWriter)(const ExportSource&)>
ExportPanel PlainPanel(const ExportSource&) {
  return {kWriter};
}

}  // namespace osprey
