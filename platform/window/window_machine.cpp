// The front-end's link to the machine, kept apart so that the rest can be exercised without
// one.

#include "core/machine.h"
#include "devices/keyboard.h"
#include "window/window_frontend.h"

namespace pc {

namespace {

class MachineKeys final : public KeySink {
  public:
    explicit MachineKeys(Keyboard& keyboard) : keyboard_(keyboard) {}
    void keyDown(ScanKey key) override { keyboard_.keyDown(key); }
    void keyUp(ScanKey key) override { keyboard_.keyUp(key); }

  private:
    Keyboard& keyboard_;
};

}  // namespace

void WindowFrontend::poll(Machine& machine) {
    MachineKeys keys(machine.keyboard());
    pollHost(machine.now(), keys);
}

}  // namespace pc
