#include "tools/animation/mode_frames.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

constexpr double kAmplitude = 0.4;
constexpr double kArrowFactor = 10;  // an arrow is this many amplitudes long, which keeps it within the view

std::optional<Vector3> DisplacementOf(const VibrationMode& mode, const AtomRecord& atom) {
  const std::optional<int> entry = ModeEntryOf(atom, mode.displacements.size());
  if (!entry) return std::nullopt;
  return mode.displacements[*entry];
}

// By place in the atom list. An atom that the mode does not cover stays at rest.
std::vector<Vector3> RelativeDisplacements(const molData& record, const VibrationMode& mode, AtomId reference) {
  const AtomRecord* resting = record.atoms.Find(reference);
  const Vector3 origin = resting ? DisplacementOf(mode, *resting).value_or(Vector3{}) : Vector3{};
  std::vector<Vector3> displacements;
  bool complete = true;
  for (const AtomRecord& atom : record.atoms) {
    const std::optional<Vector3> own = DisplacementOf(mode, atom);
    complete &= own || atom.IsGhost();
    displacements.push_back(own ? *own - origin : Vector3{});
  }
  if (!complete) ShowMessage("No Vibration found? Strange...");
  return displacements;
}

double FactorTo(const FrequencyFactors& factors, FrequencyUnit unit) {
  switch (unit) {
    case FrequencyUnit::Wavenumber: return factors.toWavenumber;
    case FrequencyUnit::MilliEv: return factors.toMilliEv;
    case FrequencyUnit::Terahertz: return factors.toTerahertz;
  }
  return 1;
}

}  // namespace

std::optional<int> ModeEntryOf(const AtomRecord& atom, std::size_t entries) {
  for (const int index : {atom.fileIndex, atom.parentNumber.value_or(0) - 1}) {
    if (index >= 0 && static_cast<std::size_t>(index) < entries) return index;
  }
  return std::nullopt;
}

const VibrationSet* SelectedSet(const molData& record) {
  const int set = record.vibration.set;
  return set >= 0 && set < std::ssize(record.vibrations) ? &record.vibrations[set] : nullptr;
}

int ModeCount(const molData& record) {
  const VibrationSet* set = SelectedSet(record);
  return set ? static_cast<int>(set->modes.size()) : 0;
}

const VibrationMode* SelectedMode(const molData& record) {
  const int mode = record.vibration.mode;
  return mode >= 1 && mode <= ModeCount(record) ? &SelectedSet(record)->modes[mode - 1] : nullptr;
}

void ComputeMode(molData& record, const ModeOptions& options) {
  const VibrationMode* mode = SelectedMode(record);
  if (!mode) return;
  const std::vector<Vector3> displacements = RelativeDisplacements(record, *mode, options.reference);
  const int frames = options.FramesPerCycle();
  std::vector<double> sines;
  for (int frame = 0; frame < frames; ++frame) sines.push_back(std::sin(2 * kPi * frame / frames));

  double longest = 0;
  for (const Vector3& displacement : displacements) longest = std::max(longest, displacement.Length());
  // No frame need fall on the crest of the sine.
  const double reach = longest * std::ranges::max(sines);
  const double scale = kAmplitude * options.amplitudeScale;
  const double amplitude = options.maxAmplitude > 0 && reach > 0 ? options.maxAmplitude / reach : scale;

  for (int index = 0; index < record.atoms.size(); ++index) {
    AtomRecord& atom = record.atoms[index];
    if (atom.HasExtras()) {
      atom.MutableExtras().animationPositions.Truncate(0);
      atom.MutableExtras().vibrationArrow.reset();
    }
    if (!atom.HasPosition(record.Frame())) continue;
    const Vector3 rest = atom.GetPosition(record.Frame());
    AtomExtras& extras = atom.MutableExtras();
    extras.animationPositions.Reserve(frames);
    for (int frame = 0; frame < frames; ++frame) {
      extras.animationPositions.Set(frame, rest + displacements[index] * (amplitude * sines[frame]));
    }
    extras.vibrationArrow = displacements[index] * (scale * kArrowFactor);
  }
  if (record.vibration.frame >= frames) record.vibration.frame = 0;
}

std::vector<std::string> FrequencyTexts(const VibrationSet& set, std::optional<FrequencyUnit> unit) {
  const double factor = unit ? FactorTo(set.factors, *unit) : 1;
  std::vector<std::string> texts;
  for (const VibrationMode& mode : set.modes) texts.push_back(Sprintf("%f", mode.frequency * factor));
  return texts;
}

}  // namespace osprey
