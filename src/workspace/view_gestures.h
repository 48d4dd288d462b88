// What the mouse does in one view: turning, moving and zooming, dragging atoms, and spinning.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "document/osprey_molecule.h"
#include "scene/picking.h"
#include "workspace/workspace.h"

namespace osprey {

struct MouseState {
  enum class Button { Left, Middle };

  Pixel place;
  ViewSize size;  // of the view
  std::chrono::milliseconds time{};
  Button button = Button::Left;
  bool shift = false;
  bool control = false;
};

class ViewGestures {
 public:
  ViewGestures(Workspace& workspace, ViewId view) : workspace_{workspace}, view_{view} {}

  void Press(const MouseState& mouse);
  void Move(const MouseState& mouse);
  // True when press and release were a click of the left button, without a drag.
  bool Release(const MouseState& mouse);
  void Cancel() { drag_.reset(); }
  // The atom that the drag which the latest Release ended moved, once.
  std::optional<AtomRef> TakeMovedAtom() { return std::exchange(movedAtom_, std::nullopt); }
  void Wheel(double notches);

  // One tick of the spin timer. False when there was nothing for this view to turn.
  bool Spin();

 private:
  enum class Action { Rotate, Pan, Zoom, MoveAtom, MoveRecord };

  struct Drag {
    Action action;
    MouseState last;
    int record = 0;  // with `atom`: what is being moved
    AtomId atom = AtomId::None;
    bool moved = false;
  };

  void MoveObject(OspreyMolecule& document, const MouseState& mouse);
  void Turned(OspreyMolecule& document);

  Workspace& workspace_;
  ViewId view_;
  std::optional<Drag> drag_;
  std::optional<AtomRef> movedAtom_;
};

}  // namespace osprey
