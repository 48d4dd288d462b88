// The clipping of one surface page: planes that cut the page's surfaces, and a sphere around an atom that keeps the
// part of its isosurface that reaches into it.
#include <array>

#include "base/text.h"
#include "gui/app/tool_window.h"
#include "gui/crystal/crystal_tools.h"
#include "gui/widgets/form_window.h"
#include "gui/widgets/prompts.h"
#include "workspace/picks.h"

namespace osprey {
namespace {

// Every OpenGL offers at least six clip planes; the view uses as many as its own offers.
constexpr int kClipPlanes = 6;

struct PlaneEntry {
  double a = 0, b = 1, c = 0, d = 0;
  bool active = false;
};

class ClipWindow : public FormWindow {
 public:
  ClipWindow(wxWindow* parent, const ToolContext& context, std::function<SurfacePage&()> page)
      : FormWindow{parent, "Clipping"}, context_{context}, page_{std::move(page)} {
    settings().clipPlanes.clear();
    settings().clipSphere.reset();
    form.Label(Sprintf("Clipping Planes (max. possible: %d)", kClipPlanes));
    std::vector<std::string> names;
    for (int j = 0; j < kClipPlanes; ++j) names.push_back(Sprintf("Plane %d", j + 1));
    form.Choice("", selected_, names);
    form.Check("Active", active_).OnChange([this] { Apply([this](PlaneEntry& plane) { plane.active = active_; }); });
    Form normal = form.Row();
    normal.Number("A:", a_).Width(6);
    normal.Number("B:", b_).Width(6);
    normal.Number("C:", c_).Width(6);
    form.Slider("Distance", distance_, 0, 100).OnChange([this] {
      Apply([this](PlaneEntry& plane) { plane.d = distance_ / 100.0; });
    });
    form.Buttons().Button("Make", [this] {
      Apply([this](PlaneEntry& plane) { plane = {a_, b_, c_, distance_ / 100.0, active_}; });
    });
    form.Separator();
    form.Label("Atomic centered clipping");
    form.Label("Select central atom and define distance:");
    form.Number("Radius (A):", radius_);
    Form sphere = form.Buttons();
    sphere.Button("Make", [this] { MakeSphere(); });
    sphere.Button("Delete", [this] {
      settings().clipSphere.reset();
      context_.Redraw();
    });
  }

 private:
  SurfaceSettings& settings() const { return page_().settings; }

  void Apply(const std::function<void(PlaneEntry&)>& change) {
    change(planes_[selected_]);
    std::vector<ClipPlane>& clipPlanes = settings().clipPlanes;
    clipPlanes.clear();
    for (const PlaneEntry& plane : planes_) {
      if (plane.active) clipPlanes.push_back({{plane.a, plane.b, plane.c}, plane.d});
    }
    context_.Redraw();
  }

  void MakeSphere() {
    const OspreyMolecule& document = context_.document();
    const std::vector<AtomRef> picked = PickedAtoms(document);
    if (picked.empty() || picked.front().record != document.currentRecord) {
      return ShowMessageBox(this, "Select central atom first!");
    }
    settings().clipSphere = AtomClipSphere{picked.front().id, radius_};
    context_.Redraw();
  }

  ToolContext context_;
  std::function<SurfacePage&()> page_;
  std::array<PlaneEntry, kClipPlanes> planes_{};
  int selected_ = 0;
  bool active_ = false;
  double a_ = 0, b_ = 0, c_ = 0;
  int distance_ = 0;
  double radius_ = 2.0;
};

}  // namespace

FormWindow* OpenClipWindow(wxWindow* parent, const ToolContext& context, std::function<SurfacePage&()> page) {
  auto* window = new ClipWindow{parent, context, std::move(page)};
  window->Present();
  return window;
}

}  // namespace osprey
