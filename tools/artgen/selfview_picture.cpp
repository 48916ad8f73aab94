// artgen-selfview-picture: paints selfview's built-in picture, a hot-air balloon rising over
// rolling farmland at dawn, as a 320x200 indexed PNG of 256 colours.
//
//   artgen-selfview-picture OUT.png
//
// selfview carries its picture run-length encoded, so the picture is painted in flat bands
// and never dithered: every gradient steps from one palette entry to the next, which leaves
// long stretches of one value along each row.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "artgen/generator.h"
#include "artgen/noise.h"
#include "artgen/ramp_palette.h"
#include "content/indexed_image.h"

namespace {

using artgen::fractalNoise;
using artgen::Ramp;
using artgen::smoothstep;

constexpr int kWidthPx = 320;
constexpr int kHeightPx = 200;
constexpr double kPi = std::numbers::pi;

constexpr double kSunX = 74.0;
constexpr double kSunY = 121.0;
constexpr double kSunRadiusPx = 15.0;

// The balloon: a sphere whose lower half curves in to the narrow mouth.
constexpr double kBalloonX = 214.0;
constexpr double kBalloonY = 58.0;
constexpr double kBalloonRadiusPx = 36.0;
constexpr double kMouthDropPx = 1.42 * kBalloonRadiusPx;  // from the centre to the mouth
constexpr double kMouthHalfWidthPx = 0.22 * kBalloonRadiusPx;
constexpr double kTaperStartPx = 0.5 * kBalloonRadiusPx;

struct Palette {
    artgen::RampPalette entries;
    Ramp black, sky, sun, cloud, far, mid, fieldGreen, fieldGold, fieldBrown, hedge, near, trees,
        rim, red, cream, blue, basket, rope, flame;
};

Palette makePalette() {
    Palette p;
    auto& e = p.entries;
    p.black = e.addSolid({0, 0, 0});  // entry 0, plain black as in the other pictures
    p.sky = e.add(64, {{0.00, {22, 28, 78}},
                       {0.25, {58, 56, 124}},
                       {0.48, {120, 86, 150}},
                       {0.66, {196, 118, 146}},
                       {0.82, {244, 160, 128}},
                       {1.00, {255, 222, 150}}});
    p.sun = e.add(6, {{0.0, {255, 252, 226}}, {1.0, {255, 206, 120}}});
    p.cloud = e.add(16, {{0.00, {86, 70, 122}},
                         {0.45, {168, 104, 140}},
                         {0.75, {238, 148, 130}},
                         {1.00, {255, 214, 160}}});
    p.far = e.add(10, {{0.0, {132, 98, 148}}, {1.0, {206, 146, 150}}});
    p.mid = e.add(12, {{0.0, {70, 74, 112}}, {0.6, {118, 110, 138}}, {1.0, {176, 138, 146}}});
    p.fieldGreen = e.add(8, {{0.0, {52, 82, 58}}, {1.0, {116, 140, 80}}});
    p.fieldGold = e.add(8, {{0.0, {128, 104, 58}}, {1.0, {216, 176, 96}}});
    p.fieldBrown = e.add(8, {{0.0, {84, 60, 50}}, {1.0, {150, 110, 82}}});
    p.hedge = e.add(4, {{0.0, {24, 36, 34}}, {1.0, {46, 62, 48}}});
    p.near = e.add(10, {{0.0, {18, 30, 32}}, {1.0, {56, 76, 56}}});
    p.trees = e.add(6, {{0.0, {12, 20, 26}}, {1.0, {40, 56, 46}}});
    p.rim = e.add(6, {{0.0, {200, 150, 110}}, {1.0, {255, 220, 150}}});
    p.red = e.add(16, {{0.0, {70, 14, 28}}, {0.55, {196, 40, 44}}, {1.0, {255, 120, 90}}});
    p.cream = e.add(16, {{0.0, {96, 74, 70}}, {0.55, {226, 196, 150}}, {1.0, {255, 246, 214}}});
    p.blue = e.add(16, {{0.0, {18, 26, 70}}, {0.55, {40, 84, 170}}, {1.0, {120, 170, 236}}});
    p.basket = e.add(4, {{0.0, {60, 36, 22}}, {1.0, {150, 100, 56}}});
    p.rope = e.add(2, {{0.0, {40, 30, 30}}, {1.0, {90, 70, 60}}});
    p.flame = e.add(3, {{0.0, {255, 120, 40}}, {1.0, {255, 240, 170}}});
    return p;
}

// The nearest entry of a ramp, no dither: flat bands that the run-length code packs well.
uint8_t band(const Ramp& ramp, double t) {
    const double position = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
    return static_cast<uint8_t>(ramp.first + std::lround(position));
}

double sunGlow(double x, double y) {
    const double dx = (x - kSunX) / 120.0;
    const double dy = (y - kSunY) / 70.0;
    return std::exp(-(dx * dx + dy * dy));
}

// The skyline of one range of hills: long gentle swells from a few sine waves and a little
// noise, high where the values are small.
struct Hills {
    double baseY;
    double swellPx;
    double wavelengthPx;
    double phase;
    uint32_t seed;

