// What the view tells the builders: a double click while the atom builder is shown, and the end of an atom's drag.
#pragma once

#include <wx/gdicmn.h>

#include <optional>

#include "model/atom.h"

namespace osprey {

class ViewPickReceiver {
 public:
  virtual ~ViewPickReceiver() = default;
  // The atom under the pointer, or none; the pointer's place on the screen, where a question opens.
  virtual void OnViewPick(std::optional<AtomId> /*atom*/, wxPoint /*screen*/) {}
  virtual void OnAtomMoved(AtomId /*atom*/) {}
};

}  // namespace osprey
