#include "host/files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/files/visible_text.h"

namespace pc {

namespace {

std::atomic<unsigned> tempCounter{0};

constexpr int kMaxLinkHops = 40;  // as the kernel allows

[[noreturn]] void failFor(const std::string& path, const std::string& what) {
    throw std::runtime_error("cannot write " + visibleText(path) + ": " + what);
}

// The directory part of a path ("" for a bare name), with its trailing slash.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What a path leads to once its links are followed.
struct Target {
    bool inPlace = false;  // an existing non-regular file, or a descriptor under /proc
    std::string path;      // the file to replace (when not in place)
    int descriptor = -1;   // one of this process's own descriptors (/dev/stdout, /dev/fd/N)
};

// N when `link` is /proc/self/fd/N (reached as /dev/stdout, /dev/fd/N, ...), so that the data
// joins that descriptor's stream where it stands instead of starting over at its beginning.
int ownDescriptor(const std::string& dir, const std::string& link) {
    const std::string name = link.substr(dir.size());
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    char real[PATH_MAX];
    if (!::realpath(dir.c_str(), real)) return -1;
    return std::string(real) == "/proc/" + std::to_string(::getpid()) + "/fd" ? std::stoi(name)
                                                                              : -1;
}

Target resolve(const std::string& path) {
    if (path.empty()) failFor(path, "empty file name");
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) return {false, current};  // a new file
        if (S_ISDIR(st.st_mode)) failFor(path, "it is a directory");
        if (S_ISREG(st.st_mode)) return {false, current};
        if (!S_ISLNK(st.st_mode)) return {true, path};
        // /dev/stdout and /dev/fd/N lead to /proc/self/fd/N, whose "target" is the open
        // descriptor itself, not a name that could be replaced.
        const std::string dir = directoryOf(current);
        struct statfs fs {};
        if (::statfs(dir.empty() ? "." : dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
            return {true, path, ownDescriptor(dir, current)};
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), link, sizeof link - 1);
        if (n < 0) failFor(path, std::strerror(errno));
        const std::string next(link, static_cast<size_t>(n));
        current = !next.empty() && next.front() == '/' ? next : dir + next;
    }
    failFor(path, std::strerror(ELOOP));
}

// The longest file name the directory takes.
size_t nameLimit(const std::string& dir) {
    const long limit = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// A hidden name beside `target` that stays within the directory's name limit however long
// the target's own name is: the target's name is cut short, never the suffix that makes
// the temporary name unique.
std::string temporaryName(const std::string& dir, const std::string& base) {
    const std::string suffix =
        ".part-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter.fetch_add(1));
    const size_t limit = nameLimit(dir);
    const size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
    size_t keep = std::min(base.size(), room);
    // Not in the middle of a UTF-8 character.
    while (keep > 0 && keep < base.size() &&
           (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    return dir + "." + base.substr(0, keep) + suffix;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    const Target target = resolve(path_);
    if (target.descriptor >= 0) {
        fd_ = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) fail(std::strerror(errno));
        return;
    }
    if (target.inPlace) {
        // A regular file behind another process's descriptor is that stream's file: add to it.
        struct stat st {};
        const bool regular = ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (regular ? O_APPEND : 0));
        if (fd_ < 0) fail(std::strerror(errno));
        return;
    }
    target_ = target.path;
    // Beside the target, so that the final rename stays on one file system.
    const std::string dir = directoryOf(target_);
    const std::string base = target_.substr(dir.size());
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = temporaryName(dir, base);
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        err = errno;
        if (err != EEXIST) break;
    }
    tempPath_.clear();
    if (err == ENOENT) {
        // The folder may be there and still refuse new files (/proc, say).
        struct stat folder {};
        std::string shown = dir.empty() ? "." : dir;
        if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        if (::stat(shown.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
            fail("the folder " + shown + " does not let files be created in it");
        }
        fail("no such directory");
    }
    fail(std::strerror(err));
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::check(const std::string& path) {
    const Target target = resolve(path);
    if (target.descriptor >= 0) {
        const int flags = ::fcntl(target.descriptor, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) failFor(path, std::strerror(EBADF));
        return;
    }
    if (target.inPlace) {
        if (::access(path.c_str(), W_OK) != 0) failFor(path, std::strerror(errno));
        return;
    }
    AtomicFile probe(path);
    probe.discard();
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
    if (!inPlace() && ::rename(tempPath_.c_str(), target_.c_str()) != 0) {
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
    failFor(path_, what);
}

}  // namespace pc
