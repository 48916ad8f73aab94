// selfview's `--container` reader on any file: it refuses the file with a ContainerError, or
// the viewer, drawing the picture on a display that takes it, reads nothing but the
// container. The drawing is selfview's own (Display and drawPicture on a machine); the
// machine's memory around the container is watched for reads outside it.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "core/machine.h"
#include "core/memory.h"
#include "dos/dos.h"
#include "fuzz_support.h"
#include "selfview/container.h"
#include "selfview/container_file.h"
#include "selfview/display.h"
#include "selfview/selfview.h"

namespace {

using selfview::DisplayKind;

struct DisplayCard {
    DisplayKind display;
    pc::AdapterKind adapter;
};

// One display of each way of drawing: planes through the map mask, one byte a pixel, the
// 6845 cards' interleaved lines, and a chipset's 64 KiB banks.
constexpr DisplayCard kDisplays[] = {
    {DisplayKind::Vga, pc::AdapterKind::Vga},
    {DisplayKind::Ega, pc::AdapterKind::Ega},
    {DisplayKind::Cga, pc::AdapterKind::Cga},
    {DisplayKind::Hercules, pc::AdapterKind::Hercules},
    {DisplayKind::Paradise, pc::AdapterKind::Paradise},
};

// The viewer's stream may move at most one 64 KiB segment past a line's start.
constexpr uint32_t kSegmentBytes = 0x10000;
constexpr uint32_t kVideoMemoryStart = 0xA0000;
constexpr uint32_t kPageMask = pc::Memory::kPageSize - 1;

// Conventional memory from the container's first page to 64 KiB past its end (or to video
// memory), kept as it was but with every read outside the container noted.
class ReadWatch : public pc::MemoryDevice {
  public:
    ReadWatch(pc::Memory& memory, uint32_t first, uint32_t end)
        : memory_(memory),
          first_(first),
          end_(end),
          from_(first & ~kPageMask),
          to_(std::min(kVideoMemoryStart, (end + kSegmentBytes + kPageMask) & ~kPageMask)) {
        memory_.mapDevice(from_, to_, this);
    }
    ~ReadWatch() override { memory_.mapRam(from_, to_); }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    uint8_t memRead(uint32_t linear) override {
        if ((linear < first_ || linear >= end_) && !stray_) stray_ = linear;
        return memory_.ram()[linear];
    }
    void memWrite(uint32_t linear, uint8_t value) override { memory_.ram()[linear] = value; }

    const std::optional<uint32_t>& stray() const { return stray_; }

  private:
    pc::Memory& memory_;
    uint32_t first_;
    uint32_t end_;
    uint32_t from_;
    uint32_t to_;
    std::optional<uint32_t> stray_;
};

void drawOn(const DisplayCard& card, std::span<const uint8_t> container) {
    pc::Machine m(pc::MachineConfig{card.adapter});
    m.dos().createProcess("");
    const pc::FarPtr base = m.dos().load(container);
    // As selfview::run starts: the stored stream offset rounded up to a paragraph.
    m.memory().write16(
        pc::FarPtr{base.segment, static_cast<uint16_t>(base.offset + selfview::kStreamOffsetField)},
        selfview::roundedStreamOffset(selfview::readWord(container, selfview::kStreamOffsetField)));
    const selfview::PictureHeader header =
        selfview::readPictureHeader(m.memory().readBlock(base, selfview::kPaletteOffset));
    selfview::Display screen(
        m, card.display, header,
        pc::FarPtr{base.segment, static_cast<uint16_t>(base.offset + selfview::kPaletteOffset)});
    if (!screen.setUp()) return;
    ReadWatch watch(m.memory(), base.linear(),
                    base.linear() + static_cast<uint32_t>(container.size()));
    selfview::drawPicture(
        screen, header,
        pc::FarPtr{base.segment, static_cast<uint16_t>(base.offset + header.streamOffset)});
    if (watch.stray()) {
        std::fprintf(stderr, "display %04Xh read %05Xh, outside the container at %05Xh-%05Xh\n",
                     static_cast<unsigned>(card.display), *watch.stray(), base.linear(),
                     base.linear() + static_cast<uint32_t>(container.size()));
        fuzz::fault("the viewer read outside an accepted container");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::MemoryFile file(data, size);
    std::vector<uint8_t> container;
    try {
        container = selfview::loadContainerFile(file.path());
    } catch (const selfview::ContainerError&) {
        return 0;
    }
    // The reserved bytes are never read by the viewer: the first one picks the display, so
    // that the fuzzer steers through them all without setting up five machines every time.
    drawOn(kDisplays[container[selfview::kReservedOffset] % std::size(kDisplays)], container);
    return 0;
}
