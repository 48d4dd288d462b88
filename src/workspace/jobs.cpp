#include "workspace/jobs.h"

#include "loader/load_file.h"
#include "symmetry/finder_texts.h"
#include "tools/diffraction/powder_pattern.h"

namespace osprey {

std::string RunJob(const StartupStep& job, const PreferenceSet& preferences) {
  const Documents documents = LoadFile(job.argument, preferences);
  const molData& record = documents.back()->Current();
  if (job.kind == StartupStep::Kind::DiffractionJob) {
    // With the dialog's defaults; what it shows is a window of the desktop program, so the job shows nothing.
    diffract::ComputePowderPattern(record, {});
    return {};
  }
  if (!record.cell) throw Error{"No crystallographic data available in " + job.argument + "!"};
  const std::string report = SpaceGroupCheckText(record);
  return job.kind == StartupStep::Kind::SymmetryJob ? report : std::string{};
}

}  // namespace osprey
