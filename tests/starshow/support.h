#pragma once
// Helpers for driving starshow's parts on a fresh machine: DAC loading and a recorder of the
// DAC states shown frame by frame, keys at virtual times, text and pixel access, and small
// fixture blocks.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bios/bda.h"
#include "core/machine.h"
#include "devices/keyboard.h"
#include "host/frontend.h"
#include "time_limit.h"
#include "video/display_adapter.h"

namespace starshow_test {

using Dac = std::array<uint8_t, 768>;

constexpr pc::ScanKey kSpace{0x39};
constexpr pc::ScanKey kRightArrow{0x4D, true};
constexpr pc::ScanKey kLeftCtrl{0x1D};
constexpr pc::ScanKey kBreakKey{0x46, true};

// Names each case of a parameterised test after the name field of its parameter.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& test) const {
        return test.param.name;
    }
};

inline pc::Nanos ms(int64_t milliseconds) {
    return milliseconds * pc::kNsPerMs;
}

// Through the DAC ports, entries 0 to 255.
inline void loadDac(pc::Machine& m, const Dac& dac) {
    m.out8(0x3C8, 0);
    for (const uint8_t component : dac) m.out8(0x3C9, component);
}

inline Dac dacOf(pc::Machine& m) {
    return m.display().dacSnapshot();
}

// Keeps the DAC contents seen at each end of vertical retrace, each distinct state once, in
// order, starting with the contents when it is made.
class DacHistory : public pc::FrameSink {
  public:
    explicit DacHistory(pc::Machine& m) : m_(m) {
        states_.push_back(dacOf(m));
        m.setFrameSink(this);
    }
    ~DacHistory() override { m_.setFrameSink(nullptr); }
    DacHistory(const DacHistory&) = delete;
    DacHistory& operator=(const DacHistory&) = delete;

    bool wantsFrame(int64_t, int64_t) override {
        const Dac now = dacOf(m_);
        if (now != states_.back()) states_.push_back(now);
        return false;
    }
    void present(const pc::Frame&) override {}
    const std::vector<Dac>& states() const { return states_; }

  private:
    pc::Machine& m_;
    std::vector<Dac> states_;
};

inline void tapAt(pc::Machine& m, pc::Nanos at, pc::ScanKey key) {
    m.events().schedule(at, [&m, key] {
        m.keyboard().keyDown(key);
        m.keyboard().keyUp(key);
    });
}

inline void ctrlBreakAt(pc::Machine& m, pc::Nanos at) {
    m.events().schedule(at, [&m] {
        m.keyboard().keyDown(kLeftCtrl);
        m.keyboard().keyDown(kBreakKey);
        m.keyboard().keyUp(kBreakKey);
        m.keyboard().keyUp(kLeftCtrl);
    });
}

inline void at(pc::Machine& m, pc::Nanos time, std::function<void()> action) {
    m.events().schedule(time, std::move(action));
}

// Runs code that ends through DOS terminate; the exit code, or nothing if it returned.
inline std::optional<int> exitCodeOf(const std::function<void()>& program) {
    try {
        program();
    } catch (const pc::ProgramExit& exit) {
        return exit.code;
    }
    return std::nullopt;
}

inline uint16_t bdaWord(pc::Machine& m, uint16_t offset) {
    return m.memory().read16(pc::bda::at(offset));
}
inline uint8_t bdaByte(pc::Machine& m, uint16_t offset) {
    return m.memory().read8(pc::bda::at(offset));
}
inline bool keyboardBufferEmpty(pc::Machine& m) {
    return bdaWord(m, pc::bda::kKeyboardHead) == bdaWord(m, pc::bda::kKeyboardTail);
}

struct Cursor {
    int row;  // from 0
    int column;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};
inline Cursor cursorOf(pc::Machine& m) {
    return {bdaByte(m, pc::bda::kCursorPositions + 1), bdaByte(m, pc::bda::kCursorPositions)};
}

// Text memory of page 0; rows and columns from 0.
inline uint8_t charAt(pc::Machine& m, int row, int column) {
    return m.memory().read8(0xB8000u + static_cast<uint32_t>((row * 80 + column) * 2));
}
inline uint8_t attrAt(pc::Machine& m, int row, int column) {
    return m.memory().read8(0xB8000u + static_cast<uint32_t>((row * 80 + column) * 2 + 1));
}
inline std::string textAt(pc::Machine& m, int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(charAt(m, row, column + i));
    return text;
}

inline uint8_t pixelAt(pc::Machine& m, int x, int y) {
    return m.memory().read8(0xA0000u + static_cast<uint32_t>(y * 320 + x));
}
inline void setPixel(pc::Machine& m, int x, int y, uint8_t colour) {
    m.memory().write8(0xA0000u + static_cast<uint32_t>(y * 320 + x), colour);
}

inline void setMode(pc::Machine& m, uint8_t mode) {
    pc::Regs r;
    r.ax = mode;
    m.interrupt(0x10, r);
}

}  // namespace starshow_test
