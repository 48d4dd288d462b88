// The simplified protein force field's engine. Its sites are the setup's simplified-force-field atoms (protein
// sites first, solvent oxygens last). Everything is built in the constructor: index tables, main-chain bonds,
// angles and virtual torsions (with the peptide-dipole direction of each), side-chain bonds, angles and
// orientation terms, disulfide bridges and chain-end angles, a nonbonded pair list with Lennard-Jones lengths, and
// last a pH-dependent titration of the charged groups. One evaluation then adds bonded terms, an implicit-solvation
// surface term over three probe layers, peptide-dipole electrostatics, Lennard-Jones and screened Coulomb pairs and
// the spherical boundary potential, with the gradient.
//
// Units: nm, kJ/mol, radians, elementary charges; harmonic terms are k (x - x0)^2 without a factor 1/2.
//
// One gradient mismatch is known and kept: the Coulomb term's dielectric depends on the sites' solvent exposures,
// whose dependence on the coordinates is not differentiated. With charges, the energy is therefore not exactly
// conserved by dynamics; every other term has its exact gradient.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/vector3.h"
#include "mm/engine/boundary.h"
#include "mm/sf/setup1_sf.h"
#include "mm/sf/surface.h"

namespace osprey::mm {

struct sf_bt1 {
  std::array<int, 2> atmi;
  double opt, fc;  // nm, kJ/(mol nm^2)
};

struct sf_bt2 {
  std::array<int, 3> atmi;  // atmi[1] is the vertex
  std::array<int, 2> index1;
  std::array<std::uint8_t, 2> dir1;  // which unit vector of each arm's bond points away from the vertex
  int type;                           // 0 loop, 1 helix, 2 strand, 16 side chain, 17 bridge, 18 chain end
  double opt, fc, fc_rep;             // opt and fc on the cosine
};

// A main-chain virtual torsion i-j-k-l, and the peptide dipole between j and k. Blocks of derivatives hold, for
// each site and coordinate, the derivative of the three components.
struct sf_bt3 {
  std::array<int, 4> atmi;
  std::array<int, 2> index2;
  std::array<int, 4> index1;
  std::array<std::uint8_t, 4> dir1;
  int torkind = 0;  // 0 series; otherwise harmonic about fs[3] with constant fs[4]
  std::array<double, 6> fs{};
  double pbdd = 0;  // dipole angle about j-k
  Vector3 e1, e2, dip;
  std::array<std::array<Vector3, 3>, 3> de1{}, de2{};  // sites i, j, k
  std::array<std::array<Vector3, 3>, 4> ddip{};        // sites i, j, k, l
  int diptype = 0;  // 0 series dipfs of t, 1 helix constant, 2 strand constant
  bool nodip = false;
  std::array<double, 8> dipfs{};
};

struct sf_bt4 {
  int index1, index2;  // side-chain bond, main-chain angle at its site
  double opt, fc;
  std::array<double, 6> fs{};
};

struct sf_nbt1 {
  std::array<int, 2> atmi;
  double kr, kd;  // nm: E = (kr / r')^12 - (kd / r')^6, r' = r + 0.005
};

class eng1_sf : public engine_bp {
 public:
  // Throws Error when the setup is not a setup1_sf, a parameter the chain needs is missing or the input is
  // inconsistent.
  eng1_sf(setup& su, int level, bool use_explicit_solvent, bool use_implicit_solvent);

  void Compute(int gradient_level, bool want_virial) override;
  bool SetTorsionConstraint(atom*, atom*, atom*, atom*, double, double, bool) override { return false; }
  float GetVDWSurf(const float* point, float* vector) override;
  float GetESP(const float* point, float* vector) override;
  void AfterCopyCRD(model& m, int cs) override;
  void AfterCopyCRDToModel(model& m, int cs) override;
  std::optional<int> ImplicitSolvationAtoms() const override {
    return use_implicit_solvent ? std::optional<int>(nsolv) : std::nullopt;
  }
  bool IsSimplifiedForceField() const override { return true; }

  // The passes of one evaluation, in the order Compute runs them (public so that each can be checked alone).
  void ClearLists();
  void EvalBt1(int gradient);
  void EvalBt2(int gradient);
  void EvalBt3(int gradient);
  void EvalBt4(int gradient);
  void ComputeSurface(int gradient);
  void EvalDipoles(int gradient);
  void EvalNbt1(int gradient);  // boundary potential, then the pairs

  // Titration group of a site: class 0..3 and type 0..8, or -1 for both.
  void ClassifySite(int site, int& group_class, int& group_type) const;
  int SiteNumber(int site) const { return site_number[site]; }
  int Solute() const { return natm - nsolv; }

  setup1_sf* sf;
  const sf_prm* prm;
  int natm = 0, nsolv = 0;
  bool use_explicit_solvent, use_implicit_solvent;
  std::vector<int> l2g, l2chn, l2res;
  std::vector<int> site_number, site_code;  // site 0..2 of its residue, code 0..36; -1 for solvent
  std::vector<sf_bt1> bt1_vector;
  std::vector<sf_bt2> bt2_vector;
  std::vector<sf_bt3> bt3_vector;
  std::vector<sf_bt4> bt4_vector;
  std::vector<sf_nbt1> nbt1_vector;
  std::vector<double> mass, vdwr, charge1, charge2;
  std::vector<int> dist_rowoff;
  std::vector<double> dist;
  std::array<std::vector<std::vector<int>>, 3> nl;  // per layer and solute site: neighbours whose spheres cut it
  std::array<std::vector<double>, 3> sas_r, sas_r2, sas_sigma;
  std::array<std::vector<float>, 3> sas_expo;
  // Titration results of the last run: sites, electrostatic sums (kJ/mol), exposure sums and pKa values.
  std::vector<int> pka_site;
  std::vector<double> pka_elec, pka_expo, pka_expo3, pka_value;

  double e_bond = 0, e_angle = 0, e_tor_harm = 0, e_tor_fs = 0, e_side_polar = 0, e_side_azim = 0;
  double e_lj = 0, e_coulomb = 0, e_spare1 = 0, e_charge_dip = 0, e_spare2 = 0, e_dip_dip = 0;
  double e_surf1 = 0, e_surf2 = 0, e_const = 0;

 private:
  struct Bt1Data {
    double r;
    Vector3 dlen[2];
  };
  struct Bt2Data {
    double c;
    Vector3 dcos[3];
  };

  void Log(const std::string& text) const;
  Vector3 X(int site) const;
  void AddGradient(int site, const Vector3& g);
  double& Dist(int i, int j);
  void AddPair(int i, int j, double d);
  void BuildMainChain();
  void BuildTorsions();
  void BuildSideChains();
  void BuildNonbonded();
  void TitrateSites();
  const sf_res& Residue(int site) const { return sf->chn_vector[l2chn[site]][l2res[site]]; }

  std::vector<Bt1Data> bt1data;
  std::vector<Bt2Data> bt2data;
  SurfaceWork surface_work;
  std::vector<SurfaceNeighbour> surface_neighbours;
};

}  // namespace osprey::mm
