#include "video/vga.h"

#include <algorithm>

#include "core/machine.h"
#include "video/vga_bios.h"
#include "video/vga_modes.h"
#include "video/video_bios.h"

namespace pc {

using namespace vga;

namespace {
constexpr int idx(Seq r) {
    return static_cast<int>(r);
}
constexpr int idx(Gc r) {
    return static_cast<int>(r);
}
constexpr int idx(Crtc r) {
    return static_cast<int>(r);
}

uint8_t rotateRight(uint8_t v, int n) {
    n &= 7;
    return static_cast<uint8_t>((v >> n) | (v << ((8 - n) & 7)));
}
}  // namespace

Vga::Vga(Machine& machine, const VgaModel& model)
    : VideoCard(machine),
      model_(model),
      vram_(model.memoryBytes, 0),
      chipset_(model.chip, model.memoryBytes) {}

Vga::~Vga() = default;

void Vga::powerOn() {
    PortBus& ports = machine_.ports();
    if (model_.ega) {
        // The EGA has no DAC and no pixel mask: 3C6h-3C9h belong to nobody.
        ports.claim(kAttributePort, kSequencerDataPort, this);
        ports.claim(kFeatureReadPort, kMiscOutputReadPort, this);
    } else {
        ports.claim(kAttributePort, kMiscOutputReadPort, this);
    }
    ports.claim(kGraphicsIndexPort, kGraphicsDataPort, this);
    ports.claim(kCrtcIndexPort, kCrtcDataPort, this);
    ports.claim(kInputStatus1Port, kInputStatus1Port, this);
    ports.claim(kMonoCrtcIndexPort, kMonoCrtcDataPort, this);
    ports.claim(kMonoInputStatus1Port, kMonoInputStatus1Port, this);
    for (const SvgaChipset::PortRange& r : chipset_.ownPorts()) ports.claim(r.first, r.last, this);
    bios_ = installVgaBios(machine_, *this);
    poweredOn_ = true;
}

// ---- Mode tables and memory map --------------------------------------------------------

void Vga::loadModeTable(const VgaModeTable& table) {
    miscOutput_ = table.miscOutput;
    sequencer_ = table.sequencer;
    crtc_ = table.crtc;
    graphics_ = table.graphics;
    attribute_ = table.attribute;
    attributeIndex_ = kAttributePaletteSource;
    attributeExpectsData_ = false;
    pelMask_ = 0xFF;
    bankedMode_ = table.banked;
    chipset_.reset();
    latchedStart_ = startAddress();
    remapMemory();
    timingChanged();
}

void Vga::clearMemory(uint8_t plane0, uint8_t plane1, uint8_t plane2, uint8_t plane3) {
    for (size_t o = 0; o + 3 < vram_.size(); o += 4) {
        vram_[o] = plane0;
        vram_[o + 1] = plane1;
        vram_[o + 2] = plane2;
        vram_[o + 3] = plane3;
    }
}

uint32_t Vga::windowBase() const {
    switch ((graphics_[idx(Gc::Misc)] >> kMiscMemoryMapShift) & 3) {
        case 0:
        case 1:
            return 0xA0000;
        case 2:
            return 0xB0000;
        default:
            return 0xB8000;
    }
}

uint32_t Vga::windowSize() const {
    switch ((graphics_[idx(Gc::Misc)] >> kMiscMemoryMapShift) & 3) {
        case 0:
            return 0x20000;
        case 1:
            return 0x10000;
        default:
            return 0x8000;
    }
}

void Vga::remapMemory() {
    Memory& memory = machine_.memory();
    memory.mapDevice(kWindowBegin, kWindowEnd, this);
    if (!poweredOn_) return;
    if (bankedMode_) {
        // The chipset's bank is a plain 64 KiB slice of memory: let the CPU reach it directly
        // when reads and writes share it and it does not wrap past the end of memory.
        const uint32_t base = chipset_.writeBase();
        if (chipset_.readBase() == base && base + 0x10000 <= vram_.size())
            memory.mapDirect(kWindowBegin, kWindowBegin + 0x10000, vram_.data() + base);
        return;
    }
    // Chain-4 with every plane enabled and plain writes is a linear byte array as the CPU
    // sees it (offset o is plane o & 3 at o >> 2, exactly our layout): let the CPU reach it
    // directly. Every other arrangement goes through the decoder below.
    const bool chain4 = sequencer_[idx(Seq::MemoryMode)] & kMemoryModeChain4;
    const bool plainWrites = (graphics_[idx(Gc::Mode)] & kModeWriteModeMask) == 0 &&
                             graphics_[idx(Gc::EnableSetReset)] == 0 &&
                             graphics_[idx(Gc::DataRotate)] == 0 &&
                             graphics_[idx(Gc::BitMask)] == 0xFF;
    if (chain4 && plainWrites && sequencer_[idx(Seq::MapMask)] == 0x0F) {
        const uint32_t size = std::min<uint32_t>(windowSize(), 0x10000);
        memory.mapDirect(windowBase(), windowBase() + size, vram_.data());
    }
}

uint8_t Vga::memRead(uint32_t linear) {
    const uint32_t base = windowBase();
    if (linear < base || linear >= base + windowSize()) return 0xFF;
    return readDecoded(linear - base, true);
}

void Vga::memWrite(uint32_t linear, uint8_t value) {
    const uint32_t base = windowBase();
    if (linear < base || linear >= base + windowSize()) return;
    touched();
    writeDecoded(linear - base, value);
}

uint8_t Vga::peekMemory(uint32_t linear) {
    const uint32_t base = windowBase();
    if (linear < base || linear >= base + windowSize()) return 0xFF;
    return readDecoded(linear - base, false);
}

uint8_t Vga::readDecoded(uint32_t offset, bool sideEffects) {
    if (bankedMode_) return vram_[(chipset_.readBase() + offset) & (vram_.size() - 1)];
    const uint8_t memoryMode = sequencer_[idx(Seq::MemoryMode)];
    if (memoryMode & kMemoryModeChain4) return vram_[offset & (kPlanarBytes - 1)];
    if (!(memoryMode & kMemoryModeOddEvenOff)) {
        // Odd/even: even addresses hold characters (plane 0), odd ones attributes (plane 1).
        return plane(static_cast<int>(offset & 1), offset >> 1);
    }
    const uint32_t o = offset & 0xFFFF;
    if (sideEffects) {
        for (int p = 0; p < 4; ++p) latches_[p] = plane(p, o);
    }
    if (graphics_[idx(Gc::Mode)] & kModeReadCompare) {
        uint8_t result = 0xFF;
        const uint8_t compare = graphics_[idx(Gc::ColourCompare)];
        const uint8_t care = graphics_[idx(Gc::ColourDontCare)];
        for (int p = 0; p < 4; ++p) {
            if (!((care >> p) & 1)) continue;
            const uint8_t want = ((compare >> p) & 1) ? 0xFF : 0x00;
            result &= static_cast<uint8_t>(~(plane(p, o) ^ want));
        }
        return result;
    }
    return plane(graphics_[idx(Gc::ReadMapSelect)] & 3, o);
}

void Vga::writeDecoded(uint32_t offset, uint8_t value) {
    if (bankedMode_) {
        vram_[(chipset_.writeBase() + offset) & (vram_.size() - 1)] = value;
        return;
    }
    const uint8_t memoryMode = sequencer_[idx(Seq::MemoryMode)];
    const uint8_t mapMask = sequencer_[idx(Seq::MapMask)];
    if (memoryMode & kMemoryModeChain4) {
        offset &= kPlanarBytes - 1;
        if ((mapMask >> (offset & 3)) & 1) vram_[offset] = value;
        return;
    }
    if (!(memoryMode & kMemoryModeOddEvenOff)) {
        const int p = static_cast<int>(offset & 1);
        if ((mapMask >> p) & 1) plane(p, offset >> 1) = value;
        return;
    }
    // Planar: the graphics controller combines the CPU byte, set/reset and the latches.
    const uint32_t o = offset & 0xFFFF;
    const uint8_t mode = graphics_[idx(Gc::Mode)] & kModeWriteModeMask;
    const uint8_t rotateAndOp = graphics_[idx(Gc::DataRotate)];
    const uint8_t setReset = graphics_[idx(Gc::SetReset)];
    const uint8_t enableSetReset = graphics_[idx(Gc::EnableSetReset)];
    uint8_t bitMask = graphics_[idx(Gc::BitMask)];
    const uint8_t rotated = rotateRight(value, rotateAndOp & 7);
    if (mode == 3) bitMask &= rotated;
    for (int p = 0; p < 4; ++p) {
        if (!((mapMask >> p) & 1)) continue;
        uint8_t data;
        switch (mode) {
            case 0:
                data =
                    ((enableSetReset >> p) & 1) ? (((setReset >> p) & 1) ? 0xFF : 0x00) : rotated;
                break;
            case 1:
                plane(p, o) = latches_[p];
                continue;
            case 2:
                data = ((value >> p) & 1) ? 0xFF : 0x00;
                break;
            default:
                data = ((setReset >> p) & 1) ? 0xFF : 0x00;
                break;
        }
        switch ((rotateAndOp >> 3) & 3) {
            case 1:
                data &= latches_[p];
                break;
            case 2:
                data |= latches_[p];
                break;
            case 3:
                data ^= latches_[p];
                break;
            default:
                break;
        }
        plane(p, o) = static_cast<uint8_t>((data & bitMask) | (latches_[p] & ~bitMask));
    }
}

// ---- Ports -------------------------------------------------------------------------------

bool Vga::registerReadable(uint16_t port) const {
    if (!model_.ega) return true;
    // The EGA's registers are write-only, except the status ports and the CRT controller's
    // start address and cursor location.
    switch (port) {
        case kCrtcDataPort:
        case kMonoCrtcDataPort:
            return crtcIndex_ >= idx(Crtc::StartAddressHigh) &&
                   crtcIndex_ <= idx(Crtc::CursorLocationLow);
        case kInputStatus0Port:
        case kInputStatus1Port:
        case kMonoInputStatus1Port:
            return true;
        default:
            return false;
    }
}

bool Vga::decodes(uint16_t port) const {
    // The CRT controller and input status 1 answer at 3Bxh or at 3Dxh, as the miscellaneous
    // output register's I/O select bit says; the other address is left to nobody.
    const bool colourIo = miscOutput_ & kMiscColourIo;
    switch (port) {
        case kMonoCrtcIndexPort:
        case kMonoCrtcDataPort:
        case kMonoInputStatus1Port:
            return !colourIo;
        case kCrtcIndexPort:
        case kCrtcDataPort:
        case kInputStatus1Port:
            return colourIo;
        default:
            return true;
    }
}

uint8_t Vga::portRead(uint16_t port) {
    if (const std::optional<uint8_t> v = chipset_.portRead(port)) return *v;
    if (!decodes(port) || !registerReadable(port)) return 0xFF;
    switch (port) {
        case kAttributePort:
            return static_cast<uint8_t>(attributeIndex_);
        case kAttributeReadPort:
            return attribute_[std::min<int>(attributeIndex_ & kAttributeIndexMask,
                                            kAttributeCount - 1)];
        case kInputStatus0Port:
            return 0x00;
        case kSequencerIndexPort:
            return sequencerIndex_;
        case kSequencerDataPort:
            if (const std::optional<uint8_t> v = chipset_.sequencerRead(sequencerIndex_)) return *v;
            return sequencerIndex_ < kSequencerCount ? sequencer_[sequencerIndex_] : 0xFF;
        case kPelMaskPort:
            return pelMask_;
        case kDacReadIndexPort:
            return dac_.state();
        case kDacWriteIndexPort:
            return dac_.writeIndex();
        case kDacDataPort:
            return dac_.readData();
        case kFeatureReadPort:
            return 0x00;
        case kMiscOutputReadPort:
            return miscOutput_;
        case kGraphicsIndexPort:
            return graphicsIndex_;
        case kGraphicsDataPort:
            if (const std::optional<uint8_t> v = chipset_.graphicsRead(graphicsIndex_)) return *v;
            return graphicsIndex_ < kGraphicsCount ? graphics_[graphicsIndex_] : 0xFF;
        case kCrtcIndexPort:
        case kMonoCrtcIndexPort:
            return crtcIndex_;
        case kCrtcDataPort:
        case kMonoCrtcDataPort:
            return crtcIndex_ < kCrtcCount ? crtc_[crtcIndex_] : 0xFF;
        case kInputStatus1Port:
        case kMonoInputStatus1Port:
            attributeExpectsData_ = false;  // reading status resets the attribute flip-flop
            return beam().status(machine_.now());
        default:
            return 0xFF;
    }
}

void Vga::portWrite(uint16_t port, uint8_t value) {
    if (chipset_.portWrite(port, value)) {
        touched();
        remapMemory();
        return;
    }
    if (!decodes(port)) return;
    switch (port) {
        case kAttributePort:
            if (!attributeExpectsData_) {
                attributeIndex_ = value & (kAttributeIndexMask | kAttributePaletteSource);
            } else if ((attributeIndex_ & kAttributeIndexMask) < kAttributeCount) {
                touched();
                attribute_[attributeIndex_ & kAttributeIndexMask] = value;
            }
            attributeExpectsData_ = !attributeExpectsData_;
            return;
        case kMiscOutputWritePort:
            touched();
            miscOutput_ = value;
            timingChanged();
            return;
        case kSequencerIndexPort:
            sequencerIndex_ = value;
            return;
        case kSequencerDataPort:
            if (chipset_.sequencerWrite(sequencerIndex_, value)) {
                touched();
                remapMemory();
                return;
            }
            if (sequencerIndex_ >= kSequencerCount) return;
            touched();
            sequencer_[sequencerIndex_] = value;
            if (sequencerIndex_ == idx(Seq::ClockingMode)) timingChanged();
            remapMemory();
            return;
        case kPelMaskPort:
            touched();
            pelMask_ = value;
            return;
        case kDacReadIndexPort:
            dac_.setReadIndex(value);
            return;
        case kDacWriteIndexPort:
            touched();
            dac_.setWriteIndex(value);
            return;
        case kDacDataPort:
            touched();
            dac_.writeData(value);
            return;
        case kGraphicsIndexPort:
            graphicsIndex_ = value;
            return;
        case kGraphicsDataPort:
            if (chipset_.graphicsWrite(graphicsIndex_, value)) {
                touched();
                remapMemory();
                return;
            }
            if (graphicsIndex_ >= kGraphicsCount) return;
            touched();
            graphics_[graphicsIndex_] = value;
            remapMemory();
            return;
        case kCrtcIndexPort:
        case kMonoCrtcIndexPort:
            crtcIndex_ = value;
            return;
        case kCrtcDataPort:
        case kMonoCrtcDataPort:
            writeCrtc(crtcIndex_, value);
            return;
        default:
            return;
    }
}

void Vga::writeCrtc(uint8_t index, uint8_t value) {
    if (index >= kCrtcCount) return;
    touched();
    // With the protect bit set, registers 0-7 ignore writes, except the line compare's bit 8
    // in the overflow register.
    if (index <= idx(Crtc::Overflow) &&
        (crtc_[idx(Crtc::VerticalRetraceEnd)] & kVerticalRetraceEndProtect)) {
        if (index == idx(Crtc::Overflow)) {
            crtc_[index] = static_cast<uint8_t>((crtc_[index] & ~kOverflowLineCompare8) |
                                                (value & kOverflowLineCompare8));
        }
        return;
    }
    crtc_[index] = value;
    timingChanged();
}

std::optional<Nanos> Vga::predictPortMatch(uint16_t port, uint8_t mask, uint8_t value, Nanos from) {
    if (port != kInputStatus1Port && port != kMonoInputStatus1Port) return std::nullopt;
    if (!decodes(port)) return std::nullopt;
    if (value & ~(kStatusDisplayDisabled | kStatusVerticalRetrace) & mask) return std::nullopt;
    return beam().predict(mask, value, from);
}

int Vga::lineCompare() const {
    return crtc(Crtc::LineCompare) | ((crtc(Crtc::Overflow) & kOverflowLineCompare8) ? 0x100 : 0) |
           ((crtc(Crtc::MaxScanLine) & kMaxScanLineCompare9) ? 0x200 : 0);
}

// ---- Frames ------------------------------------------------------------------------------

void Vga::timingChanged() {
    const uint8_t clocking = sequencer_[idx(Seq::ClockingMode)];
    setTiming(model_.ega ? CrtcTiming::fromEgaRegisters(crtc_.data(), miscOutput_, clocking)
                         : CrtcTiming::fromRegisters(crtc_.data(), miscOutput_, clocking));
}

void Vga::retraceStarted() {
    // The start address takes effect at the start of the vertical retrace.
    latchedStart_ = startAddress();
}

std::vector<uint8_t> Vga::vramDump() {
    if (model_.ega || model_.chip != SvgaChip::None) return vram_;
    // The 64 KiB at A000h as mode 13h reads them: offset o is plane o & 3 at o >> 2.
    return std::vector<uint8_t>(vram_.begin(), vram_.begin() + 0x10000);
}

std::vector<uint8_t> Vga::planesDump() {
    std::vector<uint8_t> out(4 * 0x10000);
    for (int p = 0; p < 4; ++p) {
        for (uint32_t o = 0; o < 0x10000; ++o) out[p * 0x10000 + o] = plane(p, o);
    }
    return out;
}

}  // namespace pc
