// The editor of one new GULP potential, a form made from the kind's row of the potential table.
#pragma once

#include <functional>

#include "gui/widgets/form_window.h"
#include "interfaces/gulp/gulp_potential.h"

namespace osprey {

using AcceptPotential = std::function<void(GulpPotential)>;
// The atom types chosen in the GULP window at the moment; throws Error with the user's text while one is not chosen.
using ChosenAtomTypes = std::function<std::vector<std::string>()>;

// Destroys itself when closed; `accept` receives the potential when the user accepts a complete form, with the atom
// types chosen then.
void OpenGulpPotentialEditor(wxWindow* parent, const GulpPotentialKind& kind, ChosenAtomTypes atomTypes,
                             AcceptPotential accept);

// The first rule that the values break, or nothing: a required value is empty, an open field holds what is no
// number, or the inner cutoff exceeds the outer.
std::optional<std::string> GulpPotentialProblem(const GulpPotentialKind& kind, const GulpPotential& potential);

}  // namespace osprey
