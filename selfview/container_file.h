#pragma once
// Containers from files (`--container`): read, stripped of a DOS executable header, and
// checked so that no header can make the viewer read past the file's end. The virtual
// machine is the user's; a container from anywhere must stay inside the memory it is given.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace selfview {

struct ContainerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest container the program's memory holds, with room for its texts.
constexpr size_t kMaxContainerBytes = 576 * 1024;

// Throws ContainerError with one line naming what is wrong.
void checkContainer(std::span<const uint8_t> container);

// Reads `path`, drops a leading 64-byte "MZ" header, and checks what is left.
std::vector<uint8_t> loadContainerFile(const std::string& path);

}  // namespace selfview
