#include "export/writers/povray.h"

#include <algorithm>

#include "base/text.h"
#include "base/trackball.h"
#include "base/version.h"
#include "geometry/measure.h"
#include "geometry/outline.h"
#include "scene/record_scene.h"
#include "scene/sizes.h"
#include "volume/iso_surface.h"

namespace osprey {
namespace {

constexpr std::string_view kSettings =
    "#include \"colors.inc\"\n#include \"shapes.inc\"\n#include \"textures.inc\"\n#declare Photons=on;\n\n"
    "global_settings {\n  assumed_gamma 1.0\n  max_trace_level 5\n  #if (Photons)\n    photons {\n      spacing 0.02\n"
    "    }\n  #end\n"
    "radiosity {\nbrightness 0.90\ncount 100\nerror_bound 1.8\ngray_threshold 0.0\nlow_error_factor 0.5\n"
    "minimum_reuse 0.015\nnearest_count 5\nrecursion_limit 1\n#if (version>3.1)\nadc_bailout 0.01/2\nmax_sample 0.5\n"
    "media off\nnormal off\nalways_sample 1\n\n"
    "pretrace_start 0.08\npretrace_end 0.04\n#end\n}\n}\n\ncamera{\n";

constexpr std::string_view kCameraAndLights =
    "\nlocation <1.0,1.0,20.0>\nlook_at <0.0,0.0,0.0>}\n\nlight_source { < 10,10,400> rgb 1.3}\n\n"
    "light_source { < -100,100,50>\ncolor rgb 1.3\n  photons {\n    refraction on\n    reflection on\n}\n}\n";

// POV-Ray's axes are left-handed, hence the mirror in x.
constexpr std::string_view kTail =
    "object{ ALL\nmatrix <-1.000,0.000,0.000, 0.000,1.000,0.000, 0.000,0.000,1.000, 0.0,0.0,0.0>\n"
    "rotate<0,0,0>\ntranslate <0.0,0.0,0.0>\nno_shadow\n}\n";

constexpr std::string_view kArrowMacros =
    "#declare vscale = 1.0; // use this value to scale vib-arrows;\n// macro Vector(Start,Dist,Radius,Scale)!\n"
    "#macro Vector(pkts,pktd,pktr,vscal)\nunion{\n"
    "cylinder{ pkts, pkts + vscal * pktd - ( vnormalize(vscal * pktd)*9.5*pktr), pktr }\n"
    "cone{ pkts + vscal * pktd - ( vnormalize(vscal * pktd)*10*pktr), 3.0*pktr, pkts + vscal * pktd, 0 }}"
    "// end of union\n#end // end of macro Vector\n"
    "// macro VectorS(Start,Dist,Radius,Scale)!\n#macro VectorS(pkts,pktd,pktr,vscal)\nunion{\n"
    "cylinder{ pkts, pkts + vscal * pktd - ( vnormalize(vscal * pktd)*3.5*pktr), pktr }\n"
    "cone{ pkts + vscal * pktd - ( vnormalize(vscal * pktd)*4*pktr), 1.8*pktr, pkts + vscal * pktd, 0 }}"
    "// end of union\n#end // end of macro VectorS\n";

// Angstrom. POV-Ray stops at a cylinder or a gradient without length, and some numbers have only two decimals.
constexpr double kShortest = 0.01;
constexpr double kDashLength = 0.2;

std::string Point(const Vector3& p) { return Sprintf("<%f , %f , %f>", p.x, p.y, p.z); }
std::string ShortPoint(const Vector3& p) { return Sprintf("<%.2f,%.2f,%.2f>", p.x, p.y, p.z); }
std::string ShortColour(const Colour& c) { return ShortPoint({c.red, c.green, c.blue}); }

std::string Shiny(const Colour& c) {
  return Sprintf("Shiny pigment {color red %f green %f blue %f}", c.red, c.green, c.blue);
}

std::string Translucent(const Colour& c) {
  return Sprintf("Shiny pigment {color red %.2f green %.2f blue %.2f transmit 0.2}", c.red, c.green, c.blue);
}

std::string Gradient(const Segment& axis, const Colour& from, const Colour& to) {
  const Vector3 d = axis.to - axis.from;
  return Sprintf(
      "texture {Shiny pigment {gradient <%.2f, %.2f, %.2f> color_map {[0.0 color %s][1 color %s] } scale %.2f "
      "translate %s} finish {ambient 0.1 diffuse 0.9 phong 1.0} }",
      d.x, d.y, d.z, ShortColour(from), ShortColour(to), d.Length(), ShortPoint(axis.from));
}

bool AreClose(const Vector3& a, const Vector3& b) {
  return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)}) < 0.009;
}

// The objects of a scene, by kind, and the declarations that they need.
struct SceneText {
  std::string surfaceTextures;
  std::string atoms, bonds, edges, surfaces, faces, arrows;
  int surfaceCount = 0;
};

