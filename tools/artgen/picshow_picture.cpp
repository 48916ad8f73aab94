// artgen-picshow-picture: paints picshow's built-in picture, a sunset over the sea between
// layered mountain ranges, as a 320x200 indexed PNG.
//
//   artgen-picshow-picture OUT.png

#include <cmath>
#include <numbers>
#include <optional>

#include "artgen/generator.h"
#include "artgen/noise.h"
#include "artgen/ramp_palette.h"
#include "artgen/striped_sun.h"
#include "content/indexed_image.h"

namespace {

using artgen::fractalNoise;
using artgen::Ramp;
using artgen::random01;
using artgen::shade;
using artgen::smoothstep;

constexpr int kWidthPx = 320;
constexpr int kHeightPx = 200;
// Rows from 132 down are sea, and the ranges and the boat are mirrored about this line.
constexpr int kHorizonY = 132;
constexpr double kSunCentreX = 160.0;
constexpr double kSunCentreY = 112.0;
// The disc would reach row 152, but from row 132 down the sea is painted instead.
constexpr double kSunRadiusPx = 40.0;

struct Palette {
    artgen::RampPalette entries;
    Ramp black, sky, sun, stars, far, mid, near, rim, sea, glint;
};

Palette makePalette() {
    Palette p;
    auto& e = p.entries;
    // Entry 0 is what picshow wipes the picture to: plain black.
    p.black = e.addSolid({0, 0, 0});
    // With the solid black entry, the counts sum to 256, the most a uint8_t pixel can index.
    p.sky = e.add(81, {{0.00, {4, 2, 18}},
                       {0.22, {22, 10, 56}},
                       {0.42, {58, 22, 98}},
                       {0.60, {122, 36, 116}},
                       {0.75, {198, 62, 106}},
                       {0.88, {244, 120, 78}},
                       {1.00, {255, 204, 120}}});
    p.sun = e.add(28, {{0.00, {255, 252, 196}},
                       {0.35, {255, 218, 88}},
                       {0.70, {255, 140, 54}},
                       {1.00, {246, 62, 98}}});
    p.stars = e.add(10, {{0.0, {46, 38, 100}}, {0.6, {176, 176, 226}}, {1.0, {255, 255, 255}}});
    p.far = e.add(14, {{0.0, {112, 40, 106}}, {1.0, {178, 72, 122}}});
    p.mid = e.add(14, {{0.0, {58, 20, 76}}, {1.0, {100, 34, 100}}});
    p.near = e.add(12, {{0.0, {14, 6, 28}}, {1.0, {38, 14, 54}}});
    p.rim = e.add(8, {{0.0, {150, 60, 112}}, {1.0, {255, 160, 112}}});
    p.sea = e.add(60, {{0.00, {4, 4, 20}},
                       {0.35, {18, 14, 62}},
                       {0.65, {52, 26, 98}},
                       {0.85, {112, 42, 114}},
                       {1.00, {204, 86, 114}}});
    p.glint = e.add(28, {{0.0, {206, 62, 104}},
                         {0.5, {255, 150, 72}},
                         {0.8, {255, 222, 122}},
                         {1.0, {255, 252, 222}}});
    return p;
}

// One mountain range: a ridge line from layered noise, shaped by an envelope that keeps the
// middle of the picture open for the sun.
struct Range {
    uint32_t seed;
    double heightPx;
    double scalePx;      // width of the largest features
    double openInnerPx;  // distance from the centre where the range starts to rise
    double openOuterPx;  // distance where it reaches its full height
    double centreShiftPx;
    // A pointer to member, so the constexpr table of ranges can name a ramp before any palette
    // exists.
    Ramp Palette::*ramp;

