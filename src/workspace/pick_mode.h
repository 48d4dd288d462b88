// What a click on an atom does.
#pragma once

namespace osprey {

enum class PickMode {
  None = -1,
  Atom = 0,
  Bond = 1,
  AtomLabel = 2,
  Distance = 3,
  Angle = 4,
  Dihedral = 5,
  Charge1 = 6,
  Charge2 = 7,
  Triangle = 8,
  MagMom1 = 9,
  MagMom2 = 10,
  SetAtomLabel = 11,
  TrackAtom = 17,
  ScaleAtomColour = 19,
  ColourAtom = 20,
  MomentArrow = 21,
  Plane = 22,
  DefineCell = 30,
  Text = 120,  // a click anywhere asks for a text
};

}  // namespace osprey