class RecordWriter {
 public:
  RecordWriter(const RecordContext& context, const PovOptions& options, SceneText& text)
      : context_{context},
        record_{context.record},
        options_{options},
        text_{text},
        placement_{PlacementOf(record_.view)},
        rotation_{ViewRotation(context.document.Current().view.rotation)} {
    const Extent extent = context.document.TotalExtent();
    offset_ = context.document.originShift - (extent.min + extent.max) / 2;
  }

  void Write() {
    ExportAtoms atoms = ShownAtoms(record_);
    std::erase_if(atoms, [this](const ExportAtom& atom) { return !IsDrawn(atom.atom); });
    DropCoincident(atoms);
    for (const ExportAtom& atom : atoms) {
      if (!atom.atom->IsGhost()) AddAtom(*atom.atom, InScene(atom.position));
      AddArrow(atom);
    }
    for (const BondRecord& bond : record_.CurrentStep().bonds) AddBond(bond);
    for (const Segment& edge : BuildCellEdgeLines(record_)) {
      text_.edges += Cylinder(InScene(edge), kLineRadius, "texture { GBond }");
    }
    RecordScene shapes;
    DrawSurfacePages(context_, shapes);
    DrawFaces(context_, shapes);
    DrawPlaneOverlays(context_, shapes);
    for (const Surface& surface : shapes.surfaces) AddSurface(surface);
    for (const Face& face : shapes.faces) AddFace(face);
    for (const Face& face : shapes.planes) AddFace(face);
  }

 private:
  bool IsDrawn(const AtomRecord* atom) const { return atom && IsAtomDrawn(record_, *atom, record_.Frame()); }
  Vector3 InScene(const Vector3& position) const { return rotation_ * (placement_.Apply(position) + offset_); }
  Segment InScene(const Segment& line) const { return {InScene(line.from), InScene(line.to)}; }

  static std::string Cylinder(const Segment& axis, double radius, std::string_view texture) {
    if (axis.Length() < kShortest) return "";
    return Sprintf("cylinder { %s, %s %f %s } \n", Point(axis.from), Point(axis.to), radius, texture);
  }

  void AddAtom(const AtomRecord& atom, const Vector3& position) {
    const double radius = AtomRadius(record_, atom);
    if (radius <= 0) return;
    const std::string place = Point(position);
    const std::string_view symbol = ElementSymbol(atom.element);
    if (atom.Extras().colour) {
      text_.atoms += Sprintf("sphere { %s,%f texture { %s}}\n", place, radius, Shiny(*atom.Extras().colour));
    } else if (options_.inlineTextures) {
      text_.atoms += Sprintf("sphere { %s,%f  texture {%s} }\n", place, radius, Shiny(AtomColour(record_, atom)));
    } else if (options_.complexFormat) {
      text_.atoms += Sprintf("sphere { %s,%f texture { Atom_%s } } // #%d\n", place, radius, symbol, atom.number);
    } else {
      text_.atoms += Sprintf("object { Atom_%s translate %s} // #%d \n", symbol, place, atom.number);
    }
  }

  void AddBond(const BondRecord& bond) {
    const AtomRecord* first = record_.atoms.Find(bond.atom1);
    const AtomRecord* second = record_.atoms.Find(bond.atom2);
    if (record_.display.noBonds || !bond.shown || bond.type < BondType::Single || !IsDrawn(first) || !IsDrawn(second))
      return;
    const double radius = BondRadius(record_, bond);
    if (radius <= 0) return;
    const Segment axis = InScene(BondSegment(record_, bond));
    if (record_.display.colourBonds) {
      const ElementTable& elements = record_.elements;
      text_.bonds +=
          Cylinder(axis, radius, Gradient(axis, elements[first->element].colour, elements[second->element].colour));
      return;
    }
    const std::string texture = Sprintf("texture { %s }", bond.colour ? Shiny(*bond.colour) : "Bond");
    const double length = axis.Length();
    const double piece = bond.style.Has(BondStyle::Dashed) ? kDashLength : length;
    for (double start = 0; start < length; start += 2 * piece) {
      const double end = std::min(start + piece, length);
      text_.bonds +=
          Cylinder({axis.from.Lerp(axis.to, start / length), axis.from.Lerp(axis.to, end / length)}, radius, texture);
    }
  }

  void AddSurface(const Surface& surface) {
    const std::string positive = Sprintf("IsoS%d", text_.surfaceCount);
    const std::string negative = Sprintf("IsoNegS%d", text_.surfaceCount++);
    text_.surfaceTextures +=
        Sprintf("#declare %s = texture {%s}\n#declare %s = texture {%s}\n", positive,
                Translucent(surface.positiveColour), negative, Translucent(surface.negativeColour));
    for (const SurfaceImage& image : surface.images) {
      AddLobe(*surface.mesh, image.triangles->positive, image.translation, positive);
      AddLobe(*surface.mesh, image.triangles->negative, image.translation, negative);
    }
  }

  void AddLobe(const IsoSurfaceMesh& mesh, const std::vector<MeshTriangle>& triangles, const Vector3& translation,
               std::string_view texture) {
    for (const MeshTriangle& triangle : triangles) {
      const auto corner = [&](int i) { return InScene(mesh.vertices[triangle[i]] + translation); };
      const Vector3 a = corner(0), b = corner(1), c = corner(2);
      if (AreClose(a, b) || AreClose(a, c) || AreClose(b, c)) continue;
      text_.surfaces +=
          Sprintf("triangle {%s,%s,%s texture {%s}}\n", ShortPoint(a), ShortPoint(b), ShortPoint(c), texture);
    }
  }

