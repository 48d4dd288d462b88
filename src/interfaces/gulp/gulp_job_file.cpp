#include "interfaces/gulp/gulp_job_file.h"

#include "base/error.h"
#include "base/text.h"
#include "base/text_file_reader.h"

namespace osprey {

void GulpJobFile::Save(const Path& path) const {
  const Path& target = path.empty() ? fileName : path;
  if (target.empty()) throw Error{"The GULP job file has no name."};
  WriteFileSafely(target, "");
}

std::int64_t GulpJobFile::Load(const Path& path) const {
  const Path& target = path.empty() ? fileName : path;
  std::error_code problem;
  if (target.empty() || !std::filesystem::exists(target, problem)) return 0;
  const auto cannot = [&] {
    return Error{Sprintf("Can not find file %s!", ToUtf8(std::filesystem::absolute(target, problem).string()))};
  };
  if (!std::filesystem::is_regular_file(target, problem)) throw cannot();
  TextFileReader reader;
  if (!reader.Open(target)) throw cannot();
  std::int64_t lines = 0;
  while (reader.ReadNextLine()) {
    if (!reader.AtEnd() || !reader.Line().empty()) ++lines;
  }
  return lines;
}

}  // namespace osprey
