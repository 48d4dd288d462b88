// The lobes of simple orbitals, as the view shows them: one disc a sphere, in its phase colour.
#include "picture/builders.h"

namespace osprey {
namespace {

// The ring of d(z2) is flattened; pictures leave it out.
bool IsSphere(const Body& body) {
  const double a = body.axes.rows[0].Length(), b = body.axes.rows[1].Length(), c = body.axes.rows[2].Length();
  return std::abs(a - b) <= 1e-9 * a && std::abs(a - c) <= 1e-9 * a;
}

}  // namespace

void AddLobes(const BuildStep& step) {
  PrimitiveGroup group{.kind = PrimitiveGroup::Kind::Lobes};
  // The phase comes with the lobe: its colour need not be any surface's, and the two phases may share one.
  for (std::size_t n = 0; n < step.record.lobes.size(); ++n) {
    const Body& lobe = step.record.lobes[n];
    if (lobe.shape != BodyShape::Ellipsoid || !IsSphere(lobe)) continue;
    const Vector3 centre = step.projector.Project(lobe.centre);
    const double radius = lobe.axes.rows[0].Length() * step.projector.Factor(centre.z);
    const bool positive = n >= step.record.positiveLobes.size() || step.record.positiveLobes[n];
    const Box box{centre - Vector3{radius, radius, radius}, centre + Vector3{radius, radius, radius}};
    group.items.push_back({positive ? PrimitiveKind::LobePositive : PrimitiveKind::LobeNegative, 0, centre.z, box,
                           BallShape{centre, radius, lobe.colour}});
  }
  step.picture.groups.push_back(std::move(group));
}

}  // namespace osprey
