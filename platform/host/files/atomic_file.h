#pragma once
// A file that appears under its final name only when complete: it is written under a
// temporary name in the same directory and renamed on commit(), so a failed or interrupted
// write never leaves a partial file behind where the person expects a good one.
//
// What the path names is kept: a symbolic link is followed and its final target is replaced
// (the link stays a link); a path that exists and is not a regular file (a device, a FIFO,
// a descriptor under /proc) is opened and written in place, since nothing may be renamed over
// it. /dev/stdout and /dev/fd/N write to this process's own descriptor, where its stream
// stands.

#include <string>

namespace pc {

class AtomicFile {
  public:
    // Creates the temporary file beside the target, or opens an in-place target (a FIFO
    // waits here for its reader). Throws std::runtime_error "cannot write PATH: reason" when
    // the directory is missing or not writable, or when PATH names a directory.
    explicit AtomicFile(std::string path);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Fails as the constructor would, but writes, opens and leaves nothing: a FIFO or a device
    // is only checked for permission, a new file only by creating and removing its
    // temporary file.
    static void check(const std::string& path);

    const std::string& path() const { return path_; }
    // The temporary file; empty when the target is written in place.
    const std::string& tempPath() const { return tempPath_; }
    bool inPlace() const { return tempPath_.empty(); }
    // The open descriptor of the temporary file or in-place target; the caller takes
    // ownership (and closes it).
    int takeFd();
    // Renames the temporary file onto the target (closing the descriptor if still held).
    void commit();
    // Removes the temporary file now.
    void discard();
    // "cannot write PATH: what" as a runtime_error, for writers reporting their own failures.
    [[noreturn]] void fail(const std::string& what) const;

  private:
    std::string path_;
    std::string target_;  // where the temporary file is renamed to: PATH with links followed
    std::string tempPath_;
    int fd_ = -1;
    bool done_ = false;
};

}  // namespace pc
