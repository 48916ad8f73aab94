#include "host/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace pc {

namespace {

std::atomic<unsigned> tempCounter{0};

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    struct stat st {};
    if (path_.empty()) fail("empty file name");
    if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail("it is a directory");

    // Hidden name in the same directory, so that the final rename stays on one file system.
    size_t slash = path_.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = dir + "." + base + ".part-" + std::to_string(::getpid()) + "-" +
                    std::to_string(tempCounter.fetch_add(1));
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    int err = errno;
    tempPath_.clear();
    if (err == ENOENT) fail("no such directory");
    fail(std::strerror(err));
}

AtomicFile::~AtomicFile() {
    discard();
}

int AtomicFile::takeFd() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void AtomicFile::commit() {
    if (done_) return;
    if (fd_ >= 0) {
        int rc = ::close(takeFd());
        if (rc != 0) {
            int err = errno;
            discard();
            fail(std::strerror(err));
        }
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        int err = errno;
        discard();
        fail(std::strerror(err));
    }
    done_ = true;
}

void AtomicFile::discard() {
    if (done_) return;
    done_ = true;
    if (fd_ >= 0) ::close(takeFd());
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void AtomicFile::fail(const std::string& what) const {
    throw std::runtime_error("cannot write " + path_ + ": " + what);
}

}  // namespace pc
