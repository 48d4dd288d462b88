// A page's construction, its curve tabs and its commands.
#include "gui/property/property_dial.h"

#include "base/text.h"
#include "property/merge.h"
#include "property/property_savers.h"
#include "property/property_script.h"
#include "workspace/property_pages.h"

namespace osprey {
namespace {

std::string ColourName(std::size_t slot) {
  return slot < kSlotColours.size() ? std::string{kSlotColours[slot].name} : "-";
}

}  // namespace

PropDial::PropDial(Property& frame, wxWindow* panel, int index) : frame_{frame}, index_{index}, form_{panel} {
  lists_ = ListsOf(page().item);
  AddSettingsTab(form_.Page("Settings"));
  wxNotebook& tabs = *form_.notebook();
  form_.Load();  // the captions count towards the width
  tabs.GetPage(0)->InvalidateBestSize();
  tabs.SetMinSize({tabs.GetBestSize().x, -1});  // further tabs scroll, and leave room for the plots
  AddMissingCurveTabs();
  FillCurveTab(0);
  tabs.ChangeSelection(1);
  tabs.SetName("Tabs");
  tabs.Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
            [this](wxBookCtrlEvent& event) { form_.Handler([&] { FillCurveTab(event.GetSelection() - 1); })(event); });
  form_.OnLoad([this] {
    // What is typed must be read in the unit that is shown, which may be the first page's.
    SetUnit(settings(), page().Kind(), frame_.book().EffectiveSettings(index_).unitIndex);
    lists_ = ListsOf(page().item);
    AddMissingCurveTabs();
    for (std::size_t tab = 1; tab <= emptyTabs_.size(); ++tab)
      form_.notebook()->GetPage(tab)->Enable(HasOwnSelection());
  });
  form_.OnAnyChange([this] { frame_.RedrawPages(); });
  form_.Load();
}

Control<wxButton> PropDial::AddCommand(Form area, const std::string& label, Action action) {
  return area.Button(label, [this, action = std::move(action)] {
    action();
    frame_.RedrawPages();
  });
}

void PropDial::AddMissingCurveTabs() {
  for (std::size_t slot = 2 * emptyTabs_.size(); slot < settings().slots.size(); slot += 2) {
    emptyTabs_.emplace_back(
        form_.Page(Sprintf("%d-%d/%s-%s", slot + 1, slot + 2, ColourName(slot), ColourName(slot + 1))));
  }
}

void PropDial::FillCurveTab(int tab) {
  if (tab < 0 || !emptyTabs_[tab]) return;
  Form row = std::exchange(emptyTabs_[tab], std::nullopt)->Row();
  AddSlot(row.Column(), 2 * tab);
  row.Separator();
  AddSlot(row.Column(), 2 * tab + 1);
  row.window()->Layout();
}

void PropDial::AddSlot(Form column, int slot) {
  const PropertyKind& kind = page().Kind();
  const ColumnCaptions& captions = frame_.book().captions;
  Form lists = column.Row();
  if (kind.builder == CurveBuilder::KspaceCohpBands) {
    AddList(lists, slot, "Orbital A:", &SlotSettings::classes, &SelectionLists::classes, 8);
    AddList(lists, slot, "Band:", &SlotSettings::bands, &SelectionLists::bands, 0);
    AddList(lists, slot, "Orbital B:", &SlotSettings::rows, &SelectionLists::rows, 8);
    AddList(lists, slot, "Spin:", &SlotSettings::spins, &SelectionLists::spins, 0);
  } else {
    AddList(lists, slot, captions.classes, &SlotSettings::classes, &SelectionLists::classes, 10);
    if (!lists_.spins.empty()) AddList(lists, slot, captions.spins, &SlotSettings::spins, &SelectionLists::spins, 0);
    if (!lists_.rows.empty()) AddList(lists, slot, captions.rows, &SlotSettings::rows, &SelectionLists::rows, 10);
  }
  AddSlotSwitches(column, slot);

  column
      .Output({},
              [this, slot]() -> std::string {
                const std::string& reading = frame_.sheet().readOuts.at(index_).at(slot);
                return !reading.empty() || page().Kind().IsBands() ? reading : "Value (Integral) at Treshold:";
              })
      .Named(Sprintf("Value %d", slot + 1));

  Form last = column.Row();
  wxButton* show = AddCommand(last, "Show",
                              [this, slot] {
                                bool& visible = settings().slots[slot].visible;
                                visible ? void(visible = false) : page().ShowSlot(slot);
                              })
                       .Width(20)
                       .Named(Sprintf("Show %d", slot + 1));
  form_.OnLoad([this, show, slot] { show->SetLabel(settings().slots[slot].visible ? "Hide" : "Show"); });
  // A dashed line is for print without colour. Fat bands use the box for their weights instead.
  last.Check(ColourName(slot), Setting(slot, &SlotSettings::colour))
      .EnabledIf([this, slot, plotClass = kind.plotClass] {
        const SlotSettings& chosen = settings().slots[slot];
        if (plotClass == PlotClass::Bands) return settings().markAtom;
        return slot < std::ssize(kSlotColours) && (plotClass == PlotClass::FatBands || chosen.colour || !chosen.dashed);
      });
}

