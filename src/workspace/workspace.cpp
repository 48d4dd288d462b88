#include "workspace/workspace.h"

#include <algorithm>
#include <utility>

#include "document/osprey_molecule.h"
#include "workspace/property_pages.h"

namespace osprey {
namespace {

bool StoresItsOwnStyle(Format format) { return format == Format::Native || format == Format::NativeXml; }

}  // namespace

Workspace::Workspace(PreferenceSet& preferences)
    : modes{.displayStyle = static_cast<DrawStyle>(preferences.display_style),
            .spinMomentum = preferences.spinmomentum},
      preferences_{preferences} {
  for (ViewSlot& view : views_) view.background = preferences.backcolor;
}

OspreyMolecule* Workspace::Get(int position) const {
  return position >= 0 && position < Count() ? open_[position].document.get() : nullptr;
}

std::optional<int> Workspace::IndexOf(const OspreyMolecule* document) const {
  for (int position = 0; position < Count(); ++position) {
    if (Get(position) == document) return position;
  }
  return {};
}

std::shared_ptr<OspreyMolecule> Workspace::KeepAlive(const OspreyMolecule& document) const {
  return open_[IndexOf(&document).value()].document;
}

molData* Workspace::CurrentRecord() const { return Current() ? &Current()->Current() : nullptr; }

void Workspace::Relabel(const OspreyMolecule& document, std::string label) {
  if (const std::optional<int> position = IndexOf(&document)) open_[*position].label = std::move(label);
  Notify(Notice::Redraw);
}

OspreyMolecule& Workspace::Add(std::unique_ptr<OspreyMolecule> document, std::string label, Show show) {
  OspreyMolecule& added = *document;
  if (!StoresItsOwnStyle(added.Current().source.formatCode)) added.SetDisplayStyle(modes.displayStyle);
  open_.push_back({std::move(document), std::move(label)});
  TakePropertyPages(*this, added);
  if (show == Show::Yes) {
    SelectStructure(Count() - 1);
  } else {
    Notify(Notice::Redraw);
  }
  return added;
}

OspreyMolecule* Workspace::SelectStructure(int position) {
  OspreyMolecule* chosen = Get(position);
  if (OspreyMolecule* left = Current(); left && left != chosen) {
    left->spinning = false;
    Notify(Notice::Leaving, left);
  }
  StateOf(currentView_).document = chosen;
  Notify(Notice::Switched, chosen);
  return chosen;
}

void Workspace::ReplaceInViews(const OspreyMolecule& document, OspreyMolecule* successor) {
  for (ViewSlot& view : views_) {
    if (view.document == &document) view.document = successor;
  }
}

OspreyMolecule& Workspace::Replace(OspreyMolecule& document, std::unique_ptr<OspreyMolecule> replacement) {
  const std::shared_ptr<OspreyMolecule> old = KeepAlive(document);
  Notify(Notice::Closing, &document);
  OspreyMolecule& added = *replacement;
  open_[IndexOf(&document).value()].document = std::move(replacement);
  TakePropertyPages(*this, added);
  ReplaceInViews(document, &added);
  Notify(Notice::Switched, Current());
  return added;
}

void Workspace::CloseStructure(OspreyMolecule& document) {
  if (!IndexOf(&document)) return;
  const std::shared_ptr<OspreyMolecule> closed = KeepAlive(document);
  document.spinning = false;
  Notify(Notice::Closing, &document);
  const int position = IndexOf(&document).value();
  open_.erase(open_.begin() + position);
  ReplaceInViews(document, Get(position < Count() ? position : 0));
  Notify(Notice::Switched, Current());
}

void Workspace::SetCurrentView(ViewId view) {
  currentView_ = view;
  Notify(Notice::Switched, Current());
}

void Workspace::OpenSecondView() {
  StateOf(ViewId::Second).document = Current();
  modes.secondWindowShown = true;
  SetCurrentView(ViewId::Second);
}

void Workspace::CloseSecondView() {
  modes.secondWindowShown = false;
  // Commands would otherwise go on acting on a view that nobody sees.
  SetCurrentView(ViewId::Main);
}

SceneOptions Workspace::SceneOf(ViewId view) const {
  SceneOptions options = scene;
  options.background = StateOf(view).background;
  return options;
}

Workspace::Subscription Workspace::Subscribe(Listener listener) {
  std::erase_if(listeners_, [](const std::weak_ptr<Listener>& entry) { return entry.expired(); });
  auto subscription = std::make_shared<Listener>(std::move(listener));
  listeners_.push_back(subscription);
  return subscription;
}

void Workspace::Notify(Notice notice, OspreyMolecule* document) {
  if (notice == Notice::PropertyAdded) TakePropertyPages(*this, *document);
  if (notice == Notice::Closing) propertyBook.ClosePagesOf(document);
  // A listener may subscribe or unsubscribe others.
  for (const std::weak_ptr<Listener>& entry : std::vector{listeners_}) {
    if (const Subscription listener = entry.lock()) (*listener)(notice, document);
  }
}

}  // namespace osprey
