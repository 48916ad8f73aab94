#pragma once
// A file that appears under its final name only when complete: it is written under a
// temporary name in the same directory and renamed on commit(), so a failed or interrupted
// write never leaves a partial file behind where the person expects a good one.

#include <string>

namespace pc {

class AtomicFile {
  public:
    // Creates the temporary file next to `path`. Throws std::runtime_error
    // "cannot write PATH: reason" when the directory is missing or not writable, or when
    // PATH names a directory.
    explicit AtomicFile(std::string path);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& path() const { return path_; }
    const std::string& tempPath() const { return tempPath_; }
    // The open descriptor of the temporary file; the caller takes ownership (and closes it).
    int takeFd();
    // Renames the temporary file to its final name (closing the descriptor if still held).
    void commit();
    // Removes the temporary file now.
    void discard();
    // "cannot write PATH: what" as a runtime_error, for writers reporting their own failures.
    [[noreturn]] void fail(const std::string& what) const;

  private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool done_ = false;
};

}  // namespace pc