    double ridgeY(double x) const {
        const double w = 2.0 * kPi * x / wavelengthPx;
        const double swell = 0.6 * std::sin(w + phase) + 0.3 * std::sin(2.3 * w + 1.7 * phase) +
                             0.25 * (fractalNoise(x / 40.0, seed, 3) - 0.5);
        return baseY - swellPx * swell;
    }
    // Slope of the skyline: negative where it climbs to the right.
    double slope(double x) const { return ridgeY(x + 1.0) - ridgeY(x - 1.0); }
};

constexpr Hills kFar{124.0, 7.0, 210.0, 0.4, 11};
constexpr Hills kMid{140.0, 10.0, 170.0, 2.1, 23};
constexpr Hills kFields{160.0, 12.0, 260.0, 4.0, 37};
constexpr Hills kNear{186.0, 9.0, 150.0, 1.2, 41};

struct Cloud {
    double centreX;
    double centreY;
    double halfWidthPx;
    double thicknessPx;
    uint32_t seed;
};

constexpr Cloud kClouds[] = {
    {58, 44, 74, 11, 51}, {150, 24, 56, 7, 52}, {292, 90, 60, 8, 53},
    {16, 82, 42, 5, 54},  {126, 96, 38, 4, 55}, {276, 18, 44, 4, 56},
};

uint8_t skyPixel(const Palette& p, int x, int y) {
    const double height = static_cast<double>(y) / kFar.baseY;
    double t = std::pow(height, 1.4) * 0.86;
    t += (1.0 - t) * 0.5 * sunGlow(x, y);
    return band(p.sky, t);
}

// The last stars, fading where the dawn spreads.
std::optional<uint8_t> starPixel(const Palette& p, int x, int y) {
    const double fade = 1.0 - y / 50.0 - sunGlow(x, y);
    if (fade <= 0.0) return std::nullopt;
    const auto brightness = artgen::starAt(x, y, 71, 0.004 * fade);
    if (!brightness) return std::nullopt;
    return band(p.sky, 0.45 + 0.5 * *brightness * fade);
}

// Flat clouds with a rounded top and a flat base, dark above and lit from below by the sun.
std::optional<uint8_t> cloudPixel(const Palette& p, int x, int y) {
    for (const Cloud& cloud : kClouds) {
        const double along = (x + 0.5 - cloud.centreX) / cloud.halfWidthPx;
        if (std::fabs(along) >= 1.0) continue;
        const double bumps = 0.35 + 0.5 * fractalNoise(x / 16.0, cloud.seed, 3) +
                             0.4 * std::fabs(std::sin(x / 7.0 + cloud.seed));
        const double topY =
            cloud.centreY - cloud.thicknessPx * bumps * std::sqrt(1 - along * along);
        const double baseY = cloud.centreY + 1.5 * (1.0 - along * along);
        if (y + 0.5 < topY || y + 0.5 > baseY) continue;
        const double down = (y + 0.5 - topY) / (baseY - topY);
        const double light = 0.25 + 0.55 * down + 0.35 * sunGlow(x, y);
        return band(p.cloud, light);
    }
    return std::nullopt;
}

std::optional<uint8_t> sunPixel(const Palette& p, int x, int y) {
    const double dx = x + 0.5 - kSunX;
    const double dy = y + 0.5 - kSunY;
    const double r = std::sqrt(dx * dx + dy * dy) / kSunRadiusPx;
    if (r > 1.0) return std::nullopt;
    return band(p.sun, r * r);
}

// The far ranges fade into the dawn haze towards their feet; a thin rim of light runs along
// slopes that face the sun.
std::optional<uint8_t> rangePixel(const Palette& p, const Hills& hills, const Ramp& ramp,
                                  double hazeDepthPx, int x, int y) {
    const double ridge = hills.ridgeY(x + 0.5);
    if (y + 0.5 < ridge) return std::nullopt;
    const double depth = (y + 0.5 - ridge) / hazeDepthPx;
    const bool facesSun = (x < kSunX) ? hills.slope(x) < -0.3 : hills.slope(x) > 0.3;
    if (facesSun && y + 0.5 - ridge < 1.0 && sunGlow(x, y) > 0.3) {
        return band(p.rim, sunGlow(x, y));
    }
    return band(ramp, 0.15 + 0.85 * smoothstep(0.0, 1.0, depth) + 0.15 * sunGlow(x, y));
}

// Patchwork fields on the middle slope: bands of crop rows that follow the hill's curve,
// fields split by hedgerows.
std::optional<uint8_t> fieldPixel(const Palette& p, int x, int y) {
    const double ridge = kFields.ridgeY(x + 0.5);
    if (y + 0.5 < ridge) return std::nullopt;
    const double below = y + 0.5 - ridge;
    // Field boundaries lean outwards, as furrows seen in perspective do.
    const double lean = (x - 160.0) / 160.0;
    const double across = x + 0.5 - lean * below * 2.2;
    const double fieldWidthPx = 58.0;
    const int field = static_cast<int>(std::floor(across / fieldWidthPx + 10.0));
    const double inField = across / fieldWidthPx + 10.0 - field;
    // Rows of fields down the slope, each a little taller than the one above it.
    const auto rowAt = [&](double depthPx) {
        return static_cast<int>(
            std::floor(std::sqrt(std::max(0.0, depthPx) * 1.2 + (field % 4) * 1.7)));
    };
    const int row = rowAt(below);
    if (inField < 0.03 || (below > 1.0 && rowAt(below - 1.0) != row)) {
        return band(p.hedge, 0.3 + 0.5 * sunGlow(x, y));
    }
    const Ramp* kinds[] = {&p.fieldGreen, &p.fieldGold, &p.fieldBrown, &p.fieldGreen, &p.fieldGold};
    const Ramp& kind = *kinds[(field * 7 + row * 3) % 5];
    const double furrow = std::fmod(below, 3.0) < 1.0 ? -0.12 : 0.0;
    const double light = 0.85 - 0.35 * std::min(1.0, below / 40.0) + 0.3 * sunGlow(x, y);
    return band(kind, light + furrow);
}

std::optional<uint8_t> nearPixel(const Palette& p, int x, int y) {
    const double ridge = kNear.ridgeY(x + 0.5);
    if (y + 0.5 < ridge) return std::nullopt;
    const double below = y + 0.5 - ridge;
    return band(p.near, 0.8 - below / 18.0 + 0.2 * sunGlow(x, y));
}

// Round trees along the fields' crest and the near hill.
std::optional<uint8_t> treePixel(const Palette& p, int x, int y) {
    struct Tree {
        double x;
        const Hills* hills;
        double radiusPx;
    };
    static const Tree kTrees[] = {
        {18, &kNear, 6},      {27, &kNear, 4.5},    {250, &kNear, 7},     {262, &kNear, 5},
        {306, &kNear, 6},     {120, &kFields, 3.5}, {126, &kFields, 2.5}, {190, &kFields, 3},
        {232, &kFields, 3.5}, {100, &kNear, 4},
    };
    for (const Tree& tree : kTrees) {
        const double groundY = tree.hills->ridgeY(tree.x) + 1.0;
        const double cx = tree.x;
        const double cy = groundY - tree.radiusPx * 1.3;
        const double dx = x + 0.5 - cx;
        const double dy = (y + 0.5 - cy) / 1.15;
        if (dx * dx + dy * dy <= tree.radiusPx * tree.radiusPx) {
            const double lit = dx < -tree.radiusPx * 0.3 && dy < 0 ? 1.0 : 0.3;
            return band(p.trees, lit * (dx < 0 ? 1.0 : 0.5));
        }
        if (std::fabs(dx) < 0.9 && y + 0.5 > cy && y + 0.5 < groundY) return band(p.trees, 0.0);
    }
    return std::nullopt;
}

// The envelope's half width at a row, or nothing above the crown and below the mouth.
std::optional<double> envelopeHalfWidth(double y) {
    const double dy = y - kBalloonY;
    if (dy < -kBalloonRadiusPx || dy > kMouthDropPx) return std::nullopt;
    if (dy <= kTaperStartPx) return std::sqrt(kBalloonRadiusPx * kBalloonRadiusPx - dy * dy);
    const double sphereEdge =
        std::sqrt(kBalloonRadiusPx * kBalloonRadiusPx - kTaperStartPx * kTaperStartPx);
    const double t = (dy - kTaperStartPx) / (kMouthDropPx - kTaperStartPx);
    const double curve = std::sin(t * kPi / 2.0);
    return sphereEdge + (kMouthHalfWidthPx - sphereEdge) * curve;
}

std::optional<uint8_t> balloonPixel(const Palette& p, int x, int y) {
    const double py = y + 0.5;
    const auto halfWidth = envelopeHalfWidth(py);
    if (!halfWidth) return std::nullopt;
    const double u = (x + 0.5 - kBalloonX) / *halfWidth;
    if (std::fabs(u) > 1.0) return std::nullopt;

    // Longitude across the visible half, and the surface normal of a body of revolution.
    const double longitude = std::asin(u);
    const double dy = py - kBalloonY;
    const double tilt =
        dy <= kTaperStartPx ? std::asin(std::clamp(dy / kBalloonRadiusPx, -1.0, 1.0)) : 0.55;
    const double nx = std::sin(longitude) * std::cos(tilt);
    const double ny = std::sin(tilt);
    const double nz = std::cos(longitude) * std::cos(tilt);
    // Light from the low sun on the left, a little in front.
    const double lx = -0.9;
    const double ly = 0.1;
    const double lz = 0.42;
    const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    const double light = 0.1 + 0.95 * diffuse;

    // Twelve gores around; the visible six alternate red and cream, with a blue band around
    // its widest girth and a blue crown.
    constexpr int kGores = 12;
    const double gore = (longitude + kPi / 2.0) / (2.0 * kPi / kGores) + 0.35;
    const double seam = gore - std::floor(gore);
    const bool crown = dy < -0.86 * kBalloonRadiusPx;
    const bool belt = dy > -0.06 * kBalloonRadiusPx && dy < 0.16 * kBalloonRadiusPx;
    const Ramp* ramp = (static_cast<int>(std::floor(gore)) % 2 == 0) ? &p.red : &p.cream;
    if (crown || belt) ramp = &p.blue;
    // Seams and the belt's edges show as thin darker lines.
    const bool seamLine = seam < 0.06 && !crown;
    const bool beltEdge = std::fabs(dy + 0.06 * kBalloonRadiusPx) < 0.6 ||
                          std::fabs(dy - 0.16 * kBalloonRadiusPx) < 0.6;
    const double t = light - (seamLine || beltEdge ? 0.3 : 0.0);
    return band(*ramp, t);
}

constexpr double kBasketTopY = kBalloonY + kMouthDropPx + 12.0;
constexpr double kBasketBottomY = kBasketTopY + 8.0;
constexpr double kBasketHalfWidthPx = 6.0;

std::optional<uint8_t> gondolaPixel(const Palette& p, int x, int y) {
    const double px = x + 0.5;
    const double py = y + 0.5;
    const double mouthY = kBalloonY + kMouthDropPx;
    // The burner's flame just under the mouth.
    if (py > mouthY && py < mouthY + 4.0) {
        const double fx = std::fabs(px - kBalloonX);
        const double height = (py - mouthY) / 4.0;
        if (fx < 1.5 + 1.0 * height) return band(p.flame, 1.0 - height - fx * 0.2);
    }
    // Four ropes from the mouth to the basket's corners.
    if (py > mouthY && py < kBasketTopY) {
        const double t = (py - mouthY) / (kBasketTopY - mouthY);
        for (const double end : {-1.0, -0.35, 0.35, 1.0}) {
            const double ropeX = kBalloonX + end * (kMouthHalfWidthPx +
                                                    (kBasketHalfWidthPx - kMouthHalfWidthPx) * t);
            if (std::fabs(px - ropeX) < 0.5) return band(p.rope, end < 0 ? 1.0 : 0.0);
        }
    }
    if (py >= kBasketTopY && py < kBasketBottomY &&
        std::fabs(px - kBalloonX) < kBasketHalfWidthPx) {
        const bool rim = py < kBasketTopY + 1.5;
        const double side = (px - kBalloonX) / kBasketHalfWidthPx;
        const double weave = std::fmod(py - kBasketTopY, 2.0) < 1.0 ? 0.1 : 0.0;
        return band(p.basket, rim ? 0.9 : 0.6 - 0.45 * side + weave);
    }
    return std::nullopt;
}

// A second balloon far away, a few pixels wide, for depth.
std::optional<uint8_t> distantBalloonPixel(const Palette& p, int x, int y) {
    constexpr double kX = 112.0;
    constexpr double kY = 70.0;
    constexpr double kR = 5.0;
    const double dx = x + 0.5 - kX;
    const double dy = y + 0.5 - kY;
    const double halfWidth = dy < 1.5 ? std::sqrt(std::max(0.0, kR * kR - dy * dy))
                                      : std::max(0.0, 4.8 - (dy - 1.5) * 0.9);
    if (dy >= -kR && dy < 6.0 && std::fabs(dx) < halfWidth) {
        return band(dx < -1.0 ? p.blue : p.cream, dx < 0.5 ? 0.55 : 0.3);
    }
    if (dy >= 7.0 && dy < 9.0 && std::fabs(dx) < 1.0) return band(p.basket, 0.3);
    return std::nullopt;
}

// A few birds crossing towards the sun.
void drawBirds(const Palette& p, content::IndexedImage& image) {
    constexpr int kBirds[][2] = {{128, 108}, {138, 102}, {120, 100}, {147, 109}};
    constexpr const char* kShape[] = {"X...X", ".X.X.", "..X.."};
    for (const auto& bird : kBirds) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (kShape[row][column] != 'X' || (row == 0 && bird[0] % 2 == 0)) continue;
                image.at(bird[0] + column, bird[1] + row) = band(p.mid, 0.0);
            }
        }
    }
}

