/*
 * Checks that a default machine, left to run for 100 ms of virtual time, completes more than five
 * display frames.
 */
#include <gtest/gtest.h>

#include "core/machine.h"

TEST(Smoke, MachineBoots) {
    pc::Machine m;
    m.elapse(100 * pc::kNsPerMs);
    EXPECT_GT(m.framesCompleted(), 5u);
}
