// Where the test images kept in the repository live (the PNG suite under tests/data/pngsuite, with its
// licence), and a check that fails a test with the path it looked for when they are not there, rather
// than letting it read nothing and go on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testdata {

inline std::filesystem::path pngSuite() {
    return std::filesystem::path(QUARVEL_TESTDATA_DIR) / "pngsuite";
}

inline std::filesystem::path pngSuiteFile(const std::string& name) {
    return pngSuite() / name;
}

// For ASSERT_TRUE before a test reads its data.
inline ::testing::AssertionResult present(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "test data missing: " << path.string() << " (it is kept in the repository under tests/data/)";
}

}  // namespace testdata
