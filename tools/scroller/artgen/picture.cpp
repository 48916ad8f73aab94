// artgen-scroller-picture: paints scroller's built-in picture, a neon city at dusk behind a
// chrome-framed sign whose face is the band the scroller runs through, as a 320x200 indexed
// PNG with the glyph colours at entries 2 to 14.
//
//   artgen-scroller-picture OUT.png
//
// The sign's face (x 16 to 301, y 155 to 178) is solid colour 104, which shows the same
// colour as entry 0, the band's background once the scroller draws over it.

#include <cmath>
#include <numbers>
#include <optional>

#include "artgen/generator.h"
#include "artgen/noise.h"
#include "artgen/ramp_palette.h"
#include "artgen/striped_sun.h"
#include "content/indexed_image.h"
#include "glyph_colours.h"

namespace {

using artgen::fractalNoise;
using artgen::Ramp;
using artgen::random01;
using artgen::shade;
using artgen::smoothstep;

constexpr int kWidthPx = 320;
constexpr int kHeightPx = 200;
constexpr int kHorizonY = 118;
constexpr double kVanishX = 160.0;
constexpr double kSunX = 160.0;
constexpr double kSunY = 84.0;
constexpr double kSunRadiusPx = 46.0;
constexpr double kFloorScale = 140.0;  // floor distance times rows below the horizon
constexpr double kGridColumnPx = 0.4;  // lateral grid spacing relative to row spacing

// The sign: its face is the band, the frame lies around it.
constexpr int kFaceLeft = 16;
constexpr int kFaceRight = 301;
constexpr int kFaceTop = 155;
constexpr int kFaceBottom = 178;
constexpr int kFrameWidthPx = 5;
constexpr uint8_t kFaceColour = 104;

struct Palette {
    artgen::RampPalette entries;
    Ramp sky, stars, sun, far, nearBody, windows, floor, grid, frame, glow;
};

Palette makePalette() {
    Palette p;
    auto& e = p.entries;
    e.addSolid(scroller_art::kBandBackground);  // 0
    e.addSolid({0, 0, 0});                      // 1
    scroller_art::addGlyphColours(e);           // 2-14
    p.sky = e.add(56, {{0.00, {6, 4, 26}},
                       {0.30, {26, 10, 66}},
                       {0.55, {76, 18, 110}},
                       {0.75, {168, 36, 130}},
                       {0.90, {240, 92, 120}},
                       {1.00, {255, 170, 120}}});
    p.stars = e.add(6, {{0.0, {80, 60, 140}}, {1.0, {255, 250, 255}}});
    p.sun = e.add(27, {{0.00, {255, 244, 150}},
                       {0.40, {255, 196, 70}},
                       {0.75, {255, 110, 90}},
                       {1.00, {236, 40, 130}}});
    e.addSolid(scroller_art::kBandBackground);  // 104: the sign's face
    p.far = e.add(10, {{0.0, {70, 22, 104}}, {1.0, {118, 36, 128}}});
    p.nearBody = e.add(10, {{0.0, {10, 6, 30}}, {1.0, {34, 14, 62}}});
    p.windows = e.add(10, {{0.0, {120, 60, 40}}, {0.5, {255, 190, 80}}, {1.0, {160, 255, 250}}});
    p.floor = e.add(24, {{0.0, {70, 14, 90}}, {0.4, {30, 8, 60}}, {1.0, {8, 4, 24}}});
    p.grid = e.add(24, {{0.0, {90, 20, 120}}, {0.5, {220, 40, 200}}, {1.0, {255, 140, 255}}});
    p.frame = e.add(24, {{0.00, {30, 30, 50}},
                         {0.35, {110, 120, 160}},
                         {0.70, {210, 220, 240}},
                         {1.00, {255, 255, 255}}});
    p.glow = e.add(20, {{0.0, {60, 16, 90}}, {0.6, {220, 70, 140}}, {1.0, {255, 170, 130}}});
    return p;
}

// ---- Sky and sun ---------------------------------------------------------------------------

uint8_t skyPixel(const Palette& p, int x, int y) {
    const double height = static_cast<double>(y) / kHorizonY;
    const double dx = (x - kSunX) / 120.0;
    const double dy = (y - kSunY) / 70.0;
    double t = std::pow(height, 1.6) + 0.22 * std::exp(-(dx * dx + dy * dy));
    // A few long thin cloud bands lit from below.
    const double band = std::sin(y * 0.55 + 4.0 * fractalNoise(x / 50.0, 7, 3));
    if (y > 40 && y < 100 && band > 0.93) t += 0.06 + 0.05 * fractalNoise(x / 9.0, y, 2);
    return shade(p.sky, t, x, y);
}

std::optional<uint8_t> starPixel(const Palette& p, int x, int y) {
    const double fade = 1.0 - static_cast<double>(y) / 70.0;
    if (fade <= 0.0) return std::nullopt;
    const auto brightness = artgen::starAt(x, y, 5, 0.008 * fade);
    if (!brightness) return std::nullopt;
    return shade(p.stars, *brightness * fade, x, y);
}

std::optional<uint8_t> sunPixel(const Palette& p, int x, int y) {
    // Gaps across the lower half of the sun, thicker towards the horizon.
    constexpr artgen::SunGap kGaps[] = {{84, 1}, {91, 2}, {98, 2}, {104, 3}, {110, 3}, {115, 4}};
    if (!artgen::onStripedSun(x, y, kSunX, kSunY, kSunRadiusPx, kGaps)) return std::nullopt;
    return shade(p.sun, (y - (kSunY - kSunRadiusPx)) / (2.0 * kSunRadiusPx), x, y);
}

// ---- City ----------------------------------------------------------------------------------

struct Building {
    int left;
    int right;
    int top;
};

// The skyline's buildings at column x: far ones everywhere, near ones kept to the sides so the
// sun stays in view.
Building farBuilding(int x) {
    const int lot = (x + 3) / 9;
    const int left = lot * 9 - 3;
    const double h = random01(static_cast<uint32_t>(lot), 11);
    const int height = 10 + static_cast<int>(h * h * 34);
    return {left, left + 9, kHorizonY - height};
}

std::optional<Building> nearBuilding(int x) {
    constexpr Building kTowers[] = {
        {0, 14, 52},    {14, 30, 70},   {30, 44, 40},   {44, 60, 78},   {60, 74, 62},
        {74, 88, 92},   {88, 100, 82},  {220, 232, 84}, {232, 246, 66}, {246, 262, 88},
        {262, 276, 46}, {276, 292, 64}, {292, 306, 36}, {306, 320, 58},
    };
    for (const Building& b : kTowers) {
        if (x >= b.left && x < b.right) return b;
    }
    return std::nullopt;
}

std::optional<uint8_t> cityPixel(const Palette& p, int x, int y) {
    if (y >= kHorizonY) return std::nullopt;
    if (const auto b = nearBuilding(x); b && y >= b->top) {
        const int wx = x - b->left - 2;
        const int wy = y - b->top - 3;
        const bool windowCell = wx >= 0 && x < b->right - 2 && wy >= 0 && wx % 3 == 0 && wy % 4 < 2;
        if (windowCell) {
            const double lit =
                random01(static_cast<uint32_t>(x / 3), static_cast<uint32_t>(wy / 4), 31);
            if (lit > 0.45) {
                return shade(p.windows,
                             0.2 + 0.8 * random01(static_cast<uint32_t>(x / 3),
                                                  static_cast<uint32_t>(wy / 4), 32),
                             x, y);
            }
        }
        // Lit from the sun's side: a lighter edge facing the middle.
        const bool rim =
            (b->right <= kSunX && x == b->right - 1) || (b->left >= kSunX && x == b->left);
        return shade(p.nearBody,
                     rim ? 0.9 : 0.15 + 0.5 * (y - b->top) / (kHorizonY - b->top + 1.0) * 0.0, x,
                     y);
    }
    const Building far = farBuilding(x);
    if (y >= far.top && x > far.left) {
        const bool window = (x - far.left) % 3 == 1 && (y - far.top) % 5 == 2 &&
                            random01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 41) > 0.6;
        if (window) return shade(p.windows, 0.1, x, y);
        return shade(p.far, 1.0 - (y - far.top) / 60.0, x, y);
    }
    // An antenna with a red light on the tallest near tower.
    if (x == 80 && y >= 74 && y < 92) return shade(p.nearBody, 0.6, x, y);
    return std::nullopt;
}