    // The envelope is 0 within openInnerPx of the shifted centre, which leaves the ridge at the
    // horizon, and 1 beyond openOuterPx. Fully risen, the far range's ridge lies between rows 70
    // and 116.5.
    double ridgeY(double x) const {
        const double envelope =
            smoothstep(openInnerPx, openOuterPx, std::fabs(x - kSunCentreX - centreShiftPx));
        const double rough = 0.6 * artgen::ridgedNoise(x / scalePx, seed, 6) +
                             0.4 * fractalNoise(x / (2.5 * scalePx), seed + 1, 2);
        return kHorizonY - envelope * heightPx * (0.25 + 0.75 * rough);
    }
    // Where ridgeY is 132, the range covers nothing.
    bool covers(double x, double y) const { return y >= ridgeY(x) && y < kHorizonY; }
};

// Back to front.
constexpr Range kRanges[] = {
    {11, 62.0, 60.0, 24.0, 140.0, -12.0, &Palette::far},
    {23, 66.0, 40.0, 60.0, 150.0, 20.0, &Palette::mid},
    {37, 100.0, 46.0, 95.0, 175.0, -20.0, &Palette::near},
};

struct Cloud {
    double leftX;
    double rightX;
    double y;
    double thicknessPx;
    uint32_t seed;
};

constexpr Cloud kClouds[] = {
    {-40, 150, 70, 4.0, 51}, {70, 260, 84, 3.0, 52},   {190, 360, 64, 4.5, 53},
    {10, 120, 96, 2.5, 54},  {215, 330, 100, 3.0, 55}, {120, 215, 58, 2.0, 56},
    {-20, 60, 112, 2.0, 57}, {250, 340, 118, 2.0, 58},
};

// 1 at the sun's centre, and about 0.37 at 95 px to the side or 55 px above or below.
double sunGlow(double x, double y) {
    const double dx = (x - kSunCentreX) / 95.0;
    const double dy = (y - kSunCentreY) / 55.0;
    return std::exp(-(dx * dx + dy * dy));
}

// Example at (160, 60): height is 0.455 and the power gives 0.373. The glow of 0.409 adds 0.627 *
// 0.55 * 0.409 = 0.141, so t is about 0.51.
uint8_t skyPixel(const Palette& p, int x, int y) {
    const double height = static_cast<double>(y) / kHorizonY;
    double t = std::pow(height, 1.25);
    t += (1.0 - t) * 0.55 * sunGlow(x, y);
    // Long thin clouds low in the sky, dark on top and lit from below by the sun.
    for (const Cloud& cloud : kClouds) {
        const double along = (x - cloud.leftX) / (cloud.rightX - cloud.leftX);
        if (along <= 0.0 || along >= 1.0) continue;
        // sin tapers the band to nothing at both ends. At its middle, a 4 px cloud reaches 1.1 to
        // 2.9 px each side of its centre.
        const double halfPx = cloud.thicknessPx * std::sin(along * std::numbers::pi) *
                              (0.55 + 0.9 * fractalNoise(x / 9.0, cloud.seed, 3)) / 2.0;
        const double centre = cloud.y + 2.0 * (fractalNoise(x / 40.0, cloud.seed + 9, 2) - 0.5);
        const double offset = y + 0.5 - centre;
        if (std::fabs(offset) < halfPx) {
            // Rows grow downward, so the top 40% of the band darkens. The rest brightens, more so
            // near the sun, and overlapping clouds add up.
            t += offset > -0.2 * halfPx ? 0.05 + 0.12 * sunGlow(x, y) : -0.09;
        }
    }
    return shade(p.sky, t, x, y);
}

std::optional<uint8_t> starPixel(const Palette& p, int x, int y) {
    const double height = static_cast<double>(y) / kHorizonY;
    // Rows 82 and below get no stars, and the top row has about one star per 154 cells.
    const double fade = 1.0 - height / 0.62;
    if (fade <= 0.0) return std::nullopt;
    const auto brightness = artgen::starAt(x, y, 91, 0.0065 * fade);
    if (!brightness) return std::nullopt;
    return shade(p.stars, *brightness * fade + 0.15, x, y);
}

// A few bright stars get a small cross.
void drawBrightStars(const Palette& p, content::IndexedImage& image) {
    constexpr int kStars[][2] = {{38, 14}, {96, 30}, {214, 10}, {276, 38}, {150, 22}, {302, 8}};
    for (const auto& star : kStars) {
        const int x = star[0];
        const int y = star[1];
        // Drawn after paintPixels, so the crosses overwrite what was painted there. Every star
        // sits at least 1 px from the edge, which keeps its arms inside the image.
        image.at(x, y) = static_cast<uint8_t>(p.stars.first + 9);
        constexpr int kArms[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& arm : kArms) {
            image.at(x + arm[0], y + arm[1]) = static_cast<uint8_t>(p.stars.first + 5);
        }
    }
}

std::optional<uint8_t> sunPixel(const Palette& p, int x, int y) {
    // The gaps grow thicker towards the horizon.
    constexpr artgen::SunGap kGaps[] = {{96, 1},    {103, 1.5}, {109, 2}, {114.5, 2.5},
                                        {119.5, 3}, {124, 3.5}, {128, 4}};
    if (!artgen::onStripedSun(x, y, kSunCentreX, kSunCentreY, kSunRadiusPx, kGaps)) {
        return std::nullopt;
    }
    const double top = kSunCentreY - kSunRadiusPx;
    // t runs from 0 at the disc's top row, 72, to 1 at the horizon, so row 102 gives 0.5.
    return shade(p.sun, (y - top) / (kHorizonY - top), x, y);
}

// Ranges are tried back to front and each covering one overwrites the result, so the nearest range
// wins.
std::optional<uint8_t> mountainPixel(const Palette& p, int x, int y) {
    std::optional<uint8_t> pixel;
    for (const Range& range : kRanges) {
        const double ridge = range.ridgeY(x + 0.5);
        if (!range.covers(x + 0.5, y)) continue;
        // 0 on the ridge line, and still below 1 at the horizon because of the + 1.
        const double depth = (y - ridge) / (kHorizonY - ridge + 1.0);
        // Vertical streaks suggest gullies; mist gathers at the foot of each range.
        const double gully = fractalNoise(x / 5.0, range.seed + 3, 3) - 0.5;
        // t grows towards the foot of the range. The gullies shift it by up to 0.125 either way,
        // and less near the foot.
        double t = std::pow(depth, 0.8) + 0.25 * gully * (1.0 - depth);
        pixel = shade(p.*(range.ramp), t, x, y);
        // The ridge catches the light on slopes that face the sun.
        const double slope = range.ridgeY(x + 1.5) - range.ridgeY(x - 0.5);
        const bool facesSun = (x < kSunCentreX) ? slope > 0.2 : slope < -0.2;
        // The nearest range gets no rim. The other two light the one or two rows just below their
        // ridge line.
        if (&range != &kRanges[2] && facesSun && y - ridge < 1.5) {
            pixel = shade(p.rim, 0.2 + 0.9 * sunGlow(x, y), x, y);
        }
    }
    return pixel;
}

// A small sailing boat in the sun's path, dark against the glare.
constexpr int kBoatMastX = 193;
constexpr int kBoatWaterlineY = 149;

bool boatCovers(double x, double y) {
    const double mastTopY = 121.0;
    // Row 145 spans x 183 to 204 and row 148 only 186 to 199.5, so the hull narrows downward.
    if (y >= kBoatWaterlineY - 4 && y < kBoatWaterlineY) {
        const double inset = kBoatWaterlineY - 1 - y;  // the hull narrows towards the keel
        return x >= kBoatMastX - 10.0 + (3 - inset) && x < kBoatMastX + 11.0 - (3 - inset) * 1.5;
    }
    if (y < mastTopY || y >= kBoatWaterlineY - 4) return false;
    if (x >= kBoatMastX && x < kBoatMastX + 1) return true;
    const double down = y - mastTopY;
    // Below the mast top, the mainsail widens 0.52 px per row to the right and the jib 0.42 px per
    // row to the left.
    const bool mainsail = x >= kBoatMastX + 1 && x < kBoatMastX + 2 + down * 0.52 && down > 1;
    const bool jib = x < kBoatMastX && x >= kBoatMastX - down * 0.42 && down > 4;
    return mainsail || jib;
}

void drawBirds(const Palette& p, content::IndexedImage& image) {
    constexpr int kBirds[][2] = {{198, 64}, {209, 58}, {189, 55}, {214, 68}};
    constexpr const char* kShape[] = {"XX.XX", "..X.."};
    for (const auto& bird : kBirds) {
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 5; ++column) {
                // Drawn after paintPixels, over the finished sky.
                if (kShape[row][column] != 'X') continue;
                image.at(bird[0] + column, bird[1] + row) = static_cast<uint8_t>(p.near.first + 2);
            }
        }
    }
}

