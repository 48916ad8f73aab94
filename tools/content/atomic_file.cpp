#include "content/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace content {
namespace {

[[noreturn]] void failWithErrno(const std::filesystem::path& path, const char* what, int error) {
    throw std::runtime_error(path.string() + ": " + what + ": " + std::strerror(error));
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path,
                         const std::function<void(std::FILE*)>& writeContents) {
    std::filesystem::path directory = path.parent_path();
    if (directory.empty()) directory = ".";
    // A hidden name next to the target, so the final rename stays within one file system.
    std::string hiddenName = ".";
    hiddenName += path.filename().string();
    hiddenName += ".XXXXXX";
    const std::string pattern = (directory / hiddenName).string();
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');

    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) failWithErrno(path, "cannot create a temporary file", errno);
    // mkstemp makes the file private; the result is an ordinary build product.
    ::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(tempName.data());
        failWithErrno(path, "cannot open the temporary file", error);
    }

    try {
        writeContents(file);
        if (std::fflush(file) != 0 || std::ferror(file) != 0) {
            failWithErrno(path, "cannot write", errno);
        }
    } catch (...) {
        std::fclose(file);
        ::unlink(tempName.data());
        throw;
    }
    if (std::fclose(file) != 0) {
        const int error = errno;
        ::unlink(tempName.data());
        failWithErrno(path, "cannot write", error);
    }
    if (std::rename(tempName.data(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempName.data());
        failWithErrno(path, "cannot replace the file", error);
    }
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    writeFileAtomically(path, [&](std::FILE* file) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            failWithErrno(path, "cannot write", errno);
        }
    });
}

}  // namespace content
