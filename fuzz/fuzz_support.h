#pragma once
// What the fuzz targets share: turning the fuzzer's bytes into the shapes the readers take
// (text, an argument list, a file), and stopping with a message when a reader breaks a
// promise it makes, so that libFuzzer keeps the input as a finding.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::span<const uint8_t> bytesOf(const uint8_t* data, size_t size) {
    return {data, size};
}

inline std::string textOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Arguments as a command line hands them over: the bytes split at every NUL or newline.
inline std::vector<std::string> argumentsOf(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == '\n') {
            arguments.emplace_back();
        } else {
            arguments.back() += c;
        }
    }
    return arguments;
}

// A reader broke its promise: say which and stop, leaving the input as a finding.
[[noreturn]] inline void fault(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) fault(what);
}

// An anonymous in-memory file holding the input, for readers that take a path: its name is
// /proc/self/fd/N, which opens afresh from the first byte every time.
class MemoryFile {
  public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        require(fd_ >= 0, "memfd_create failed");
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            require(n > 0, "writing the in-memory file failed");
            done += static_cast<size_t>(n);
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  private:
    int fd_;
};

// Whether text holds a byte that would act on a terminal: a C0 control or DEL.
inline bool holdsControlByte(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

}  // namespace fuzz
