#pragma once
// Still images of frames.

#include <string>

#include "host/frame.h"

namespace pc {

// Writes the frame at its native size as an 8-bit RGB PNG. The file appears under `path` only
// once complete; on failure it throws std::runtime_error("cannot write PATH: reason").
void writeFramePng(const Frame& frame, const std::string& path);

}  // namespace pc
