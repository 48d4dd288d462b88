#include "mm/run/trajectory.h"

#include <bit>
#include <cstdint>
#include <filesystem>

#include "mm/engine/boundary.h"
#include "mm/run/dynamics.h"

namespace osprey::mm {
namespace {

static_assert(std::endian::native == std::endian::little, "the trajectory file is little-endian");

template <class T>
void Put(std::ofstream& out, T value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
T Get(std::istream& in) {
  T value{};
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return value;
}

}  // namespace

TrajectoryWriter::TrajectoryWriter(const std::string& path, int atoms, int announced)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc), announced_(announced) {
  if (!out_) throw Error("Cannot write the trajectory file " + path + ".");
  out_.write("traj_v11", 8);
  Put<std::int32_t>(out_, atoms);
  Put<std::int32_t>(out_, announced);
}

TrajectoryWriter::~TrajectoryWriter() {
  try {
    Close();
  } catch (const Error&) {
  }
}

void TrajectoryWriter::WriteFrame(const model& m, const moldyn& dynamics) {
  Put<float>(out_, static_cast<float>(dynamics.ekin));
  Put<float>(out_, static_cast<float>(dynamics.epot));
  std::array<float, 3> box = {-1, -1, -1};
  if (const auto* periodic = dynamic_cast<const engine_pbc*>(dynamics.eng)) {
    for (int k = 0; k < 3; ++k) box[k] = static_cast<float>(periodic->box_HALFdim[k]);
  } else if (const auto* sphere = dynamic_cast<const engine_bp*>(dynamics.eng)) {
    box = {-1.0f, static_cast<float>(sphere->bp_rad_solute), static_cast<float>(sphere->bp_rad_solvent)};
  }
  for (float b : box) Put<float>(out_, b);
  for (const auto& a : m.atom_list)
    for (int k = 0; k < 3; ++k) Put<float>(out_, a->GetCRD(0)[k]);
  ++written_;
  if (!out_) throw Error("Writing the trajectory file " + path_ + " failed.");
}

void TrajectoryWriter::Close() {
  if (!out_.is_open()) return;
  if (written_ < announced_) {
    out_.seekp(12);
    Put<std::int32_t>(out_, written_);
  }
  out_.close();
  if (out_.fail()) throw Error("Writing the trajectory file " + path_ + " failed.");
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
  if (frames < 0 || size < 16 + static_cast<std::uintmax_t>(frames) * (20 + 12 * static_cast<std::uintmax_t>(atoms)))
    throw Error(path + " is shorter than its header says.");
  m.traj_num_atoms = atoms;
  m.total_traj_frames = frames;
  m.current_traj_frame = 0;
  m.trajfile = std::move(in);
}

void ReadTrajectoryFrame(model& m) {
  std::ifstream& in = *m.trajfile;
  const std::streamoff place = 16 + 8 + static_cast<std::streamoff>(m.current_traj_frame) * 4 * (3 * m.traj_num_atoms + 5);
  in.clear();
  in.seekg(place);
  std::array<float, 3> box;
  for (float& b : box) b = Get<float>(in);
  if (box[0] < 0 && box[1] >= 0) {
    m.boundary_potential_radius1 = box[1];
    m.boundary_potential_radius2 = box[2];
  } else if (box[0] >= 0) {
    for (int k = 0; k < 3; ++k) m.periodic_box_HALFdim[k] = box[k];
  }
  for (auto& a : m.atom_list) {
    const float x = Get<float>(in), y = Get<float>(in), z = Get<float>(in);
    a->SetCRD(0, x, y, z);
  }
  if (!in) throw Error("The trajectory frame cannot be read.");
}

}  // namespace osprey::mm
