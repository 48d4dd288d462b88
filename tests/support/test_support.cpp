#include "support/test_support.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "base/process.h"
#include "base/text.h"

namespace osprey {
namespace {

// No test may see or touch the user's own settings.
class PrivateHome : public testing::Environment {
 public:
  void SetUp() override { setenv("HOME", home_.path().c_str(), 1); }

 private:
  TemporaryFolder home_;
};

const testing::Environment* const kPrivateHome = testing::AddGlobalTestEnvironment(new PrivateHome);

MATCHER_P2(VectorNear, expected, tolerance, "") { return arg.DistanceTo(expected) <= tolerance; }

MATCHER_P2(MatrixNear, expected, tolerance, "") {
  return std::ranges::all_of((arg - expected).rows, [&](const Vector3& row) { return row.Length() <= tolerance; });
}

}  // namespace

Path SourcePath(const Path& name) {
  if (const char* root = std::getenv("OSPREY_SOURCE_DIR")) return root / name;
  // Started by hand: the program is <repository>/<build folder>/tests/<name>_test.
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / name;
}

Path FixturePath(const Path& name) { return SourcePath("tests/fixtures" / name); }

std::string RunPython(const std::string& script, const std::vector<std::string>& arguments) {
  ProcessRequest request{.arguments = {"/usr/bin/python3", "-"}, .input = script};
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
  const ProcessResult result = RunProcess(request);
  if (result.status != 0) throw std::runtime_error{"Python failed:\n" + result.output + result.errors};
  return result.output;
}

void PrintTo(const Vector3& vector, std::ostream* out) {
  *out << Sprintf("(%.10g, %.10g, %.10g)", vector.x, vector.y, vector.z);
}

void PrintTo(const Matrix3& matrix, std::ostream* out) { *out << testing::PrintToString(matrix.rows); }

testing::Matcher<Vector3> IsNear(const Vector3& expected, double tolerance) { return VectorNear(expected, tolerance); }

testing::Matcher<Matrix3> IsNearMatrix(const Matrix3& expected, double tolerance) {
  return MatrixNear(expected, tolerance);
}

std::string WhatFailsWithLittleMemory(const std::function<void()>& work, std::size_t spare) {
  rlimit before{};
  getrlimit(RLIMIT_AS, &before);
  std::size_t pages = 0;
  std::ifstream{"/proc/self/statm"} >> pages;
  const rlimit lowered{.rlim_cur = pages * sysconf(_SC_PAGESIZE) + spare, .rlim_max = before.rlim_max};
  std::string message;
  setrlimit(RLIMIT_AS, &lowered);
  try {
    work();
  } catch (const std::exception& error) {
    message = error.what();
  }
  setrlimit(RLIMIT_AS, &before);
  return message;
}

}  // namespace osprey
