// The settings of a film as a notebook: a range of trajectory steps, or cycles of one normal mode.
#pragma once

#include "gui/widgets/form.h"
#include "tools/animation/movie_run.h"

namespace osprey {

// Fills the form with the two pages and the controls below them. The settings must outlive the form.
void BuildMovieNotebook(Form& form, MovieSettings& settings, int stepCount, int modeCount);

}  // namespace osprey
