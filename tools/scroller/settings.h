#pragma once
// scroller's settings source: a small text file of `key = value` lines ('#' starts a comment)
// naming the effects, slide steps, tile orders, scroll speed, glyph size, the band's shape,
// the exit screen and the exit message. A key left out keeps its default, the value the
// program ships with.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scroller/layout.h"

namespace scroller_tool {

using TileOrder = std::array<uint8_t, scroller::layout::config::kTileOrderLength>;

// Where the band lies on the screen: a straight band, or one whose columns follow a sine wave.
struct Band {
    enum class Shape { Rectangle, Wave };
    Shape shape = Shape::Rectangle;
    int leftPx = 16;
    int topPx = 155;
    int widthPx = 286;
    int amplitudePx = 0;   // wave only
    int wavelengthPx = 0;  // wave only
};

struct Settings {
    std::string source;  // the settings file, for messages
    std::string identification = "ARTPACK SCROLL INTRO";
    uint8_t preEffect = static_cast<uint8_t>(scroller::layout::PreEffect::None);
    uint8_t entryEffect = static_cast<uint8_t>(scroller::layout::EntryEffect::ShowPicture);
    uint8_t exitEffect = static_cast<uint8_t>(scroller::layout::ExitEffect::None);
    uint16_t entrySlideStep = 1;
    uint16_t exitSlideStep = 1;
    TileOrder entryTileOrder{};
    TileOrder exitTileOrder{};
    uint16_t scrollSpeed = 3;
    uint16_t glyphWidth = 25;
    uint16_t glyphHeight = 24;
    Band band;
    std::optional<std::filesystem::path> exitScreen;  // none: spaces in bright white
    uint16_t exitScreenLength = scroller::layout::kTextScreenBytes;
    std::vector<uint8_t> exitMessage;

    // The line each key was set on, for messages about limits that the values break.
    std::string placeOf(const std::string& key) const;
    std::vector<std::pair<std::string, int>> lines;

    Settings();
};

// Reads and parses a settings file. Errors (InputError) name the file, the line and the key.
Settings readSettings(const std::filesystem::path& path);
Settings parseSettings(const std::string& text, const std::string& source,
                       const std::filesystem::path& baseDir);

// The tile orders an artist can name: all-zero, rows, columns, spiral.
std::optional<TileOrder> namedTileOrder(const std::string& name);

// The offset tables of a band. Every shape steps one screen row per buffer row (rowOffsets: a
// base of 0, then 320s in all 50 entries); the columns carry the shape (one entry a column).
std::array<uint16_t, scroller::layout::config::kMaxRows> bandRowOffsets();
std::vector<uint16_t> columnOffsetsOf(const Band& band);

// The screen row of the band's top at column c (0 = the band's first column); below 0 when a
// wave rises above the screen.
int bandTopAt(const Band& band, int column);

}  // namespace scroller_tool