// ---- Floor ---------------------------------------------------------------------------------

// Distance along the floor of the edge between screen rows y - 1 and y: grid rows lie at whole
// distances, grid columns at whole lateral positions.
double floorDistance(double edgeY) {
    return kFloorScale / (edgeY - kHorizonY);
}

uint8_t floorPixel(const Palette& p, int x, int y) {
    const double depth = (y + 0.5 - kHorizonY) / (kHeightPx - kHorizonY);  // 0 far, 1 near
    const double nearEdge = floorDistance(y + 1.0);
    const double farEdge = y == kHorizonY ? 1e9 : floorDistance(y);
    const double centre = floorDistance(y + 0.5);
    const double toLateral = centre / kFloorScale / kGridColumnPx;
    const double left = (x - kVanishX) * toLateral;
    const double right = (x + 1.0 - kVanishX) * toLateral;
    const bool onRow = std::floor(farEdge) != std::floor(nearEdge);
    const bool onColumn = std::floor(left) != std::floor(right);
    // Where lines crowd together towards the horizon they melt into a glowing haze.
    const double crowding = std::min(1.0, std::max(farEdge - nearEdge, right - left));
    const double glow = std::exp(-std::pow((x + 0.5 - kSunX) / 70.0, 2)) * (1.0 - depth);
    if ((onRow || onColumn) && crowding < 0.7) {
        return shade(p.grid, 0.3 + 0.7 * depth + 0.25 * glow, x, y);
    }
    const double haze = std::pow(1.0 - depth, 6.0);
    if (haze + glow * 0.5 > 0.2) return shade(p.glow, haze + glow * 0.5, x, y);
    return shade(p.floor, depth, x, y);
}

