#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace content {

// The most a tool reads of one file, and what the file is for ("a .bin screen"), which a
// refusal names: "FILE: the file is N bytes; a .bin screen may take at most M".
struct FileLimit {
    size_t maxBytes;
    std::string_view what;
};

inline constexpr FileLimit kAnyInputFile{size_t{16} << 20, "an input file"};

// Refuses, with an InputError naming it, a path that names a folder.
void requireNotFolder(const std::filesystem::path& path);

// The whole file. Refuses, with an InputError naming it, a folder, a file that cannot be
// opened or read, and a file larger than limit.maxBytes: a regular file's size is checked
// before anything is read, anything else is read no further than the limit.
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path,
                                   const FileLimit& limit = kAnyInputFile);

}  // namespace content
