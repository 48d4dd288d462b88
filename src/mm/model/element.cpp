#include "mm/model/element.h"

#include <iostream>
#include <iterator>

namespace osprey::mm {
namespace {

struct ElementRow {
  const char* symbol;
  const char* name;
  float vdw_radius;  // nm
  float mass;        // g/mol
  std::array<float, 3> colour;
};

// Symbol, lower-case name, van der Waals radius (nm), atomic mass, colour; by atomic number from 1.
constexpr ElementRow kElements[element::kCount] = {
    {"H", "hydrogen", 0.12f, 1.008f, {1.0f, 1.0f, 1.0f}},
    {"He", "helium", 0.14f, 4.003f, {0.85f, 1.0f, 1.0f}},
    {"Li", "lithium", 0.18f, 6.941f, {0.8f, 0.5f, 1.0f}},
    {"Be", "beryllium", 0.17f, 9.012f, {0.76f, 1.0f, 0.0f}},
    {"B", "boron", 0.208f, 10.812f, {1.0f, 0.71f, 0.71f}},
    {"C", "carbon", 0.17f, 12.011f, {0.56f, 0.56f, 0.56f}},
    {"N", "nitrogen", 0.155f, 14.007f, {0.18f, 0.31f, 0.97f}},
    {"O", "oxygen", 0.15f, 15.999f, {1.0f, 0.05f, 0.05f}},
    {"F", "fluorine", 0.155f, 18.998f, {0.56f, 0.87f, 0.31f}},
    {"Ne", "neon", 0.16f, 20.18f, {0.7f, 0.89f, 0.96f}},
    {"Na", "sodium", 0.231f, 22.99f, {0.67f, 0.36f, 0.95f}},
    {"Mg", "magnesium", 0.17f, 24.305f, {0.54f, 1.0f, 0.0f}},
    {"Al", "aluminium", 0.205f, 26.982f, {0.75f, 0.65f, 0.65f}},
    {"Si", "silicon", 0.21f, 28.086f, {0.94f, 0.78f, 0.62f}},
    {"P", "phosphorus", 0.185f, 30.974f, {1.0f, 0.5f, 0.0f}},
    {"S", "sulphur", 0.18f, 32.067f, {1.0f, 1.0f, 0.19f}},
    {"Cl", "chlorine", 0.181f, 35.453f, {0.12f, 0.94f, 0.12f}},
    {"Ar", "argon", 0.191f, 39.948f, {0.5f, 0.82f, 0.89f}},
    {"K", "potassium", 0.28f, 39.098f, {0.56f, 0.25f, 0.83f}},
    {"Ca", "calcium", 0.197f, 40.078f, {0.24f, 1.0f, 0.0f}},
    {"Sc", "scandium", 0.17f, 44.956f, {0.9f, 0.9f, 0.9f}},
    {"Ti", "titanium", 0.17f, 47.867f, {0.75f, 0.76f, 0.78f}},
    {"V", "vanadium", 0.17f, 50.942f, {0.65f, 0.65f, 0.67f}},
    {"Cr", "chromium", 0.17f, 51.996f, {0.54f, 0.6f, 0.78f}},
    {"Mn", "manganese", 0.17f, 54.938f, {0.61f, 0.48f, 0.78f}},
    {"Fe", "iron", 0.17f, 55.845f, {0.87f, 0.4f, 0.2f}},
    {"Co", "cobalt", 0.17f, 58.933f, {0.94f, 0.56f, 0.62f}},
    {"Ni", "nickel", 0.16f, 58.693f, {0.31f, 0.81f, 0.31f}},
    {"Cu", "copper", 0.14f, 63.546f, {0.78f, 0.5f, 0.2f}},
    {"Zn", "zinc", 0.14f, 65.39f, {0.49f, 0.5f, 0.69f}},
    {"Ga", "gallium", 0.19f, 69.723f, {0.76f, 0.56f, 0.56f}},
    {"Ge", "germanium", 0.17f, 72.61f, {0.4f, 0.56f, 0.56f}},
    {"As", "arsenic", 0.185f, 74.922f, {0.74f, 0.5f, 0.89f}},
    {"Se", "selenium", 0.19f, 78.96f, {1.0f, 0.63f, 0.0f}},
    {"Br", "bromine", 0.19f, 79.904f, {0.65f, 0.16f, 0.16f}},
    {"Kr", "krypton", 0.2f, 83.8f, {0.36f, 0.72f, 0.82f}},
    {"Rb", "rubidium", 0.244f, 85.468f, {0.44f, 0.18f, 0.69f}},
    {"Sr", "strontium", 0.17f, 87.62f, {0.0f, 1.0f, 0.0f}},
    {"Y", "yttrium", 0.17f, 88.906f, {0.58f, 1.0f, 1.0f}},
    {"Zr", "zirconium", 0.17f, 91.224f, {0.58f, 0.88f, 0.88f}},
    {"Nb", "niobium", 0.17f, 92.906f, {0.45f, 0.76f, 0.79f}},
    {"Mo", "molybdenum", 0.17f, 95.94f, {0.33f, 0.71f, 0.71f}},
    {"Tc", "technetium", 0.17f, 98.0f, {0.23f, 0.62f, 0.62f}},
    {"Ru", "ruthenium", 0.17f, 101.07f, {0.14f, 0.56f, 0.56f}},
    {"Rh", "rhodium", 0.17f, 102.906f, {0.04f, 0.49f, 0.55f}},
    {"Pd", "palladium", 0.163f, 106.42f, {0.0f, 0.41f, 0.52f}},
    {"Ag", "silver", 0.172f, 107.868f, {0.75f, 0.75f, 0.75f}},
    {"Cd", "cadmium", 0.16f, 112.412f, {1.0f, 0.85f, 0.56f}},
    {"In", "indium", 0.19f, 114.818f, {0.65f, 0.46f, 0.45f}},
    {"Sn", "tin", 0.22f, 118.711f, {0.4f, 0.5f, 0.5f}},
    {"Sb", "antimony", 0.22f, 121.76f, {0.62f, 0.39f, 0.71f}},
    {"Te", "tellurium", 0.21f, 127.6f, {0.83f, 0.48f, 0.0f}},
    {"I", "iodine", 0.198f, 126.904f, {0.58f, 0.0f, 0.58f}},
    {"Xe", "xenon", 0.22f, 131.29f, {0.26f, 0.62f, 0.69f}},
    {"Cs", "cesium", 0.262f, 132.905f, {0.34f, 0.09f, 0.56f}},
    {"Ba", "barium", 0.17f, 137.328f, {0.0f, 0.79f, 0.0f}},
    {"La", "lanthanum", 0.17f, 138.906f, {0.44f, 0.83f, 1.0f}},
    {"Ce", "cerium", 0.17f, 140.116f, {1.0f, 1.0f, 0.78f}},
    {"Pr", "praseodymium", 0.17f, 140.908f, {0.85f, 1.0f, 0.78f}},
    {"Nd", "neodymium", 0.17f, 144.24f, {0.78f, 1.0f, 0.78f}},
    {"Pm", "promethium", 0.17f, 145.0f, {0.64f, 1.0f, 0.78f}},
    {"Sm", "samarium", 0.17f, 150.36f, {0.56f, 1.0f, 0.78f}},
    {"Eu", "europium", 0.17f, 151.964f, {0.38f, 1.0f, 0.78f}},
    {"Gd", "gadolinium", 0.17f, 157.25f, {0.27f, 1.0f, 0.78f}},
    {"Tb", "terbium", 0.17f, 158.925f, {0.19f, 1.0f, 0.78f}},
    {"Dy", "dysprosium", 0.17f, 162.5f, {0.12f, 1.0f, 0.78f}},
    {"Ho", "holmium", 0.17f, 164.93f, {0.0f, 1.0f, 0.61f}},
    {"Er", "erbium", 0.17f, 167.26f, {0.0f, 0.9f, 0.46f}},
    {"Tm", "thulium", 0.17f, 168.934f, {0.0f, 0.83f, 0.32f}},
    {"Yb", "ytterbium", 0.17f, 173.04f, {0.0f, 0.75f, 0.22f}},
    {"Lu", "lutetium", 0.17f, 174.967f, {0.0f, 0.67f, 0.14f}},
    {"Hf", "hafnium", 0.17f, 178.49f, {0.3f, 0.76f, 1.0f}},
    {"Ta", "tantalum", 0.17f, 180.948f, {0.3f, 0.65f, 1.0f}},
    {"W", "tungsten", 0.17f, 183.84f, {0.13f, 0.58f, 0.84f}},
    {"Re", "rhenium", 0.17f, 186.207f, {0.15f, 0.49f, 0.67f}},
    {"Os", "osmium", 0.17f, 190.23f, {0.15f, 0.4f, 0.59f}},
    {"Ir", "iridium", 0.17f, 192.217f, {0.09f, 0.33f, 0.53f}},
    {"Pt", "platinum", 0.175f, 195.078f, {0.81f, 0.81f, 0.87f}},
    {"Au", "gold", 0.166f, 196.967f, {1.0f, 0.81f, 0.13f}},
    {"Hg", "mercury", 0.155f, 200.59f, {0.72f, 0.72f, 0.81f}},
    {"Tl", "thallium", 0.2f, 204.383f, {0.65f, 0.33f, 0.3f}},
    {"Pb", "lead", 0.202f, 207.2f, {0.34f, 0.35f, 0.38f}},
    {"Bi", "bismuth", 0.24f, 208.98f, {0.62f, 0.31f, 0.71f}},
    {"Po", "polonium", 0.17f, 209.0f, {0.67f, 0.36f, 0.0f}},
    {"At", "astatine", 0.17f, 210.0f, {0.46f, 0.31f, 0.27f}},
    {"Rn", "radon", 0.17f, 222.0f, {0.26f, 0.51f, 0.59f}},
    {"Fr", "francium", 0.17f, 223.0f, {0.26f, 0.0f, 0.4f}},
    {"Ra", " radium", 0.17f, 226.0f, {0.0f, 0.49f, 0.0f}},
    {"Ac", "actinium", 0.17f, 227.0f, {0.44f, 0.67f, 0.98f}},
    {"Th", "thorium", 0.17f, 232.038f, {0.0f, 0.73f, 1.0f}},
    {"Pa", "protactinium", 0.17f, 231.036f, {0.0f, 0.63f, 1.0f}},
    {"U", "uranium", 0.19f, 238.029f, {0.0f, 0.56f, 1.0f}},
    {"Np", "neptunium", 0.17f, 237.0f, {0.0f, 0.5f, 1.0f}},
    {"Pu", "plutionium", 0.17f, 244.0f, {0.0f, 0.42f, 1.0f}},
    {"Am", "americium", 0.17f, 243.0f, {0.33f, 0.36f, 0.95f}},
    {"Cm", "curium", 0.17f, 247.0f, {0.47f, 0.36f, 0.89f}},
    {"Bk", "berkelium", 0.17f, 247.0f, {0.54f, 0.31f, 0.89f}},
    {"Cf", "californium", 0.17f, 251.0f, {0.63f, 0.21f, 0.83f}},
    {"Es", "einsteinium", 0.17f, 252.0f, {0.7f, 0.12f, 0.83f}},
    {"Fm", "fermium", 0.17f, 257.0f, {0.7f, 0.12f, 0.73f}},
    {"Md", "mendelevium", 0.17f, 258.0f, {0.7f, 0.05f, 0.65f}},
    {"No", "nobelium", 0.17f, 259.0f, {0.74f, 0.05f, 0.53f}},
    {"Lr", "lawrencium", 0.17f, 262.0f, {0.78f, 0.0f, 0.4f}},
    {"Rf", "rutherfordium", 0.17f, 261.0f, {0.8f, 0.0f, 0.35f}},
    {"Db", "dubnium", 0.17f, 262.0f, {0.82f, 0.0f, 0.31f}},
    {"Sg", "seaborgium", 0.17f, 263.0f, {0.85f, 0.0f, 0.27f}},
    {"Bh", "bohrium", 0.17f, 264.0f, {0.88f, 0.0f, 0.22f}},
    {"Hs", "hassium", 0.17f, 265.0f, {0.9f, 0.0f, 0.18f}},
    {"Mt", "meitnerium", 0.17f, 268.0f, {0.92f, 0.0f, 0.15f}},
    {"Uun", "ununnilium", 0.17f, 269.0f, {0.95f, 0.0f, 0.11f}},
};

constexpr std::array<float, 3> kDummyColour = {0.5f, 0.4f, 0.3f};

}  // namespace

element::element(int atomic_number) : number_(atomic_number >= 1 && atomic_number <= kCount ? atomic_number : -1) {}

element::element(const std::string& symbol) {
  for (int z = 1; z <= kCount; ++z)
    if (symbol == kElements[z - 1].symbol) {
      number_ = z;
      return;
    }
}

const char* element::GetSymbol() const { return IsDefined() ? kElements[number_ - 1].symbol : "Du"; }
const char* element::GetFullName() const { return IsDefined() ? kElements[number_ - 1].name : "DUMMY_ATOM"; }
const std::array<float, 3>& element::GetColor() const {
  return IsDefined() ? kElements[number_ - 1].colour : kDummyColour;
}
float element::GetAtomicMass() const { return IsDefined() ? kElements[number_ - 1].mass : -1.0f; }
float element::GetVDWRadius() const { return IsDefined() ? kElements[number_ - 1].vdw_radius : -1.0f; }
void element::Next() { number_ = number_ >= kCount ? 1 : number_ + 1; }
void element::Previous() { number_ = number_ <= 1 ? kCount : number_ - 1; }

namespace {
constexpr const char* kSymbols1 = "~-=#%";
constexpr const char* kSymbols2 = "CSDTQ";
constexpr const char* kNames[] = {"Conjugated", "Single", "Double", "Triple", "Quadruple"};
constexpr const char* kLowerNames[] = {"conjugated", "single", "double", "triple", "quadruple"};
bool Valid(int code) { return code >= 0 && code <= kQuadruple; }
}  // namespace

bondtype::bondtype(char symbol) {
  switch (symbol) {
    case 'C': case '~': code_ = kConjugated; break;
    case 'S': case '-': code_ = kSingle; break;
    case 'D': case '=': code_ = kDouble; break;
    case 'T': case '#': code_ = kTriple; break;
    default: code_ = -1;
  }
}

char bondtype::GetSymbol1() const {
  if (Valid(code_)) return kSymbols1[code_];
  std::cout << "trying to use invalid bondtype..." << std::endl;
  return '-';
}

char bondtype::GetSymbol2() const {
  if (Valid(code_)) return kSymbols2[code_];
  std::cout << "trying to use invalid bondtype..." << std::endl;
  return 'S';
}

const char* bondtype::GetName() const { return Valid(code_) ? kNames[code_] : ""; }

void bondtype::Next() { code_ = code_ >= kConjugated && code_ < kTriple ? code_ + 1 : kConjugated; }
void bondtype::Previous() { code_ = code_ > kConjugated && code_ <= kTriple ? code_ - 1 : kTriple; }

std::ostream& operator<<(std::ostream& out, bondtype type) {
  return out << (Valid(type.code_) ? kLowerNames[type.code_] : "???");
}

double CovalentRadius(int atomic_number) {
  static constexpr double kRadii[] = {
#include "mm/model/covalent_radii.inc"
  };
  return atomic_number > 0 && atomic_number < static_cast<int>(std::size(kRadii)) ? kRadii[atomic_number] : 0.0;
}

int MostBonds(int atomic_number) {
  switch (atomic_number) {
    case 1: case 9: case 17: case 35: case 53: return 1;
    case 8: return 2;
    case 5: case 6: case 7: case 14: return 4;
    case 15: return 5;
    case 16: return 6;
    default: return 8;
  }
}

}  // namespace osprey::mm
