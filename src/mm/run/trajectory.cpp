#include "mm/run/trajectory.h"

#include <bit>
#include <cstdint>
#include <filesystem>

#include "base/files.h"
#include "base/text.h"
#include "mm/engine/boundary.h"
#include "mm/run/dynamics.h"

namespace osprey::mm {
namespace {

static_assert(std::endian::native == std::endian::little, "the trajectory file is little-endian");

template <class T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
T Get(std::istream& in) {
  T value{};
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return value;
}

constexpr std::size_t kFrameCountPlace = 12;

}  // namespace

TrajectoryWriter::TrajectoryWriter(const std::string& path, int atoms, int announced)
    : path_(path), announced_(announced) {
  bytes_.append("traj_v11", 8);
  Put<std::int32_t>(bytes_, atoms);
  Put<std::int32_t>(bytes_, announced);
}

void TrajectoryWriter::WriteFrame(const model& m, const moldyn& dynamics) {
  Put<float>(bytes_, static_cast<float>(dynamics.ekin));
  Put<float>(bytes_, static_cast<float>(dynamics.epot));
  std::array<float, 3> box = {-1, -1, -1};
  if (const auto* periodic = dynamic_cast<const engine_pbc*>(dynamics.eng)) {
    for (int k = 0; k < 3; ++k) box[k] = static_cast<float>(periodic->box_HALFdim[k]);
  } else if (const auto* sphere = dynamic_cast<const engine_bp*>(dynamics.eng)) {
    box = {-1.0f, static_cast<float>(sphere->bp_rad_solute), static_cast<float>(sphere->bp_rad_solvent)};
  }
  for (float b : box) Put<float>(bytes_, b);
  for (const auto& a : m.atom_list)
    for (int k = 0; k < 3; ++k) Put<float>(bytes_, a->GetCRD(0)[k]);
  ++written_;
}

void TrajectoryWriter::Close() {
  if (closed_) return;
  closed_ = true;
  if (written_ < announced_) {
    const std::int32_t count = written_;
    bytes_.replace(kFrameCountPlace, sizeof count, reinterpret_cast<const char*>(&count), sizeof count);
  }
  WriteFileSafely(path_, bytes_);
}

void OpenTrajectory(model& m, const std::string& path) {
  if (m.trajfile) return;
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) throw Error("Cannot open the trajectory " + path + ".");
  char magic[8] = {};
  in->read(magic, 8);
  const auto atoms = Get<std::int32_t>(*in);
  const auto frames = Get<std::int32_t>(*in);
  if (!*in || std::string(magic, 8) != "traj_v11") throw Error(path + " is not a trajectory file.");
  if (atoms != static_cast<std::int32_t>(m.GetAtomCount()))
    throw Error(
        "The trajectory is incompatible with the current structure/setup!!!\nIncompatible file : different number of "
        "atoms!");
  const auto size = std::filesystem::file_size(path);
  if (frames < 0) throw Error(Sprintf("%s announces %d frames.", path.c_str(), frames));
  if (size < 16 + static_cast<std::uintmax_t>(frames) * (20 + 12 * static_cast<std::uintmax_t>(atoms)))
    throw Error(path + " is shorter than its header says.");
  m.traj_num_atoms = atoms;
  m.total_traj_frames = frames;
  m.current_traj_frame = 0;
  m.trajfile = std::move(in);
}

// The whole frame is read before any of it is applied, so that a frame cut off leaves the model as it was.
void ReadTrajectoryFrame(model& m) {
  std::ifstream& in = *m.trajfile;
  const std::streamoff place = 16 + 8 + static_cast<std::streamoff>(m.current_traj_frame) * 4 * (3 * m.traj_num_atoms + 5);
  in.clear();
  in.seekg(place);
  std::array<float, 3> box;
  for (float& b : box) b = Get<float>(in);
  std::vector<float> xyz(3 * m.atom_list.size());
  for (float& v : xyz) v = Get<float>(in);
  if (!in) throw Error("The trajectory frame cannot be read.");
  if (box[0] < 0 && box[1] >= 0) {
    m.boundary_potential_radius1 = box[1];
    m.boundary_potential_radius2 = box[2];
  } else if (box[0] >= 0) {
    for (int k = 0; k < 3; ++k) m.periodic_box_HALFdim[k] = box[k];
  }
  for (std::size_t i = 0; i < m.atom_list.size(); ++i) m.atom_list[i]->SetCRD(0, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
}

}  // namespace osprey::mm
