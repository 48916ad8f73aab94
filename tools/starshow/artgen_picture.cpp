// artgen-starshow-picture: paints starshow's built-in picture, a ringed planet rising over a
// domed colony on a moon, as a 320x200 indexed PNG.
//
//   artgen-starshow-picture OUT.png
//
// The scene is rendered in true colour with 4x4 samples a pixel, then reduced to a palette.
// Empty space stays exactly palette index 0, since starshow flies its stars through index 0
// only; entries 1-3 are kept for the three star colours, and nothing in the scene uses them.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "artgen/generator.h"
#include "artgen/noise.h"
#include "artgen/ramp_palette.h"
#include "content/indexed_image.h"

namespace {

using artgen::random01;
using artgen::smoothstep;

constexpr int kWidthPx = 320;
constexpr int kHeightPx = 200;
constexpr int kSamplesPerAxis = 4;

struct Colour {
    double r = 0, g = 0, b = 0;
    Colour operator+(const Colour& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Colour operator*(double k) const { return {r * k, g * k, b * k}; }
    Colour operator*(const Colour& o) const { return {r * o.r, g * o.g, b * o.b}; }
};

Colour mix(const Colour& a, const Colour& b, double t) {
    return a * (1.0 - t) + b * t;
}

struct Vec3 {
    double x = 0, y = 0, z = 0;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 normalised() const {
        const double length = std::sqrt(dot(*this));
        return {x / length, y / length, z / length};
    }
};

// ---- Noise in two dimensions -------------------------------------------------------------

double valueNoise2(double x, double y, uint32_t seed) {
    const double cx = std::floor(x);
    const double cy = std::floor(y);
    const auto ix = static_cast<uint32_t>(static_cast<int32_t>(cx));
    const auto iy = static_cast<uint32_t>(static_cast<int32_t>(cy));
    const double fx = x - cx;
    const double fy = y - cy;
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double a = random01(ix, iy, seed);
    const double b = random01(ix + 1, iy, seed);
    const double c = random01(ix, iy + 1, seed);
    const double d = random01(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

double fbm2(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, weight = 1, total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * valueNoise2(x, y, seed + static_cast<uint32_t>(octave) * 977u);
        total += weight;
        weight *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / total;
}

// A colour ramp through evenly spaced stops, t from 0 to 1.
template <size_t N>
Colour ramp(const std::array<Colour, N>& stops, double t) {
    t = std::clamp(t, 0.0, 1.0) * (N - 1);
    const auto i = std::min(static_cast<size_t>(t), N - 2);
    return mix(stops[i], stops[i + 1], t - static_cast<double>(i));
}

// ---- The light ---------------------------------------------------------------------------

// Screen space: x right, y down, z towards the viewer. The sun is off to the upper left.
const Vec3 kSun = Vec3{-0.72, -0.38, 0.58}.normalised();
const Colour kEarthshine{0.020, 0.026, 0.040};

// ---- The ringed planet -------------------------------------------------------------------

constexpr double kPlanetX = 238.0;
constexpr double kPlanetY = 70.0;
constexpr double kPlanetRadiusPx = 56.0;
constexpr double kRingTilt = -0.33;    // the rings' long axis, radians from the horizontal
constexpr double kRingOpening = 0.30;  // minor over major axis of the rings' ellipse
constexpr double kRingInner = 1.28;    // in planet radii
constexpr double kRingOuter = 2.20;

struct RingFrame {
    Vec3 major;   // along the rings' long axis on screen
    Vec3 across;  // in the ring plane, seen foreshortened
    Vec3 pole;    // the ring plane's normal, the planet's axis
};

RingFrame ringFrame() {
    const double c = std::cos(kRingTilt);
    const double s = std::sin(kRingTilt);
    const double tilt = std::sqrt(1 - kRingOpening * kRingOpening);
    return {{c, s, 0},
            {-s * kRingOpening, c * kRingOpening, tilt},
            {s * tilt, -c * tilt, kRingOpening}};
}
const RingFrame kFrame = ringFrame();

// Fraction of light the rings stop at a distance from the planet's centre, in radii.
double ringDensity(double r) {
    if (r < kRingInner || r > kRingOuter) return 0.0;
    const double ringlets = artgen::fractalNoise(r * 42.0, 301, 4);
    double density;
    if (r < 1.46) {
        density = 0.18 + 0.25 * smoothstep(kRingInner, 1.46, r);  // the faint inner ring
    } else if (r < 1.86) {
        density = 0.72 + 0.22 * ringlets;  // the broad bright ring
    } else if (r < 1.94) {
        density = 0.0;  // the wide gap
    } else {
        density = 0.55 + 0.18 * ringlets;  // the outer ring, with its narrow gap
        if (std::fabs(r - 2.09) < 0.012) density = 0.0;
    }
    density *= 0.85 + 0.3 * (ringlets - 0.5);
    return std::clamp(density, 0.0, 1.0);
}

Colour ringColour(double r) {
    const double tone = artgen::fractalNoise(r * 18.0, 307, 3);
    return mix(Colour{0.62, 0.54, 0.44}, Colour{0.95, 0.89, 0.76}, tone) * (r < 1.46 ? 0.7 : 1.0);
}

// True when a point (in planet radii, planet centred) lies in the planet's shadow.
bool inPlanetShadow(const Vec3& p) {
    const double along = p.dot(kSun);
    if (along >= 0) return false;
    const Vec3 closest = p - kSun * along;
    return closest.dot(closest) < 1.0;
}

// How much of the sunlight the rings let through to a point on the planet.
double ringShadow(const Vec3& p) {
    const double towards = kSun.dot(kFrame.pole);
    if (std::fabs(towards) < 1e-6) return 1.0;
    const double t = -p.dot(kFrame.pole) / towards;
    if (t <= 0) return 1.0;
    const Vec3 hit = p + kSun * t;
    const double r = std::sqrt(hit.dot(hit));
    return 1.0 - 0.85 * ringDensity(r);
}

Colour planetAlbedo(const Vec3& p) {
    const double latitude = p.dot(kFrame.pole);
    const double along = p.dot(kFrame.major);
    const double swirl = fbm2(along * 3.0, latitude * 14.0, 401, 5) - 0.5;
    const double t = 0.5 + 0.5 * latitude + 0.035 * swirl;
    static const std::array<Colour, 13> kBands = {{
        {0.40, 0.42, 0.48},
        {0.62, 0.58, 0.52},
        {0.86, 0.74, 0.55},
        {0.70, 0.46, 0.28},
        {0.93, 0.84, 0.64},
        {0.78, 0.52, 0.30},
        {0.96, 0.88, 0.70},
        {0.66, 0.38, 0.22},
        {0.90, 0.76, 0.54},
        {0.80, 0.60, 0.38},
        {0.92, 0.82, 0.62},
        {0.64, 0.56, 0.50},
        {0.42, 0.44, 0.52},
    }};
    Colour albedo = ramp(kBands, t);
    // Fine streaks along the bands.
    albedo = albedo * (0.92 + 0.16 * fbm2(along * 9.0, latitude * 60.0, 409, 3));
    // A great oval storm in the southern belt.
    const double su = (along + 0.38) / 0.16;
    const double sv = (latitude + 0.30) / 0.065;
    const double storm = su * su + sv * sv;
    if (storm < 1.0) {
        const double ring = smoothstep(0.35, 1.0, storm);
        albedo = mix(mix(Colour{0.78, 0.34, 0.20}, Colour{0.96, 0.70, 0.50}, ring), albedo,
                     smoothstep(0.75, 1.0, storm));
    }
    return albedo;
}

struct Hit {
    Colour colour;
    double coverage = 0;  // 0 empty space, 1 opaque
};

Colour ringLit(const Vec3& point, double r) {
    const double light = inPlanetShadow(point) ? 0.05 : 1.0;
    return ringColour(r) * (0.06 + 0.94 * light);
}

// The planet with its rings, at screen position (x, y).
Hit planetAndRings(double x, double y) {
    const double dx = (x - kPlanetX) / kPlanetRadiusPx;
    const double dy = (y - kPlanetY) / kPlanetRadiusPx;
    // Where the ring plane lies under this pixel.
    // Solve (dx, dy) = u * major + w * across in their screen parts.
    const double u = dx * kFrame.major.x + dy * kFrame.major.y;
    const double w = (dy * kFrame.major.x - dx * kFrame.major.y) /
                     (kFrame.across.y * kFrame.major.x - kFrame.across.x * kFrame.major.y);
    const Vec3 ringPoint = kFrame.major * u + kFrame.across * w;
    const double ringR = std::sqrt(u * u + w * w);
    const double density = ringDensity(ringR);

    const double d2 = dx * dx + dy * dy;
    Hit hit;
    if (d2 < 1.0) {
        const Vec3 surface{dx, dy, std::sqrt(1.0 - d2)};
        const double diffuse = std::max(0.0, surface.dot(kSun));
        const double lit = std::pow(diffuse, 0.85) * ringShadow(surface);
        Colour colour = planetAlbedo(surface) * (0.015 + 1.05 * lit);
        // A thin haze on the sunlit limb.
        const double limb = std::pow(1.0 - surface.z, 3.0);
        colour = colour + Colour{0.22, 0.30, 0.50} * (limb * std::max(0.0, diffuse + 0.15));
        hit = {colour, 1.0};
        if (density > 0 && ringPoint.z > surface.z) {
            hit.colour = mix(hit.colour, ringLit(ringPoint, ringR), density);
        }
        return hit;
    }
    if (density > 0) return {ringLit(ringPoint, ringR) * density, std::min(1.0, density * 4)};
    return hit;
}

// ---- The small moon ----------------------------------------------------------------------

constexpr double kMoonX = 58.0;
constexpr double kMoonY = 44.0;
constexpr double kMoonRadiusPx = 15.0;

struct Crater {
    double x, y, radius;
};

// A bowl with a raised rim, as a height above the surface; r is the distance from the centre
// in crater radii.
double craterHeight(double r) {
    if (r > 1.6) return 0.0;
    const double bowl = r < 1.0 ? -(1.0 - r * r) : 0.0;
    const double rim = 0.35 * std::exp(-std::pow((r - 1.0) / 0.22, 2.0));
    return bowl + rim;
}

constexpr Crater kMoonCraters[] = {
    {-0.35, -0.30, 0.22}, {0.30, 0.15, 0.30},  {-0.10, 0.45, 0.16}, {0.45, -0.45, 0.14},
    {-0.55, 0.20, 0.12},  {0.05, -0.05, 0.10}, {0.62, 0.42, 0.12},
};

Hit moon(double x, double y) {
    const double dx = (x - kMoonX) / kMoonRadiusPx;
    const double dy = (y - kMoonY) / kMoonRadiusPx;
    const double d2 = dx * dx + dy * dy;
    if (d2 >= 1.0) return {};
    const auto heightAt = [](double px, double py) {
        double h = 0.05 * fbm2(px * 6.0, py * 6.0, 503, 4);
        for (const Crater& c : kMoonCraters) {
            h += 0.12 * c.radius * craterHeight(std::hypot(px - c.x, py - c.y) / c.radius) / 0.2;
        }
        return h;
    };
    constexpr double kStep = 0.01;
    const double gx = (heightAt(dx + kStep, dy) - heightAt(dx - kStep, dy)) / (2 * kStep);
    const double gy = (heightAt(dx, dy + kStep) - heightAt(dx, dy - kStep)) / (2 * kStep);
    const Vec3 sphere{dx, dy, std::sqrt(1.0 - d2)};
    const Vec3 normal = (sphere - Vec3{gx, gy, 0} * 0.6).normalised();
    const double diffuse = std::max(0.0, normal.dot(kSun));
    const double maria = fbm2(dx * 2.5 + 7, dy * 2.5, 509, 4);
    const Colour albedo =
        mix(Colour{0.78, 0.78, 0.80}, Colour{0.46, 0.47, 0.52}, smoothstep(0.45, 0.7, maria));
    return {albedo * (0.02 + 1.1 * diffuse) + kEarthshine, 1.0};
}

// ---- The ground: a cratered plain seen at a low angle ------------------------------------

constexpr double kHorizonY = 150.0;
constexpr double kFocalPx = 120.0;
constexpr double kEyeHeight = 0.55;
// A low sun from the left and a little behind: long crater shadows.
const Vec3 kGroundSun = Vec3{-0.86, 0.30, 0.42}.normalised();  // x right, y up, z away

struct GroundCrater {
    double x, z, radius, depth;
};
constexpr GroundCrater kGroundCraters[] = {
    {-3.2, 3.0, 0.55, 0.30},   {0.9, 3.6, 0.70, 0.30},  {-0.2, 1.45, 0.26, 0.25},
    {2.6, 5.0, 0.90, 0.28},    {-3.4, 6.5, 1.20, 0.26}, {1.7, 1.9, 0.30, 0.25},
    {-1.0, 4.6, 0.40, 0.30},   {0.2, 8.0, 1.4, 0.22},   {4.8, 9.0, 1.6, 0.20},
    {-0.75, 1.18, 0.12, 0.25},
};

double groundHeight(double x, double z) {
    double h = 0.10 * (fbm2(x * 0.9, z * 0.9, 601, 5) - 0.5);
    h += 0.012 * (fbm2(x * 7.0, z * 7.0, 607, 3) - 0.5);
    for (const GroundCrater& c : kGroundCraters) {
        h += c.depth * c.radius * craterHeight(std::hypot(x - c.x, z - c.z) / c.radius);
    }
    return h;
}

// Far hills along the horizon: how far above the horizon line they reach at column x.
double hillsAbove(double x) {
    // A range rising towards the left, lower hills behind the colony on the right.
    const double range = 0.35 + 0.65 * smoothstep(170.0, 20.0, x);
    return 2.0 + 20.0 * range * artgen::ridgedNoise(x / 48.0, 611, 6) *
                     (0.5 + 0.5 * artgen::fractalNoise(x / 90.0, 613, 2));
}

bool inShadow(double x, double z, double h) {
    constexpr double kMarchStep = 0.04;
    for (int i = 1; i <= 45; ++i) {
        const double t = i * kMarchStep;
        const double px = x + kGroundSun.x * t / kGroundSun.y * 0.5;
        const double pz = z + kGroundSun.z * t / kGroundSun.y * 0.5;
        if (groundHeight(px, pz) > h + t * 0.5) return true;
    }
    return false;
}

Hit ground(double x, double y) {
    const double hills = hillsAbove(x);
    if (y < kHorizonY - hills) return {};
    if (y < kHorizonY + 0.5) {
        // The far hills: rock faces that turn towards the sun on the left catch its light.
        const auto face = [](double fx, double fy) {
            return artgen::fractalNoise(fx / 9.0 + 0.35 * fy, 619, 4) +
                   0.5 * fbm2(fx / 4.0, fy / 4.0, 621, 3);
        };
        const double turn = face(x - 0.7, y) - face(x + 0.7, y);
        const double ridgeSlope = hillsAbove(x + 1.0) - hillsAbove(x - 1.0);
        const double nearTop = smoothstep(2.5, 0.0, y - (kHorizonY - hills));
        const double light = std::clamp(0.28 + 2.2 * turn + nearTop * 0.25 * ridgeSlope, 0.04, 1.0);
        const double depth = (kHorizonY - y) / std::max(hills, 1.0);
        return {Colour{0.52, 0.51, 0.53} * (light * (0.7 + 0.3 * depth)) + kEarthshine, 1.0};
    }
    const double z = kEyeHeight * kFocalPx / (y - kHorizonY);
    const double wx = (x - kWidthPx / 2.0) * z / kFocalPx;
    const double h = groundHeight(wx, z);
    constexpr double kStep = 0.01;
    const double gx = (groundHeight(wx + kStep, z) - groundHeight(wx - kStep, z)) / (2 * kStep);
    const double gz = (groundHeight(wx, z + kStep) - groundHeight(wx, z - kStep)) / (2 * kStep);
    const Vec3 normal = Vec3{-gx, 1.0, -gz}.normalised();
    double light = std::max(0.0, normal.dot(kGroundSun));
    if (light > 0 && inShadow(wx, z, h)) light *= 0.08;
    const double tone = fbm2(wx * 2.2, z * 2.2, 617, 4);
    const double maria = smoothstep(0.42, 0.62, fbm2(wx * 0.35 + 3.0, z * 0.35, 623, 3));
    const Colour albedo = mix(mix(Colour{0.34, 0.33, 0.35}, Colour{0.58, 0.55, 0.52}, tone),
                              Colour{0.22, 0.22, 0.25}, 0.7 * maria);
    // The distance fades the texture a little into the hills' grey.
    const double far = smoothstep(3.0, 14.0, z);
    Colour colour = albedo * (0.03 + 1.25 * light);
    colour = mix(colour, Colour{0.24, 0.24, 0.27}, far * 0.5);
    return {colour + kEarthshine, 1.0};
}

// ---- The colony --------------------------------------------------------------------------

struct Dome {
    double x, baseY, rx, ry;
};
constexpr Dome kBigDome{204.0, 170.0, 34.0, 25.0};
constexpr Dome kSmallDome{262.0, 164.0, 19.0, 13.0};

const Colour kWindowLight{1.0, 0.80, 0.42};
const Colour kMetal{0.56, 0.58, 0.62};

// Buildings inside the big dome, as rectangles (left, top, right, bottom) on screen.
constexpr double kBuildings[][4] = {
    {182, 158, 196, 170}, {194, 150, 204, 170}, {204, 154, 216, 170},
    {214, 160, 226, 170}, {199, 140, 202, 150},
};

std::optional<Colour> buildingInside(double x, double y) {
    for (const auto& b : kBuildings) {
        if (x < b[0] || x >= b[2] || y < b[1] || y >= b[3]) continue;
        const int column = static_cast<int>((x - b[0]) / 2.0);
        const int row = static_cast<int>((y - b[1]) / 2.5);
        const bool windowCell = std::fmod(x - b[0], 2.0) >= 1.0 && std::fmod(y - b[1], 2.5) >= 1.2;
        const bool lit = random01(static_cast<uint32_t>(column + 31 * static_cast<int>(b[0])),
                                  static_cast<uint32_t>(row), 701) < 0.55;
        const double side = (x - b[0]) / (b[2] - b[0]);
        Colour wall = kMetal * (0.22 + 0.28 * (1.0 - side));
        if (windowCell && lit) wall = kWindowLight * 0.9;
        return wall;
    }
    return std::nullopt;
}

std::optional<Hit> dome(const Dome& d, double x, double y, bool withBuildings) {
    const double u = (x - d.x) / d.rx;
    const double v = (d.baseY - y) / d.ry;
    if (v < 0 || u * u + v * v >= 1.0) return std::nullopt;
    const Vec3 normal{u, -v, std::sqrt(std::max(0.0, 1.0 - u * u - v * v))};
    const double fresnel = std::pow(1.0 - normal.z, 2.5);
    const double highlight = std::pow(std::max(0.0, normal.dot(kSun)), 24.0);
    Colour inside = Colour{0.05, 0.09, 0.13} +
                    Colour{0.30, 0.22, 0.10} * std::max(0.0, v < 0.5 ? 0.5 - v : 0.0);
    if (withBuildings) {
        if (const auto building = buildingInside(x, y)) inside = *building;
    }
    // Struts of the geodesic frame.
    const double meridian = std::fabs(std::fmod(std::atan2(u, v) * 5.0 + 20.0, 1.0) - 0.5);
    const double parallel = std::fabs(std::fmod(v * 4.0 + 20.0, 1.0) - 0.5);
    Colour glass = mix(inside, Colour{0.45, 0.75, 0.85}, 0.25 + 0.55 * fresnel);
    if (meridian > 0.46 || parallel > 0.45) glass = mix(glass, kMetal * 0.8, 0.6);
    glass = glass + Colour{1.0, 1.0, 0.95} * highlight;
    return Hit{glass, 1.0};
}

// A rounded shape of the given width standing on the ground, lit from the left.
Colour cylinderShade(double across, const Colour& albedo) {
    const double nx = std::clamp(across * 2.0 - 1.0, -1.0, 1.0);
    const double light = std::max(0.0, -nx * 0.75 + 0.35);
    return albedo * (0.06 + light) +
           Colour{1, 1, 1} * std::pow(std::max(0.0, -nx * 0.9), 18.0) * 0.4;
}

// The rocket on its pad, nose up.
constexpr double kRocketX = 86.0;  // centre line
constexpr double kRocketBaseY = 176.0;
constexpr double kRocketHeightPx = 46.0;
constexpr double kRocketHalfWidthPx = 5.0;

std::optional<Hit> rocket(double x, double y) {
    const double up = kRocketBaseY - y;
    if (up < 0 || up > kRocketHeightPx) return std::nullopt;
    // Body, then an ogive nose over the top 14 pixels.
    double halfWidth = kRocketHalfWidthPx;
    const double noseStart = kRocketHeightPx - 14.0;
    if (up > noseStart) {
        const double t = (up - noseStart) / 14.0;
        halfWidth = kRocketHalfWidthPx * std::sqrt(std::max(0.0, 1.0 - t * t));
    }
    const double offset = x - kRocketX;
    // Fins at the foot.
    if (up < 9.0) {
        const double fin = kRocketHalfWidthPx + 4.5 * (1.0 - up / 9.0);
        if (std::fabs(offset) < fin && std::fabs(offset) >= kRocketHalfWidthPx) {
            return Hit{cylinderShade((offset + fin) / (2 * fin), Colour{0.78, 0.16, 0.12}), 1.0};
        }
    }
    if (std::fabs(offset) >= halfWidth) return std::nullopt;
    const double across = (offset + kRocketHalfWidthPx) / (2 * kRocketHalfWidthPx);
    Colour albedo{0.92, 0.92, 0.94};
    if ((up > 20.0 && up < 23.0) || up > kRocketHeightPx - 4.0) albedo = {0.80, 0.15, 0.12};
    Colour colour = cylinderShade(across, albedo);
    // A row of portholes.
    if (up > 26.0 && up < 28.5 && std::fabs(offset + 0.5) < 1.3) colour = kWindowLight * 0.8;
    return Hit{colour, 1.0};
}

// The launch tower beside the rocket: a lattice of girders.
std::optional<Hit> gantry(double x, double y) {
    constexpr double kLeft = 96.5, kRight = 102.5, kTop = 128.0, kBase = 178.0;
    if (x < kLeft || x >= kRight || y < kTop || y >= kBase) return std::nullopt;
    const double cx = x - kLeft;
    const double cy = y - kTop;
    const bool leg = cx < 1.0 || cx >= 5.0;
    const double cell = std::fmod(cy, 6.0);
    const bool brace = cell < 1.0 || std::fabs(cell - cx * 1.2) < 0.6;
    if (!leg && !brace) return std::nullopt;
    return Hit{kMetal * (leg ? 0.75 : 0.5), 1.0};
}

std::optional<Hit> gantryArm(double x, double y) {
    if (y >= 142.0 && y < 143.5 && x >= kRocketX + kRocketHalfWidthPx && x < 97.0) {
        return Hit{kMetal * 0.6, 1.0};
    }
    return std::nullopt;
}

// The pad under the rocket, and the radio mast with its beacon.
std::optional<Hit> pad(double x, double y) {
    if (y >= 176.0 && y < 179.0 && x >= 70.0 && x < 106.0) {
        const double top = y < 177.0 ? 1.0 : 0.55;
        return Hit{Colour{0.50, 0.50, 0.52} * top, 1.0};
    }
    return std::nullopt;
}

constexpr double kMastX = 158.0;
constexpr double kMastTopY = 112.0;
constexpr double kMastBaseY = 168.0;

std::optional<Hit> mast(double x, double y) {
    if (y >= kMastTopY && y < kMastBaseY && std::fabs(x - kMastX) < 0.8) {
        return Hit{kMetal * 0.7, 1.0};
    }
    // Guy wires would be invisible at this size; a dish halfway up.
    const double dx = x - (kMastX + 3.5);
    const double dy = y - 130.0;
    if (dx > -1.0 && dx < 1.2 && std::fabs(dy) < 3.5 - dx) return Hit{kMetal * 0.9, 1.0};
    return std::nullopt;
}

// Lights that glow: beacons and lamps, as a centre and a colour.
struct Lamp {
    double x, y;
    Colour colour;
    double radiusPx;
};
const Lamp kLamps[] = {
    {kMastX, kMastTopY - 0.5, {1.0, 0.15, 0.10}, 2.2},
    {99.5, 127.5, {1.0, 0.15, 0.10}, 1.8},
    {kBigDome.x, kBigDome.baseY - kBigDome.ry - 0.5, {1.0, 0.85, 0.4}, 1.6},
    {kSmallDome.x, kSmallDome.baseY - kSmallDome.ry - 0.5, {0.4, 1.0, 0.6}, 1.4},
    {170.0, 171.0, {1.0, 0.8, 0.45}, 1.5},
    {238.0, 170.0, {1.0, 0.8, 0.45}, 1.5},
    {286.0, 166.0, {1.0, 0.8, 0.45}, 1.3},
    {72.0, 177.0, {1.0, 0.8, 0.45}, 1.2},
    {104.0, 177.0, {1.0, 0.8, 0.45}, 1.2},
};

// The corridor between the two domes.
std::optional<Hit> corridor(double x, double y) {
    if (x < 236.0 || x >= 246.0 || y < 163.0 || y >= 168.5) return std::nullopt;
    const double across = (y - 163.0) / 5.5;
    Colour colour = kMetal * (0.7 - 0.5 * across);
    if (std::fmod(x, 3.0) < 1.0 && across > 0.3 && across < 0.7) colour = kWindowLight * 0.85;
    return Hit{colour, 1.0};
}

// Everything in front of the sky, nearest first.
Hit scene(double x, double y) {
    for (const auto& part :
         {rocket(x, y), gantryArm(x, y), gantry(x, y), pad(x, y), dome(kBigDome, x, y, true),
          dome(kSmallDome, x, y, false), corridor(x, y), mast(x, y)}) {
        if (part) return *part;
    }
    if (const Hit g = ground(x, y); g.coverage > 0) return g;
    if (const Hit m = moon(x, y); m.coverage > 0) return m;
    return planetAndRings(x, y);
}

// Light spilled by the colony's lamps onto whatever lies around them.
Colour lampGlow(double x, double y) {
    Colour glow;
    for (const Lamp& lamp : kLamps) {
        const double d = std::hypot(x - lamp.x, y - lamp.y) / lamp.radiusPx;
        glow = glow + lamp.colour * (1.2 * std::exp(-d * d)) +
               lamp.colour * (0.06 * std::exp(-d * 0.35));
    }
    return glow;
}

bool lampCovers(double x, double y) {
    for (const Lamp& lamp : kLamps) {
        if (std::hypot(x - lamp.x, y - lamp.y) < lamp.radiusPx * 1.6) return true;
    }
    return false;
}

// ---- Rendering and the palette -----------------------------------------------------------

struct Rendered {
    std::vector<Colour> colours;
    std::vector<bool> covered;
};

Rendered render() {
    Rendered out;
    out.colours.resize(kWidthPx * kHeightPx);
    out.covered.assign(kWidthPx * kHeightPx, false);
    for (int py = 0; py < kHeightPx; ++py) {
        for (int px = 0; px < kWidthPx; ++px) {
            Colour sum;
            double coverage = 0;
            for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                    const double x = px + (sx + 0.5) / kSamplesPerAxis;
                    const double y = py + (sy + 0.5) / kSamplesPerAxis;
                    const Hit hit = scene(x, y);
                    sum = sum + hit.colour * hit.coverage;
                    coverage += hit.coverage;
                }
            }
            constexpr double kSamples = kSamplesPerAxis * kSamplesPerAxis;
            const size_t i = static_cast<size_t>(py) * kWidthPx + px;
            const double cx = px + 0.5;
            const double cy = py + 0.5;
            const bool lamp = lampCovers(cx, cy);
            // A pixel that is barely touched stays open space, so stars still fly there.
            out.covered[i] = coverage / kSamples > 0.12 || lamp;
            out.colours[i] = sum * (1.0 / kSamples);
            if (out.covered[i]) out.colours[i] = out.colours[i] + lampGlow(cx, cy);
        }
    }
    return out;
}

// Fixed stars of the picture itself, in the open sky: small, dim and tinted, so the flying
// stars in front of them stay the brightest things in the sky.
void addFixedStars(Rendered& image) {
    for (int y = 0; y < kHeightPx; ++y) {
        for (int x = 0; x < kWidthPx; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidthPx + x;
            if (image.covered[i]) continue;
            const auto star = artgen::starAt(x, y, 801, 0.003);
            if (!star) continue;
            const double brightness = 0.25 + 0.5 * *star;
            const double hue = random01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 803);
            const Colour tint = hue < 0.4    ? Colour{0.75, 0.85, 1.0}
                                : hue < 0.75 ? Colour{1.0, 0.95, 0.85}
                                             : Colour{1.0, 0.80, 0.65};
            image.colours[i] = tint * brightness;
            image.covered[i] = true;
        }
    }
}

using Rgb6 = std::array<int, 3>;

Rgb6 toDac(const Colour& c) {
    const auto channel = [](double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 63.0));
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

// Median cut over the covered pixels' colours (in the DAC's 6 bits), refined by a few rounds
// of k-means.
std::vector<Rgb6> choosePalette(const Rendered& image, size_t count) {
    std::vector<Rgb6> colours;
    for (size_t i = 0; i < image.colours.size(); ++i) {
        if (image.covered[i]) colours.push_back(toDac(image.colours[i]));
    }
    struct Box {
        size_t begin, end;
    };
    std::vector<Box> boxes = {{0, colours.size()}};
    const auto range = [&colours](const Box& box, int channel) {
        int lo = 63, hi = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            lo = std::min(lo, colours[i][channel]);
            hi = std::max(hi, colours[i][channel]);
        }
        return hi - lo;
    };
    while (boxes.size() < count) {
        size_t best = boxes.size();
        double bestScore = 0;
        int bestChannel = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2) continue;
            for (int channel = 0; channel < 3; ++channel) {
                const double score = range(boxes[b], channel) *
                                     std::sqrt(static_cast<double>(boxes[b].end - boxes[b].begin));
                if (score > bestScore) {
                    bestScore = score;
                    best = b;
                    bestChannel = channel;
                }
            }
        }
        if (best == boxes.size()) break;
        Box box = boxes[best];
        std::sort(colours.begin() + static_cast<long>(box.begin),
                  colours.begin() + static_cast<long>(box.end),
                  [bestChannel](const Rgb6& a, const Rgb6& b) {
                      return a[bestChannel] < b[bestChannel];
                  });
        const size_t middle = (box.begin + box.end) / 2;
        boxes[best] = {box.begin, middle};
        boxes.push_back({middle, box.end});
    }
    std::vector<std::array<double, 3>> centres;
    for (const Box& box : boxes) {
        std::array<double, 3> sum{};
        for (size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c) sum[c] += colours[i][c];
        }
        const double n = static_cast<double>(box.end - box.begin);
        centres.push_back({sum[0] / n, sum[1] / n, sum[2] / n});
    }
    for (int round = 0; round < 6; ++round) {
        std::vector<std::array<double, 4>> sums(centres.size());
        for (const Rgb6& colour : colours) {
            size_t nearest = 0;
            double nearestDistance = 1e9;
            for (size_t k = 0; k < centres.size(); ++k) {
                double d = 0;
                for (int c = 0; c < 3; ++c)
                    d += (colour[c] - centres[k][c]) * (colour[c] - centres[k][c]);
                if (d < nearestDistance) {
                    nearestDistance = d;
                    nearest = k;
                }
            }
            for (int c = 0; c < 3; ++c) sums[nearest][c] += colour[c];
            sums[nearest][3] += 1;
        }
        for (size_t k = 0; k < centres.size(); ++k) {
            if (sums[k][3] == 0) continue;
            for (int c = 0; c < 3; ++c) centres[k][c] = sums[k][c] / sums[k][3];
        }
    }
    std::vector<Rgb6> palette;
    for (const auto& centre : centres) {
        palette.push_back({static_cast<int>(std::lround(centre[0])),
                           static_cast<int>(std::lround(centre[1])),
                           static_cast<int>(std::lround(centre[2]))});
    }
    return palette;
}

