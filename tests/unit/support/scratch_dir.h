// A fresh, empty folder for the running test, under the build's test-tmp
// folder: <area>/<test name>. Left in place afterwards for inspection.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sheetlark::testing {

inline std::filesystem::path scratch_dir(const std::string& area) {
  const std::filesystem::path dir = std::filesystem::path(SHEETLARK_TEST_TMP) / area /
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace sheetlark::testing
