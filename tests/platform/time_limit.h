#pragma once
// A limit on a test machine's virtual time. A fault that makes something wait for ever (for a
// key that never comes, a status bit that never changes, a fade or a frame that never ends)
// keeps virtual time moving for ever, and the test with it. Under a limit the machine throws
// pc::RunStopped once virtual time reaches it, and the test fails saying so instead.

#include <gtest/gtest.h>

#include "core/machine.h"

namespace pc::test {

class TimeLimit {
  public:
    // Sets the machine's deadline `seconds` of virtual time from now: choose it well above
    // what the test needs. Declare it after the machine, so that it goes first.
    TimeLimit(Machine& m, int seconds)
        : m_(m), seconds_(seconds), end_(m.now() + seconds * kNsPerSecond) {
        m.setDeadline(end_);
    }
    ~TimeLimit() {
        if (m_.now() >= end_) {
            ADD_FAILURE() << "virtual time ran into the test's limit of " << seconds_
                          << " s: something waits for ever";
        }
    }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

  private:
    Machine& m_;
    int seconds_;
    Nanos end_;
};

}  // namespace pc::test
