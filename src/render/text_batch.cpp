#include "render/text_batch.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "render/gl.h"
#include "render/glyph_scaling.h"
// clang-format off: GLUT must follow the OpenGL headers.
#include <GL/freeglut.h>
// clang-format on

namespace osprey {
namespace {

constexpr int kCell = 32;  // pixels round each glyph
constexpr int kCellsPerRow = 16;
constexpr int kAtlasSize = kCell * kCellsPerRow;
constexpr int kLeftMargin = 2;
constexpr int kRimAlpha = 170;
constexpr int kBaseline = 8;  // above the bottom of the cell

constexpr int kAtlasArea = kAtlasSize * kAtlasSize;

struct Texel {
  unsigned char rim = 255;  // how much of its colour is the rim's and not the text's
  unsigned char alpha = 0;
};

struct Font {
  int atlasSize = kAtlasSize;  // pixels, finer for pictures larger than the view
  std::vector<Texel> atlas = std::vector<Texel>(kAtlasArea);
  std::array<int, 256> advance{};  // in pixels of the view
};

// GLUT ends the program when it finds no display, so without one there are no glyphs.
bool StartGlut() {
  if (glutGet(GLUT_INIT_STATE) != 0) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || *display == '\0') return false;
  std::string name = "wxosprey";
  std::array<char*, 2> arguments{name.data(), nullptr};
  int count = 1;
  glutInit(&count, arguments.data());
  return true;
}

struct CapturedFont {
  InkMask ink{kAtlasSize, std::vector<unsigned char>(kAtlasArea)};
  std::array<int, 256> advance{};
};

CapturedFont CaptureFont() {
  CapturedFont font;
  if (!StartGlut()) return font;
  const SavedGlState saved;
  const Framebuffer target{kAtlasSize, kAtlasSize};
  for (const GLenum capability : {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND}) glDisable(capability);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3d(1, 1, 1);
  for (int code = ' '; code < std::ssize(font.advance); ++code) {
    glWindowPos2i(code % kCellsPerRow * kCell + kLeftMargin, code / kCellsPerRow * kCell + kBaseline);
    glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, code);
    font.advance[code] = glutBitmapWidth(GLUT_BITMAP_TIMES_ROMAN_24, code);
  }
  glReadPixels(0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE, font.ink.ink.data());
  for (unsigned char& texel : font.ink.ink) texel = texel != 0 ? 1 : 0;
  return font;
}

// The rim is one pixel of the view wide, so it widens with the atlas.
Font MakeFont(const CapturedFont& captured, int pixelScale) {
  const InkMask ink = EnlargeSmoothly(captured.ink, pixelScale);
  const int rimWidth = ink.size / kAtlasSize;
  const std::vector<int> distance = DistanceToInk(ink);
  Font font{.atlasSize = ink.size, .atlas = std::vector<Texel>(ink.ink.size()), .advance = captured.advance};
  for (std::size_t n = 0; n < distance.size(); ++n) {
    if (distance[n] == 0) {
      font.atlas[n] = {0, 255};
    } else if (distance[n] <= rimWidth) {
      font.atlas[n] = {255, kRimAlpha};
    }
  }
  return font;
}

const CapturedFont& CapturedTimesRoman() {
  static const CapturedFont font = CaptureFont();
  return font;
}

// Pictures are drawn at four times the view's size; other sizes take the nearest finer atlas below them.
const Font& TimesRoman(int pixelScale = 1) {
  if (pixelScale >= 4) {
    static const Font font = MakeFont(CapturedTimesRoman(), 4);
    return font;
  }
  if (pixelScale >= 2) {
    static const Font font = MakeFont(CapturedTimesRoman(), 2);
    return font;
  }
  static const Font font = MakeFont(CapturedTimesRoman(), 1);
  return font;
}

std::vector<int> Latin1Codes(std::string_view text) {
  std::vector<int> codes;
  for (std::size_t n = 0; n < text.size(); ++n) {
    const int byte = static_cast<unsigned char>(text[n]);
    if (byte < 0x80) codes.push_back(byte);
    if ((byte == 0xC2 || byte == 0xC3) && n + 1 < text.size()) codes.push_back((byte & 3) << 6 | (text[n + 1] & 0x3F));
  }
  return codes;
}

}  // namespace

void TextBatch::Add(std::string_view text, const Pixel& start, const Colour& colour, double depth) {
  const std::array<unsigned char, 4> bytes{ChannelByte(colour.red), ChannelByte(colour.green), ChannelByte(colour.blue),
                                           255};
  double left = std::round(start.x) - kLeftMargin;
  const double bottom = size_.height - std::round(start.y) - kBaseline;
  // The software driver keeps some hundred bytes for every vertex until it has drawn them.
  constexpr std::size_t kVerticesPerDraw = 1 << 14;
  for (const int code : Latin1Codes(text)) {
    // What lies beyond the right edge is not seen, however long the text.
    if (left > size_.width) break;
    if (vertices_.size() >= kVerticesPerDraw) Draw();
    const int advance = CapturedTimesRoman().advance[code];
    const int width = std::min(advance + 2 * kLeftMargin, kCell);
    for (const auto& [x, y] : {std::pair{0, 0}, {width, 0}, {width, kCell}, {0, kCell}}) {
      const int s = code % kCellsPerRow * kCell + x;
      const int t = code / kCellsPerRow * kCell + y;
      vertices_.push_back({{static_cast<float>(s) / kAtlasSize, static_cast<float>(t) / kAtlasSize},
                           bytes,
                           {static_cast<float>(left + x), static_cast<float>(bottom + y), static_cast<float>(depth)}});
    }
    left += advance;
  }
}

void TextBatch::AddCentred(std::string_view text, const Pixel& centre, const Colour& colour, double depth) {
  Add(text, {centre.x - Width(text) / 2, centre.y + kCapitalHeight / 2}, colour, depth);
}

double TextBatch::Width(std::string_view text) {
  double width = 0;
  for (const int code : Latin1Codes(text)) width += CapturedTimesRoman().advance[code];
  return width;
}

std::vector<std::string> TextBatch::Wrap(std::string_view text, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    const std::string longer = line.empty() ? std::string{word} : line + " " + std::string{word};
    if (!line.empty() && Width(longer) > width) {
      lines.push_back(std::exchange(line, std::string{word}));
    } else {
      line = longer;
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TextBatch::~TextBatch() { Draw(); }

void TextBatch::Draw() {
  if (vertices_.empty()) return;
  const SavedGlState saved;
  const Font& font = TimesRoman(pixelScale_);
  if (atlas_)
    atlas_->Bind();
  else
    atlas_.emplace(font.atlasSize, GL_LUMINANCE_ALPHA, font.atlas.data());
  const float rim = textsAreLight_ ? 0 : 1;
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, std::array{rim, rim, rim, 1.0F}.data());
  LoadMatrices(Matrix4::Identity(),
               Matrix4::Affine(Matrix3::Diagonal({2.0 / size_.width, 2.0 / size_.height, 1}), {-1, -1, 0}));
  glDisable(GL_LIGHTING);
  glDisable(GL_MULTISAMPLE);
  for (const GLenum capability : {GL_TEXTURE_2D, GL_ALPHA_TEST, GL_BLEND}) glEnable(capability);
  glAlphaFunc(GL_GREATER, 0.25);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glInterleavedArrays(GL_T2F_C4UB_V3F, sizeof(Vertex), vertices_.data());
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices_.size()));
  // A software driver holds what it was given until it draws it.
  glFlush();
  vertices_.clear();
}

}  // namespace osprey
