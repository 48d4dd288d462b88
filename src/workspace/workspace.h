// The open structures, which of them each of the two views shows, and the modes that hold for all of them.
// Whoever changes a structure says so with Notify; windows learn of it by subscribing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/mol_data.h"
#include "preferences/preference_set.h"
#include "property/property_book.h"
#include "scene/scene_options.h"
#include "workspace/command.h"
#include "workspace/pick_mode.h"

namespace osprey {

class OspreyMolecule;

enum class ViewId { Main, Second };

enum class Notice {
  Redraw,         // only looks or modes differ
  Changed,        // the document's atoms, bonds, cell, picks or records differ
  StepChanged,    // it shows another step, or another frame of a vibration
  PropertyAdded,  // show its plots; the items in its records' `properties` have become pages
  PlotsWaiting,   // show its module dialog, from which its plots are shown
  Leaving,        // the current view is about to show something else
  Switched,       // it is now the current one; null when nothing is shown
  Closing,        // it is about to go: drop every reference to it
};

struct WorkspaceModes {
  DrawStyle displayStyle = DrawStyle::BallStick;  // given to new structures
  Command selectionAction = Command::SelectionHide;
  PickMode pickMode = PickMode::None;
  bool linkMovement = false;
  bool spinMomentum = false;
  bool saveSpinPictures = false;
  bool secondWindowShown = false;
  bool atomBuilding = false;  // a double click in the view goes to the shown structure's atom builder
};

class Workspace {
 public:
  explicit Workspace(PreferenceSet& preferences);
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  PreferenceSet& preferences() const { return preferences_; }

  // The open structures, in the order of opening.
  int Count() const { return static_cast<int>(open_.size()); }
  OspreyMolecule* Get(int position) const;  // null out of range
  std::optional<int> IndexOf(const OspreyMolecule* document) const;
  const std::string& MenuLabel(int position) const { return open_.at(position).label; }
  // For a window, which the toolkit destroys some time after its document was closed.
  std::shared_ptr<OspreyMolecule> KeepAlive(const OspreyMolecule& document) const;

  // The one way to register a structure. It gets the display style for new structures.
  enum class Show { No, Yes };
  OspreyMolecule& Add(std::unique_ptr<OspreyMolecule> document, std::string label, Show show = Show::Yes);
  // Closes `document` and puts `replacement` in its place, in the list and in the views.
  OspreyMolecule& Replace(OspreyMolecule& document, std::unique_ptr<OspreyMolecule> replacement);
  // Its entry in the Molecule menu, after it was saved under another name.
  void Relabel(const OspreyMolecule& document, std::string label);
  // A view that showed it shows its successor; the first structure succeeds the last.
  void CloseStructure(OspreyMolecule& document);
  // Shows it in the current view; nothing for a position out of range.
  OspreyMolecule* SelectStructure(int position);

  // Commands act on the structure in the current view. These are null when it shows none.
  OspreyMolecule* Current() const { return ShownIn(currentView_); }
  molData* CurrentRecord() const;
  OspreyMolecule* ShownIn(ViewId view) const { return StateOf(view).document; }
  ViewId currentView() const { return currentView_; }
  void SetCurrentView(ViewId view);
  void OpenSecondView();  // on the current structure; it becomes the current view
  void CloseSecondView();

  Colour& Background(ViewId view) { return StateOf(view).background; }
  // `scene` with that view's background.
  SceneOptions SceneOf(ViewId view) const;

  using Listener = std::function<void(Notice, OspreyMolecule*)>;
  // The listener is called for as long as the subscription is kept.
  using Subscription = std::shared_ptr<Listener>;
  [[nodiscard]] Subscription Subscribe(Listener listener);
  void Notify(Notice notice, OspreyMolecule* document = nullptr);

  WorkspaceModes modes;
  SceneOptions scene;
  PropertyBook propertyBook;  // the plots of all structures; see property_pages.h

 private:
  struct OpenStructure {
    std::shared_ptr<OspreyMolecule> document;
    std::string label;
  };
  struct ViewSlot {
    OspreyMolecule* document = nullptr;
    Colour background;
  };

  ViewSlot& StateOf(ViewId view) { return views_[static_cast<int>(view)]; }
  const ViewSlot& StateOf(ViewId view) const { return views_[static_cast<int>(view)]; }
  void ReplaceInViews(const OspreyMolecule& document, OspreyMolecule* successor);

  PreferenceSet& preferences_;
  std::vector<OpenStructure> open_;
  std::array<ViewSlot, 2> views_;
  ViewId currentView_ = ViewId::Main;
  std::vector<std::weak_ptr<Listener>> listeners_;
};

}  // namespace osprey
