// What the tests of all libraries share: fixtures, matchers, and the outside programs that act as judges.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/matrix.h"

namespace osprey {

// A file of the repository, such as "examples/rutile.cif", and one below tests/fixtures.
Path SourcePath(const Path& name);
Path FixturePath(const Path& name);

// Runs a script with Debian's Python, which has ASE, gemmi and spglib, and returns what it printed. Throws when the
// script fails, so a Python `assert` fails the test.
std::string RunPython(const std::string& script, const std::vector<std::string>& arguments = {});

// Collects what ShowMessage is given while it lives.
// The text of the exception that `work` throws while the process may take only `spare` bytes more address space than
// it has, or "" when it throws none. Not under AddressSanitizer, which maps its own memory.
std::string WhatFailsWithLittleMemory(const std::function<void()>& work, std::size_t spare = 20'000'000);

struct CapturedMessages {
  std::vector<std::string> texts;
  MessageHandler handler{[this](const std::string& text) { texts.push_back(text); }};
};

void PrintTo(const Vector3& vector, std::ostream* out);
void PrintTo(const Matrix3& matrix, std::ostream* out);

testing::Matcher<Vector3> IsNear(const Vector3& expected, double tolerance = 1e-9);
testing::Matcher<Matrix3> IsNearMatrix(const Matrix3& expected, double tolerance = 1e-9);

// EXPECT_THAT([&] { ... }, FailsWith("part of the message"));
inline auto FailsWith(const std::string& part) { return testing::ThrowsMessage<Error>(testing::HasSubstr(part)); }

}  // namespace osprey