content::IndexedImage paint() {
    const Palette p = makePalette();
    content::IndexedImage image =
        artgen::paintPixels(kWidthPx, kHeightPx, [&](int x, int y) -> uint8_t {
            if (auto pixel = gondolaPixel(p, x, y)) return *pixel;
            if (auto pixel = balloonPixel(p, x, y)) return *pixel;
            if (auto pixel = treePixel(p, x, y)) return *pixel;
            if (auto pixel = nearPixel(p, x, y)) return *pixel;
            if (auto pixel = fieldPixel(p, x, y)) return *pixel;
            if (auto pixel = rangePixel(p, kMid, p.mid, 14.0, x, y)) return *pixel;
            if (auto pixel = rangePixel(p, kFar, p.far, 10.0, x, y)) return *pixel;
            if (auto pixel = distantBalloonPixel(p, x, y)) return *pixel;
            if (auto pixel = sunPixel(p, x, y)) return *pixel;
            if (auto pixel = cloudPixel(p, x, y)) return *pixel;
            if (auto pixel = starPixel(p, x, y)) return *pixel;
            return skyPixel(p, x, y);
        });
    drawBirds(p, image);
    image.palette = p.entries.entries();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    return artgen::runGenerator(
        argc, argv, "artgen-selfview-picture", {"OUT.png"},
        [](const auto& paths) { content::writeIndexedPng(paths[0], paint()); });
}
