#include "video/mono_card.h"

#include "core/machine.h"
#include "video/video_bios.h"

namespace pc {

namespace {

// The 5151 monitor's P39 phosphor (chromaticity x 0.22, y 0.70) lies outside sRGB; brought
// into it, it is pure green. Bright is full drive, normal two thirds of it.
constexpr Rgb kPhosphor[3] = {{0x00, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0x00, 0xFF, 0x00}};

// The text cell: 9 dots wide from the 8x14 font, the line-drawing characters continuing into
// the ninth; the underline is wired to its last line. Text memory repeats every 4 KiB, the
// MDA's whole memory.
constexpr Mc6845Card::TextFormat kText = {.frameDots = 9,
                                          .glyphHeight = 14,
                                          .lineGraphics = true,
                                          .underlineScan = 13,
                                          .memoryBytes = MonoCard::kMdaMemoryBytes};
// In graphics the 6845's row address bits 0-1 pick one of four 8 KiB banks.
constexpr uint32_t kBankBytes = 0x2000;

}  // namespace

MonoCard::MonoCard(Machine& machine, bool hercules)
    : Mc6845Card(machine, kFirstPort, hercules ? kHerculesMemoryBytes : kMdaMemoryBytes, kText),
      hercules_(hercules) {}

MonoCard::~MonoCard() = default;

void MonoCard::powerOn() {
    claimPorts();
    if (hercules_) machine_.ports().claim(kConfigPort, kConfigPort, this);
    // Nothing answers outside the card's pages, nor where an EGA or VGA keeps its ROM. The
    // Hercules card decodes page 1 itself, as its switch allows.
    Memory& memory = machine_.memory();
    memory.mapOpenBus(0xA0000, kPage0);
    memory.mapDevice(kPage0, kPage1, this);
    if (hercules_) {
        memory.mapDevice(kPage1, kPage1 + kPageBytes, this);
    } else {
        memory.mapOpenBus(kPage1, kPage1 + kPageBytes);
    }
    memory.mapOpenBus(0xC0000, 0xC8000);
    bios_ = installMonoBios(machine_, *this);
}

int64_t MonoCard::offsetOf(uint32_t linear) const {
    if (linear >= kPage0 && linear < kPage1) return linear & (vram_.size() - 1) & (kPageBytes - 1);
    if (linear >= kPage1 && linear < kPage1 + kPageBytes && page1Enabled())
        return kPageBytes + (linear & (kPageBytes - 1));
    return -1;
}

// ---- Ports -------------------------------------------------------------------------------

uint8_t MonoCard::statusRead() {
    const uint8_t s = statusBeam_.status(machine_.now());
    uint8_t value = s & kStatusHorizontalSync;
    if (hercules_ && (s & 0x08)) value |= kStatusVerticalSync;
    return value;
}

std::optional<Nanos> MonoCard::predictStatus(uint8_t mask, uint8_t value, Nanos from) {
    const uint8_t changing =
        hercules_ ? kStatusHorizontalSync | kStatusVerticalSync : kStatusHorizontalSync;
    // Every other bit always reads 0: a wait for one of them set never ends.
    if (value & mask & ~changing) return std::nullopt;
    // The status beam keeps the vertical sync in bit 3.
    const auto toBeam = [](uint8_t bits) {
        return static_cast<uint8_t>((bits & kStatusHorizontalSync) |
                                    ((bits & kStatusVerticalSync) ? 0x08 : 0));
    };
    return statusBeam_.predict(toBeam(mask & changing), toBeam(value & changing), from);
}

void MonoCard::otherPortWrite(uint16_t port, uint8_t value) {
    if (port != kConfigPort) return;
    touched();
    config_ = value;
    timingChanged();
}

// ---- Timing ------------------------------------------------------------------------------

Mc6845Card::CharacterClock MonoCard::characterClock() const {
    // Graphics count 16 dots a character clock, text 9.
    return {hercules_ ? kHerculesDotClockHz : kMdaDotClockHz, graphicsShown() ? 16 : 9};
}

void MonoCard::timingChanged() {
    Mc6845Card::timingChanged();
    CrtcTiming status = beam().timing();
    status.horizontalBlankStart = crtc_.horizontalSyncStart();
    status.horizontalBlankEnd = crtc_.horizontalSyncEnd();
    status.verticalDisplay = status.verticalTotal;  // the horizontal sync runs on every line
    statusBeam_ = Beam(status, beam().epoch());
}

// ---- Frames ------------------------------------------------------------------------------

void MonoCard::fillPalette(Frame& frame) const {
    frame.palette.fill(Rgb{});
    for (int i = 0; i < 3; ++i) frame.palette[i] = kPhosphor[i];
}

// What an attribute shows on the MDA: only four kinds of cell exist. Foreground 0 is
// invisible, except on background 7 where it is reverse video; everything else is the
// foreground on black, underlined for foreground 1 on background 0.
Mc6845Card::CellLook MonoCard::cellLook(uint8_t attribute, bool blinkEnabled) const {
    const int fg = attribute & 0x07;
    const int bg = (attribute >> 4) & 0x07;
    const bool bit7 = attribute & 0x80;
    CellLook look;
    if (fg == 0) {
        if (bg != 7) return look;  // 00h, 08h, 80h, 88h and the like: nothing shows
        // With blinking off, bit 7 brightens the background instead.
        look.bg = (!blinkEnabled && bit7) ? kBright : kNormal;
    } else {
        look.fg = (attribute & 0x08) ? kBright : kNormal;
        look.underline = fg == 1 && bg == 0;
    }
    look.blinks = blinkEnabled && bit7;
    return look;
}

// Attributes are given as the monitor shows them (1Fh, say, is plain bright text): one whose
// colours in the snapshot's table (0 and 8 black, 1-7 normal, 9-15 bright) are the shades the
// cell shows.
uint8_t MonoCard::snapshotAttribute(uint8_t attribute, bool blinkEnabled) const {
    static constexpr uint8_t kForeground[3] = {0x00, 0x07, 0x0F};
    static constexpr uint8_t kBackground[3] = {0x00, 0x70, 0xF0};
    const CellLook look = cellLook(attribute, blinkEnabled);
    uint8_t shown = static_cast<uint8_t>(kForeground[look.fg] | kBackground[look.bg]);
    if (look.underline) shown = static_cast<uint8_t>(shown & ~0x06);  // 07h to 01h, 0Fh to 09h
    if (look.blinks) shown |= 0x80;
    return shown;
}

Rgb MonoCard::attributeColour(int colour) const {
    return kPhosphor[(colour & 7) == 0 ? kBlack : (colour & 8) ? kBright : kNormal];
}

void MonoCard::renderGraphics(Frame& frame) {
    // Each character clock fetches two bytes: 16 pixels, most significant bit leftmost.
    clearFrame(frame, 16);
    const CrtcTiming& timing = beam().timing();
    const int rowLines = crtc_.scanLinesPerRow();
    const uint32_t page = page1Shown() ? kPageBytes : 0;
    for (int y = 0; y < timing.verticalDisplay; ++y) {
        const uint32_t rowStart = lineAddress(y);
        const uint32_t bank = static_cast<uint32_t>((y % rowLines) & 3) * kBankBytes;
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int i = 0; i < timing.horizontalDisplay * 2; ++i) {
            const uint8_t byte =
                vram_[page + bank + ((rowStart * 2 + static_cast<uint32_t>(i)) & (kBankBytes - 1))];
            for (int p = 0; p < 8; ++p) out[i * 8 + p] = ((byte >> (7 - p)) & 1) ? kNormal : kBlack;
        }
    }
}

}  // namespace pc
