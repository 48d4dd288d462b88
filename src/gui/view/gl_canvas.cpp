#include "gui/view/gl_canvas.h"

#include <wx/dcclient.h>

#include <utility>

#include "base/error.h"
#include "base/guard.h"
#include "base/text.h"
#include "gui/app/tool_windows.h"
#include "gui/building/view_picks.h"
#include "gui/view/label_dialogs.h"
#include "gui/view/object_menus.h"
#include "gui/widgets/prompts.h"
#include "render/renderer.h"
#include "scene/scene_builder.h"
#include "volume/page_refresh.h"
#include "workspace/picks.h"

namespace osprey {
namespace {

constexpr int kSpinMilliseconds = 50;
constexpr int kLastMovieFrame = 100000;

wxGLAttributes BestVisual(bool plain) {
  const auto visual = [](int depthBits, int samples) {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(depthBits);
    if (samples > 0) attributes.SampleBuffers(1).Samplers(samples);
    attributes.EndList();
    return attributes;
  };
  constexpr int kDepthBits = 24;
  constexpr int kSmallDepthBits = 16;  // what any display offers
  constexpr int kSamplesPerPixel = 4;
  for (const wxGLAttributes& wanted : {visual(kDepthBits, kSamplesPerPixel), visual(kDepthBits, 0)}) {
    if (!plain && wxGLCanvas::IsDisplaySupported(wanted)) return wanted;
  }
  return visual(kSmallDepthBits, 0);
}

Pixel PlaceOf(const wxMouseEvent& event) { return {event.GetX() + 0.5, event.GetY() + 0.5}; }

}  // namespace

osGLCanvas::osGLCanvas(AppContext& app, wxWindow* parent, ViewId view, bool plainVisual)
    : wxGLCanvas{parent, BestVisual(plainVisual), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE},
      app_{app},
      view_{view},
      gestures_{app.workspace(), view},
      subscription_{
          app.workspace().Subscribe([this](Notice notice, OspreyMolecule* document) { OnNotice(notice, document); })} {
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnSpinTimer(); });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { gestures_.Cancel(); });
  for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                           wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_MOUSEWHEEL}) {
    Bind(type, [this](wxMouseEvent& event) { Guarded([&] { OnMouse(event); }); });
  }
}

ViewSize osGLCanvas::Size() const { return {std::max(GetClientSize().x, 1), std::max(GetClientSize().y, 1)}; }

void osGLCanvas::Refresh(bool eraseBackground, const wxRect* rect) {
  drawn_.reset();
  wxGLCanvas::Refresh(eraseBackground, rect);
}

// What the last frame shows under the pointer, without making its shapes again; they are made anew only where the
// frame is out of date.
std::optional<Hit> osGLCanvas::HitAt(const Pixel& place) const {
  if (!Shown()) return std::nullopt;
  if (drawn_ && drawnSize_ == Size()) return drawn_->Pick(place);
  return PickAt(*Shown(), app_.workspace().preferences(), Size(), place);
}

void osGLCanvas::OnPaint() {
  const wxPaintDC validates{this};
  if (!IsShownOnScreen() || !context_.IsOK() || !SetCurrent(context_)) return;
  const Workspace& workspace = app_.workspace();
  if (const bool picking = workspace.modes.pickMode != PickMode::None; picking != crossHair_) {
    crossHair_ = picking;
    SetCursor(picking ? wxCursor{wxCURSOR_CROSS} : wxNullCursor);
  }

  const SceneOptions options = workspace.SceneOf(view_);
  drawn_.reset();  // before the new shapes are made, so that only one set is held
  Scene scene = BuildEmptyScene(workspace.preferences(), options, Size());
  // A message box would have the view painted again, and fail again: the view itself shows the reason.
  const MessageHandler inView{[&](const std::string& text) { scene.texts.at(0).text = text; }};
  bool built = false;
  Guarded([&] {
    if (!Shown()) return;
    for (molData& record : Shown()->records) RefreshPages(record);
    scene = BuildScene(*Shown(), workspace.preferences(), options, Size());
    built = true;
  });
  DrawScene(scene, GetContentScaleFactor());
  SwapBuffers();
  if (built) {
    drawn_.emplace(std::move(scene));
    drawnSize_ = Size();
  }
}

void osGLCanvas::OnMouse(wxMouseEvent& event) {
  const MouseState mouse{
      PlaceOf(event),
      Size(),
      std::chrono::milliseconds{event.GetTimestamp()},
      event.GetButton() == wxMOUSE_BTN_MIDDLE ? MouseState::Button::Middle : MouseState::Button::Left,
      event.ShiftDown(),
      event.ControlDown()};
  if (event.GetButton() == wxMOUSE_BTN_RIGHT) {
    OnRightDown(mouse.place);
  } else if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    gestures_.Wheel(static_cast<double>(event.GetWheelRotation()) / std::max(event.GetWheelDelta(), 1));
  } else if (event.ButtonDown() || event.ButtonDClick()) {
    if (event.LeftDClick() && OnDoubleClick(mouse.place)) return;
    gestures_.Press(mouse);
    if (!HasCapture() && IsShownOnScreen()) CaptureMouse();
  } else if (event.ButtonUp()) {
    const bool clicked = gestures_.Release(mouse);
    EndDrag();
    if (const std::optional<AtomRef> moved = gestures_.TakeMovedAtom()) TellBuilderAtomMoved(*moved);
    SetSpinTimer();
    if (clicked) {
      OnClick(mouse.place);
    } else {
      clickedAtom_.reset();
    }
  } else if (event.Dragging()) {
    gestures_.Move(mouse);
  }
}

