#include "host/launcher/stop_signals.h"

#include <signal.h>

#include <csignal>

namespace pc {

namespace {

// The one piece of state a signal handler may touch.
volatile std::sig_atomic_t caughtSignal = 0;

struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

void onStopSignal(int signal) {
    caughtSignal = signal;
}

}  // namespace

StopSignals::StopSignals() {
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the second signal takes its default course
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    caughtSignal = 0;
}

int StopSignals::caught() {
    return caughtSignal;
}

void StopSignals::throwIfCaught() {
    if (const int signal = caughtSignal; signal != 0) throw HostSignalled{signal};
}

}  // namespace pc
