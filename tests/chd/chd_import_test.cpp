// The importer end to end: the sample disc converted to CD and DVD CHD images by both chdman versions imports
// with result code 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "chd_test_support.h"

namespace {

// Runs the importer on `image` and returns its last result line.
std::string importResult(const std::string& image, const std::string& folder) {
    const std::string command = std::string("'") + ORVANE_IMPORTER_PROGRAM + "' '" + image + "' '" + folder + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string result;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (std::string(line).rfind("result ", 0) == 0) result = line;
    }
    pclose(pipe);
    return result;
}

class ChdImport : public testing::TestWithParam<const char*> {};

TEST_P(ChdImport, SampleDiscImports) {
    // Each image gets a parent folder of its own: an import locks its disc folder's parent, and ctest runs these
    // in parallel.
    const std::string parent = std::string(ORVANE_TEST_BINARY_DIR) + "/chd_import_" + GetParam();
    std::filesystem::remove_all(parent);
    std::filesystem::create_directories(parent);
    const std::string result =
        importResult(std::string(CHD_SAMPLE_DIR) + "/" + GetParam() + ".chd", parent + "/disc");
    EXPECT_EQ(result.rfind("result 0 Imported ", 0), 0u) << result;
    std::filesystem::remove_all(parent);
}

INSTANTIATE_TEST_SUITE_P(Chd, ChdImport,
                         testing::Values("cd_0251", "cd_0289", "cd_mode2_0251", "cd_mode2_0289", "dvd_0289",
                                         "dvd_zstd_0289", "hd_0251"));

}  // namespace