// ---- The sign ------------------------------------------------------------------------------

bool inFace(int x, int y) {
    return x >= kFaceLeft && x <= kFaceRight && y >= kFaceTop && y <= kFaceBottom;
}

std::optional<uint8_t> signPixel(const Palette& p, int x, int y) {
    const int left = kFaceLeft - kFrameWidthPx;
    const int right = kFaceRight + kFrameWidthPx;
    const int top = kFaceTop - kFrameWidthPx;
    const int bottom = kFaceBottom + kFrameWidthPx;
    // Two legs from the frame to the bottom edge.
    constexpr int kLegs[] = {44, 270};
    for (const int leg : kLegs) {
        if (y > bottom && x >= leg && x < leg + 6) {
            return shade(p.frame, 0.15 + 0.12 * (x - leg), x, y);
        }
    }
    if (x < left || x > right || y < top || y > bottom) return std::nullopt;
    // A bevelled chrome frame: lit from above, its outer and inner edges dark.
    const int fromOutside = std::min({x - left, right - x, y - top, bottom - y});
    if (fromOutside == 0 || fromOutside == kFrameWidthPx - 1)
        return static_cast<uint8_t>(p.frame.first);
    const bool upperOrLeft =
        (y - top) < (bottom - y) ? (y - top) <= (right - x) : (x - left) < (bottom - y);
    const double vertical = 1.0 - static_cast<double>(y - top) / (bottom - top);
    double t = 0.35 + 0.5 * vertical + (upperOrLeft ? 0.15 : -0.2) + 0.08 * (fromOutside - 2);
    // Rivets near the corners.
    constexpr int kRivets[][2] = {{kFaceLeft - 3, kFaceTop - 3},
                                  {kFaceRight + 3, kFaceTop - 3},
                                  {kFaceLeft - 3, kFaceBottom + 3},
                                  {kFaceRight + 3, kFaceBottom + 3}};
    for (const auto& rivet : kRivets) {
        if (std::abs(x - rivet[0]) + std::abs(y - rivet[1]) <= 1)
            t = x == rivet[0] && y == rivet[1] ? 1.0 : 0.2;
    }
    return shade(p.frame, t, x, y);
}

content::IndexedImage paint() {
    const Palette palette = makePalette();
    content::IndexedImage image = artgen::paintPixels(kWidthPx, kHeightPx, [&](int x, int y) {
        if (inFace(x, y)) return kFaceColour;
        if (auto sign = signPixel(palette, x, y)) return *sign;
        if (y >= kHorizonY) return floorPixel(palette, x, y);
        if (auto city = cityPixel(palette, x, y)) return *city;
        if (auto sun = sunPixel(palette, x, y)) return *sun;
        if (auto star = starPixel(palette, x, y)) return *star;
        return skyPixel(palette, x, y);
    });
    image.palette = palette.entries.entries();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    return artgen::runGenerator(
        argc, argv, "artgen-scroller-picture", {"OUT.png"},
        [](const auto& paths) { content::writeIndexedPng(paths[0], paint()); });
}
