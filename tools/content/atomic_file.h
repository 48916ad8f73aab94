#pragma once
// Writes a file so that readers only ever see the old contents or the complete new ones, on top
// of pc::AtomicFile: the data goes to a temporary file in the same directory, which is renamed
// over the target once it has been written and closed. On any failure the temporary file is
// removed again.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace content {

// Calls writeContents with the open temporary file, then renames it to path. An exception from
// writeContents, or a failed write, close or rename, removes the temporary file and propagates
// (I/O failures as std::runtime_error "cannot write PATH: reason").
void writeFileAtomically(const std::filesystem::path& path,
                         const std::function<void(std::FILE*)>& writeContents);

void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace content