// A width of 0 makes a narrow list that does not grow with the window.
void PropDial::AddList(Form row, int slot, const std::string& caption, Selection SlotSettings::*selection,
                       std::vector<std::string> SelectionLists::*lines, int width) {
  constexpr int kRows = 5;
  Form column = row.Column();
  column.Label(caption);
  const Entries entries{[this, lines] { return lists_.*lines; }};
  const auto chosen = [this, slot, selection]() -> Selection& { return settings().slots[slot].*selection; };
  const Binding<int> one{[=] { return chosen().empty() ? 0 : *chosen().begin(); },
                         [=](int line) { chosen() = {std::max(line, 0)}; }};
  const Binding<std::vector<int>> several{[=] { return std::vector<int>(chosen().begin(), chosen().end()); },
                                          [=](const std::vector<int>& now) {
                                            chosen() = {now.begin(), now.end()};
                                          }};
  const Control<wxListBox> list =
      page().Kind().SingleSelection() ? column.List(one, entries, kRows) : column.MultiList(several, entries, kRows);
  list.Named(Sprintf("%s %d", caption, slot + 1)).Width(std::max(width, 3)).OnEnter([this, slot] {
    activeSlot_ = slot;
  });
  if (width == 0) column.KeepSize();
}

void PropDial::AddSlotSwitches(Form column, int slot) {
  const PropertyKind& kind = page().Kind();
  const bool fat = kind.plotClass == PlotClass::FatBands;
  Form row = column.Row();
  const auto add = [&](const std::string& label, bool SlotSettings::*member, bool usable) {
    const auto box = row.Check(label, Setting(slot, member)).Named(Sprintf("%s %d", label, slot + 1));
    return usable ? box : box.Disabled();
  };
  add("Fill", &SlotSettings::fill, !kind.IsBands());
  add("Flip", &SlotSettings::flip, kind.IsEnergyCurve());
  add("Integral", &SlotSettings::integral, !kind.IsBands());
  const auto dashed = add(fat ? "no weight" : "Dashed", &SlotSettings::dashed, fat);
  if (!kind.IsBands())
    dashed.EnabledIf([this, slot] { return settings().slots[slot].dashed || !settings().slots[slot].colour; });
  add("Averg.", &SlotSettings::average, kind.IsEnergyCurve());
}

void PropDial::SaveProperty() const {
  const PropertySaver& saver = SaverOf(page().item.type);
  const auto path = AskFileToSave(&frame_, {.title = std::string{saver.dialogTitle}, .suggestion = saver.defaultName});
  if (path) osprey::SaveProperty(page().item, *path);
}

void PropDial::SaveScript() const {
  const auto path = AskFileToSave(&frame_, {.title = "Save Script", .suggestion = "script"});
  if (path) WriteFileSafely(*path, osprey::SaveScript(frame_.book(), index_));
}

void PropDial::MergeProperties() const {
  PropertyBook& book = frame_.book();
  std::vector<int> candidates = MergeCandidates(book);
  MergeOptions options = DefaultMergeOptions(book);
  int choice = 0;
  bool selectionOnly = false;
  const bool allButFirst = page().item.type == PropertyType::Doscar;

  FormDialog dialog{&frame_, "Merge Properties"};
  dialog.form.Label(allButFirst ? "Merge all but first!" : "Please Choose Target Prop:");
  if (!allButFirst) {
    std::vector<std::string> titles;
    for (const int candidate : candidates) titles.push_back(book.pages[candidate].TabText());
    dialog.form.Choice({}, choice, titles).Named("Target");
    dialog.form.Check("Use Selection Only", selectionOnly).Disabled();
  }
  dialog.form.Check("Relative to E_Fermi", options.relativeToFermi).EnabledIf([=] { return !allButFirst; });
  dialog.form.Check("Make New Tab", options.makeNewTab).EnabledIf([=] { return !allButFirst; });
  if (!dialog.Run("Merge")) return;
  options.target = candidates.at(choice);
  MergeSelectedPage(book, options, frame_.workspace().preferences());
}

void PropDial::SyncWithDisplay() const {
  const std::vector<std::pair<int, int>> pairs = PickedAtomPairs(frame_.workspace());
  if (!pairs.empty()) page().SelectInteractions(activeSlot_, pairs);
}

}  // namespace osprey
