#include "recording_support.h"

#include <gif_lib.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "host/recording/formats.h"
#include "host/recording/picture.h"

namespace pc::recording_test {

namespace {

constexpr int kBandTop = 100;
constexpr int kBandHeight = 20;
constexpr int kBarWidth = 10;

std::array<Rgb, 256> testPalette(int seed) {
    std::array<Rgb, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i] = {static_cast<uint8_t>(i * 7 + seed), static_cast<uint8_t>(255 - i),
                      static_cast<uint8_t>(i * 13 + seed * 31)};
    }
    return palette;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

}  // namespace

Frame patternFrame(int width, int height, int seed, int64_t timeNs) {
    Frame f;
    f.width = width;
    f.height = height;
    f.timeNs = timeNs;
    f.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            f.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>((x / 7 + y / 5 * 3 + seed) % 256);
        }
    }
    f.palette = testPalette(seed);
    return f;
}

Frame bandFrame(int step, int64_t timeNs) {
    Frame f = patternFrame(320, 200, 0, timeNs);
    const int bar = (step * 3) % (320 - kBarWidth);
    for (int y = kBandTop; y < kBandTop + kBandHeight; ++y) {
        uint8_t* row = f.pixels.data() + static_cast<size_t>(y) * 320;
        std::fill(row, row + 320, uint8_t{1});
        std::fill(row + bar, row + bar + kBarWidth, uint8_t{2});
    }
    return f;
}

void addBand(Timeline& line, int count, int64_t periodNs, int64_t startNs, int firstStep) {
    for (int i = 0; i < count; ++i) {
        line.frames.push_back(bandFrame(firstStep + i, startNs + i * periodNs));
    }
}

void record(const Timeline& line, const std::string& path, const RecordingOptions& options) {
    auto recorder = Recorder::create(path, options);
    for (size_t i = 0; i < line.frames.size(); ++i) {
        const int64_t next = i + 1 < line.frames.size() ? line.frames[i + 1].timeNs : line.endNs;
        recorder->wantsFrame(line.frames[i].timeNs, next);
        recorder->present(line.frames[i]);
    }
    recorder->finish();
}

const Frame& onScreenAt(const Timeline& line, int64_t timeNs) {
    const Frame* shown = &line.frames.front();
    for (const Frame& f : line.frames) {
        if (f.timeNs <= timeNs) shown = &f;
    }
    return *shown;
}

std::vector<Rgb> stretched(const Frame& frame, int width, int height) {
    std::vector<Rgb> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out[static_cast<size_t>(y) * width + x] =
                frame.at(recording::nearestSource(x, frame.width, width),
                         recording::nearestSource(y, frame.height, height));
        }
    }
    return out;
}

GifFile readGif(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) throw std::runtime_error(GifErrorString(error));
    if (DGifSlurp(gif) != GIF_OK) {
        std::string what = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        throw std::runtime_error(what);
    }
    GifFile file;
    file.width = gif->SWidth;
    file.height = gif->SHeight;
    std::vector<Rgb> screen(static_cast<size_t>(file.width) * file.height);
    std::vector<bool> drawn(screen.size(), false);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* colors = d.ColorMap ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == gcb.TransparentColor) continue;
                const int sx = d.Left + x, sy = d.Top + y;
                if (sx >= file.width || sy >= file.height || !colors ||
                    index >= colors->ColorCount) {
                    continue;
                }
                const GifColorType& c = colors->Colors[index];
                screen[static_cast<size_t>(sy) * file.width + sx] = {c.Red, c.Green, c.Blue};
                drawn[static_cast<size_t>(sy) * file.width + sx] = true;
            }
        }
        file.images.push_back({d.Left, d.Top, d.Width, d.Height, gcb.DelayTime,
                               gcb.TransparentColor != NO_TRANSPARENT_COLOR, screen, drawn});
    }
    DGifCloseFile(gif, &error);
    return file;
}

bool haveFfmpeg() {
    return !recording::findOnPath("ffmpeg").empty() && !recording::findOnPath("ffprobe").empty();
}

std::map<std::string, std::string> probe(const std::string& path) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries "
        "stream=codec_name,profile,pix_fmt,width,height,sample_aspect_ratio,"
        "display_aspect_ratio,color_range,color_space:format=format_name,duration "
        "-of default=noprint_wrappers=1 " +
        quoted(path);
    FILE* in = ::popen(command.c_str(), "r");
    std::map<std::string, std::string> values;
    if (!in) return values;
    char line[512];
    while (std::fgets(line, sizeof line, in)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t eq = text.find('=');
        if (eq != std::string::npos) values[text.substr(0, eq)] = text.substr(eq + 1);
    }
    ::pclose(in);
    return values;
}

std::vector<std::vector<Rgb>> decodeVideo(const std::string& path, int width, int height) {
    const std::string command =
        "ffmpeg -v error -i " + quoted(path) + " -f rawvideo -pix_fmt rgb24 -";
    FILE* in = ::popen(command.c_str(), "r");
    std::vector<std::vector<Rgb>> frames;
    if (!in) return frames;
    std::vector<Rgb> frame(static_cast<size_t>(width) * height);
    while (std::fread(frame.data(), sizeof(Rgb), frame.size(), in) == frame.size()) {
        frames.push_back(frame);
    }
    ::pclose(in);
    return frames;
}

}  // namespace pc::recording_test
