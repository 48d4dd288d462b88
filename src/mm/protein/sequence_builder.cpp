#include "mm/protein/sequence_builder.h"

#include <cmath>
#include <istream>
#include <limits>
#include <numbers>

#include "base/error.h"
#include "base/text.h"

namespace osprey::mm {
namespace {

using Vec = std::array<float, 3>;

Vec Minus(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Skips up to and including `key`; a stream that ends first is a template cut off.
void SkipPast(std::istream& in, char key) {
  in.ignore(std::numeric_limits<std::streamsize>::max(), key);
  if (!in) throw Error(std::string("The residue templates end before an expected '") + key + "'.");
}

void SkipLine(std::istream& in) { in.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

void CheckRead(const std::istream& in, const char* what) {
  if (!in) throw Error(std::string("The residue templates hold a bad ") + what + " line.");
}

bondtype ReadBondSymbol(std::istream& in, const char* message) {
  std::string word;
  in >> word;
  CheckRead(in, "bond");
  const bondtype type(word[0]);
  if (type.GetValue() < kConjugated || type.GetValue() > kTriple) throw Error(message);
  return type;
}

// The body of a residue or modification record, up to its "END" line.
void ReadBody(std::istream& in, sb_residue_template& record, bool modification) {
  for (;;) {
    const int next = in.peek();
    if (next == std::char_traits<char>::eof()) throw Error("The residue templates end inside a record.");
    switch (next) {
      case 'E':
        SkipLine(in);
        return;
      case 'T': {
        if (modification) throw Error("callEXIT : xxxx_MOD should not have any TORDEF lines!");
        sb_tordef definition;
        ReadTorsionDefinition(in, definition);
        SkipLine(in);
        record.tordefs.push_back(definition);
        break;
      }
      case 'A': {
        sb_atom_template a;
        ReadAtomLine(in, a);
        SkipLine(in);
        record.atoms.push_back(std::move(a));
        break;
      }
      case 'B': {
        sb_bond_template b;
        ReadBondLine(in, b);
        SkipLine(in);
        record.bonds.push_back(b);
        break;
      }
      default:
        SkipLine(in);
    }
  }
}

}  // namespace

std::istream& ReadTorsionDefinition(std::istream& in, sb_tordef& definition) {
  SkipPast(in, 'F');
  in >> definition.id >> definition.ref[0] >> definition.ref[1] >> definition.ref[2];
  CheckRead(in, "torsion-definition");
  definition.validated = false;
  return in;
}

std::istream& ReadAtomLine(std::istream& in, sb_atom_template& a) {
  a = sb_atom_template{};
  SkipPast(in, 'M');
  std::string symbol;
  double angle = 0, tor = 0;
  in >> a.id >> symbol >> a.formal_charge >> a.prev[0] >> a.prev[1] >> a.prev[2] >> a.dist >> angle >> a.tordef >> tor;
  CheckRead(in, "atom");
  a.el = element(symbol);
  a.angle = angle * std::numbers::pi / 180.0;
  a.tor = tor * std::numbers::pi / 180.0;
  a.bt = ReadBondSymbol(in, "callEXIT : bad bondtype A");
  return in;
}

std::istream& ReadBondLine(std::istream& in, sb_bond_template& b) {
  SkipPast(in, 'D');
  in >> b.id1 >> b.id2;
  CheckRead(in, "bond");
  b.bt = ReadBondSymbol(in, "callEXIT : bad bondtype B");
  return in;
}

std::istream& ReadResidue(std::istream& in, sb_residue_template& residue) {
  SkipPast(in, 'S');
  in >> residue.id;
  CheckRead(in, "residue header");
  SkipPast(in, ':');
  std::string symbol;
  in >> symbol;
  CheckRead(in, "residue header");
  if (symbol.size() != 3) throw Error("callEXIT : bad symbol3 : " + symbol);
  residue.symbol3 = symbol;
  in >> residue.symbol1;
  CheckRead(in, "residue header");
  SkipPast(in, '"');
  std::string description;
  std::getline(in, description, '"');
  CheckRead(in, "residue header");
  if (description.size() > 255) description.resize(255);
  residue.description = description;
  SkipLine(in);
  ReadBody(in, residue, false);
  return in;
}

void ReadModification(sb_residue_template& modification, std::istream& in) { ReadBody(in, modification, true); }

sb_chain_descriptor::sb_chain_descriptor(bool one_letter) : use_seq1(one_letter) {
  if (use_seq1)
    seq1.emplace();
  else
    seq3.emplace();
}

int sb_chain_descriptor::AddRes1(char symbol) {
  if (!seq1) throw Error("callEXIT : sb_chain_descriptor::AddRes1() ; bad input");
  seq1->push_back(symbol);
  return GetLength();
}

int sb_chain_descriptor::AddRes3(const std::string& symbol) {
  if (!seq3 || symbol.size() != 3) throw Error("callEXIT : sb_chain_descriptor::AddRes3() ; bad input");
  seq3->push_back(symbol);
  return GetLength();
}

int sb_chain_descriptor::GetLength() const {
  if (use_seq1) return seq1 ? static_cast<int>(seq1->size()) : 0;
  return seq3 ? static_cast<int>(seq3->size()) : 0;
}

void sb_chain_descriptor::AddCRD(int id, float x, float y, float z) {
  crd.push_back({GetLength() - 1, id, x, y, z});
}

void sb_chain_descriptor::AddTorsion(int tordef, float value) { torsions.push_back({GetLength() - 1, tordef, value}); }

float Torsion(const float* a, const float* b, const float* c) {
  const Vec va = {a[0], a[1], a[2]}, vb = {b[0], b[1], b[2]}, vc = {c[0], c[1], c[2]};
  const float bb = Dot(vb, vb);
  if (bb == 0.0f) {
    ShowMessage("problems: zero division in v3d<TYPE1>::tor !!!");
    return 0.0f;
  }
  Vec pa, pc;
  for (int k = 0; k < 3; ++k) {
    pa[k] = va[k] - Dot(va, vb) / bb * vb[k];
    pc[k] = vc[k] - Dot(vc, vb) / bb * vb[k];
  }
  const float norms = std::sqrt(Dot(pa, pa)) * std::sqrt(Dot(pc, pc));
  if (norms == 0.0f) {
    ShowMessage("problems: zero division in v3d<TYPE1>::ang !!!");
    return 0.0f;
  }
  const float angle = std::acos(std::clamp(Dot(pa, pc) / norms, -1.0f, 1.0f));
  return Dot(Cross(vb, pa), pc) < 0 ? -angle : angle;
}

float Torsion(const float* a, const float* b, const float* c, const float* d) {
  const Vec ab = Minus(a, b), cb = Minus(c, b), dc = Minus(d, c);
  return Torsion(ab.data(), cb.data(), dc.data());
}

}  // namespace osprey::mm
