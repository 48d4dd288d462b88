#include "gui/app/tool_windows.h"

#include <utility>

#include "base/guard.h"
#include "document/osprey_molecule.h"

namespace osprey {
namespace {

Command SlotOf(const ToolWindowSpec& spec) { return spec.slot == Command::None ? spec.command : spec.slot; }

std::string TitleOf(const ToolWindowSpec& spec, const molData& record) {
  return spec.title.empty() || spec.title.ends_with(": ") ? spec.title + record.source.title : spec.title;
}

}  // namespace

ToolWindows::ToolWindows(AppContext& app)
    : app_{app}, subscription_{app.workspace().Subscribe([this](Notice notice, OspreyMolecule* document) {
        OnNotice(notice, document);
      })} {}

void ToolWindows::Add(ToolWindowSpec spec) { specs_[spec.command] = std::move(spec); }

const ToolWindowSpec* ToolWindows::FindSpec(Command command) const {
  const auto found = specs_.find(command);
  return found == specs_.end() ? nullptr : &found->second;
}

std::vector<Command> ToolWindows::Registered() const {
  std::vector<Command> commands;
  for (const auto& [command, spec] : specs_) commands.push_back(command);
  return commands;
}

bool ToolWindows::CanOpen(Command command, const OspreyMolecule& document) const {
  const ToolWindowSpec* spec = FindSpec(command);
  return spec && (!spec->when || spec->when(document.Current()));
}

ToolWindow* ToolWindows::Open(Command command, OspreyMolecule& document) {
  return CanOpen(command, document) ? Open(*FindSpec(command), document) : nullptr;
}

ToolWindow* ToolWindows::Open(const ToolWindowSpec& spec, OspreyMolecule& document) {
  Destroy([&](const Slot& slot) {
    const bool replaced = spec.reopen == Reopen::Rebuild || slot.command != spec.command;
    return !slot.window || (slot.document == &document && slot.slot == SlotOf(spec) && replaced);
  });
  ToolWindow* window = Find(SlotOf(spec), spec.onePerProgram ? nullptr : &document);
  if (window && spec.onePerProgram) Adopt(&document);
  if (!window) {
    window = spec.make(ToolContext{app_, document, TitleOf(spec, document.Current())});
    slots_.push_back({SlotOf(spec), spec.command, &document, window, spec.staysOnSwitch, false, spec.onePerProgram});
  }
  Present(*window);
  return window;
}

void ToolWindows::Present(ToolWindow& window) {
  window.OnOpen();
  app_.IsBatchRun() ? window.form.Load() : window.Present();
}

void ToolWindows::Run(Command command, OspreyMolecule& document) {
  const ToolWindowSpec& spec = specs_.at(command);
  ToolWindow* window = Find(SlotOf(spec), spec.onePerProgram ? nullptr : &document);
  if (spec.reopen == Reopen::Toggle && window && window->IsShown()) {
    window->Hide();
  } else {
    Open(command, document);
  }
}

ToolWindow* ToolWindows::Find(Command slot, const OspreyMolecule* document) const {
  for (auto each = slots_.rbegin(); each != slots_.rend(); ++each) {
    if (each->window && each->slot == slot && (!document || each->document == document)) return each->window;
  }
  return nullptr;
}

void ToolWindows::Destroy(const std::function<bool(const Slot&)>& doomed) {
  const std::vector<Slot> before = slots_;
  std::erase_if(slots_, doomed);
  for (const Slot& slot : before) {
    if (!slot.window || !doomed(slot)) continue;
    slot.window->Hide();
    slot.window->Destroy();
  }
}

void ToolWindows::DestroyAll() {
  Destroy([](const Slot&) { return true; });
}

// An action may open or replace other windows, so all are chosen before the first one runs.
void ToolWindows::ForEach(const OspreyMolecule* document, const std::function<bool(Slot&)>& choose,
                          const std::function<void(ToolWindow&)>& action) {
  std::vector<wxWeakRef<ToolWindow>> chosen;
  for (Slot& slot : slots_) {
    if (slot.window && (slot.document == document || slot.onePerProgram) && choose(slot)) chosen.push_back(slot.window);
  }
  for (const wxWeakRef<ToolWindow>& window : chosen) {
    if (window) Guarded([&] { action(*window); });
  }
}

void ToolWindows::OnNotice(Notice notice, OspreyMolecule* document) {
  switch (notice) {
    case Notice::Redraw: break;
    case Notice::Closing:
      // A window of the whole program outlives the structure it was built on, with its settings.
      Destroy([&](const Slot& slot) { return slot.document == document && !slot.onePerProgram; });
      // ...but does not keep that structure in memory.
      for (Slot& slot : slots_) {
        if (!slot.window || !slot.onePerProgram || slot.document != document) continue;
        slot.orphaned = true;
        slot.document = nullptr;
        slot.window->Release();
      }
      break;
    case Notice::Leaving:
      // A window of the whole program that hides on a switch stays hidden until its command shows it again.
      ForEach(
          document,
          [](Slot& slot) {
            const bool hide = slot.window->IsShown() && !slot.staysOnSwitch;
            slot.hiddenBySwitch = hide && !slot.onePerProgram;
            return hide;
          },
          [](ToolWindow& window) { window.Hide(); });
      break;
    case Notice::Switched:
      Adopt(document);
      ForEach(
          document, [](Slot& slot) { return std::exchange(slot.hiddenBySwitch, false); },
          [this](ToolWindow& window) { Present(window); });
      break;
    default:
      ForEach(
          document, [](Slot& slot) { return slot.window->IsShown(); },
          [notice](ToolWindow& window) { window.OnNotice(notice); });
  }
}

void ToolWindows::Adopt(OspreyMolecule* document) {
  for (Slot& slot : slots_) {
    if (!slot.window || !slot.orphaned) continue;
    if (!document) {
      // With no structure left there is nothing to show; its command shows it again on the next one.
      slot.window->Hide();
      continue;
    }
    slot.orphaned = false;
    slot.document = document;
    slot.window->Rebind(*document);
  }
}

}  // namespace osprey
