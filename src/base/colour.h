// A colour, each channel from 0 to 1.
#pragma once

namespace osprey {

struct Colour {
  double red = 0;
  double green = 0;
  double blue = 0;

  static constexpr Colour FromBytes(int red, int green, int blue) { return {red / 255.0, green / 255.0, blue / 255.0}; }
  bool operator==(const Colour&) const = default;
};

// A channel as 0 to 255, rounded and clamped.
constexpr unsigned char ChannelByte(double channel) {
  return channel >= 1 ? 255 : channel > 0 ? static_cast<unsigned char>(channel * 255 + 0.5) : 0;
}

}  // namespace osprey
