// The trajectory control, and the menu's "First Step" and "Last Step".
#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "geometry/steps.h"
#include "gui/animation/player.h"
#include "gui/app/features.h"
#include "tools/animation/step_rules.h"

namespace osprey {
namespace {

constexpr int kFramesPerSecond = 10;

class MStepDialog : public Player {
 public:
  explicit MStepDialog(const ToolContext& context) : Player{context, kFramesPerSecond} {
    const Binding<int> step{[this] { return record().stepCount; }, [this](int number) { ShowNumber(number); }};
    SliderSpin* slider = form.Slider("Step Number", step, 1, std::max(Count(), 1));
    form.OnLoad([this, slider] { slider->SetRange(1, Count()); });
    AddSpeedSlider();
    AddButtons();
    AddOptions();
    AddMovieAndClose();
  }

  void JumpTo(int number) {
    Stop();
    ShowNumber(number);
  }

 private:
  int Count() const { return record().NumberOfSteps(); }
  int PictureNumber() const override { return record().stepCount + 1; }

  // "Stop at End" holds the play at the last step; Stop or another button ends it.
  bool Halts() const override { return rules_.stopAtEnd && record().stepCount >= Count(); }

  bool Advance() override {
    const std::optional<int> next = rules_.Next(record().stepCount, Count());
    if (next) ShowNumber(*next);
    return next.has_value();
  }

  void ShowNumber(int number) {
    ShowStep(record(), rules_.Clamp(number, Count()));
    if (allBondsDynamic_ && !record().display.noBonds) {
      BuildBonds(record(), {.force = generateBonds_ ? BondForce::Always : record().bondForce});
    }
    context().StepChanged();
  }

  void AddButtons() {
    const auto move = [this](int direction) { JumpTo(rules_.Neighbour(record().stepCount, direction, Count())); };
    Form buttons = form.Grid(2);
    buttons.Button("Play", [this] { ShowAgain(), Play(); }).EnabledIf([this] { return !IsPlaying(); });
    // Stop goes back to the step before the one shown, by the same rules as Prev.
    buttons.Button("Stop", [this] { JumpTo(rules_.Neighbour(record().stepCount, -1, Count())); })
        .EnabledIf([this] { return IsPlaying(); });
    buttons.Button("First", [this] { JumpTo(1); });
    buttons.Button("Last", [this] { JumpTo(Count()); });
    buttons.Button("Next", [move] { move(1); });
    buttons.Button("Prev", [move] { move(-1); });
  }

  void ShowAgain() { ShowNumber(record().stepCount); }

  Binding<bool> Switch(bool DisplayState::*member, bool inverted = false) {
    return {[=, this] { return record().display.*member != inverted; },
            [=, this](bool on) { record().display.*member = on != inverted; }};
  }

  void AddOptions() {
    Form options = form.Grid(2);
    const auto addOption = [&](const std::string& label, const Binding<bool>& value) {
      options.Check(label, value).OnChange([this] { ShowAgain(); }).EnabledIf([this] { return !IsPlaying(); });
    };
    addOption("Ignore First Step", rules_.ignoreFirst);
    addOption("Track Atoms", Switch(&DisplayState::trackAtoms));
    addOption("Show Bonds", Switch(&DisplayState::noBonds, /*inverted=*/true));
    options.Check("Stop at End", rules_.stopAtEnd);
    addOption("Generate Bonds", generateBonds_);
    addOption("Dont Flip", Switch(&DisplayState::dontFlip));
    addOption("Bounce Back", rules_.bounceBack);
    addOption("All Bonds Dynamic", allBondsDynamic_);
  }

  StepRules rules_;
  bool generateBonds_ = false;
  bool allBondsDynamic_ = false;
};

void OnFirstLastStep(AppContext& app, Command command) {
  OspreyMolecule& document = *app.workspace().Current();
  const int number = command == Command::FirstStep ? 1 : document.Current().NumberOfSteps();
  if (auto* player = dynamic_cast<MStepDialog*>(app.toolWindows().Find(Command::TrajectoryControl, &document))) {
    return player->JumpTo(number);
  }
  ShowStep(document.Current(), number);
  app.workspace().Notify(Notice::StepChanged, &document);
}

}  // namespace

void RegisterStepPlayer(Features& features) {
  features.windows.Add({.command = Command::TrajectoryControl,
                        .title = "Trajectory: ",
                        .when = &molData::HasSteps,
                        .make = Make<MStepDialog>});
  for (const Command command : {Command::FirstStep, Command::LastStep}) {
    features.commands.Add({command, [command](AppContext& app) { OnFirstLastStep(app, command); }});
  }
}

}  // namespace osprey
