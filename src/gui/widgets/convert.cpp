#include "gui/widgets/convert.h"

#include "base/text.h"

namespace osprey {

wxString ToWx(std::string_view text) { return wxString::FromUTF8(ToUtf8(text)); }

wxArrayString ToWxArray(const std::vector<std::string>& texts) {
  wxArrayString array;
  for (const std::string& text : texts) array.Add(ToWx(text));
  return array;
}

wxString ToWxLabel(std::string_view text) { return ToWx(ReplaceAll(text, "&", "&&")); }

std::string FromWx(const wxString& text) { return text.utf8_string(); }

Path PathFromWx(const wxString& path) { return Path{std::string{path.fn_str()}}; }

wxColour ToWx(const Colour& colour) {
  return {ChannelByte(colour.red), ChannelByte(colour.green), ChannelByte(colour.blue)};
}

Colour FromWx(const wxColour& colour) { return Colour::FromBytes(colour.Red(), colour.Green(), colour.Blue()); }

}  // namespace osprey