  void AddFace(const Face& face) {
    if (!face.filled) return;
    const std::string texture = face.colour == context_.preferences.surfacecolor
                                    ? "texture {IsoT}"
                                    : Sprintf("texture {%s} ", Translucent(face.colour));
    const auto corner = [&](std::size_t i) { return ShortPoint(InScene(face.corners[i])); };
    for (std::size_t i = 2; i < face.corners.size(); ++i) {
      text_.faces += Sprintf("triangle {%s,%s,%s %s}\n", corner(0), corner(i - 1), corner(i), texture);
    }
  }

  // The root of the length keeps short arrows visible beside long ones.
  void AddArrow(const ExportAtom& atom) {
    const std::optional<Vector3> arrow = ShownVibrationArrow(context_, *atom.atom);
    if (!arrow) return;
    const Vector3 d = rotation_ * (placement_.rotation * *arrow);
    const Vector3 drawn = d.WithLength(std::sqrt(d.Length()));
    if (drawn.Length() < kShortest) return;
    const bool isShort = d.Length() < 1;
    text_.arrows +=
        Sprintf("object { %s ( %s, %s , %f , vscale ) texture { VBond } } \n", isShort ? "VectorS" : "Vector",
                Point(InScene(atom.position)), Point(drawn), isShort ? 0.035 : 0.05);
  }

  const RecordContext& context_;
  const molData& record_;
  const PovOptions& options_;
  SceneText& text_;
  Placement placement_;
  Matrix3 rotation_;
  Vector3 offset_;
};

std::string BuiltInHead(const ExportSource& source) {
  const Colour& back = source.preferences.backcolor;
  return Sprintf("%s%s%sbackground { color rgb < %.2f , %.2f , %.2f > }\n", kSettings,
                 source.record().view.perspective ? "" : "orthographic\n", kCameraAndLights, back.red, back.green,
                 back.blue);
}

std::string ElementDeclarations(const ExportSource& source, const PovOptions& options) {
  std::vector<Species> species;
  for (const molData& record : source.document.records) species = CollectSpecies(record, std::move(species));
  const molData& record = source.record();
  std::string text;
  for (const Species& kind : species) {
    const std::string texture = Sprintf("texture {%s}", Shiny(record.elements[kind.element].colour));
    const double radius =
        record.display.displayStyle == DrawStyle::Hide ? -1 : AtomRadius(record, AtomRecord{kind.element});
    const std::string sphere = Sprintf("union {sphere {<0.000 , 0.000 , 0.000>, %f %s}}", radius, texture);
    text += Sprintf("#declare Atom_%s = %s\n", ElementSymbol(kind.element), options.complexFormat ? texture : sphere);
  }
  return text;
}

std::string Declarations(const ExportSource& source, const PovOptions& options, const SceneText& objects) {
  const DisplayState& display = source.record().display;
  std::string text = options.inlineTextures ? "" : ElementDeclarations(source, options);
  text += Sprintf("#declare Bond = texture {%s}\n#declare VBond = texture {%s}\n#declare GBond = texture {%s}\n",
                  Shiny(display.bondColour), Shiny({1, 0, 0}), Shiny(display.ghostBondColour));
  text += objects.surfaceTextures;
  if (objects.surfaceCount > 0 || !objects.faces.empty()) {
    text += Sprintf("#declare IsoT = texture {%s}\n#declare IsoNegT = texture {%s}\n",
                    Translucent(source.preferences.surfacecolor), Translucent(source.preferences.negsurfacecolor));
  }
  return text;
}

}  // namespace

std::string WritePovScene(const ExportSource& source, const SceneOptions& view, const PovOptions& options) {
  const OspreyMolecule& document = source.document;
  const PreferenceSet& preferences = source.preferences;
  const Camera camera;
  SceneText objects;
  for (int index = 0; index < std::ssize(document.records); ++index) {
    const RecordContext context{document, index, document.records[index], preferences, view, camera};
    RecordWriter{context, options, objects}.Write();
  }
  const auto usersOr = [&](const std::vector<std::string>& lines, std::string_view builtIn) {
    return options.usePrefFiles && !lines.empty() ? Join(lines, "\n") + "\n" : std::string{builtIn};
  };

  std::string text = Sprintf("// Generated using wxOsprey %s\n\n", ProgramVersionText());
  text += usersOr(source.preferences.povrayHead, BuiltInHead(source));
  text += Declarations(source, options, objects);
  text += "#declare ALL = union{\n" + objects.atoms + objects.bonds + objects.edges + objects.surfaces + objects.faces;
  if (source.record().display.showVibrationArrows || !objects.arrows.empty()) text += kArrowMacros;
  return text + objects.arrows + "}\n" + usersOr(source.preferences.povrayTail, kTail);
}

}  // namespace osprey
