/*
 * Runs one whole intro. The constructor loads the three blocks through DOS and hands the same
 * configuration block, picture and screen to every part. run drives the parts in a fixed order.
 * The keyboard guard is in place from just after the graphics mode set until the key that ended
 * the show has been read, so the entry effect and the show run under it and the exit effect does
 * not. The show polls the BIOS, running frames until a key is waiting.
 */
#include "scroller/scroller.h"

#include "core/machine.h"
#include "dos/dos.h"
#include "scroller_blocks.h"

namespace scroller {
namespace {

constexpr uint8_t kKeyboardBios = 0x16;
constexpr uint8_t kReadKeystroke = 0x00;
constexpr uint8_t kPeekKeystroke = 0x01;
constexpr uint8_t kDos = 0x21;
constexpr uint8_t kPrintString = 0x09;
constexpr uint16_t kTerminateWithCode0 = 0x4C00;

}  // namespace

// Members are built in their declaration order, which puts the blocks and the screen before the
// parts that hold references to them.
Intro::Intro(pc::Machine& machine, const Blocks& blocks)
    : m_(machine),
      font_(machine.memory(), machine.dos().load(blocks.font)),
      config_(machine.memory(), machine.dos().load(blocks.config)),
      picture_(machine.memory(), machine.dos().load(blocks.picture)),
      screen_(machine),
      cycling_(config_, picture_, screen_),
      scroller_(config_, font_, cycling_, screen_),
      effects_(config_, picture_, screen_, machine),
      guard_(machine) {}

void Intro::run() {
    effects_.runPreEffect();
    screen_.setMode(Screen::kGraphicsMode);
    guard_.installGuard();
    // This must come before the show, whose cycle ranges are written to the DAC from cyclePalette.
    prepareCyclePalette();
    effects_.runEntryEffect();
    runShow();
    readKey();
    guard_.removeGuard();
    effects_.runExitEffect();
    screen_.setMode(Screen::kTextMode);
    showExitScreen();
    pc::Regs r;
    r.ax = kTerminateWithCode0;
    m_.interrupt(kDos, r);
}

void Intro::runShow() {
    startShow();
    do {
        showFrame();
    } while (!keyWaiting());
}

void Intro::startShow() {
    // With a glyph width of 16, sinceGlyph becomes 16, which reaches glyphDue's threshold of 15.
    config_.setSinceGlyph(static_cast<uint8_t>(config_.glyphWidth()));
}

void Intro::showFrame() {
    scroller_.scrollStep();
    cycling_.cycleStep();
}

bool Intro::keyWaiting() {
    pc::Regs r;
    r.setAh(kPeekKeystroke);
    m_.interrupt(kKeyboardBios, r);
    // BIOS function 01h clears the zero flag when a keystroke is waiting and leaves the key in the
    // buffer.
    return !r.zero;
}

// Takes the one key that ended the show; any others stay in the buffer.
void Intro::readKey() {
    pc::Regs r;
    r.setAh(kReadKeystroke);
    m_.interrupt(kKeyboardBios, r);
}

void Intro::prepareCyclePalette() {
    for (uint16_t i = 0; i < layout::kPaletteBytes; ++i) {
        config_.setByte(static_cast<uint16_t>(config::kCyclePalette + i),
                        picture_.sourcePaletteByte(i));
    }
}

// The exit screen byte by byte into text memory, then the message through DOS.
void Intro::showExitScreen() {
    const uint16_t length = config_.exitScreenLength();
    for (uint16_t i = 0; i < length; ++i) screen_.writeText(i, config_.exitScreen(i));
    pc::Regs r;
    r.setAh(kPrintString);
    // DOS function 09h prints from DS:DX up to a '$' character, so the message must end with one.
    r.ds = config_.exitMessage().segment;
    r.dx = config_.exitMessage().offset;
    m_.interrupt(kDos, r);
}

void run(pc::Machine& machine, const Blocks& blocks) {
    Intro(machine, blocks).run();
}

Blocks builtInBlocks() {
    return Blocks{blocks::fontSheet, blocks::introConfig, blocks::pictureBlock};
}

}  // namespace scroller
