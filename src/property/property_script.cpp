#include "property/property_script.h"

#include <algorithm>
#include <cctype>

#include "base/error.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "plot/plot_files.h"
#include "property/merge.h"
#include "property/property_savers.h"

namespace osprey {
namespace {

using enum PlotAxisId;

// Stands for the default name of a picture file.
constexpr std::string_view kDefaultNameMarker = "za1";

struct TextRow {
  std::string_view name;
  std::string& text;
  bool& shown;
};

std::vector<TextRow> Texts(PageSettings& page) {
  return {{"xlabel", page.axes[X].label, page.axes[X].showLabel},
          {"ylabel", page.axes[Y].label, page.axes[Y].showLabel},
          {"title", page.title, page.showTitle}};
}

struct SwitchRow {
  std::string_view name;
  bool& value;
  bool needsEnergyAxis = false;
};

std::vector<SwitchRow> Switches(PageSettings& page) {
  PerAxis<AxisSettings>& axes = page.axes;
  return {{"xtics", axes[X].showTics},          {"ytics", axes[Y].showTics},       {"xticsmirror", axes[X].mirrorTics},
          {"yticsmirror", axes[Y].mirrorTics},  {"x2tics", axes[X2].showTics},     {"y2tics", axes[Y2].showTics},
          {"xzero", axes[X].showZero},          {"yzero", axes[Y].showZero},       {"x2zero", axes[X2].showZero},
          {"y2zero", axes[Y2].showZero},        {"xinv", axes[X].reverse},         {"yinv", axes[Y].reverse},
          {"use_0_range", page.useFirstRange},  {"draw_in_1", page.drawIntoFirst}, {"side_on", page.drawBesideFirst},
          {"efermi", page.showEF, true},        {"grid", page.showGrid},           {"grid2", page.showGrid2},
          {"relfermi", page.relativeToEF, true}};
}

// The first words of the unit lines, which a page of another kind of unit does not take.
constexpr std::string_view kUnitNames[] = {"energy", "scale"};

constexpr std::pair<std::string_view, PlotAxisId> kRanges[] = {{"xrange", X}, {"yrange", Y}};

struct ListRow {
  std::string_view name;
  Selection SlotSettings::*selection;
  std::vector<std::string> SelectionLists::*lines;
};

constexpr ListRow kSlotLists[] = {{"spin", &SlotSettings::spins, &SelectionLists::spins},
                                  {"class", &SlotSettings::classes, &SelectionLists::classes},
                                  {"l", &SlotSettings::rows, &SelectionLists::rows},
                                  {"band", &SlotSettings::bands, &SelectionLists::bands}};

constexpr std::pair<std::string_view, bool SlotSettings::*> kSlotSwitches[] = {
    {"flip", &SlotSettings::flip},   {"int", &SlotSettings::integral},  {"colour", &SlotSettings::colour},
    {"filled", &SlotSettings::fill}, {"dashed", &SlotSettings::dashed}, {"avg", &SlotSettings::average}};

// Pages, slots and list lines are counted from 1. A number that is not one of them is refused, not passed over.
int NextIndex(Tokens& words, std::string_view what, int count) {
  const int number = RequireTypedInteger(words.Next(), what);
  if (number < 1 || number > count) throw Error{Sprintf("There is no %s %d: there are %d.", what, number, count)};
  return number - 1;
}

// "true" or "false", as written.
bool NextSwitch(Tokens& words) {
  const std::string_view word = words.Rest();
  if (word != "true" && word != "false") throw Error{Sprintf("\"%s\" is neither true nor false.", word)};
  return word == "true";
}

// Each returns why the line was passed over, or nothing when it took effect.
std::string SetSlot(PropertyPage& page, Tokens& words) {
  const int index = NextIndex(words, "prop", static_cast<int>(page.settings.slots.size()));
  SlotSettings& slot = page.settings.slots[index];
  const std::string attribute = ToLower(words.Next());
  for (const auto& [name, value] : kSlotSwitches) {
    if (name == attribute) {
      slot.*value = NextSwitch(words);
      return {};
    }
  }
  const ListRow* list = std::ranges::find(kSlotLists, attribute, &ListRow::name);
  if (list == std::end(kSlotLists)) return Sprintf("a curve has no setting \"%s\"", attribute);
  const int line = NextIndex(words, list->name, static_cast<int>(std::ssize(ListsOf(page.item).*list->lines)));
  if (page.Kind().SingleSelection()) (slot.*list->selection).clear();
  (slot.*list->selection).insert(line);
  return {};
}

std::string Set(PropertyBook& book, int pageIndex, Tokens& words) {
  PropertyPage& page = book.pages[pageIndex];
  const std::string setting = ToLower(words.Next());
  if (setting == "prop") return SetSlot(page, words);

  const std::span<const PlotUnit> units = UnitsOf(page.Kind().unitKind);
  const std::string unitWords = Sprintf("%s %s", setting, words.Rest());
  const auto unit = std::ranges::find(units, unitWords, &PlotUnit::scriptWords);
  if (unit != units.end()) {
    SetUnit(page.settings, page.Kind(), static_cast<int>(unit - units.begin()));
    return {};
  }
  for (const TextRow& row : Texts(page.settings)) {
    if (row.name != setting) continue;
    row.text = ToUtf8(words.Rest());
    return {};
  }
  for (const auto& [name, axis] : kRanges) {
    if (name != setting) continue;
    if (words.Rest() == "fit") {
      book.Fit(pageIndex, axis);
      return {};
    }
    const double least = RequireTypedNumber(words.Next(), name), most = RequireTypedNumber(words.Next(), name);
    if (!words.AtEnd()) throw Error{Sprintf("%s takes two numbers, not \"%s\" besides.", name, words.Rest())};
    page.SetShownRange(axis, Interval{least, most});
    return {};
  }
  const bool isUnitName = std::ranges::any_of(kUnitNames, [&](std::string_view name) { return name == setting; });
  if (isUnitName) return Sprintf("page %d has no unit \"%s\"", pageIndex + 1, unitWords);
  return Sprintf("page %d has no setting \"%s\"", pageIndex + 1, setting);
}

std::string Show(PropertyPage& page, int pageIndex, Tokens& words) {
  const std::string setting = ToLower(words.Next());
  if (setting == "prop") {
    page.ShowSlot(NextIndex(words, "prop", static_cast<int>(page.settings.slots.size())));
    return {};
  }
  for (const TextRow& row : Texts(page.settings)) {
    if (row.name != setting) continue;
    row.shown = NextSwitch(words);
    return {};
  }
  for (const SwitchRow& row : Switches(page.settings)) {
    if (row.name != setting) continue;
    row.value = NextSwitch(words);
    return {};
  }
  return Sprintf("page %d has no switch \"%s\"", pageIndex + 1, setting);
}

void SavePicture(const PropertyScriptContext& context, Tokens& words) {
  const std::string kind = ToLower(words.Next());
  const auto path = [&](std::string_view defaultName) {
    return Path{words.AtEnd() || words.Rest() == kDefaultNameMarker ? defaultName : words.Rest()};
  };
  if (kind == "jpeg") {
    context.saveJpeg(path("prop1.jpg"));
  } else if (kind == "eps") {
    const std::string font{context.preferences.GetPrintFont().code};
    context.writeFile(path("prop1.eps"), WritePlots(context.book.BuildSheet().plots, PlotFileFormat::PostScript, font));
  } else {
    // A batch run would otherwise end as if the file had been written.
    throw Error{Sprintf("\"prop save\" writes jpeg or eps, not \"%s\".", kind)};
  }
}

void WriteData(const PropertyScriptContext& context, Tokens& words) {
  const PropertyBook& book = context.book;
  const int index = NextIndex(words, "property page", static_cast<int>(book.pages.size()));
  const PropertyItem& item = book.pages[index].item;
  const PropertySaver& saver = SaverOf(item.type);
  context.writeFile(words.AtEnd() ? saver.defaultName : words.Rest(), saver.write(item.record));
}

std::string SlotLines(const SlotSettings& slot, int pageNumber, int slotNumber) {
  std::string text;
  for (const ListRow& list : kSlotLists) {
    for (const int line : slot.*list.selection) {
      text += Sprintf("prop set %d prop %d %s %d\n", pageNumber, slotNumber, list.name, line + 1);
    }
  }
  for (const auto& [name, value] : kSlotSwitches) {
    if (slot.*value) text += Sprintf("prop set %d prop %d %s true\n", pageNumber, slotNumber, name);
  }
  return slot.visible ? text + Sprintf("prop show %d prop %d\n", pageNumber, slotNumber) : text;
}

// The names that "prop set" or "prop show" take after the page's number.
bool NamesSetting(PropertyPage& page, std::string_view command, std::string_view word) {
  const std::string name = ToLower(word);
  if (name == "prop") return true;
  for (const TextRow& row : Texts(page.settings)) {
    if (row.name == name) return true;
  }
  if (command == "show") {
    const std::vector<SwitchRow> switches = Switches(page.settings);
    return std::ranges::any_of(switches, [&](const SwitchRow& row) { return row.name == name; });
  }
  const auto isUnit = [&](const PlotUnit& unit) { return Tokens{unit.scriptWords}.Next() == name; };
  return std::ranges::any_of(kRanges, [&](const auto& range) { return range.first == name; }) ||
         std::ranges::any_of(UnitsOf(page.Kind().unitKind), isUnit);
}

// The page's number may be left out for the first page. A first word that is no setting but begins as a number does
// ("4x", "1e999"), or that a setting follows ("nan yrange"), is a page's number that does not read: the line fails
// rather than pass it over as a setting that the page does not have.
int NextPage(PropertyBook& book, std::string_view command, Tokens& words) {
  const int count = static_cast<int>(book.pages.size());
  const std::string_view first = words.Peek();
  if (ReadTypedInteger(first)) return NextIndex(words, "property page", count);
  PropertyPage& page = book.pages[0];
  if (NamesSetting(page, command, first)) return 0;
  const bool numberLike = !first.empty() && (std::isdigit(static_cast<unsigned char>(first[0])) ||
                                              first[0] == '+' || first[0] == '-' || first[0] == '.');
  Tokens rest = words;
  rest.Skip();
  if (numberLike || ReadTypedNumber(first) || (!rest.AtEnd() && NamesSetting(page, command, rest.Peek())))
    return NextIndex(words, "property page", count);
  return 0;
}

}  // namespace

std::string RunPropertyLine(const PropertyScriptContext& context, std::string_view line) {
  PropertyBook& book = context.book;
  Tokens words{line};
  const std::string command = ToLower(words.Next());
  if (book.pages.empty()) {
    // A batch run would otherwise end as if the file had been written.
    if (command == "save" || command == "write")
      throw Error{Sprintf("\"prop %s\" has nothing to write: none of the files opened has given a plot.", command)};
    // The script runs again on every file that opens, so that the plot may come later.
    return {};
  }
  if (command == "set" || command == "show") {
    const int page = NextPage(book, command, words);
    return command == "set" ? Set(book, page, words) : Show(book.pages[page], page, words);
  }
  if (command == "save") {
    SavePicture(context, words);
  } else if (command == "write") {
    WriteData(context, words);
  } else if (command == "merge") {
    // The first word names a page, but any page would do the same.
    const int count = static_cast<int>(book.pages.size());
    const int source = NextIndex(words.Skip(), "property page", count);
    MergeProperties(book, source, NextIndex(words, "property page", count));
  } else {
    return Sprintf("\"prop\" takes set, show, save, write or merge, not \"%s\"", command);
  }
  return {};
}

std::string SaveScript(const PropertyBook& book, int pageIndex) {
  const PropertyKind& kind = book.pages.at(pageIndex).Kind();
  PageSettings settings = book.EffectiveSettings(pageIndex);
  const int number = pageIndex + 1;
  const auto set = [&](const std::string& words) { return Sprintf("prop set %d %s\n", number, words); };
  const auto show = [&](std::string_view name, bool on) {
    return Sprintf("prop show %d %s %s\n", number, name, on ? "true" : "false");
  };

  const std::string unit{UnitsOf(kind.unitKind)[settings.unitIndex].scriptWords};
  std::string text = unit.empty() ? "" : set(unit);
  for (const TextRow& row : Texts(settings))
    text += set(Sprintf("%s %s", row.name, row.text)) + show(row.name, row.shown);
  const PropertySheet sheet = book.BuildSheet();
  for (const auto& [name, axis] : kRanges) {
    const Interval range = book.RangeInView(sheet, pageIndex, axis).value_or(Interval{});
    text += set(Sprintf("%s %s %s", name, FormatRangeValue(range.min), FormatRangeValue(range.max)));
  }
  for (const SwitchRow& row : Switches(settings)) {
    if (!row.needsEnergyAxis || kind.HasEnergyAxis()) text += show(row.name, row.value);
  }
  for (int slot = 0; slot < std::ssize(settings.slots); ++slot)
    text += SlotLines(settings.slots[slot], number, slot + 1);
  return text;
}

}  // namespace osprey
