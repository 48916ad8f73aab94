#pragma once
// A file without a name in the temporary directory: it disappears when closed, or when the
// process ends however it ends, so nothing is ever left behind.

#include <string>

namespace pc::recording {

class ScratchFile {
  public:
    // Throws std::runtime_error with the reason when no such file can be made.
    ScratchFile();
    ~ScratchFile();
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&&) = delete;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    int fd() const { return fd_; }
    // Copies the whole file to `out` where it stands; 0, or the errno of the failure.
    int copyTo(int out) const;
    // The last line of text in the file that is not empty ("" when there is none).
    std::string lastLine() const;

  private:
    int fd_ = -1;
};

}  // namespace pc::recording
