// The 3D view: it paints the structure that the workspace shows in it, and passes the mouse on.
#pragma once

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <optional>

#include "document/osprey_molecule.h"
#include "gui/app/app_context.h"
#include "scene/picking.h"
#include "workspace/view_gestures.h"

namespace osprey {

class osGLCanvas : public wxGLCanvas {
 public:
  // `plainVisual` asks the display for no more than colour and two buffers.
  osGLCanvas(AppContext& app, wxWindow* parent, ViewId view, bool plainVisual);

  // Whatever is to be drawn anew may have changed: a pick no longer goes by the last frame.
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

 private:
  void OnPaint();
  void OnMouse(wxMouseEvent& event);
  void OnRightDown(const Pixel& place);
  void OnClick(const Pixel& place);
  bool OnDoubleClick(const Pixel& place);
  bool GiveToAtomBuilder(const std::optional<Hit>& hit, const Pixel& place);
  void TellBuilderAtomMoved(const AtomRef& moved);
  void OnSpinTimer();
  void OnNotice(Notice notice, OspreyMolecule* document);
  void SetSpinTimer();
  void EndDrag();

  OspreyMolecule* Shown() const { return app_.workspace().ShownIn(view_); }
  ViewSize Size() const;
  std::optional<Hit> HitAt(const Pixel& place) const;

  AppContext& app_;
  ViewId view_;
  wxGLContext context_{this};
  ViewGestures gestures_;
  wxTimer spinTimer_{this};
  int movieFrame_ = 1;
  bool crossHair_ = false;
  std::optional<AtomRef> clickedAtom_;  // by the latest click, when it was a plain pick
  // The shapes of the last frame, while it still shows the document as it is, and the size it was drawn at.
  std::optional<PickIndex> drawn_;
  ViewSize drawnSize_;
  Workspace::Subscription subscription_;
};

}  // namespace osprey
