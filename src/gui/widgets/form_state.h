// The insides of a Form, for form_layout.cpp and form_controls.cpp only.
#pragma once

#include <list>

#include "gui/widgets/form.h"

namespace osprey {

// Kept alive by the handlers of the form's controls.
struct Form::Shared {
  wxWeakRef<wxWindow> root;
  std::list<FormField> fields;
  std::vector<Action> onAnyChange;
  std::vector<Action> onLoad;
  const FormField* beingEdited = nullptr;
  bool loading = false;

  void Load();
  void Handle(const Action& action);
};

struct Form::Area {
  wxWindow* window;
  wxSizer* sizer;
  std::shared_ptr<Area> parent;
  wxSizerItem* itemInParent = nullptr;
  wxFlexGridSizer* labelledRows = nullptr;  // open while labelled rows follow each other
  wxNotebook* notebook = nullptr;

  bool RunsDown() const;
  void Stretch();
};

}  // namespace osprey
