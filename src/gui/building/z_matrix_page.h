// One page of the Z-matrix builder: the fields of the line in work, the page's lines and its fragments. The page
// lays out its controls and keeps its state; the builder acts on them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/widgets/form.h"
#include "tools/building/fragments.h"
#include "tools/building/z_matrix_editing.h"

namespace osprey {

class TableView;

struct ZMatrixPageState {
  int page = 0;  // the index of its Z-matrix in the record
  LineFields fields;
  int stage = 0;          // how many of the angle and dihedral rows are open
  int lineIndex = 0;      // of the line in work; the line count while a new one is entered
  bool changing = false;  // a listed line was loaded
  bool acceptable = false;
  bool singleBonds = false;
  bool textInput = true;  // the "Text-Input-Method" box, which is always on
  std::array<std::string, 3> rowLabels{"to A:", "to B,A:", "to C,B,A:"};
  // While a listed line is changed: which of the atom and its distance, angle and dihedral atoms the view marks in
  // the colours of the document's four picks; their fields show the same colours.
  std::array<bool, 4> marked{};
  std::vector<Fragment> fragments;
  std::optional<int> activeFragment;  // of `fragments`
  int fragmentAtom = 0;
  int fragmentOffset = 0;
  TableView* lineList = nullptr;
  TableView* fragmentList = nullptr;
  wxTextCtrl* atomField = nullptr;
  wxButton* acceptButton = nullptr;  // the default button while the page is shown: Enter in a field accepts
};

struct ZMatrixPageActions {
  std::function<void(LineField)> fieldChanged;
  std::function<void()> accept, remove, clear, lineActivated, openFragments, fragmentActivated, recalcBonds, close;
  std::function<const ZMatrix&()> lines;
  std::function<int()> baseNumber;
  std::function<bool()> smallLists;
};

// Which of a page's fields are open for the line in work.
bool IsFieldOpen(const ZMatrixPageState& state, LineField field);

void BuildZMatrixPage(Form page, ZMatrixPageState& state, const ZMatrixPageActions& actions);

}  // namespace osprey
