#include "content/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/atomic_file.h"

namespace content {

void writeFileAtomically(const std::filesystem::path& path,
                         const std::function<void(std::FILE*)>& writeContents) {
    pc::AtomicFile file(path.string());
    const int fd = file.takeFd();
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        file.fail(std::strerror(error));
    }
    try {
        writeContents(stream);
    } catch (...) {
        std::fclose(stream);
        throw;
    }
    // fclose flushes what is still buffered: a full disk shows up there at the latest.
    const bool writeFailed = std::ferror(stream) != 0;
    const int writeError = errno;
    if (std::fclose(stream) != 0 || writeFailed) {
        file.fail(std::strerror(writeFailed ? writeError : errno));
    }
    file.commit();
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    writeFileAtomically(path, [&](std::FILE* file) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    });
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view text) {
    writeFileAtomically(path,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace content