uint8_t to8Bit(int v6) {
    return static_cast<uint8_t>((v6 << 2) | (v6 >> 4));
}

content::IndexedImage quantise(const Rendered& image) {
    constexpr size_t kFirstFree = 4;  // 0 background, 1-3 the star colours
    const std::vector<Rgb6> chosen = choosePalette(image, 256 - kFirstFree);
    content::IndexedImage out = artgen::blankImage(kWidthPx, kHeightPx);
    out.palette = {{0, 0, 0},
                   {to8Bit(63), to8Bit(63), to8Bit(63)},
                   {to8Bit(48), to8Bit(48), to8Bit(48)},
                   {to8Bit(30), to8Bit(30), to8Bit(30)}};
    for (const Rgb6& c : chosen) out.palette.push_back({to8Bit(c[0]), to8Bit(c[1]), to8Bit(c[2])});
    constexpr double kDitherSteps = 1.6;  // in 6-bit units
    for (int y = 0; y < kHeightPx; ++y) {
        for (int x = 0; x < kWidthPx; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidthPx + x;
            if (!image.covered[i]) continue;
            const Colour& c = image.colours[i];
            // A 4x4 ordered dither, centred on 0.
            const double offset = (artgen::coarseDitherThreshold(x, y) - 0.5) * kDitherSteps;
            const std::array<double, 3> want = {std::clamp(c.r, 0.0, 1.0) * 63 + offset,
                                                std::clamp(c.g, 0.0, 1.0) * 63 + offset,
                                                std::clamp(c.b, 0.0, 1.0) * 63 + offset};
            size_t nearest = 0;
            double nearestDistance = 1e9;
            for (size_t k = 0; k < chosen.size(); ++k) {
                const double dr = want[0] - chosen[k][0];
                const double dg = want[1] - chosen[k][1];
                const double db = want[2] - chosen[k][2];
                const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (d < nearestDistance) {
                    nearestDistance = d;
                    nearest = k;
                }
            }
            out.pixels[i] = static_cast<uint8_t>(kFirstFree + nearest);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return artgen::runGenerator(argc, argv, "artgen-starshow-picture", {"OUT.png"},
                                [](const auto& paths) {
                                    Rendered image = render();
                                    addFixedStars(image);
                                    content::writeIndexedPng(paths[0], quantise(image));
                                });
}
