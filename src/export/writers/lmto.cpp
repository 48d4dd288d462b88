#include "export/writers/lmto.h"

#include "base/text.h"
#include "export/symmetric_contents.h"

namespace osprey {
namespace {

constexpr std::size_t kLongestLine = 66;

std::string Header(const CellRecord& cell) {
  const CellConstants& k = cell.Constants();
  const SpaceGroupInfo& group = GetSpaceGroupInfo(cell.setting.number);
  const int origin = HasTwoOrigins(cell.setting) ? cell.setting.originChoice : 1;
  std::string header = Sprintf("SPCGRP=%s IORIGIN=%d ATUNITS=F A=%.4f", group.symbol, origin, k.a);
  if (group.freeAxisRatios == 1) header += Sprintf(" C=%.4f", k.c);
  if (group.freeAxisRatios == 2) header += Sprintf(" B=%.4f C=%.4f ", k.b, k.c);
  if (group.freeAngles == 1) header += Sprintf("BETA=%.2f", k.beta);
  if (group.freeAngles == 3) header += Sprintf("ALPHA=%.4f BETA=%.4f GAMMA=%.4f", k.alpha, k.beta, k.gamma);
  header += '\n';
  if (header.size() > kLongestLine) header[header.rfind(' ', kLongestLine)] = '\n';
  return header;
}

}  // namespace

std::string WriteLmtoInit(const ExportSource& source) {
  const SymmetricContents contents = CollectSymmetricContents(source.record(), HasStandardAxes);
  std::string text = Header(contents.cell);
  int number = 0;
  for (const ExportAtom& site : contents.sites) {
    const auto [x, y, z] = contents.OnSpecialPosition(site.fractional);
    text += Sprintf("ATOM=%s%d   Z=%d  X=%14.10f %14.10f %14.10f (%.2f)\n", site.symbol(), ++number, site.element(), x,
                    y, z, site.atom->occupancy);
  }
  return text;
}

}  // namespace osprey
