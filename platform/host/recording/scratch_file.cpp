#include "host/recording/scratch_file.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace pc::recording {

namespace {

constexpr size_t kLastLineBytes = 4096;
constexpr size_t kCopyBytes = 1 << 20;

std::string temporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

}  // namespace

ScratchFile::ScratchFile() {
    const std::string dir = temporaryDirectory();
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // A file system without unnamed files: make one with a name and remove the name.
        std::string pattern = dir + "/.artpack-scratch-XXXXXX";
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0) ::unlink(pattern.c_str());
    }
    if (fd_ < 0) {
        throw std::runtime_error("cannot make a scratch file in " + dir + ": " +
                                 std::strerror(errno));
    }
}

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

int ScratchFile::copyTo(int out) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    off_t offset = 0;
    bool copyInKernel = true;
    std::vector<char> buffer;
    while (offset < st.st_size) {
        const size_t left = static_cast<size_t>(st.st_size - offset);
        ssize_t n = 0;
        if (copyInKernel) {
            n = ::sendfile(out, fd_, &offset, left);
            if (n < 0 && errno == EINVAL) {  // e.g. a target opened for appending
                copyInKernel = false;
                buffer.resize(kCopyBytes);
                continue;
            }
        } else {
            n = ::pread(fd_, buffer.data(), std::min(left, buffer.size()), offset);
            for (ssize_t done = 0; n > 0 && done < n;) {
                ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return w < 0 ? errno : EIO;
                done += w;
            }
            if (n > 0) offset += n;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
    }
    return 0;
}

std::string ScratchFile::lastLine() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size == 0) return {};
    const off_t start = st.st_size > static_cast<off_t>(kLastLineBytes)
                            ? st.st_size - static_cast<off_t>(kLastLineBytes)
                            : 0;
    std::vector<char> text(static_cast<size_t>(st.st_size - start));
    ssize_t n = ::pread(fd_, text.data(), text.size(), start);
    if (n <= 0) return {};
    std::string all(text.data(), static_cast<size_t>(n));
    while (!all.empty() && (all.back() == '\n' || all.back() == '\r' || all.back() == ' ')) {
        all.pop_back();
    }
    const size_t newline = all.find_last_of("\r\n");
    return newline == std::string::npos ? all : all.substr(newline + 1);
}

}  // namespace pc::recording
