#include "selfview/bank_select.h"

#include "video/vga_registers.h"

namespace selfview {

namespace {
constexpr pc::FarPtr kAtiExtendedPortWord{0xC000, 0x0010};
constexpr uint8_t kAtiBankRegister = 0xB2;
constexpr uint8_t kAtiKeptBits = 0xE1;  // bits 0, 5, 6 and 7 are not the bank
constexpr uint8_t kParadiseLock = 0x0F;
constexpr uint8_t kParadiseUnlock = 0x05;
constexpr uint8_t kParadiseBankA = 0x09;
constexpr uint8_t kParadise4KUnitsPerBank = 16;
constexpr uint8_t kGraphicsMiscellaneous = 0x06;
constexpr uint8_t kTridentMiscBit = 0x04;
constexpr uint8_t kTridentVersion = 0x0B;
constexpr uint8_t kTridentModeControl1 = 0x0E;
constexpr uint8_t kTridentInvertedBit = 0x02;
constexpr uint16_t kTsengHerculesCompatPort = 0x3BF;
constexpr uint16_t kTsengModeControlPort = 0x3D8;
constexpr uint16_t kTsengSegmentSelectPort = 0x3CD;
}  // namespace

void BankSelector::readAtiExtendedPort() {
    atiExtendedPort_ = m_.memory().read16(kAtiExtendedPortWord);
}

void BankSelector::graphicsWrite(uint8_t index, uint8_t value) {
    m_.out8(pc::vga::kGraphicsIndexPort, index);
    m_.out8(pc::vga::kGraphicsDataPort, value);
}

uint8_t BankSelector::graphicsRead(uint8_t index) {
    m_.out8(pc::vga::kGraphicsIndexPort, index);
    return m_.in8(pc::vga::kGraphicsDataPort);
}

void BankSelector::sequencerWrite(uint8_t index, uint8_t value) {
    m_.out8(pc::vga::kSequencerIndexPort, index);
    m_.out8(pc::vga::kSequencerDataPort, value);
}

uint8_t BankSelector::sequencerRead(uint8_t index) {
    m_.out8(pc::vga::kSequencerIndexPort, index);
    return m_.in8(pc::vga::kSequencerDataPort);
}

void BankSelector::selectBank(uint16_t bank) {
    if (bank == currentBank_) return;
    currentBank_ = bank;
    const auto b = static_cast<uint8_t>(bank);
    switch (display_) {
        case DisplayKind::Paradise:
            graphicsWrite(kParadiseLock, kParadiseUnlock);
            graphicsWrite(kParadiseBankA, static_cast<uint8_t>(b * kParadise4KUnitsPerBank));
            break;
        case DisplayKind::Ati: {
            m_.cli();
            const uint16_t index = atiExtendedPort_;
            const auto data = static_cast<uint16_t>(atiExtendedPort_ + 1);
            m_.out8(index, kAtiBankRegister);
            const uint8_t old = m_.in8(data);
            m_.out8(index, kAtiBankRegister);
            m_.out8(data, static_cast<uint8_t>((old & kAtiKeptBits) | (b * 2)));
            m_.sti();
            break;
        }
        case DisplayKind::Trident:
            m_.cli();
            graphicsWrite(kGraphicsMiscellaneous,
                          graphicsRead(kGraphicsMiscellaneous) | kTridentMiscBit);
            sequencerRead(kTridentVersion);  // the read selects the newer register set
            sequencerWrite(kTridentModeControl1, static_cast<uint8_t>(b ^ kTridentInvertedBit));
            m_.sti();
            break;
        case DisplayKind::Tseng:
            m_.out8(kTsengHerculesCompatPort, 0x03);
            m_.out8(kTsengModeControlPort, 0xA0);
            m_.out8(kTsengSegmentSelectPort, static_cast<uint8_t>((b & 0x0F) * 0x11));
            break;
        default:
            break;
    }
}

}  // namespace selfview
