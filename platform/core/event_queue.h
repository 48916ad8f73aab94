#pragma once
// Timed events on the virtual clock. Devices schedule their own periodic work here (timer
// ticks, retrace ends, typematic repeats); the host schedules key presses, screenshots and the
// end of a run. Events at the same time fire in the order they were scheduled.

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "core/types.h"

namespace pc {

class EventQueue {
  public:
    using Action = std::function<void()>;

    void schedule(Nanos at, Action action) {
        queue_.push(Event{at, nextSequence_++, std::move(action)});
    }
    bool empty() const { return queue_.empty(); }
    Nanos nextTime() const { return queue_.top().at; }
    // Removes and returns the earliest event's action.
    Action pop() {
        Action a = std::move(const_cast<Event&>(queue_.top()).action);
        queue_.pop();
        return a;
    }

  private:
    struct Event {
        Nanos at;
        uint64_t sequence;
        Action action;
    };
    struct Later {
        bool operator()(const Event& a, const Event& b) const {
            return a.at != b.at ? a.at > b.at : a.sequence > b.sequence;
        }
    };
    std::priority_queue<Event, std::vector<Event>, Later> queue_;
    uint64_t nextSequence_ = 0;
};

}  // namespace pc
