// The front-end's link to the machine, kept apart so that the rest can be exercised without
// one.

#include "core/machine.h"
#include "window/machine_keys.h"

namespace pc {

void WindowFrontend::poll(Machine& machine) {
    MachineKeys keys(machine.keyboard());
    pollHost(machine.now(), keys);
}

}  // namespace pc
