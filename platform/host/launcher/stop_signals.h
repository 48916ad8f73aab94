#pragma once
// Ctrl+C and SIGTERM end a run the way closing the window does: at the next frame, with
// every output written (a recording is completed, not left half-done). A second signal
// while the outputs are being written ends the process at once.

namespace pc {

// Thrown at the next frame after a stop signal arrived.
struct HostSignalled {
    int signal = 0;
};

class StopSignals {
  public:
    // Catches SIGINT and SIGTERM until destroyed; only one may exist at a time.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal caught while a StopSignals exists, or 0.
    static int caught();
    // Throws HostSignalled when a signal has been caught.
    static void throwIfCaught();
};

}  // namespace pc
