#include "mm/forcefield/default_engine.h"

#include <cmath>

#include "base/text.h"
#include "mm/engine/setup1_mm.h"

namespace osprey::mm {
namespace {

constexpr double kLinearAngle = 2.8797932657906435;  // 165 degrees
// No torsion is skipped: only a straight angle leaves phi undefined, and the evaluation guards that case itself.
constexpr double kTorsionSkip = -1;

template <class Atoms>
std::string Key(const Atoms& atoms) {
  std::vector<std::string> names;
  for (const atom* a : atoms) names.push_back(DefaultTypeName(a->atmtp));
  if (names.back() < names.front()) std::reverse(names.begin(), names.end());
  return Join(names, "-");
}

}  // namespace

bool MissingRows::empty() const {
  return untyped.empty() && bonds.empty() && angles.empty() && torsions.empty() && out_of_plane.empty();
}

std::string MissingRows::Text() const {
  std::string text;
  const auto list = [&](const char* what, const std::map<std::string, int>& items) {
    AppendMissingLine(text, what, items);
  };
  list("No atom type for", untyped);
  list("No bond-stretch row for", bonds);
  list("No angle row for", angles);
  list("No torsion row for", torsions);
  list("No out-of-plane row for", out_of_plane);
  return text;
}

eng1_mm_default_bt::eng1_mm_default_bt(const default_tables& tables, const char* name) {
  model& m = *stp->GetModel();
  if (!m.constr_D_list.empty()) m.ShowWarning("Sorry ; constraints are not yet supported by this engine class.");
  tables.GetAtomType(*stp);
  tables.SetBondCharges(*stp);
  if (!m.IsIndexClean()) throw Error(std::string("BUG: is_index_clean == false at ") + name);
  for (atom* a : stp->mm_atmtab)
    if (a->atmtp < 0) ++missing.untyped[a->el.GetSymbol()];
  const auto* mm = dynamic_cast<const setup1_mm*>(stp);
  residue_parameters = mm && mm->use_residue_parameters;
  BondedParameters parameters{
      .bond = [&](const atom& a, const atom& b, bondtype bt, BondTerm& t) {
        const BondRow row = tables.Query_bt1(a.atmtp, b.atmtp, bt);
        t.r0 = row.r0, t.k = row.k;
        return row.index >= 0;
      },
      .angle = [&](const atom& a, const atom& b, const atom& c, bondtype ab, bondtype bc, AngleTerm& t) {
        const AngleRow row = tables.Query_bt2(a.atmtp, b.atmtp, c.atmtp, ab, bc);
        t.theta0 = row.theta0, t.k = row.k;
        return row.index >= 0;
      },
      .torsion = [&](const std::array<const atom*, 4>& q, const std::array<bondtype, 3>& bt, TorsionTerm& t) {
        const TorsionRow row =
            tables.Query_bt3(q[0]->atmtp, q[1]->atmtp, q[2]->atmtp, q[3]->atmtp, bt[0], bt[1], bt[2]);
        t.offset = 0;
        t.cos_n = {row.k[0], row.k[1], row.k[2], 0};
        return row.index >= 0;
      },
      .central = [&](const atom& a) { return !tables.IsLinear(a.atmtp); },
  };
  bonded = BuildBondedTerms(*this, {kLinearAngle, kTorsionSkip, false}, parameters,
                            [&](int kind, const std::vector<const atom*>& atoms) {
                              auto& list = kind == 1 ? missing.bonds : kind == 2 ? missing.angles : missing.torsions;
                              ++list[Key(atoms)];
                            });
  oop = BuildOutOfPlaneTerms(
      *this, bonded, [&](const atom& a) { return tables.IsPlanar(a.atmtp); },
      [&](const std::array<const atom*, 4>& q, const std::array<bondtype, 3>& bt, OutOfPlaneTerm& t) {
        // The residue parameters hold no out-of-plane constants: in that mode these terms are left at zero.
        if (residue_parameters) {
          t.psi0 = t.k = 0;
          return true;
        }
        const OopRow row = tables.Query_bt4(q[0]->atmtp, q[1]->atmtp, q[2]->atmtp, q[3]->atmtp, bt[0], bt[1], bt[2]);
        t.psi0 = row.psi0, t.k = row.k;
        return row.index >= 0;
      },
      [&](const std::array<const atom*, 4>& q) { ++missing.out_of_plane[Key(q)]; });
  for (atom* a : stp->mm_atmtab) {
    const default_atomtype* row = tables.FindAtomType(a->atmtp);
    const double r = row ? row->vdw_r : 0.15, eps = row ? row->vdw_e : 0.175;
    vdw.push_back({r, eps, std::pow(eps, 1.0 / 24.0), std::pow(eps, 1.0 / 12.0)});
  }
}

void eng1_mm_default_bt::ReportMissing() {
  if (!missing.empty()) stp->GetModel()->ShowWarning(missing.Text());
}

void eng1_mm_default_bt::ReportCoincident(const PairEnergy& e) {
  if (e.coincident == 0 || coincident_reported) return;
  coincident_reported = true;
  stp->GetModel()->ShowWarning(
      Sprintf("%d pairs of atoms lie on one another; their nonbonded terms are left out.", e.coincident));
}

PairParameters eng1_mm_default_bt::PairOf(int i, int j, bool is14) const {
  const atom& a = *stp->mm_atmtab[i];
  const atom& b = *stp->mm_atmtab[j];
  PairParameters p{};
  if (residue_parameters && ResiduePairParameters(a, b, is14, p)) return p;
  // kr = eps^(1/12) R and kd = (2 eps)^(1/6) R; a 1-4 pair has half the well depth and 0.75 of the charges.
  static const double half12 = std::pow(0.5, 1.0 / 12.0), two6 = std::pow(2.0, 1.0 / 6.0), half6 = std::pow(0.5, 1.0 / 6.0);
  const double R = vdw[i].r + vdw[j].r;
  double A = vdw[i].root24 * vdw[j].root24 * R, B = two6 * vdw[i].root12 * vdw[j].root12 * R;
  float qq = static_cast<float>(138.9354518 * a.charge * b.charge);
  if (is14) {
    qq *= 0.75f;
    A *= half12;
    B *= half6;
  }
  p.A = static_cast<float>(A);
  p.B = static_cast<float>(B);
  p.qq = qq;
  return p;
}

std::vector<PairTerm> eng1_mm_default_bt::MakePairs(const std::function<bool(int, int)>& keep) const {
  return BuildPairs(*this, keep, [&](int i, int j, bool is14) { return PairOf(i, j, is14); });
}

bool eng1_mm_default_bt::SetTorsionConstraint(atom* a, atom* b, atom* c, atom* d, double target, double k,
                                              bool whole_bond) {
  return mm::SetTorsionConstraint(*this, bonded, a, b, c, d, target, k, whole_bond);
}

void eng1_mm_default_bt::ComputeBT1(int level) { energy_bt1 = EvaluateBonds(*this, bonded, level != 0); }
void eng1_mm_default_bt::ComputeBT2(int level) { energy_bt2 = EvaluateAngles(*this, bonded, level != 0); }
void eng1_mm_default_bt::ComputeBT3(int level) { energy_bt3 = EvaluateTorsions(*this, bonded, level != 0); }
void eng1_mm_default_bt::ComputeBT4(int level) { energy_bt4 = EvaluateOutOfPlane(*this, bonded, oop, level != 0); }

eng1_mm_default_bp::eng1_mm_default_bp(setup& s, int level, const default_tables& tables)
    : engine(s, level), eng1_mm_default_bt(tables) {
  bp_fc_solute = 5000.0;
  bp_fc_solvent = 12500.0;
  pairs = MakePairs({});
  ReportMissing();
}

void eng1_mm_default_bp::ComputeNBT1(int level) {
  energy_nbt1a = energy_nbt1b = energy_nbt1c = energy_nbt1d = 0;
  energy_bt1 += EvaluateSphereWall(*this, *this, level != 0);
  CountPairs(*this, *this, pairs);
  const PairEnergy e = EvaluatePairs(*this, pairs, std::nullopt, level != 0);
  ReportCoincident(e);
  energy_nbt1a = e.vdw;
  energy_nbt1b = e.coulomb;
}

eng1_mm_default_mim::eng1_mm_default_mim(setup& s, int level, const default_tables& tables)
    : engine(s, level), eng1_mm_default_bt(tables) {
  box = MinimumImage::ForBox(box_HALFdim);
  pairs.reserve(250000);
  update_flag = true;
  ReportMissing();
}

void eng1_mm_default_mim::UpdateTerms() {
  update_flag = false;
  BuildBoxPairs(*this, box, [&](int i, int j, bool is14) { return PairOf(i, j, is14); }, pairs);
}

void eng1_mm_default_mim::ComputeNBT1(int level) {
  energy_nbt1a = energy_nbt1b = energy_nbt1c = energy_nbt1d = 0;
  if (FollowBox(box, box_HALFdim)) update_flag = true;
  if (update_flag) UpdateTerms();
  const PairEnergy e = EvaluatePairs(*this, pairs, box, level != 0);
  ReportCoincident(e);
  energy_nbt1a = e.vdw;
  energy_nbt1b = e.coulomb;
}

eng1_mm_prmfit::eng1_mm_prmfit(setup& s, int level, const prmfit_tables& tables)
    : engine(s, level), eng1_mm_default_bt(tables, "eng1_mm_prmfit") {
  pairs = MakePairs({});
  ReportMissing();
}

void eng1_mm_prmfit::ComputeNBT1(int level) {
  energy_nbt1a = energy_nbt1b = energy_nbt1c = energy_nbt1d = 0;
  const PairEnergy e = EvaluatePairs(*this, pairs, std::nullopt, level != 0);
  ReportCoincident(e);
  energy_nbt1a = e.vdw;
  energy_nbt1b = e.coulomb;
}

std::unique_ptr<engine> CreateDefaultBpEngine(setup1_mm& s) { return std::make_unique<eng1_mm_default_bp>(s, 1); }

// The setup sorted the atoms by molecule after it had built its tables; they are built again in the new order, so
// that every molecule is one run of the table.
std::unique_ptr<engine> CreateDefaultMimEngine(setup1_mm& s) {
  s.GetModel()->UpdateIndex();
  s.UpdateSetupInfo();
  return std::make_unique<eng1_mm_default_mim>(s, 1);
}

std::unique_ptr<engine> CreatePrmfitEngine(setup1_mm& s) {
  const prmfit_tables tables{std::string()};
  return std::make_unique<eng1_mm_prmfit>(s, 1, tables);
}

}  // namespace osprey::mm
