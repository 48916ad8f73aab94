#pragma once
// The VGA's colour lookup table: 256 registers of three 6-bit components, reached through a
// write index, a read index and a data port that steps red, green, blue, then the next
// register. Only the low six bits of a written value are kept. As on the card, the red and
// green written wait in the DAC until the blue arrives, and the entry changes all at once:
// nothing ever sees a colour half written.

#include <algorithm>
#include <array>
#include <cstdint>

namespace pc {

class Dac {
  public:
    static constexpr int kEntries = 256;

    // Setting either index starts a new colour: components written before are dropped.
    void setWriteIndex(uint8_t index) {
        writeIndex_ = index;
        component_ = 0;
        reading_ = false;
    }
    void setReadIndex(uint8_t index) {
        readIndex_ = index;
        component_ = 0;
        reading_ = true;
    }
    uint8_t writeIndex() const { return writeIndex_; }
    // Port 3C7h read: 3 after a read index was set, 0 after a write index.
    uint8_t state() const { return reading_ ? 0x03 : 0x00; }

    void writeData(uint8_t value) {
        pending_[component_] = value & 0x3F;
        if (++component_ == 3) {
            std::copy(pending_.begin(), pending_.end(), table_.begin() + writeIndex_ * 3);
            component_ = 0;
            ++writeIndex_;  // wraps from 255 to 0
        }
    }
    uint8_t readData() {
        const uint8_t v = table_[readIndex_ * 3 + component_];
        if (++component_ == 3) {
            component_ = 0;
            ++readIndex_;
        }
        return v;
    }

    void load(const std::array<uint8_t, kEntries * 3>& table) { table_ = table; }
    const std::array<uint8_t, kEntries * 3>& table() const { return table_; }
    uint8_t component(int entry, int c) const { return table_[entry * 3 + c]; }

  private:
    std::array<uint8_t, kEntries * 3> table_{};
    uint8_t writeIndex_ = 0;
    uint8_t readIndex_ = 0;
    std::array<uint8_t, 3> pending_{};  // red and green written, waiting for blue
    uint8_t component_ = 0;
    bool reading_ = false;
};

}  // namespace pc
