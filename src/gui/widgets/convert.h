// Between the program's own values and the toolkit's.
#pragma once

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/colour.h"
#include "base/files.h"

namespace osprey {

// Bytes that are not UTF-8 are shown as Latin-1.
wxString ToWx(std::string_view text);
wxArrayString ToWxArray(const std::vector<std::string>& texts);
// For the label of a control or menu item, where a lone "&" would mark a mnemonic.
wxString ToWxLabel(std::string_view text);
std::string FromWx(const wxString& text);
Path PathFromWx(const wxString& path);

wxColour ToWx(const Colour& colour);
Colour FromWx(const wxColour& colour);

}  // namespace osprey