double ripple(int x, int y) {
    const double depth = static_cast<double>(y - kHorizonY) / (kHeightPx - kHorizonY);
    // Frequency is about 0.42 at the horizon and 0.045 at the bottom, so waves lengthen towards
    // the viewer. Each row's own offset and seed make the rows ripple independently.
    const double frequency = 0.05 / (0.12 + depth);
    return fractalNoise(x * frequency + random01(static_cast<uint32_t>(y), 3) * 50.0,
                        static_cast<uint32_t>(y) * 7u + 1u, 3) -
           0.5;
}

uint8_t seaPixel(const Palette& p, int x, int y) {
    const double depth = static_cast<double>(y - kHorizonY) / (kHeightPx - kHorizonY);
    const double wave = ripple(x, y);
    // t falls from 1 at the horizon to 0 at the bottom, before a glow under the sun and the ripple
    // are added.
    double t = 1.0 - std::pow(depth, 0.55);
    t += 0.30 * std::exp(-std::pow((x - kSunCentreX) / 110.0, 2)) * (1.0 - depth);
    t += wave * 0.22 * (0.3 + depth);

    // The ranges reflect upside down, broken up by the waves.
    const double mirrorY = 2.0 * kHorizonY - 1 - y;
    // Row 132 reflects row 131, and the column shifts with the ripple, more so further down.
    const double mirrorX = x + 0.5 + wave * 10.0 * (0.2 + depth);
    constexpr double kReflectionDarkening[] = {0.78, 0.6, 0.35};
    // The nearest range is tried first, so only its darkening applies. layer-- > 0 ends the
    // unsigned count after layer 0.
    for (size_t layer = std::size(kRanges); layer-- > 0;) {
        if (kRanges[layer].covers(mirrorX, mirrorY)) {
            t *= kReflectionDarkening[layer];
            break;
        }
    }

    // The boat's reflection, shorter and more broken than the boat.
    const double boatMirrorY = 2.0 * kBoatWaterlineY - 1 - y;
    // boatMirrorY > 134 keeps the reflection to rows 149 to 162. The wave test and the per-row
    // test, which drops about 30% of rows, break it up.
    if (y >= kBoatWaterlineY && boatMirrorY > 134 &&
        boatCovers(x + 0.5 + wave * 12.0, boatMirrorY) && wave > -0.15 &&
        random01(static_cast<uint32_t>(y), 29) > 0.3) {
        // Returning before the sun's path is tested keeps the dark reflection across the glint.
        return shade(p.sea, 0.08 + 0.1 * depth, x, y);
    }

    // The sun's path: streaks under the sun, wide near the horizon and narrowing below.
    const double halfWidthPx = kSunRadiusPx * (0.95 - 0.6 * depth) *
                               (0.55 + 0.45 * random01(static_cast<uint32_t>(y), 17));
    // 0 under the sun's centre and 1 at the path's edge. At the horizon the half width is 20.9 to
    // 38 px.
    const double across = std::fabs(x + 0.5 - kSunCentreX) / halfWidthPx;
    const double broken = fractalNoise(x / 6.0 + y * 13.0, 19, 2);
    if (across < 1.0 && broken > 0.42 && random01(static_cast<uint32_t>(y), 23) > 0.18) {
        const double strength = (1.0 - across * across) * (1.0 - 0.7 * depth);
        if (strength > 0.08) return shade(p.glint, strength + 0.1 * wave, x, y);
    }
    return shade(p.sea, t, x, y);
}

content::IndexedImage paint() {
    const Palette palette = makePalette();
    content::IndexedImage image = artgen::paintPixels(kWidthPx, kHeightPx, [&](int x, int y) {
        // The tests run in layering order, boat first and sky last. The crosses, the birds and the
        // palette come after this pass.
        if (boatCovers(x + 0.5, y)) return static_cast<uint8_t>(palette.near.first);
        if (y >= kHorizonY) return seaPixel(palette, x, y);
        if (auto mountain = mountainPixel(palette, x, y)) return *mountain;
        if (auto sun = sunPixel(palette, x, y)) return *sun;
        if (auto star = starPixel(palette, x, y)) return *star;
        return skyPixel(palette, x, y);
    });
    drawBrightStars(palette, image);
    drawBirds(palette, image);
    image.palette = palette.entries.entries();
    return image;
}

}  // namespace

// One argument, the PNG's path.
int main(int argc, char** argv) {
    return artgen::runGenerator(
        argc, argv, "artgen-picshow-picture", {"OUT.png"},
        [](const auto& paths) { content::writeIndexedPng(paths[0], paint()); });
}
