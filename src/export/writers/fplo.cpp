// FPLO's file "=.sym": the space group, the cell, and a fractional position for each site.
#include "base/text.h"
#include "export/symmetric_contents.h"
#include "export/writers/periodic_inputs.h"

namespace osprey {
namespace {

constexpr const char* kLayout = R"(# this file is part of the FPLO bandstructure package
# generated with wxOsprey
section header{

struct {char[*] mainversion;char[*] subversion;} version
={"5.00","M-CPA"};char[*] status="ready";
char[*] compound="wxOsprey example";
};

section structure_definition{

struct {int number;char[*] symbol;} spacegroup
={%d,"%s"};

struct {int type;char[*] description;} lengthunit={2,"Angstroem"};

real lattice_constants[3]={
%s};

real axis_angles[3]={
%s};

int max_L=12;
int nsort=%d;

    struct {char[2] element;real tau[3];} wyckoff_positions[nsort]
={
%s};

};
)";

}  // namespace

std::string WriteFploInput(const ExportSource& source) {
  if (!source.record().cell) throw Error{kNoBox};
  const SymmetricContents contents = InSecondOrigin(CollectSymmetricContents(source.record(), HasStandardAxes));
  std::string sites;
  for (const ExportAtom& site : contents.sites) {
    sites += Sprintf("%s{\"%s\",{%s}}\n", sites.empty() ? "" : ",", site.symbol(),
                     FormatCoordinates(contents.OnSpecialPosition(site.fractional), kSiteDecimals, ","));
  }
  const CellConstants& k = contents.cell.Constants();
  const int group = contents.setting().number;
  return Sprintf(kLayout, group, GetSpaceGroupInfo(group).symbol,
                 FormatCoordinates({k.a, k.b, k.c}, kSiteDecimals, ","),
                 FormatCoordinates({k.alpha, k.beta, k.gamma}, 3, ","), contents.sites.size(), sites);
}

}  // namespace osprey
