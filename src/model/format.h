// The program-wide numbers of file formats and kinds of data. Native files store them, so they never change.
#pragma once

#include "base/flags.h"

namespace osprey {

enum class Format {
  None = 0,
  New = 1,  // made in the program
  Gaussian = 2,
  Adf = 3,
  Schakal = 4,
  Lmto = 5,
  Cpmd = 6,
  Turbomole = 7,
  Corvid = 8,
  Vasp = 9,
  GamessUk = 10,
  Native = 11,
  Mpqc = 34,
  Jana2000 = 35,
  Pdb = 36,
  Icsd = 37,
  Eht = 38,
  Wien2k = 39,
  Xyz = 40,
  Asw = 45,
  Fplo = 46,
  Cif = 47,
  Cml = 48,
  NativeXml = 50,
  Siesta = 51,
  DlPoly = 52,
  Gulp = 53,
  Phonon = 55,
  CrystalOutput = 58,
  Gpr = 65,
  Molstruct = 66,
  Espresso = 67,
  Elk = 74,
  Abinit = 86,
  GamessUs = 90,
  MdMol = 91,
  Mult = 92,
  PlocNddo = 93,
  Dftb = 105,
  Critic2 = 108,
  VmdScript = 109,
  Crystal = 110,
  VSim = 111,
  HyperChem = 112,
  OpenMx = 114,
};

enum class Kind { Molecule = 1, Crystal = 2, Dynamics = 4, Property = 8, Phonon = 0x2000 };
using DataKind = Flags<Kind>;

}  // namespace osprey
