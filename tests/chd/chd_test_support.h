// Shared helpers of the CHD tests: fixture paths, whole-file reads and patched copies of images.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace chd_test {

// Names parameterised cases after their `name` field.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

inline std::string fixture(const std::string& name) { return std::string(CHD_FIXTURE_DIR) + "/" + name; }

inline std::string sample(const std::string& name) {
    return std::string(ORVANE_TEST_DATA_DIR) + "/chd-" + name;
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A scratch copy of an image, named after the running test, removed with the object.
class PatchedCopy {
public:
    PatchedCopy(const std::string& source, const std::string& name)
        : path_(std::string(ORVANE_TEST_BINARY_DIR) + "/chd_scratch_" + name + ".chd"), bytes_(readFile(source)) {}
    ~PatchedCopy() { std::filesystem::remove(path_); }
    PatchedCopy(const PatchedCopy&) = delete;
    PatchedCopy& operator=(const PatchedCopy&) = delete;

    std::vector<uint8_t>& bytes() { return bytes_; }
    // Replaces the first occurrence of `from` with `to` (same length); false when `from` is absent.
    bool replace(const std::string& from, const std::string& to) {
        const auto at = std::search(bytes_.begin(), bytes_.end(), from.begin(), from.end());
        if (at == bytes_.end() || from.size() != to.size()) return false;
        std::copy(to.begin(), to.end(), at);
        return true;
    }
    const std::string& write() {
        writeFile(path_, bytes_);
        return path_;
    }

private:
    std::string path_;
    std::vector<uint8_t> bytes_;
};

}  // namespace chd_test
