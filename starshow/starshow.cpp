/*
 * Runs the whole starshow sequence on one machine. Program holds the machine, the data blocks, the
 * random source, three star layers, the palette effects and the text console, and run() uses them
 * in a fixed order. The order is: text-mode check, star setup, fade to black, graphics mode with
 * the picture faded in from white, stars until a key, flash out, the prompt screen, then a fade
 * and the closing screen before the exit.
 */
#include "starshow/starshow.h"

#include <array>

#include "core/machine.h"
#include "starshow/crunched_screen_memory.h"
#include "starshow/palette_fades.h"
#include "starshow/pc_services.h"
#include "starshow/prompt_line.h"
#include "starshow/random_source.h"
#include "starshow/star_layer.h"
#include "starshow/text_console.h"
#include "starshow_blocks.h"

namespace starshow {

namespace {

constexpr pc::FarPtr kGraphicsMemory{0xA000, 0};
constexpr pc::FarPtr kTextMemory{0xB800, 0};
constexpr int32_t kSpeed = 50;
constexpr uint8_t kPictureFadePauseMs = 5;
constexpr uint16_t kAfterFlashPauseMs = 500;
constexpr uint16_t kFlushKeyboard = 1;
constexpr uint8_t kCursorOff = 0;
constexpr uint8_t kCursorOn = 1;
constexpr int kExitCursorColumn = 1;
constexpr int kExitCursorRow = 21;
constexpr uint8_t kNormalExitCode = 0;

// Text modes 0-3 and 7; anything else is a graphics mode.
constexpr bool isTextMode(uint8_t mode) {
    return mode <= 3 || mode == 7;
}

class Program {
  public:
    Program(pc::Machine& machine, const Blocks& blocks)
        : machine_(machine), blocks_(blocks), fades_(machine), console_(machine) {}

    void run() {
        startUp();
        // Layers are seeded in order 1 to 3 from the one fixed-start source, so every run gets the
        // same stars.
        for (StarLayer& layer : starLayers_) initLayer(layer, random_);
        speed_ = kSpeed;
        picture_ = blocks_.picture;
        picturePalette_ = blocks_.picturePalette;

        fades_.fadeOutDac();
        setVideoMode(machine_, kGraphicsMode);
        // With every entry white, the copied picture shows as a white screen until the fade lowers
        // it onto its palette.
        fades_.setAllWhite();
        copyPicture();
        // first<768>() requires the palette block to hold at least 768 bytes.
        fades_.fadeDownToPalette(picturePalette_.first<kDacBytes>(), kPictureFadePauseMs);
        starLoop();
        console_.readKey();  // its value is not used; a pending break ends the program here

        fades_.flashOutDac();
        delayMs(machine_, kAfterFlashPauseMs);
        console_.setTextMode();
        setCursorVisible(machine_, kCursorOff);
        decodeScreen(blocks_.promptScreen);
        showPromptAndWait(machine_, console_, kFlushKeyboard);

        fades_.fadeOutDac();
        setCursorVisible(machine_, kCursorOn);
        console_.setTextMode();  // clears the faded screen and brings the text colours back
        decodeScreen(blocks_.closingScreen);
        console_.placeCursor(kExitCursorColumn, kExitCursorRow);
        console_.exitProgram(kNormalExitCode);
    }

  private:
    void startUp() {
        // A graphics mode found at start is replaced with mode 03h before the normal attribute is
        // recorded.
        if (!isTextMode(videoState(machine_).mode)) setVideoMode(machine_, kTextMode);
        console_.recordNormalAttribute();
        console_.armBreakKey();
    }

    void copyPicture() {
        pc::Memory& memory = machine_.memory();
        // Bytes go to A000:0000 onward, one per pixel in mode 13h, the index cast to a 16-bit
        // offset.
        for (size_t i = 0; i < picture_.size(); ++i) {
            memory.write8(pc::FarPtr{kGraphicsMemory.segment, static_cast<uint16_t>(i)},
                          picture_[i]);
        }
    }

    // Each pass moves all three layers, each after its own pause; only then is the keyboard
    // asked whether a key is waiting.
    void starLoop() {
        // With speed 50, the pause is (70 - 50) / 3 = 6 ms and the steps are 50/3 = 16, 50/12 = 4
        // and 50/18 = 2 columns.
        const auto pauseMs = static_cast<uint16_t>((70 - speed_) / 3);
        const std::array<int32_t, 3> steps = {speed_ / 3, speed_ / 12, speed_ / 18};
        do {
            for (size_t layer = 0; layer < starLayers_.size(); ++layer) {
                delayMs(machine_, pauseMs);
                // Layers 0, 1 and 2 draw in colours 1, 2 and 3, exactly the colours stepLayer
                // erases.
                const auto colour = static_cast<uint8_t>(layer + 1);
                stepLayer(machine_, starLayers_[layer], steps[layer], colour, random_);
            }
        } while (!console_.keyPressed());
    }

    void decodeScreen(std::span<const uint8_t> screen) {
        // The block's own size is its length, cut to 16 bits.
        decodeCrunchedScreen(machine_.memory(), kTextMemory, screen,
                             static_cast<uint16_t>(screen.size()));
    }

    pc::Machine& machine_;
    const Blocks& blocks_;
    RandomSource random_;
    std::array<StarLayer, 3> starLayers_{};  // layers 1, 2 and 3: fast and bright to slow and dim
    int32_t speed_ = 0;
    std::span<const uint8_t> picture_;
    std::span<const uint8_t> picturePalette_;
    PaletteFades fades_;
    TextConsole console_;
};

}  // namespace

void run(pc::Machine& machine, const Blocks& blocks) {
    Program(machine, blocks).run();
}

Blocks builtInBlocks() {
    return Blocks{blocks::picture, blocks::picturePalette, blocks::promptScreen,
                  blocks::closingScreen};
}

}  // namespace starshow
