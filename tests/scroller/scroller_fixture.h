#pragma once
// Helpers for scroller's tests: blocks made from small sources of a test's own, a font sheet
// whose every pixel tells where it came from, an independent model of what the band shows
// after a number of frames, and probes on the machine.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/machine.h"
#include "dos/dos.h"
#include "host/frontend.h"
#include "scroller/intro_blocks.h"
#include "scroller/scroller.h"
#include "scroller_blocks.h"
#include "time_limit.h"
#include "video/display_adapter.h"

namespace scroller_test {

constexpr int kScreenWidthPx = 320;
constexpr uint32_t kVideoLinear = 0xA0000;
constexpr uint32_t kTextLinear = 0xB8000;

// The cell of every glyph character, as the font sheet lays them out.
inline std::optional<std::pair<int, int>> cellOf(uint8_t byte) {
    constexpr const char* kRows[] = {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "0123456789!?", "*(),. "};
    if (byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 'a' + 'A');
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; kRows[j][i] != '\0'; ++i) {
            if (kRows[j][i] == byte) return std::pair{i, j};
        }
    }
    return std::nullopt;
}

// The font sheet offset of a glyph byte's top-left pixel.
inline int sheetOffsetOf(uint8_t byte) {
    const auto cell = cellOf(byte);
    return cell ? (1 + 24 * cell->second) * kScreenWidthPx + 1 + 24 * cell->first : 0;
}

// A sheet in which no two pixels of the glyph area hold the same value pattern: pixel (x, y)
// is 1 + (x + 97 y) mod 251, never 0.
inline uint8_t patternPixel(int x, int y) {
    return static_cast<uint8_t>(1 + (x + 97 * y) % 251);
}
inline std::vector<uint8_t> patternFont() {
    std::vector<uint8_t> sheet(64000);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < kScreenWidthPx; ++x) sheet[y * kScreenWidthPx + x] = patternPixel(x, y);
    }
    return sheet;
}

// Names each case of a parameterised test after the name field of its parameter.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& test) const {
        return test.param.name;
    }
};

inline std::vector<uint8_t> copyOf(std::span<const uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

// Blocks of a test's own: a configuration block converted from settings and scroll-text
// sources, with the built-in font and picture unless a test gives its own.
struct TestBlocks {
    std::vector<uint8_t> font = copyOf(scroller::blocks::fontSheet);
    std::vector<uint8_t> config;
    std::vector<uint8_t> picture = copyOf(scroller::blocks::pictureBlock);

    scroller::Blocks blocks() const { return {font, config, picture}; }
};

inline TestBlocks makeBlocks(
    const std::string& settings, const std::string& text,
    const content::TextScreen& exitScreen = scroller_tool::defaultExitScreen()) {
    TestBlocks b;
    b.config = scroller_tool::buildIntroConfig(
        scroller_tool::parseSettings(settings, "test-settings.txt", "."),
        scroller_tool::parseScrollText(text, "test-text.txt"), exitScreen);
    return b;
}

inline scroller::Blocks builtIn() {
    return scroller::builtInBlocks();
}

// What the band shows after `frames` frames of a text read at a constant speed, worked out
// from where each glyph must stand: the k-th glyph is placed every ceil((width - 1) / speed)
// frames from the first, and at the end of frame f its first column lies speed x (f - placed
// + 1) columns left of the staging columns. Valid while glyphs stand at most glyphWidth apart.
struct BandModel {
    std::vector<uint8_t> glyphs;  // the text's glyph bytes in reading order (looped)
    std::function<uint8_t(int x, int y)> sheet;
    int speed = 3;
    int glyphWidth = 25;
    int glyphHeight = 24;
    int visibleWidth = 286;

    uint8_t pixel(int frames, int column, int row) const {
        const int every = (glyphWidth - 1 + speed - 1) / speed;
        std::optional<std::pair<int, int>> best;  // glyph number, its first column
        for (int k = 0; 1 + k * every <= frames; ++k) {
            const int start = visibleWidth - speed * (frames - (1 + k * every) + 1);
            if (start <= column) best = std::pair{k, start};
        }
        if (!best) return 0;
        const uint8_t glyph = glyphs[best->first % glyphs.size()];
        const int offset = sheetOffsetOf(glyph);
        return sheet(offset % kScreenWidthPx + column - best->second,
                     offset / kScreenWidthPx + row);
    }
};

// Sets mode 13h, shows the picture and prepares the show, as the program does before its
// first frame.
inline void prepareShow(scroller::Intro& intro) {
    intro.screen().setMode(scroller::Screen::kGraphicsMode);
    intro.prepareCyclePalette();
    intro.effects().showPicture();
    intro.startShow();
}

inline uint8_t bandPixel(pc::Machine& m, int column, int row) {
    return m.display().peekMemory(kVideoLinear + (155 + row) * kScreenWidthPx + 16 + column);
}

// Counts the BIOS calls that write the whole DAC, passing every call on to the BIOS; an
// optional action runs before each such call, with the number of calls made before it.
class DacBlockWriteCounter {
  public:
    explicit DacBlockWriteCounter(pc::Machine& m, std::function<void(int)> beforeWrite = {})
        : m_(m), bios_(m.vector(0x10)), beforeWrite_(std::move(beforeWrite)) {
        m.setVector(0x10, m.dos().installCode([this](pc::Regs& r) {
            if (r.ax == 0x1012) {
                if (beforeWrite_) beforeWrite_(count_);
                ++count_;
            }
            m_.callFar(bios_, r);
        }));
    }
    int count() const { return count_; }

  private:
    pc::Machine& m_;
    pc::FarPtr bios_;
    std::function<void(int)> beforeWrite_;
    int count_ = 0;
};

// Calls a function at the end of every retrace, without rendering.
class FrameProbe : public pc::FrameSink {
  public:
    FrameProbe(pc::Machine& m, std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {
        m.setFrameSink(this);
    }
    bool wantsFrame(int64_t, int64_t) override {
        onFrame_();
        return false;
    }
    void present(const pc::Frame&) override {}

  private:
    std::function<void()> onFrame_;
};

// Runs the program to its end or to the deadline; the exit code, or nothing when stopped.
inline std::optional<int> runProgram(pc::Machine& m, scroller::Intro& intro, double deadlineS) {
    m.setDeadline(static_cast<pc::Nanos>(deadlineS * pc::kNsPerSecond));
    try {
        intro.run();
    } catch (const pc::ProgramExit& exit) {
        m.setDeadline(-1);
        return exit.code;
    } catch (const pc::RunStopped&) {
    }
    m.setDeadline(-1);
    return std::nullopt;
}

inline void atSeconds(pc::Machine& m, double seconds, std::function<void()> action) {
    m.events().schedule(static_cast<pc::Nanos>(seconds * pc::kNsPerSecond), std::move(action));
}

}  // namespace scroller_test
