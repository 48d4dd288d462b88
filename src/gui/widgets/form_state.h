// The insides of a Form, for form_layout.cpp and form_controls.cpp only.
#pragma once

#include <list>
#include <map>
#include <string>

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
  std::map<const FormField*, std::string> refused;  // text fields whose text does not read, with the message

  void Load();
  // Runs the action under the guard, then loads. Unless `evenIfRefused` (a key typed in a field, a Close button), a
  // refused field other than the one being edited refuses the action with that field's message.
  void Handle(const Action& action, bool evenIfRefused = false);
  void Refuse(const FormField& field, const std::string& message);
  void Accept(const FormField& field);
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
