#include "interfaces/gulp/gulp_job_file.h"

#include "base/error.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;

TEST(GulpJobFileTest, SaveEmptiesTheFileAndLoadReadsWholeLines) {
  const TemporaryFolder folder;
  const Path named = folder.Write("job.gin", "opti conp\ncell\n");
  const GulpJobFile file{named};
  // A line far longer than any buffer is one line; the empty line after the last break is none.
  const Path other = folder.Write("other.gin", "a\n" + std::string(5000, 'x') + "\nlast");
  EXPECT_EQ(file.Load(), 2);
  EXPECT_EQ(file.Load(other), 3);

  file.Save();
  EXPECT_EQ(ReadWholeFile(named), "");
  EXPECT_EQ(file.Load(), 0);
  file.Save(folder / "new.gin");
  EXPECT_TRUE(FileExists(folder / "new.gin"));
  EXPECT_EQ(ReadWholeFile(other).size(), 5007u) << "only the named file is emptied";
}

TEST(GulpJobFileTest, AMissingFileIsNothingAndAnUnreadableOneIsAnError) {
  const TemporaryFolder folder;
  EXPECT_EQ(GulpJobFile{folder / "none.gin"}.Load(), 0);
  EXPECT_EQ(GulpJobFile{}.Load(), 0);
  MakeFolder(folder / "folder.gin");
  try {
    GulpJobFile{folder / "folder.gin"}.Load();
    ADD_FAILURE() << "a folder was read as a job file";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("Can not find file "));
    EXPECT_THAT(error.what(), HasSubstr("folder.gin!"));
  }
  EXPECT_THROW(GulpJobFile{}.Save(), Error);
  EXPECT_THROW(GulpJobFile{folder / "folder.gin"}.Save(), Error);
}

}  // namespace
}  // namespace osprey