void osGLCanvas::EndDrag() {
  gestures_.Cancel();
  if (HasCapture()) ReleaseMouse();
}

void osGLCanvas::OnRightDown(const Pixel& place) {
  EndDrag();
  Workspace& workspace = app_.workspace();
  if (workspace.currentView() != view_) return workspace.SetCurrentView(view_);
  if (const std::optional<Hit> hit = HitAt(place)) return PopUpObjectMenu({workspace, *Shown(), *hit, this});
  app_.PopUpViewMenu(*this);
}

void osGLCanvas::OnClick(const Pixel& place) {
  Workspace& workspace = app_.workspace();
  OspreyMolecule& document = *Shown();
  clickedAtom_.reset();
  if (workspace.modes.pickMode == PickMode::Text) {
    AskTextLabel(this, document.Current(), place.x / Size().width, place.y / Size().height);
  } else if (const std::optional<Hit> hit = HitAt(place); hit && hit->target.kind == PickTarget::Kind::Atom) {
    const AtomRef atom{hit->record, document.records[hit->record].atoms[hit->target.index].id};
    OnAtomPick(document, atom);
    workspace.Notify(Notice::Changed, &document);
    if (workspace.modes.pickMode == PickMode::None) {
      clickedAtom_ = atom;
      return;
    }
    const PickSettings settings{workspace.modes.selectionAction, document.newFaceColour,
                                [this](const std::string& start) { return AskAtomLabel(this, start); },
                                [this](const Colour& start) {
                                  return AskColour(this, {kBondColourTitle, start});
                                }};
    Guarded([&] { OnAtomPicked(document, workspace.modes.pickMode, settings); });
  } else if (hit) {
    OnFacePick(document, *hit);
  }
  workspace.Notify(Notice::Changed, &document);
}

// While picks set off actions, two quick clicks are two picks. Otherwise the first click of the two picked or
// unpicked the atom, and is taken back: a double click only opens the properties.
bool osGLCanvas::OnDoubleClick(const Pixel& place) {
  const std::optional<AtomRef> clicked = std::exchange(clickedAtom_, std::nullopt);
  const std::optional<Hit> hit = HitAt(place);
  if (app_.workspace().modes.atomBuilding && GiveToAtomBuilder(hit, place)) return true;
  if (!hit || app_.workspace().modes.pickMode != PickMode::None) return false;
  EndDrag();
  OspreyMolecule& document = *Shown();
  if (clicked && hit->target.kind == PickTarget::Kind::Atom &&
      *clicked == AtomRef{hit->record, document.records[hit->record].atoms[hit->target.index].id}) {
    OnAtomPick(document, *clicked);
    app_.workspace().Notify(Notice::Changed, &document);
  }
  return OpenProperties({app_.workspace(), document, *hit, this});
}

// While the shown structure's atom builder is shown, double clicks pick its references, also on empty space.
bool osGLCanvas::GiveToAtomBuilder(const std::optional<Hit>& hit, const Pixel& place) {
  OspreyMolecule* document = Shown();
  auto* builder = document ? dynamic_cast<ViewPickReceiver*>(app_.toolWindows().Find(Command::AtomBuilder, document))
                           : nullptr;
  if (!builder || !dynamic_cast<wxWindow*>(builder)->IsShown()) return false;
  EndDrag();
  std::optional<AtomId> atom;
  if (hit && hit->target.kind == PickTarget::Kind::Atom && hit->record == document->currentRecord) {
    atom = document->records[hit->record].atoms[hit->target.index].id;
  }
  const wxPoint screen = ClientToScreen(wxPoint{static_cast<int>(place.x), static_cast<int>(place.y)});
  Guarded([&] { builder->OnViewPick(atom, screen); });
  return true;
}

void osGLCanvas::TellBuilderAtomMoved(const AtomRef& moved) {
  OspreyMolecule* document = Shown();
  if (!document || moved.record != document->currentRecord) return;
  auto* builder = dynamic_cast<ViewPickReceiver*>(app_.toolWindows().Find(Command::ZMatrixBuilder, document));
  if (builder) Guarded([&] { builder->OnAtomMoved(moved.id); });
}

void osGLCanvas::SetSpinTimer() {
  if (Shown() && Shown()->spinning) spinTimer_.StartOnce(kSpinMilliseconds);
}

// The next tick is asked for only when this one is done, so slow frames or a message cannot pile ticks up.
void osGLCanvas::OnSpinTimer() {
  WorkspaceModes& modes = app_.workspace().modes;
  if (gestures_.Spin() && modes.saveSpinPictures && !modes.linkMovement) {
    const Path file = Sprintf("motion_movie.%ld.pnm", movieFrame_);
    movieFrame_ = movieFrame_ % kLastMovieFrame + 1;
    if (!Guarded([&] { app_.SavePicture(*Shown(), file, PictureFormat::Pnm); })) modes.saveSpinPictures = false;
  }
  SetSpinTimer();
}

void osGLCanvas::OnNotice(Notice notice, OspreyMolecule* document) {
  if (notice != Notice::Leaving && notice != Notice::Closing) return;
  if (document) document->spinning = false;
  EndDrag();
}

}  // namespace osprey
