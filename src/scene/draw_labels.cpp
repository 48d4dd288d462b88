#include "base/text.h"
#include "geometry/measure.h"
#include "scene/record_scene.h"
#include "scene/sizes.h"

namespace osprey {
namespace {

bool ShowsValue(const molData& record, AtomValue kind) {
  const DisplayState& display = record.display;
  switch (kind) {
    case AtomValue::Charge1: return display.showCharge1 && record.values.hasCharge1;
    case AtomValue::Charge2: return display.showCharge2 && record.values.hasCharge2;
    case AtomValue::Magmom1: return display.showMagmom1 && record.values.hasMagmom1;
    case AtomValue::Magmom2: return display.showMagmom2 && record.values.hasMagmom2;
  }
  return false;
}

// Several values of one atom stand in a row.
std::string ValueText(const RecordContext& context, const AtomRecord& atom) {
  const int frame = context.record.Frame();
  std::vector<std::string> values;
  for (const AtomValue kind : kAtomValues) {
    if (!ShowsValue(context.record, kind) || !atom.HasFrameFlags(FlagOfValue(kind), frame)) continue;
    values.push_back(FormatNumber(context.preferences.c_accur, atom.GetValue(kind, frame)));
  }
  return Join(values, "  ");
}

std::string ExpandMarkers(const molData& record, const std::string& text) {
  const StepData& step = record.CurrentStep();
  const std::string withStep = ReplaceAll(text, "%s", std::to_string(record.stepCount));
  const std::string temperature = step.temperature ? Sprintf("%.2f", *step.temperature) : "n.a.";
  const std::string energy = step.energy1 ? Sprintf("%f", *step.energy1) : "n.a.";
  return ReplaceAll(ReplaceAll(withStep, "%T", temperature), "%e", energy);
}

}  // namespace

std::string AtomLabelText(const DisplayState& display, const AtomRecord& atom) {
  const bool hydrogen = atom.element == kHydrogen;
  std::string name;
  if (display.showSymbols && !atom.label.empty()) {
    name = atom.label;
  } else if (display.showSymbols && (!hydrogen || display.hydrogenSym)) {
    name = ElementSymbol(atom.element);
  }
  if (display.showCSymbols && !atom.siteClass.empty()) name += "(" + atom.siteClass + ")";
  if (!display.showNumbers || (hydrogen && !display.hydrogenNumber)) return name;
  return display.firstAtomOrder ? std::to_string(atom.number) + name : name + std::to_string(atom.number);
}

void DrawAtomLabels(const RecordContext& context, RecordScene& scene) {
  const molData& record = context.record;
  const Matrix3 screenAxes = context.camera.rotation * scene.placement.rotation;
  for (const AtomRecord& atom : record.atoms) {
    const double radius = AtomRadius(record, atom);
    if (radius <= 0 || !IsAtomDrawn(record, atom, record.Frame())) continue;
    const auto add = [&](const Vector3& inRadii, std::string text) {
      if (!text.empty())
        scene.labels.push_back(
            {ShownPosition(record, atom) + inRadii * screenAxes * radius, std::move(text), false, radius});
    };
    if (atom.HasFrameFlags(AtomFlag::Label, record.Frame())) add({0, 0, 1.02}, AtomLabelText(record.display, atom));
    add({1.1, 1, 2.1}, ValueText(context, atom));
  }
}

void AddValueTexts(const RecordContext& context, std::vector<ScreenText>& texts) {
  const molData& record = context.record;
  const PreferenceSet& preferences = context.preferences;
  const StepData& step = record.CurrentStep();
  const Colour colour = preferences.GetFontColour(context.options.background);
  const auto energy = [&](const std::string& name, const std::optional<double>& value) {
    return name + " = " + (value ? FormatNumber(preferences.e_accur, *value) : "n.a.");
  };

  if (record.display.showEnergy1 && record.values.hasEnergy1) {
    texts.push_back({0.01, 0.94, energy(record.values.energy1Name, step.energy1), colour});
  }
  if (record.display.showEnergy2 && record.values.hasEnergy2) {
    texts.push_back({0.01, 0.98, energy(record.values.energy2Name, step.energy2), colour});
  }
  if (record.display.showTemperature && step.temperature) {
    texts.push_back({0.8, 0.98, "Temp: " + FormatNumber(preferences.t_accur, *step.temperature), colour});
  }
}

void AddTextLabels(const RecordContext& context, std::vector<ScreenText>& texts) {
  const Colour colour = context.preferences.GetFontColour(context.options.background);
  for (const TextLabelRecord& label : context.record.textLabels) {
    texts.push_back({label.x, label.y, ExpandMarkers(context.record, label.text), colour});
  }
}

}  // namespace osprey
