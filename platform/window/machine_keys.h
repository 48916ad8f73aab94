#pragma once
// Key transitions a front-end has worked out, handed to the machine's keyboard.

#include "devices/keyboard.h"
#include "window/window_frontend.h"

namespace pc {

class MachineKeys final : public KeySink {
  public:
    explicit MachineKeys(Keyboard& keyboard) : keyboard_(keyboard) {}
    void keyDown(ScanKey key) override { keyboard_.keyDown(key); }
    void keyUp(ScanKey key) override { keyboard_.keyUp(key); }

  private:
    Keyboard& keyboard_;
};

}  // namespace pc
