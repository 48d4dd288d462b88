#include "model/face.h"

namespace osprey {

template <int kCorners>
Vector3 FaceRecord<kCorners>::GetCentre() const {
  Vector3 sum;
  for (const Vector3& vertex : vertices) sum += vertex;
  return sum / kCorners;
}

template <int kCorners>
void FaceRecord<kCorners>::ComputeNormal() {
  normal = (vertices[0] - vertices[1]).Cross(vertices[0] - vertices[2]).Normalized();
  if (kCorners == 3 && normal.Dot(vertices[0]) > 1e-12) normal = -normal;
}

template <int kCorners>
void FaceRecord<kCorners>::SetCorners(const std::array<Vector3, kCorners>& corners, const Vector3& centre) {
  vertices = corners;
  for (int i = 0; i < kCorners; ++i) vertexNormals[i] = corners[i] - centre;
  ComputeNormal();
}

template struct FaceRecord<3>;
template struct FaceRecord<4>;

}  // namespace osprey
