#include "property/property_script.h"

#include <algorithm>

#include "base/error.h"
#include "base/numbers.h"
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

// Pages, slots and list lines are counted from 1.
int NextIndex(Tokens& words) { return std::max(TextToLong(words.Next()), 0) - 1; }

bool HasSlot(const PropertyPage& page, int slot) { return slot >= 0 && slot < std::ssize(page.settings.slots); }

void SetSlot(PropertyPage& page, Tokens& words) {
  const int index = NextIndex(words);
  if (!HasSlot(page, index)) return;
  SlotSettings& slot = page.settings.slots[index];
  const std::string attribute = ToLower(words.Next());
  for (const auto& [name, value] : kSlotSwitches) {
    if (name == attribute) slot.*value = words.Rest() == "true";
  }
  const ListRow* list = std::ranges::find(kSlotLists, attribute, &ListRow::name);
  if (list == std::end(kSlotLists)) return;
  const int line = NextIndex(words);
  if (line < 0 || line >= std::ssize(ListsOf(page.item).*list->lines)) return;
  if (page.Kind().SingleSelection()) (slot.*list->selection).clear();
  (slot.*list->selection).insert(line);
}

void Set(PropertyBook& book, int pageIndex, Tokens& words) {
  PropertyPage& page = book.pages[pageIndex];
  const std::string setting = ToLower(words.Next());
  if (setting == "prop") return SetSlot(page, words);

  const std::span<const PlotUnit> units = UnitsOf(page.Kind().unitKind);
  const auto unit = std::ranges::find(units, Sprintf("%s %s", setting, words.Rest()), &PlotUnit::scriptWords);
  if (unit != units.end()) SetUnit(page.settings, page.Kind(), static_cast<int>(unit - units.begin()));

  for (const TextRow& row : Texts(page.settings)) {
    if (row.name == setting) row.text = ToUtf8(words.Rest());
  }
  for (const auto& [name, axis] : kRanges) {
    if (name != setting) continue;
    if (words.Rest() == "fit") return book.Fit(pageIndex, axis);
    page.SetShownRange(axis, Interval{TextToDouble(words.Next()), TextToDouble(words.Next())});
  }
}

void Show(PropertyPage& page, Tokens& words) {
  const std::string setting = ToLower(words.Next());
  if (setting == "prop") {
    if (const int slot = NextIndex(words); HasSlot(page, slot)) page.ShowSlot(slot);
    return;
  }
  const bool on = words.Rest() == "true";
  for (const TextRow& row : Texts(page.settings)) {
    if (row.name == setting) row.shown = on;
  }
  for (const SwitchRow& row : Switches(page.settings)) {
    if (row.name == setting) row.value = on;
  }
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
  const int index = NextIndex(words);
  if (!book.HasPage(index)) throw Error{Sprintf("There is no property page %d to write.", index + 1)};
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

}  // namespace

void RunPropertyLine(const PropertyScriptContext& context, std::string_view line) {
  PropertyBook& book = context.book;
  Tokens words{line};
  const std::string command = ToLower(words.Next());
  if (book.pages.empty()) {
    // A batch run would otherwise end as if the file had been written.
    if (command == "save" || command == "write")
      throw Error{Sprintf("\"prop %s\" has nothing to write: none of the files opened has given a plot.", command)};
    return;
  }
  if (command == "set" || command == "show") {
    const int page = TextToLong(words.Peek()) > 0 ? NextIndex(words) : 0;
    if (book.HasPage(page)) command == "set" ? Set(book, page, words) : Show(book.pages[page], words);
  } else if (command == "save") {
    SavePicture(context, words);
  } else if (command == "write") {
    WriteData(context, words);
  } else if (command == "merge") {
    const int source = NextIndex(words.Skip());  // the first word names a page, but any page would do the same
    MergeProperties(book, source, NextIndex(words));
  }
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
