#include "workspace/view_gestures.h"

#include <cmath>
#include <utility>

#include "geometry/measure.h"
#include "scene/scene_builder.h"

namespace osprey {
namespace {

constexpr double kClickSlack = 3;  // pixels that a hand may slip during a click
constexpr double kZoomPerNotch = 1.1;
constexpr double kPixelsPerNotch = 20;
constexpr std::chrono::milliseconds kStillMoving{80};

}  // namespace

void ViewGestures::Press(const MouseState& mouse) {
  drag_.reset();
  OspreyMolecule* document = workspace_.ShownIn(view_);
  if (!document) return;
  document->spinning = false;

  if (mouse.button == MouseState::Button::Middle) {
    if (workspace_.preferences().mouse_button == 3) drag_ = {Action::Zoom, mouse};
    return;
  }
  drag_ = {mouse.control ? Action::Zoom : mouse.shift ? Action::Pan : Action::Rotate, mouse};
  if (drag_->action != Action::Rotate || !(document->moveMode || document->coordSystemMoving)) return;
  const std::optional<Hit> hit = PickAt(*document, workspace_.preferences(), mouse.size, mouse.place);
  if (!hit || hit->target.kind != PickTarget::Kind::Atom) return;
  drag_ = {document->coordSystemMoving ? Action::MoveRecord : Action::MoveAtom, mouse, hit->record,
           document->records[hit->record].atoms[hit->target.index].id};
}

void ViewGestures::Move(const MouseState& mouse) {
  OspreyMolecule* document = workspace_.ShownIn(view_);
  if (!drag_ || !document) return;
  const Pixel from = drag_->last.place;
  const double distance = std::hypot(mouse.place.x - from.x, mouse.place.y - from.y);
  if (distance <= (drag_->moved ? 0 : kClickSlack)) return;

  ViewState& view = document->Current().view;
  switch (drag_->action) {
    case Action::Rotate:
      RotateView(view, mouse.size, from, mouse.place);
      Turned(*document);
      break;
    case Action::Pan: PanView(view, from, mouse.place); break;
    case Action::Zoom: ZoomView(view, std::pow(kZoomPerNotch, (from.y - mouse.place.y) / kPixelsPerNotch)); break;
    default: MoveObject(*document, mouse);
  }
  const bool edited = drag_->action >= Action::MoveAtom;
  drag_->moved = true;
  drag_->last.place = mouse.place;
  drag_->last.time = mouse.time;
  workspace_.Notify(edited ? Notice::Changed : Notice::Redraw, document);
}

bool ViewGestures::Release(const MouseState& mouse) {
  const std::optional<Drag> drag = std::exchange(drag_, std::nullopt);
  OspreyMolecule* document = workspace_.ShownIn(view_);
  if (!drag || !document) return false;
  if (!drag->moved) return drag->last.button == MouseState::Button::Left;
  if (drag->action == Action::MoveAtom) movedAtom_ = AtomRef{drag->record, drag->atom};
  document->spinning =
      drag->action == Action::Rotate && workspace_.modes.spinMomentum && mouse.time - drag->last.time < kStillMoving;
  return false;
}

void ViewGestures::Wheel(double notches) {
  OspreyMolecule* document = workspace_.ShownIn(view_);
  if (!document) return;
  ZoomView(document->Current().view, std::pow(kZoomPerNotch, notches));
  workspace_.Notify(Notice::Redraw, document);
}

bool ViewGestures::Spin() {
  OspreyMolecule* document = workspace_.ShownIn(view_);
  if (!document || !document->spinning) return false;
  if (view_ == ViewId::Second && workspace_.modes.linkMovement) return false;
  SpinView(document->Current().view);
  Turned(*document);
  workspace_.Notify(Notice::Redraw, document);
  return true;
}

void ViewGestures::MoveObject(OspreyMolecule& document, const MouseState& mouse) {
  const AtomRef dragged{drag_->record, drag_->atom};
  if (!document.FindAtom(dragged)) return;
  molData& record = document.records[dragged.record];
  const Placement placement = PlacementOf(record.view);
  const Vector3 position = placement.Apply(ShownPosition(record, dragged.id));
  const Vector3 step =
      CameraOf(document, mouse.size).DragStep(position, drag_->last.place, mouse.place) * placement.rotation;
  if (drag_->action == Action::MoveRecord) {
    record.view.positionShift += step;
    return;
  }
  if (!drag_->moved) document.PushAtomUndo(dragged);
  document.FindAtom(dragged)->MutableExtras().displacement += step;
}

void ViewGestures::Turned(OspreyMolecule& document) {
  OspreyMolecule* other = workspace_.ShownIn(view_ == ViewId::Main ? ViewId::Second : ViewId::Main);
  if (!workspace_.modes.linkMovement || !other) return;
  other->Current().view.rotation = document.Current().view.rotation;
  other->Current().view.rotationIncrement = document.Current().view.rotationIncrement;
}

}  // namespace osprey
