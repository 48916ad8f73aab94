#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace content {

// The whole file. A file that cannot be opened or read raises InputError naming it.
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);

}  // namespace content
