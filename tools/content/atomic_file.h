#pragma once
// Writes files so that readers only ever see the old contents or the complete new ones, on top
// of pc::AtomicFile: the data goes to a temporary file in the same directory, which is renamed
// over the target once it has been written and closed. On any failure the temporary file is
// removed again.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace content {

// Calls writeContents with the open temporary file, then renames it to path. An exception from
// writeContents, or a failed write, close or rename, removes the temporary file and propagates
// (I/O failures as std::runtime_error "cannot write PATH: reason").
void writeFileAtomically(const std::filesystem::path& path,
                         const std::function<void(std::FILE*)>& writeContents);

void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// Whether two paths name one file once made absolute, with links and "." and ".." resolved
// as far as they exist.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

struct FileContents {
    std::filesystem::path path;
    std::span<const uint8_t> bytes;
};

std::span<const uint8_t> bytesOf(std::string_view text);

// A tool's outputs, replaced as one set: every file is written to its temporary file first,
// and only when all of them are complete are they renamed into place, so that a failure
// leaves the previous set as it was. Should a rename fail once others have been made, the
// set's files are removed, leaving none rather than a mix of old and new, and the error says
// so. Two entries for one file throw std::invalid_argument.
void writeFilesAtomically(const std::vector<FileContents>& files);

}  // namespace content
