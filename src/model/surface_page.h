// One grid file of a structure record: where it is, its data sets once they are loaded, how they are to be shown, and
// the surface and slices made from them. Library `volume` fills it, the Surface Module edits the settings and the
// renderer draws it. A copy shares the large arrays, which never change.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/colour.h"
#include "base/files.h"
#include "model/atom.h"
#include "model/iso_data_set.h"

namespace osprey {

struct IsoSurfaceMesh;
struct SliceImage;

// What a reader leaves so that a grid can be loaded when it is first wanted.
struct GridSource {
  Path file;
  GridType type = GridType::Unknown;
  std::string title;  // replaces the file's name on the page's tab, when not empty
};

inline constexpr int kSlicesPerPage = 6;

struct SliceSettings {
  bool active = false;
  bool highQuality = false;
  bool contourPlot = false;
  int contourCount = 4;
  double azimuthAngle = 0;  // degrees
  double polarAngle = 0;
  double offset = 0.5;  // across the displayed cells, from 0 to 1

  bool operator==(const SliceSettings&) const = default;
};

// How values become colours.
struct ColourScale {
  bool blackWhiteScale = false;
  bool invertBlackWhite = false;
  bool maxRange = false;  // stretches the colours over a slice's own extremes
  bool hideOutside = false;

  bool operator==(const ColourScale&) const = default;
};

// Keeps the side where normal . position + distance >= 0.
struct ClipPlane {
  Vector3 normal;
  double distance = 0;
};

// Keeps the triangles of an isosurface that reach into it.
struct ClipSphere {
  Vector3 centre;
  double radius = 0;
};

// A clipping sphere around an atom, wherever the atom is when the surface is drawn.
struct AtomClipSphere {
  AtomId atom = AtomId::None;
  double radius = 0;  // angstrom
};

struct SurfaceSettings {
  static constexpr int kNoSet = -1;  // a step of a run that none of the page's snapshots covers
  int activeSet = 0;
  bool showIsosurface = false;
  double isoFraction = 0.5;  // of the display range
  double opacity = 0.6;
  double lowFraction = 0;  // the display range, as fractions of the data range
  double highFraction = 1;
  std::optional<Colour> customColour;  // of the positive surface
  ColourScale colourScale;
  std::array<SliceSettings, kSlicesPerPage> slices;
  int currentSlice = 0;
  std::vector<ClipPlane> clipPlanes;
  std::optional<AtomClipSphere> clipSphere;
};

struct SurfacePage {
  GridSource source;
  std::vector<std::shared_ptr<const IsoDataSet>> dataSets;  // empty until loaded
  SurfaceSettings settings;
  std::shared_ptr<const IsoSurfaceMesh> mesh;
  std::array<std::shared_ptr<const SliceImage>, kSlicesPerPage> slices;

  // Null until the page is loaded, and at a step that none of its snapshots covers.
  const IsoDataSet* ActiveSet() const;
  // The tab's text, with the middle of a long file name left out.
  std::string PageTitle() const;
};

}  // namespace osprey
