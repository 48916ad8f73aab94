#include "content/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "content/describe.h"
#include "host/files/atomic_file.h"

namespace content {
namespace {

// The temporary file of path, written and closed: ready to be committed.
std::unique_ptr<pc::AtomicFile> writeTemporary(
    const std::filesystem::path& path, const std::function<void(std::FILE*)>& writeContents) {
    auto file = std::make_unique<pc::AtomicFile>(path.string());
    const int fd = file->takeFd();
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        file->fail(std::strerror(error));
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
        file->fail(std::strerror(writeFailed ? writeError : errno));
    }
    return file;
}

std::function<void(std::FILE*)> writerOf(std::span<const uint8_t> bytes) {
    return [bytes](std::FILE* file) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    };
}

}  // namespace

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto resolved = [](const std::filesystem::path& path) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(path, error);
        if (error) return path.lexically_normal();
        const auto canonical = std::filesystem::weakly_canonical(absolute, error);
        return error ? absolute.lexically_normal() : canonical;
    };
    return resolved(a) == resolved(b);
}

void writeFileAtomically(const std::filesystem::path& path,
                         const std::function<void(std::FILE*)>& writeContents) {
    writeTemporary(path, writeContents)->commit();
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    writeFileAtomically(path, writerOf(bytes));
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view text) {
    writeFileAtomically(path, bytesOf(text));
}

std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void writeFilesAtomically(const std::vector<FileContents>& files) {
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (sameFile(files[i].path, files[j].path)) {
                throw std::invalid_argument(visible(files[j].path.string()) + " and " +
                                            visible(files[i].path.string()) +
                                            " name one file; a set of outputs needs one each");
            }
        }
    }
    std::vector<std::unique_ptr<pc::AtomicFile>> written;
    for (const FileContents& file : files) {
        written.push_back(writeTemporary(file.path, writerOf(file.bytes)));
    }
    for (const auto& file : written) {
        try {
            file->commit();
        } catch (const std::exception& error) {
            for (const auto& other : written) {
                std::error_code ignored;
                if (!other->inPlace()) std::filesystem::remove(other->path(), ignored);
            }
            throw std::runtime_error(std::string(error.what()) +
                                     "; the other outputs were removed, so that no mix of old "
                                     "and new ones is left");
        }
    }
}

}  // namespace content
