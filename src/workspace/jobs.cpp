#include "workspace/jobs.h"

#include "loader/load_file.h"
#include "symmetry/finder_texts.h"

namespace osprey {

std::string RunJob(const StartupStep& job, const PreferenceSet& preferences) {
  const Documents documents = LoadFile(job.argument, preferences);
  if (job.kind == StartupStep::Kind::DiffractionJob) throw Error{"Powder diffraction (\"-x\") is not available yet."};
  const molData& record = documents.back()->Current();
  if (!record.cell) throw Error{"No crystallographic data available in " + job.argument + "!"};
  const std::string report = SpaceGroupCheckText(record);
  return job.kind == StartupStep::Kind::SymmetryJob ? report : std::string{};
}

}  // namespace osprey
