#pragma once
// Builds the display adapter of a kind, not yet powered on.

#include <memory>

#include "video/adapter_kind.h"

namespace pc {

class Machine;
class DisplayAdapter;

std::unique_ptr<DisplayAdapter> makeDisplayAdapter(Machine& machine, AdapterKind kind);

}  // namespace pc
