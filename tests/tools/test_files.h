#pragma once
// Helpers for tests that need files: a scratch directory that cleans up after itself, and
// byte vectors from string literals.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/file_bytes.h"

namespace tools_test {

class TempDir {
  public:
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("artpack-tools-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            found.push_back(entry.path());
        }
        return found;
    }

  private:
    std::filesystem::path path_;
};

// Names each case of a parameterised test after the name field of its parameter.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& test) const {
        return test.param.name;
    }
};

// What a content tool run from the shell left: its exit status and what it wrote on stderr.
struct ToolRun {
    int exitStatus;
    std::string stderrText;
};

// Runs `tool arguments`, keeping its stderr in a scratch file of `dir` while it runs.
inline ToolRun runTool(const std::string& tool, const TempDir& dir, const std::string& arguments) {
    const auto errors = dir / "stderr.txt";
    const std::string command = tool + " " + arguments + " 2> '" + errors.string() + "'";
    const int status = std::system(command.c_str());
    const auto bytes = content::readFileBytes(errors);
    std::filesystem::remove(errors);
    return {status, std::string(bytes.begin(), bytes.end())};
}

inline std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

inline void writeBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A 128-byte SAUCE record with the given number of comment lines, filled with letters that
// would show up on the screen if the record were not stripped.
inline std::vector<uint8_t> sauceRecord(uint8_t commentLines = 0) {
    std::vector<uint8_t> record(128, 'Z');
    const std::string_view id = "SAUCE00";
    std::copy(id.begin(), id.end(), record.begin());
    record[104] = commentLines;
    return record;
}

}  // namespace tools_test
