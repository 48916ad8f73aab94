#pragma once
// One run of the ffmpeg executable. Frames go to its standard input over a socket (not a pipe:
// a write to a socket can decline SIGPIPE, so an ffmpeg that dies cannot take the program with
// it). Files it reads or writes are open in it as /dev/fd/3, /dev/fd/4, ...; what it says on
// its standard error is kept, to name the reason when it fails.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/recording/scratch_file.h"

namespace pc::recording {

class FfmpegProcess {
  public:
    // Starts `ffmpeg` with `args` (what follows the program name); `files[i]` becomes its
    // descriptor 3 + i. Throws std::runtime_error with the reason when it cannot start.
    FfmpegProcess(const std::string& ffmpeg, const std::vector<std::string>& args,
                  const std::vector<int>& files);
    // Kills it if it is still running.
    ~FfmpegProcess();
    FfmpegProcess(const FfmpegProcess&) = delete;
    FfmpegProcess& operator=(const FfmpegProcess&) = delete;

    // Writes to its standard input; throws std::runtime_error when it no longer reads.
    void send(const uint8_t* data, size_t size);
    // Closes its standard input and waits for it to end: "" when it succeeded, otherwise
    // what went wrong, in one line.
    std::string finish();

    // The descriptor number a file of `files` has inside ffmpeg, as a path.
    static std::string childPath(size_t index) { return "/dev/fd/" + std::to_string(3 + index); }

  private:
    ScratchFile messages_;
    int input_ = -1;
    pid_t pid_ = -1;
};

}  // namespace pc::recording
