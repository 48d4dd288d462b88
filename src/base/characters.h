// The characters of UTF-8 text, for code that counts or cuts it.
#pragma once

#include <string_view>

namespace osprey {

// True for each byte of a character but its first.
constexpr bool ContinuesCharacter(char byte) { return (byte & 0xC0) == 0x80; }

// All the bytes of the first character; empty for an empty text.
constexpr std::string_view FirstCharacter(std::string_view text) {
  std::size_t length = 1;
  while (length < text.size() && ContinuesCharacter(text[length])) ++length;
  return text.substr(0, length);
}

}  // namespace osprey
