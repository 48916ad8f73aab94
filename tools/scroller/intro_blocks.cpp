#include "scroller/intro_blocks.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "content/describe.h"
#include "content/input_error.h"

namespace scroller_tool {
namespace {

namespace layout = scroller::layout;
namespace config = scroller::layout::config;
using scroller::layout::ScrollCode;

constexpr int kDacShiftBits = 2;  // the VGA DAC takes 6 bits per colour component
constexpr int kMaxSpeed = 255;    // SPEED_UP and SLOW_DOWN work on the low byte's range
constexpr uint8_t kBrightWhiteOnBlack = 0x0F;
constexpr uint16_t kDollar = '$';
constexpr uint16_t kMaxSlideDownStep = 110;
constexpr uint16_t kSlideUpDistance = 400;

[[noreturn]] void refuse(const std::string& message) {
    throw content::InputError(message);
}

class BlockWriter {
  public:
    explicit BlockWriter(size_t size) : bytes_(size, 0) {}
    void put8(uint16_t offset, uint8_t value) { bytes_[offset] = value; }
    void put16(uint16_t offset, uint16_t value) {
        bytes_[offset] = static_cast<uint8_t>(value);
        bytes_[offset + 1u] = static_cast<uint8_t>(value >> 8);
    }
    void putBytes(uint16_t offset, std::span<const uint8_t> values) {
        std::copy(values.begin(), values.end(), bytes_.begin() + offset);
    }
    void fill(uint16_t offset, size_t count, uint8_t value) {
        std::fill_n(bytes_.begin() + offset, count, value);
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

void checkSize(const content::IndexedImage& image, const std::string& source, const char* what) {
    if (image.width != kSheetLimit.maxWidth || image.height != kSheetLimit.maxHeight) {
        refuse(source + ": " + what + " is " + std::to_string(image.width) + "x" +
               std::to_string(image.height) + " pixels; " + std::string(kSheetLimit.rule));
    }
}

std::string glyphName(uint16_t cellOffset) {
    for (int j = 0; j < static_cast<int>(kGlyphRows.size()); ++j) {
        for (int i = 0; kGlyphRows[j][i] != '\0'; ++i) {
            const int offset = (kCellOriginPx + kCellPitchPx * j) * layout::kScreenWidthPx +
                               kCellOriginPx + kCellPitchPx * i;
            if (offset == cellOffset) {
                return "the glyph of " +
                       content::describeCharacter(static_cast<uint8_t>(kGlyphRows[j][i]));
            }
        }
    }
    return "the glyph at sheet offset 0";
}

// Glyph geometry: the buffer, the sheet and the screen.
void checkGlyphsAndBand(const Settings& s, const std::vector<uint16_t>& columnOffsets) {
    const auto rows = bandRowOffsets();
    if (s.glyphHeight > config::kMaxRows) {
        refuse(s.placeOf("glyphHeight") + ": " + std::to_string(s.glyphHeight) +
               " rows; the row offset table holds 50");
    }
    const uint32_t bufferBytes = (uint32_t{s.glyphWidth} + columnOffsets.size()) * s.glyphHeight;
    if (bufferBytes > config::kScrollBufferBytes) {
        refuse(s.placeOf("band") + ": (glyphWidth " + std::to_string(s.glyphWidth) +
               " + band width " + std::to_string(columnOffsets.size()) + ") x glyphHeight " +
               std::to_string(s.glyphHeight) + " = " + std::to_string(bufferBytes) +
               " bytes; the scroll buffer holds 32000");
    }
    for (const uint16_t offset : glyphOffsets()) {
        const int x = offset % layout::kScreenWidthPx;
        const int y = offset / layout::kScreenWidthPx;
        if (x + s.glyphWidth > layout::kScreenWidthPx ||
            y + s.glyphHeight > layout::kScreenHeightPx) {
            refuse(s.placeOf("glyphWidth") + ": a glyph of " + std::to_string(s.glyphWidth) + "x" +
                   std::to_string(s.glyphHeight) + " pixels at x " + std::to_string(x) + ", y " +
                   std::to_string(y) + " (" + glyphName(offset) +
                   ") reaches past the edge of the 320x200 font sheet");
        }
    }
    // Columns are consecutive screen bytes: past the right edge they run on into the next
    // row, and a row above the top wraps round to the bottom of the 16-bit offsets.
    const int right = s.band.leftPx + s.band.widthPx;
    if (right > layout::kScreenWidthPx) {
        refuse(s.placeOf("band") + ": left " + std::to_string(s.band.leftPx) + " + width " +
               std::to_string(s.band.widthPx) + " = " + std::to_string(right) +
               "; the band must end at the right edge of the 320-pixel screen, or it runs on "
               "into the next row");
    }
    int highest = 0;  // the column whose top lies highest
    for (int c = 1; c < s.band.widthPx; ++c) {
        if (bandTopAt(s.band, c) < bandTopAt(s.band, highest)) highest = c;
    }
    if (const int top = bandTopAt(s.band, highest); top < 0) {
        refuse(s.placeOf("band") + ": band column " + std::to_string(highest) + " rises to row " +
               std::to_string(top) + ", above the top of the screen");
    }
    uint16_t rowBase = 0;
    for (uint16_t r = 0; r < s.glyphHeight; ++r) {
        rowBase = static_cast<uint16_t>(rowBase + rows[r]);
        for (size_t c = 0; c < columnOffsets.size(); ++c) {
            const uint16_t at = static_cast<uint16_t>(rowBase + columnOffsets[c]);
            if (at >= layout::kChunkyBytes) {
                refuse(s.placeOf("band") + ": band row " + std::to_string(r) + ", column " +
                       std::to_string(c) + " lands at screen offset " + std::to_string(at) +
                       ", past the 64000 bytes of the screen");
            }
        }
    }
    const uint32_t maxSpeed = std::min<uint32_t>(kMaxSpeed, bufferBytes - 1);
    if (s.scrollSpeed > maxSpeed) {
        refuse(s.placeOf("scrollSpeed") + ": " + std::to_string(s.scrollSpeed) +
               " pixels a frame; the speed must stay at most " + std::to_string(maxSpeed) +
               " (255, and below the scroll buffer's " + std::to_string(bufferBytes) + " bytes)");
    }
}

void checkEffects(const Settings& s) {
    if (s.entrySlideStep == 0 || kSlideUpDistance % s.entrySlideStep != 0) {
        refuse(s.placeOf("entrySlideStep") + ": " + std::to_string(s.entrySlideStep) +
               " scan lines; the step must be at least 1 and divide 400");
    }
    if (s.exitSlideStep == 0 || s.exitSlideStep > kMaxSlideDownStep) {
        refuse(s.placeOf("exitSlideStep") + ": " + std::to_string(s.exitSlideStep) +
               " scan lines; the step must be 1 to 110");
    }
    const std::pair<const char*, const TileOrder*> orders[] = {
        {"entryTileOrder", &s.entryTileOrder}, {"exitTileOrder", &s.exitTileOrder}};
    for (const auto& [key, order] : orders) {
        for (size_t i = 0; i < order->size(); ++i) {
            if (((*order)[i] >> 4) >= layout::kTileRows) {
                refuse(s.placeOf(key) + ": tile number " + std::to_string(i + 1) + " is " +
                       content::hexByte((*order)[i]) + ", whose row " +
                       std::to_string((*order)[i] >> 4) + " is past the last tile row 9");
            }
        }
    }
}

void checkExit(const Settings& s) {
    if (s.exitScreenLength > layout::kTextScreenBytes) {
        refuse(s.placeOf("exitScreenLength") + ": " + std::to_string(s.exitScreenLength) +
               " bytes; the exit screen holds 4000");
    }
    if (s.exitMessage.size() > config::kExitMessageBytes) {
        refuse(s.placeOf("exitMessage") + ": " + std::to_string(s.exitMessage.size()) +
               " bytes; the exit message holds 50");
    }
    if (std::find(s.exitMessage.begin(), s.exitMessage.end(), kDollar) == s.exitMessage.end()) {
        refuse(s.placeOf("exitMessage") + ": holds no '$'; DOS writes the message up to one");
    }
}

// Reads the text as the player does, from its first byte to the first RESTART, and checks
// that every pass leaves the speed and the cycle-range stack as it found them, so that the
// limits hold however long the show runs.
void checkScrollText(const ScrollTextSource& text, const Settings& s, uint32_t bufferBytes) {
    if (text.bytes.size() > config::kScrollTextBytes) {
        refuse(text.placeOf(config::kScrollTextBytes) + ": the scroll text is " +
               std::to_string(text.bytes.size()) + " bytes; it holds at most 4000");
    }
    const int maxSpeed = static_cast<int>(std::min<uint32_t>(kMaxSpeed, bufferBytes - 1));
    int speed = s.scrollSpeed;
    int openRanges = 0;
    bool glyphSeen = false;
    const auto parameters = [&](size_t at, const char* name) {
        if (at + layout::kCodeParameterBytes >= text.bytes.size()) {
            refuse(text.placeOf(at) + ": " + name + " needs three parameter bytes after it");
        }
        return std::array<int, 3>{text.bytes[at + 1], text.bytes[at + 2], text.bytes[at + 3]};
    };
    for (size_t i = 0;; ++i) {
        if (i >= text.bytes.size()) {
            refuse(text.placeOf(i) +
                   ": the text ends without {RESTART}; the player would read "
                   "on past its last byte");
        }
        const std::string place = text.placeOf(i);
        switch (static_cast<ScrollCode>(text.bytes[i])) {
            case ScrollCode::Restart:
                if (!glyphSeen) refuse(place + ": {RESTART} before any glyph byte");
                if (openRanges != 0) {
                    refuse(place + ": " + std::to_string(openRanges) +
                           " cycle range(s) still open at {RESTART}; every pass would open "
                           "more, past the 20 that fit");
                }
                if (speed != s.scrollSpeed) {
                    refuse(place + ": the speed is " + std::to_string(speed) +
                           " at {RESTART} but " + std::to_string(s.scrollSpeed) +
                           " at the start; every pass would move it further, out of 0 to " +
                           std::to_string(maxSpeed));
                }
                return;
            case ScrollCode::SpeedUp:
                if (++speed > maxSpeed) {
                    refuse(place + ": {SPEED_UP} takes the speed to " + std::to_string(speed) +
                           "; it must stay at most " + std::to_string(maxSpeed) +
                           " (255, and below the scroll buffer's " + std::to_string(bufferBytes) +
                           " bytes)");
                }
                break;
            case ScrollCode::SlowDown:
                if (--speed < 0) refuse(place + ": {SLOW_DOWN} takes the speed below 0");
                break;
            case ScrollCode::CycleStart: {
                const auto [first, end, delay] = parameters(i, "{CYCLE_START}");
                (void)delay;
                if (end <= first) {
                    refuse(place + ": {CYCLE_START " + std::to_string(first) + " " +
                           std::to_string(end) + " ...}: the end must be above the first colour");
                }
                if (++openRanges > config::kMaxRanges) {
                    refuse(place + ": {CYCLE_START} opens a 21st cycle range; at most 20 fit");
                }
                i += layout::kCodeParameterBytes;
                break;
            }
            case ScrollCode::CycleEnd:
            case ScrollCode::CycleFreeze:
                if (--openRanges < 0) {
                    refuse(place + ": " +
                           (text.bytes[i] == static_cast<uint8_t>(ScrollCode::CycleEnd)
                                ? "{CYCLE_END}"
                                : "{CYCLE_FREEZE}") +
                           " while no cycle range is open");
                }
                break;
            case ScrollCode::ColourCopy: {
                const auto [first, end, to] = parameters(i, "{COLOUR_COPY}");
                if (end <= first) {
                    refuse(place + ": {COLOUR_COPY " + std::to_string(first) + " " +
                           std::to_string(end) + " ...}: the end must be above the first colour");
                }
                if (to + (end - first) > 256) {
                    refuse(place + ": {COLOUR_COPY " + std::to_string(first) + " " +
                           std::to_string(end) + " " + std::to_string(to) +
                           "}: " + std::to_string(end - first) + " colours from " +
                           std::to_string(to) + " run past colour 255");
                }
                i += layout::kCodeParameterBytes;
                break;
            }
            default:
                glyphSeen = true;
                break;
        }
    }
}

}  // namespace

std::array<uint16_t, config::kGlyphTableEntries> glyphOffsets() {
    std::array<uint16_t, config::kGlyphTableEntries> table{};
    for (int j = 0; j < static_cast<int>(kGlyphRows.size()); ++j) {
        for (int i = 0; kGlyphRows[j][i] != '\0'; ++i) {
            const auto offset =
                static_cast<uint16_t>((kCellOriginPx + kCellPitchPx * j) * layout::kScreenWidthPx +
                                      kCellOriginPx + kCellPitchPx * i);
            const auto c = static_cast<unsigned char>(kGlyphRows[j][i]);
            table[c] = offset;
            if (c >= 'A' && c <= 'Z') table[c - 'A' + 'a'] = offset;
        }
    }
    return table;
}

bool hasGlyph(uint8_t byte) {
    const auto upper = static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
    return std::ranges::any_of(kGlyphRows, [upper](const char* row) {
        return std::string_view(row).find(upper) != std::string_view::npos;
    });
}

std::vector<uint8_t> buildFontSheet(const content::IndexedImage& sheet, const std::string& source) {
    checkSize(sheet, source, "font sheet");
    return sheet.pixels;
}

std::vector<uint8_t> buildPictureBlock(const content::IndexedImage& picture,
                                       const std::string& source) {
    checkSize(picture, source, "picture");
    if (picture.palette.size() > layout::kPaletteBytes / layout::kColourBytes) {
        refuse(source + ": palette has " + std::to_string(picture.palette.size()) +
               " entries; at most 256 fit the VGA DAC");
    }
    BlockWriter block(layout::picture::kBlockBytes);
    for (size_t entry = 0; entry < picture.palette.size(); ++entry) {
        for (size_t component = 0; component < layout::kColourBytes; ++component) {
            block.put8(static_cast<uint16_t>(layout::picture::kSourcePalette +
                                             entry * layout::kColourBytes + component),
                       static_cast<uint8_t>(picture.palette[entry][component] >> kDacShiftBits));
        }
    }
    block.putBytes(layout::picture::kPicture, picture.pixels);
    return block.take();
}

content::TextScreen defaultExitScreen() {
    content::TextScreen screen;
    screen.fill(content::kBlankCharacter, kBrightWhiteOnBlack);
    return screen;
}

std::vector<uint8_t> buildIntroConfig(const Settings& s, const ScrollTextSource& text,
                                      const content::TextScreen& exitScreen) {
    const std::vector<uint16_t> columns = columnOffsetsOf(s.band);
    checkGlyphsAndBand(s, columns);
    checkEffects(s);
    checkExit(s);
    checkScrollText(text, s, (uint32_t{s.glyphWidth} + columns.size()) * s.glyphHeight);

    BlockWriter block(config::kBlockBytes);
    block.putBytes(config::kIdentification,
                   std::span(reinterpret_cast<const uint8_t*>(s.identification.data()),
                             s.identification.size()));
    block.put16(config::kTextIndex, config::kNoTextRead);
    block.put16(config::kUnread0031, 0xFFFF);
    block.put8(config::kFadeOutSteps, config::kFadeSteps);
    block.put8(config::kFadeInSteps, config::kFadeSteps);
    block.put8(config::kUnread0636, 3);
    block.put16(config::kUnread863A, 0xFFFE);
    block.put16(config::kSplitLine, static_cast<uint16_t>(config::kSplitLineAtBottom));
    block.fill(config::kUnread8670, config::kUnread8670Bytes, config::kUnread8670Fill);
    block.putBytes(config::kCutMarker, std::span(reinterpret_cast<const uint8_t*>("CUT"), 3));
    block.putBytes(config::kExitMessage, s.exitMessage);
    block.putBytes(config::kEntryTileOrder, s.entryTileOrder);
    block.putBytes(config::kExitTileOrder, s.exitTileOrder);
    block.put8(config::kPreEffect, s.preEffect);
    block.put8(config::kEntryEffect, s.entryEffect);
    block.put8(config::kExitEffect, s.exitEffect);
    block.put16(config::kEntrySlideStep, s.entrySlideStep);
    block.put16(config::kExitSlideStep, s.exitSlideStep);
    block.put16(config::kLastRange, static_cast<uint16_t>(config::kNoRange));
    block.put16(config::kGlyphHeight, s.glyphHeight);
    block.put16(config::kGlyphWidth, s.glyphWidth);
    const auto glyphs = glyphOffsets();
    for (size_t b = 0; b < glyphs.size(); ++b) {
        block.put16(static_cast<uint16_t>(config::kGlyphOffsets + 2 * b), glyphs[b]);
    }
    block.put16(config::kScrollSpeed, s.scrollSpeed);
    block.putBytes(config::kScrollText, text.bytes);
    block.put16(config::kExitScreenLength, s.exitScreenLength);
    block.putBytes(config::kExitScreen, exitScreen.bytes);
    const auto rows = bandRowOffsets();
    for (size_t r = 0; r < rows.size(); ++r) {
        block.put16(static_cast<uint16_t>(config::kRowOffsets + 2 * r), rows[r]);
    }
    block.put16(config::kVisibleWidth, static_cast<uint16_t>(columns.size()));
    for (size_t c = 0; c < columns.size(); ++c) {
        block.put16(static_cast<uint16_t>(config::kColumnOffsets + 2 * c), columns[c]);
    }
    return block.take();
}

}  // namespace scroller_tool
