// Plots, from the file to the pixels. Needs a display.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/stattext.h>

#include <cmath>

#include "base/text.h"
#include "gui/app/osprey_frame.h"
#include "gui/plot/toolkit_surface.h"
#include "loader/load_property.h"

namespace osprey {
namespace {

// With a window of text on the screen, as the program has before it draws any plot: the fonts are then ready.
void StartToolkit() {
  if (wxTheApp) return;
  wxApp::SetInstance(new wxApp);
  int argumentCount = 0;
  wxEntryStart(argumentCount, static_cast<char**>(nullptr));
  auto* window = new wxFrame{nullptr, wxID_ANY, "wxOsprey"};
  new wxStaticText{window, wxID_ANY, "No molecule loaded."};
  window->Show();
  for (int i = 0; i < 10; ++i) wxTheApp->Yield();
}

std::string Repeated(const std::string& text, int count) { return Join(std::vector(count, text), ""); }

PropertyBook BookOf200BandsOf500Points() {
  PropertyItem item{.type = PropertyType::VaspBands};
  PropertyData& path = item.record.AddDataSet("G X", 200);
  for (int band = 0; band < 200; ++band) {
    for (int k = 0; k < 500; ++k) path.At(band, 0).y.push_back(0.1 * band + std::sin(0.02 * k + band));
  }
  PropertyBook book;
  book.AddProperty(item, {}).ShowSlot(0);
  return book;
}

// Aim: 100 ms. The first plot of a process pays for setting up the drawing library, so it runs before any other.
void Draw200BandsOf500PointsTheFirstTime(benchmark::State& state) {
  StartToolkit();
  const PropertyBook book = BookOf200BandsOf500Points();
  for (auto _ : state) benchmark::DoNotOptimize(DrawPlotImage(book.BuildSheet().plots));
}
BENCHMARK(Draw200BandsOf500PointsTheFirstTime)->Iterations(1)->Unit(benchmark::kMillisecond);

// Aim: 100 ms.
void Draw200BandsOf500Points(benchmark::State& state) {
  StartToolkit();
  const PropertyBook book = BookOf200BandsOf500Points();
  for (auto _ : state) benchmark::DoNotOptimize(DrawPlotImage(book.BuildSheet().plots));
}
BENCHMARK(Draw200BandsOf500Points)->Unit(benchmark::kMillisecond);

// Aim: 3 s.
void ReadDoscarOf500AtomsAnd3000Points(benchmark::State& state) {
  const std::string header = " 10.0 -10.0 3000 1.0 1.0\n";
  const std::string atom = header + Repeated("    -9.123" + Repeated("  0.1234E-01", 18) + "\n", 3000);
  const TemporaryFolder folder;
  const Path file =
      folder.Write("DOSCAR", "\n\n\n\n\n" + header + Repeated("-9.123 1 2 3 4\n", 3000) + Repeated(atom, 500));
  for (auto _ : state) benchmark::DoNotOptimize(LoadPropertyFile(file, PropertyType::Doscar, {}));
}
BENCHMARK(ReadDoscarOf500AtomsAnd3000Points)->Unit(benchmark::kMillisecond);

// Aim: 1 s.
void ShowCohpcarOf5000Pairs(benchmark::State& state) {
  StartToolkit();
  std::string text = "ESCALE\n5000 2 401 -10 10 0\n" + Repeated("No.1:Fe1->Fe2(2.4523)\n", 5000);
  for (int point = 0; point < 401; ++point)
    text += Sprintf("%.5f", point * 0.05 - 10) + Repeated("  -0.01234", 20000) + "\n";
  const TemporaryFolder home;
  const Path file = home.Write("COHPCAR", text);
  auto* frame = new ospreyFrame{{home.path()}};
  for (auto _ : state) {
    frame->OpenPropertyFile(file);
    frame->workspace().propertyBook.pages.at(0).ShowSlot(0);
    frame->Send(Command::PropertyWindow);
    wxTheApp->Yield();
    frame->workspace().CloseStructure(*frame->workspace().Current());
  }
  delete frame;
}
BENCHMARK(ShowCohpcarOf5000Pairs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
