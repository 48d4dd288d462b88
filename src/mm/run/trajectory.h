// The binary trajectory file, little-endian without padding:
//   "traj_v11" (8 bytes), atom count (int32), frame count (int32);
//   a frame: kinetic and potential energy (2 float32, kJ/mol), the box (3 float32: a periodic engine's half edges
//   in nm; a sphere engine's -1, solute and solvent radii in nm; otherwise three -1), then x, y, z of every atom
//   (float32, nm). Frame i starts at byte 16 + i (20 + 12 N).
#pragma once

#include <fstream>
#include <string>

#include "mm/model/model.h"

namespace osprey::mm {

class moldyn;

// Gathers the file and writes it whole with WriteFileSafely at Close, so that a full disk or a folder that cannot
// be written to leaves an older file as it was. Destroyed without Close (a run that failed), it writes nothing.
class TrajectoryWriter {
 public:
  TrajectoryWriter(const std::string& path, int atoms, int announced_frames);
  void WriteFrame(const model& m, const moldyn& dynamics);
  // Lowers the header's count to the frames written where there are fewer, and writes the file. Throws an Error
  // that names the file and the reason when it cannot be written.
  void Close();
  int FramesWritten() const { return written_; }

 private:
  std::string path_;
  std::string bytes_;
  bool closed_ = false;
  int announced_;
  int written_ = 0;
};

// Opens a trajectory for the model (the atom counts must agree); the magic text and length are checked.
void OpenTrajectory(model& m, const std::string& path);
// Reads the model's current frame into coordinate set 0, with the sphere radii or box it holds.
void ReadTrajectoryFrame(model& m);

}  // namespace osprey::mm
