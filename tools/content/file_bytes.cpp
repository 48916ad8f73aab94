#include "content/file_bytes.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "content/input_error.h"

namespace content {
namespace {

constexpr size_t kReadChunkBytes = 64 * 1024;

[[noreturn]] void refuseSize(const std::filesystem::path& path, const std::string& size,
                             const FileLimit& limit) {
    throw InputError(path.string() + ": the file is " + size + " bytes; " +
                     std::string(limit.what) + " may take at most " +
                     std::to_string(limit.maxBytes));
}

}  // namespace

void requireNotFolder(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw InputError(path.string() + ": is a folder, not a file");
    }
}

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path, const FileLimit& limit) {
    requireNotFolder(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path.string() + ": cannot open: " + std::strerror(errno));
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > limit.maxBytes) refuseSize(path, std::to_string(size), limit);
    }
    // Pipes and devices tell no size: they are read in chunks up to the limit.
    std::vector<uint8_t> bytes;
    std::array<char, kReadChunkBytes> chunk;
    while (in) {
        in.read(chunk.data(), chunk.size());
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
        if (bytes.size() > limit.maxBytes) {
            refuseSize(path, "more than " + std::to_string(limit.maxBytes), limit);
        }
    }
    if (in.bad()) throw InputError(path.string() + ": cannot read the file");
    return bytes;
}

}  // namespace content
