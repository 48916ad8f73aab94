#include "selfview/selfview.h"

#include <string>
#include <vector>

#include "dos/dos.h"
#include "selfview/adapter_detection.h"
#include "selfview/container.h"
#include "selfview/decoder.h"
#include "selfview/display.h"
#include "selfview/texts.h"

namespace selfview {

namespace {

constexpr uint8_t kTimerTickVector = 0x1C;

// Prints through DOS's "$"-terminated string output, from the program's own memory.
void print(pc::Machine& m, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back('$');
    const pc::FarPtr at = m.dos().load(bytes);
    pc::Regs r;
    r.ax = 0x0900;
    r.ds = at.segment;
    r.dx = at.offset;
    m.interrupt(0x21, r);
}

[[noreturn]] void endProgram(pc::Machine& m, uint8_t code) {
    pc::Regs r;
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    m.interrupt(0x21, r);
    throw pc::ProgramExit{code};  // not reached: DOS does not return from terminate
}

uint16_t word(pc::Machine& m, pc::FarPtr base, size_t at) {
    return m.memory().read16(pc::FarPtr{base.segment, static_cast<uint16_t>(base.offset + at)});
}

// The header as it stands in the program's memory now.
PictureHeader headerAt(pc::Machine& m, pc::FarPtr base) {
    return readPictureHeader(m.memory().readBlock(base, kPaletteOffset));
}

// Points the timer-tick vector at `handler` through DOS, with interrupts held off so that no
// tick finds it half written.
void setTimerTickVector(pc::Machine& m, pc::FarPtr handler) {
    m.cli();
    pc::Regs r;
    r.ax = 0x2500 | kTimerTickVector;
    r.ds = handler.segment;
    r.dx = handler.offset;
    m.interrupt(0x21, r);
    m.sti();
}

// The stream position is kept normalised: the offset's paragraphs go into the segment.
pc::FarPtr normalised(pc::FarPtr p) {
    return pc::FarPtr{static_cast<uint16_t>(p.segment + (p.offset >> 4)),
                      static_cast<uint16_t>(p.offset & 0x0F)};
}

}  // namespace

void drawPicture(Display& display, const PictureHeader& header, pc::FarPtr stream) {
    const LineLengths lengths = lineLengths(header, display.geometry().bytesPerScreenLine);
    for (int line = 0; line < display.geometry().lines && line < header.height; ++line) {
        const int advance = display.drawPictureLine(line, stream, lengths);
        stream = normalised(stream);
        stream.offset = static_cast<uint16_t>(stream.offset + advance);
    }
}

void timedWait(pc::Machine& m, uint16_t waitSeconds, bool keyEndsWait) {
    uint16_t countdown = 0;
    pc::Regs r;

    m.cli();
    r.ax = 0x3500 | kTimerTickVector;  // get the vector
    m.interrupt(0x21, r);
    const pc::FarPtr kept{r.es, r.bx};
    m.sti();

    const pc::FarPtr handler = m.dos().installCode([&m, &countdown, keyEndsWait](pc::Regs&) {
        m.sti();
        if (countdown != 0) {
            if (keyEndsWait) {
                pc::Regs status;
                status.ax = 0x0100;  // is a key waiting? (it stays in the buffer)
                m.interrupt(0x16, status);
                if (!status.zero) countdown = 1;
            }
            --countdown;
        }
    });
    setTimerTickVector(m, handler);

    countdown = static_cast<uint16_t>(waitSeconds * kTicksPerSecond);
    while (countdown != 0) m.idle();

    setTimerTickVector(m, kept);
}

void run(pc::Machine& m, std::span<const uint8_t> container) {
    const pc::FarPtr base = m.dos().load(container);

    // The stream begins at the first multiple of 16 at or after the stored offset; from now
    // on the header says exactly where.
    m.memory().write16(
        pc::FarPtr{base.segment, static_cast<uint16_t>(base.offset + kStreamOffsetField)},
        roundedStreamOffset(word(m, base, kStreamOffsetField)));
    const PictureHeader header = headerAt(m, base);

    const CommandLineScan scan = parseCommandLine(m, header.bitsPerPixel);
    if (scan.action == CommandLineAction::ShowHelp) {
        print(m, helpText());
        print(m, versionNotice());
        endProgram(m, kExitNormal);
    }
    if (scan.action == CommandLineAction::ShowVersion) {
        print(m, versionNotice());
        endProgram(m, kExitNormal);
    }
    const ViewOptions& options = scan.options;

    DisplayKind display = options.display;
    if (display == DisplayKind::None) display = detectAdapter(m);
    if (display == DisplayKind::None) {
        print(m, noAdapterMessage());
        print(m, helpText());
        endProgram(m, kExitNoAdapter);
    }

    Display screen(m, display, header,
                   pc::FarPtr{base.segment, static_cast<uint16_t>(base.offset + kPaletteOffset)});
    if (!screen.setUp()) {
        print(m, inappropriateCardMessage());
        endProgram(m, kExitInappropriateCard);
    }

    drawPicture(screen, header,
                pc::FarPtr{base.segment, static_cast<uint16_t>(base.offset + header.streamOffset)});

    if (options.waitSeconds != 0) {
        timedWait(m, options.waitSeconds, options.keyEndsWait);
    } else {
        pc::Regs r;
        r.ax = 0x0000;  // wait for a key and take it
        m.interrupt(0x16, r);
    }
    if (!options.keepGraphics) screen.restoreTextDisplay();
    endProgram(m, kExitNormal);
}

}  // namespace selfview
