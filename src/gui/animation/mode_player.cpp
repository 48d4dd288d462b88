// The vibration control: plays one normal mode at a time.
#include "base/text.h"
#include "document/osprey_molecule.h"
#include "gui/animation/player.h"
#include "gui/app/features.h"
#include "model/value_units.h"
#include "tools/animation/mode_frames.h"

namespace osprey {
namespace {

constexpr int kFramesPerSecond = 20;
constexpr int kFewestSteps = 10, kMostSteps = 50;  // of a cycle
// The amplitude slider counts tenths of the scale, so 10 is the scale 1.
constexpr int kAmplitudeTenths = 10, kMostAmplitudeTenths = 100;
constexpr int kFrequencyWidth = 14;  // characters

class VibDialog : public Player {
 public:
  explicit VibDialog(const ToolContext& context)
      : Player{context, kFramesPerSecond}, unitChoice_{static_cast<int>(context.preferences().def_freq) + 1} {
    const Binding<int> set{[this] { return state().set; }, [this](int index) { SelectSet(index); }};
    form.Choice("Vib.Set:", set, [this] { return SetNames(); });
    SliderSpin* modes = form.Slider("Vib Number", Mode(), 1, std::max(ModeCount(record()), 1));
    form.OnLoad([this, modes] { modes->SetRange(1, std::max(ModeCount(record()), 1)); });
    AddSpeedSlider();
    AddCycleControls();
    AddModeList();
    AddAmplitudeControls();
    AddMovieAndClose();
  }

  void OnOpen() override { SelectMode(state().mode); }

  void OnHide() override { Rest(); }

  void OnNotice(Notice notice) override {
    if (notice == Notice::Changed || record().stepCount != computedStep_) Compute();
    form.Load();
  }

 private:
  VibrationState& state() const { return record().vibration; }
  int PictureNumber() const override { return state().frame + 1; }

  bool Advance() override {
    ShowFrame((state().frame + 1) % options_.FramesPerCycle());
    return true;
  }

  void Compute() {
    const AtomRef& picked = document().pickedAtoms.front();
    options_.reference = relative_ && picked.record == document().currentRecord ? picked.id : AtomId::None;
    options_.amplitudeScale = static_cast<double>(amplitudeTenths_) / kAmplitudeTenths;
    computedStep_ = record().stepCount;
    ComputeMode(record(), options_);
  }

  void Update() {
    Compute();
    context().StepChanged();
  }

  void ShowFrame(int frame) {
    state().frame = frame;
    state().shown = frame != 0;
    context().StepChanged();
  }

  void Rest() {
    Stop();
    ShowFrame(0);
  }

  void SelectSet(int index) {
    state().set = index;
    SelectMode(state().mode);
  }

  void SelectMode(int number) {
    state().mode = number >= 1 && number <= ModeCount(record()) ? number : 1;
    Update();
  }

  // Entry 0 of the list of frequencies is no mode.
  Binding<int> Mode() {
    return {[this] { return state().mode; }, [this](int number) { SelectMode(number > 0 ? number : state().mode); }};
  }

  std::vector<std::string> SetNames() const {
    std::vector<std::string> names;
    for (const VibrationSet& set : record().vibrations) names.push_back(Sprintf("Set %d - %s", names.size(), set.name));
    return names;
  }

  std::vector<std::string> ModeEntries() const {
    const VibrationSet* set = SelectedSet(record());
    const auto unit = unitChoice_ > 0 ? std::optional{static_cast<FrequencyUnit>(unitChoice_ - 1)} : std::nullopt;
    std::vector<std::string> entries = set ? FrequencyTexts(*set, unit) : std::vector<std::string>{};
    entries.insert(entries.begin(), "-");
    return entries;
  }

  void AddCycleControls() {
    Form buttons = form.Row();
    buttons.Button("Play", [this] {
      Compute();
      ShowFrame(0);
      Play();
    });
    buttons.Button("Stop", [this] { Rest(); });
    const Binding<int> frame{[this] { return state().frame; }, [this](int index) { ShowFrame(index); }};
    SliderSpin* frames = form.Slider("Frame", frame, 0, options_.steps);
    form.Spin("Number of steps:", options_.steps, kFewestSteps, kMostSteps).OnChange([this, frames] {
      frames->SetRange(0, options_.steps);
      Compute();
      ShowFrame(0);
    });
  }

  void AddModeList() {
    Form row = form.Row();
    row.Choice("", Mode(), [this] { return ModeEntries(); }).Named("Frequency").Width(kFrequencyWidth);
    row.Choice("", unitChoice_, {"Raw", "cm-1", "mev", "THz"}).Named("Unit");
    form.Output("Intensity:", [this] {
      const VibrationMode* mode = SelectedMode(record());
      if (!mode) return std::string{"-"};
      const std::string_view unit = IntensityUnit(record().source.formatCode);
      return unit.empty() ? Sprintf("%f", mode->intensity) : Sprintf("%f %s", mode->intensity, unit);
    });
    Form buttons = form.Row();
    buttons.Button("Prev", [this] { SelectMode(state().mode > 1 ? state().mode - 1 : ModeCount(record())); });
    buttons.Button("Next", [this] { SelectMode(state().mode + 1); });
  }

  void AddAmplitudeControls() {
    const auto update = [this] { Update(); };
    form.Slider("Amplitude scaling:", amplitudeTenths_, 1, kMostAmplitudeTenths).OnChange(update);
    form.Number("Max. Amplitude (A):", options_.maxAmplitude, "%.2f").OnChange(update);
    form.Check("Vib relative to selected Atom", relative_).OnChange(update);
    form.Check("Do Molecule", doMolecule_).Disabled();
  }

  ModeOptions options_;
  int unitChoice_;
  int amplitudeTenths_ = kAmplitudeTenths;
  int computedStep_ = 0;
  bool relative_ = false;
  bool doMolecule_ = false;
};

}  // namespace

void RegisterModePlayer(Features& features) {
  features.windows.Add({.command = Command::VibrationControl,
                        .title = "Vibration: ",
                        .when = &molData::HasVibrations,
                        .make = Make<VibDialog>});
}

}  // namespace osprey
