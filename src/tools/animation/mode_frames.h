// One cycle of a normal mode, as positions and arrows on the atoms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/mol_data.h"
#include "preferences/preference_set.h"

namespace osprey {

struct ModeOptions {
  int steps = 20;
  double amplitudeScale = 1;
  double maxAmplitude = 0;          // angstrom; when positive, the largest displacement of the cycle
  AtomId reference = AtomId::None;  // this atom stays at rest

  int FramesPerCycle() const { return steps + 1; }
};

// The set and the mode that record.vibration selects; null when there is none.
const VibrationSet* SelectedSet(const molData& record);
const VibrationMode* SelectedMode(const molData& record);
int ModeCount(const molData& record);

// The entry of a mode's displacement list that moves `atom`: its own, else, for an image, that of the atom it was made
// from. None when the list has neither.
std::optional<int> ModeEntryOf(const AtomRecord& atom, std::size_t entries);

// Builds the frames of the selected mode around the step shown. Frame 0 is the rest position.
void ComputeMode(molData& record, const ModeOptions& options = {});

// Without a unit, the frequencies as they are stored.
std::vector<std::string> FrequencyTexts(const VibrationSet& set, std::optional<FrequencyUnit> unit);

}  // namespace osprey
