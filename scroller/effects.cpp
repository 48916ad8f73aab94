/*
 * Runs the pre, entry and exit effects of a run by reading one selector byte each from the
 * configuration block and dispatching to a fade, a tile reveal or clear, a split-screen slide or a
 * plain copy; an unknown selector does nothing. The counters of these loops live in the
 * configuration block through IntroConfig's setters, not in locals. Pacing comes from Screen:
 * tiles and slides wait for retrace once per step, while fades are paced by their palette writes
 * alone.
 */
#include "scroller/effects.h"

#include "core/machine.h"

namespace scroller {
namespace {

// A start address past the picture: the upper part of a split screen shows memory the
// program never draws in.
constexpr uint16_t kHiddenStartAddress = 0x7FFF;
// slideDown keeps going while the split line is at most this value; with a step of 4 it sets 4, 8,
// and so on up to 404, then stops.
constexpr int16_t kSlideDownEnd = 401;

}  // namespace

Effects::Effects(IntroConfig& config, const PictureBlock& picture, Screen& screen,
                 pc::Machine& machine)
    : config_(config), picture_(picture), screen_(screen), m_(machine) {}

void Effects::runPreEffect() {
    // Uses the fade-out count as stored, unlike the exit effect, which resets it first.
    if (config_.preEffect() == static_cast<uint8_t>(layout::PreEffect::FadeToBlack)) fadeToBlack();
}

void Effects::runEntryEffect() {
    switch (static_cast<layout::EntryEffect>(config_.entryEffect())) {
        case layout::EntryEffect::ShowPicture:
            showPicture();
            break;
        case layout::EntryEffect::FadeIn:
            fadeIn();
            break;
        case layout::EntryEffect::RevealTiles:
            revealTiles();
            break;
        case layout::EntryEffect::SlideUp:
            slideUp();
            break;
        default:
            break;
    }
}

void Effects::runExitEffect() {
    switch (static_cast<layout::ExitEffect>(config_.exitEffect())) {
        case layout::ExitEffect::FadeToBlack:
            // fadeToBlack runs while the fade-out count is nonzero and leaves it at 0, so without
            // this reset a fade already run by the pre-effect would make the exit fade return at
            // once.
            config_.setFadeOutSteps(config::kFadeSteps);
            config_.setFadeInSteps(config::kFadeSteps);
            fadeToBlack();
            break;
        case layout::ExitEffect::ClearTiles:
            clearTiles();
            break;
        case layout::ExitEffect::SlideDown:
            slideDown();
            break;
        default:
            break;
    }
}

void Effects::showPicture() {
    setSourcePalette();
    copyPicture();
}

// Starts from whatever the DAC shows; the steps are paced by the palette writes alone.
void Effects::fadeToBlack() {
    screen_.readDac(config_.fadePalette());
    uint8_t* palette = config_.bytes(config::kFadePalette);
    for (; config_.fadeOutSteps() != 0;
         config_.setFadeOutSteps(static_cast<uint8_t>(config_.fadeOutSteps() - 1))) {
        // Each step lowers every nonzero component by one, so a component of 40 reaches 0 after 40
        // steps; with fewer steps the fade stops short of black.
        for (uint16_t i = 0; i < layout::kPaletteBytes; ++i) {
            if (palette[i] != 0) --palette[i];
        }
        screen_.writeDac(config_.fadePalette());
    }
}

void Effects::fadeIn() {
    uint8_t* palette = config_.bytes(config::kFadePalette);
    uint8_t* target = config_.bytes(config::kFadeTarget);
    for (uint16_t i = 0; i < layout::kPaletteBytes; ++i) {
        palette[i] = 0;
        target[i] = picture_.sourcePaletteByte(i);
    }
    // The DAC goes black before the picture is copied, so the drawing is not seen.
    screen_.writeDac(config_.fadePalette());
    copyPicture();
    for (; config_.fadeInSteps() != 0;
         config_.setFadeInSteps(static_cast<uint8_t>(config_.fadeInSteps() - 1))) {
        for (uint16_t i = 0; i < layout::kPaletteBytes; ++i) {
            // Each step raises a component by one until it equals its target, never past it.
            if (palette[i] != target[i]) ++palette[i];
        }
        screen_.writeDac(config_.fadePalette());
    }
}

void Effects::revealTiles() {
    setSourcePalette();
    runTiles(TileMode::Reveal);
}

void Effects::clearTiles() {
    runTiles(TileMode::Clear);
}

// One tile a frame, in the stored order.
void Effects::runTiles(TileMode mode) {
    // The mode is recorded in the configuration block; the loop itself decides by its parameter.
    config_.setTileMode(static_cast<uint8_t>(mode));
    for (config_.setTileIndex(0); config_.tileIndex() < config::kTileOrderLength;
         config_.setTileIndex(static_cast<uint16_t>(config_.tileIndex() + 1))) {
        const uint8_t tile = mode == TileMode::Reveal ? config_.entryTile(config_.tileIndex())
                                                      : config_.exitTile(config_.tileIndex());
        // A tile byte packs its row in the high nibble and its column in the low one: 0x23 is row
        // 2, column 3.
        const uint16_t row = tile >> 4;
        const uint16_t column = tile & 0x0F;
        for (uint16_t y = 0; y < layout::kTileSizePx; ++y) {
            const auto offset =
                static_cast<uint16_t>((layout::kTileSizePx * row + y) * layout::kScreenWidthPx +
                                      layout::kTileSizePx * column);
            for (uint16_t x = 0; x < layout::kTileSizePx; ++x) {
                const auto at = static_cast<uint16_t>(offset + x);
                // Clearing writes palette index 0; revealing copies the picture pixel at the same
                // offset.
                screen_.writeVideo(at, mode == TileMode::Reveal ? picture_.pixel(at) : 0);
            }
        }
        screen_.waitRetraceStart();
    }
}

// The picture rises from the bottom edge below a split line that climbs to the top.
void Effects::slideUp() {
    setSourcePalette();
    // The display first starts past everything drawn, so the copied picture is not seen until the
    // split line begins to uncover it.
    showFromHiddenStart();
    screen_.waitRetraceStart();
    copyPicture();
    const uint16_t step = config_.entrySlideStep();
    // Starting one step below the bottom makes the first decrement land exactly on
    // kSplitLineAtBottom. The loop stops only at exactly 0, so the step must divide
    // kSplitLineAtBottom.
    config_.setSplitLine(static_cast<int16_t>(config::kSplitLineAtBottom + step));
    do {
        config_.setSplitLine(static_cast<int16_t>(config_.splitLine() - step));
        setSplitLine(config_.splitLine());
    } while (config_.splitLine() != 0);
}

// The picture sinks below the bottom edge as the split line moves down past it.
void Effects::slideDown() {
    // No copy here: the picture already on screen is what sinks, one step per frame.
    showFromHiddenStart();
    const uint16_t step = config_.exitSlideStep();
    config_.setSplitLine(0);
    do {
        config_.setSplitLine(static_cast<int16_t>(config_.splitLine() + step));
        setSplitLine(config_.splitLine());
    } while (config_.splitLine() <= kSlideDownEnd);
}

void Effects::setSourcePalette() {
    screen_.writeDac(picture_.sourcePalette());
}

void Effects::copyPicture() {
    for (uint16_t i = 0; i < layout::kChunkyBytes; ++i) screen_.writeVideo(i, picture_.pixel(i));
}

void Effects::setSplitLine(int16_t line) {
    // Waiting for retrace first means each new split line takes effect at a frame boundary, one
    // step per frame.
    screen_.waitRetraceStart();
    screen_.setLineCompare(static_cast<uint16_t>(line));
}

// From the next retrace on, the display starts past everything drawn.
void Effects::showFromHiddenStart() {
    screen_.waitRetraceStart();
    // Interrupts stay off while the start address is written, so nothing runs in between.
    m_.cli();
    screen_.setStartAddress(kHiddenStartAddress);
    m_.sti();
}

}  // namespace scroller
