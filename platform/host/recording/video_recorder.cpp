// Video recordings through an installed ffmpeg. Frames go to it as raw pictures (RGB, or for
// .mp4 YUV 4:2:0 made here from the palette) at a constant frame rate, the machine's retrace
// rate: each frame fills the output slots its virtual time covers, so the video keeps in step
// with virtual time.
//
//   .mp4   H.264 (Main profile), 4:2:0, BT.709, 1440x1080 with square pixels, index at the
//          front: plays in browsers and on phones.
//   .mkv   lossless H.264 in RGB at the native size, stored as 4:3.
//   .webm  lossless VP9 in 4:4:4 (colours within a step of exact), 4:3 with square pixels at
//          the native width (320x240 for 320x200), so that no player has to honour an aspect.
//
// A stream has one picture size. The .mkv and .webm pictures are as small as the frames allow:
// when a frame does not fit the picture so far (graphics followed by 720x400 text), the video
// so far is closed as one segment and a new segment starts with a picture that holds every
// frame size seen. With more than one segment, complete() joins them into one stream of the
// last segment's size, stretching (or, with square pixels, padding) the earlier segments to it:
// encoding them a second time. Segments are unnamed scratch files, so nothing is left behind
// whatever happens to the program.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/files/atomic_file.h"
#include "host/files/visible_text.h"
#include "host/recording/ffmpeg_process.h"
#include "host/recording/formats.h"
#include "host/recording/picture.h"
#include "host/recording/scratch_file.h"
#include "host/recording/timing.h"
#include "host/recording/yuv_picture.h"

namespace pc::recording {

namespace {

struct Codec {
    std::string muxer;
    bool yuv420 = false;     // frames go to ffmpeg as YUV 4:2:0 (YuvPicture), otherwise as RGB
    std::string conversion;  // the filter from RGB to what the encoder takes; "" for none
    std::vector<std::string> encoder;
    std::string keepRange;  // scale options that keep the segments' YUV range when joining them
};

// Each container with the codec that plays where that container is played, as fast as the
// codec allows (measured by bench/recording).
Codec codecFor(VideoFormat format) {
    const std::vector<std::string> bt709 = {"-colorspace", "bt709",      "-color_primaries",
                                            "bt709",       "-color_trc", "bt709"};
    Codec c;
    switch (format) {
        case VideoFormat::Mp4:
            // CABAC (Main profile) makes the file a fifth smaller for a few percent of speed.
            c.muxer = "mp4";
            c.yuv420 = true;
            c.encoder = {"-c:v",    "libx264", "-preset", "ultrafast",    "-x264-params",
                         "cabac=1", "-crf",    "20",      "-color_range", "tv"};
            c.encoder.insert(c.encoder.end(), bt709.begin(), bt709.end());
            c.encoder.insert(c.encoder.end(), {"-movflags", "+faststart"});
            break;
        case VideoFormat::Mkv:
            // Lossless H.264 in RGB (quantiser 0): several times faster than FFV1 on a show's
            // frames, which change little from one to the next. Two reference frames make the
            // file a sixth smaller at about the same speed.
            c.muxer = "matroska";
            c.encoder = {"-c:v",  "libx264rgb", "-preset", "ultrafast", "-x264-params",
                         "ref=2", "-qp",        "0",       "-pix_fmt",  "rgb24"};
            break;
        case VideoFormat::WebM:
            c.muxer = "webm";
            c.conversion = "scale=out_color_matrix=bt709:out_range=pc,format=yuv444p";
            // One thread: Debian 12's libvpx (1.12) corrupts its memory encoding lossless 4:4:4
            // pictures of 720x540 and more on several threads.
            c.encoder = {"-c:v",      "libvpx-vp9", "-lossless", "1", "-deadline",    "realtime",
                         "-cpu-used", "8",          "-threads",  "1", "-color_range", "pc"};
            c.encoder.insert(c.encoder.end(), bt709.begin(), bt709.end());
            c.keepRange = ":in_range=pc:out_range=pc";
            break;
    }
    return c;
}

std::string sizeText(Size s, char between) {
    return std::to_string(s.width) + between + std::to_string(s.height);
}

// Closes a descriptor when it goes out of scope.
struct OwnedFd {
    int fd = -1;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

class VideoEncoder final : public FrameEncoder {
  public:
    VideoEncoder(const std::string& path, VideoFormat format, bool squarePixels, std::string ffmpeg)
        : file_(path),
          format_(format),
          square_(squarePixels),
          codec_(codecFor(format)),
          ffmpeg_(std::move(ffmpeg)) {}

    void encode(Frame& frame, Nanos endNs) override {
        if (!started_) {
            started_ = true;
            originNs_ = frame.timeNs;
            if (endNs > frame.timeNs) periodNs_ = endNs - frame.timeNs;
        }
        const int64_t slot = videoSlot(originNs_, frame.timeNs, periodNs_);
        if (hasPrevious_) emit(previous_, slot - slotsWritten_);
        std::swap(previous_, frame);
        hasPrevious_ = true;
    }

    void complete(Nanos endNs) override {
        if (!started_) file_.fail("nothing was recorded (the program showed no frames)");
        const int64_t endSlot = videoSlot(originNs_, endNs, periodNs_);
        emit(previous_, std::max<int64_t>(1, endSlot - slotsWritten_));
        endSegment();
        OwnedFd out{file_.takeFd()};
        if (segments_.size() == 1) {
            if (int err = segments_.front().file.copyTo(out.fd); err != 0) {
                file_.fail(std::strerror(err));
            }
        } else {
            joinSegments(out.fd);
        }
        if (::close(out.release()) != 0) file_.fail(std::strerror(errno));
        file_.commit();
    }

  private:
    struct Segment {
        Size picture;
        ScratchFile file;
        std::unique_ptr<FfmpegProcess> encoder;  // while frames still go in
    };

    [[noreturn]] void fail(const std::string& reason) const {
        file_.fail(reason + "; recording to .gif still works");
    }

    // The picture that holds frames of every size in `needed`.
    Size pictureFor(Size needed) const {
        if (format_ == VideoFormat::Mp4) return kMp4Picture;
        if (format_ == VideoFormat::WebM && !square_) return squarePixels4x3(needed);
        return needed;
    }

    bool fits(Size frame) const {
        // H.264 for the web scales any frame to its one picture.
        return format_ == VideoFormat::Mp4 || holds(segments_.back().picture, frame);
    }

    Placement placementFor(Size picture, Size frame) const {
        if (!square_) return {0, 0, picture.width, picture.height};
        if (format_ == VideoFormat::Mp4) return integerScaled(frame, picture);
        return {0, 0, frame.width, frame.height};
    }

    // The shape players show: 4:3, or with square pixels the picture's own.
    std::string aspectOf(Size picture) const {
        return square_ ? sizeText(picture, ':') : std::string("4:3");
    }

    std::string rateText() const {
        const Rational rate = frameRate(periodNs_);
        return std::to_string(rate.num) + "/" + std::to_string(rate.den);
    }

    void emit(const Frame& frame, int64_t times) {
        if (times <= 0) return;
        const Size size{frame.width, frame.height};
        if (segments_.empty() || !fits(size)) startSegment(size);
        const Segment& segment = segments_.back();
        const Placement place = placementFor(segment.picture, size);
        if (!(stretch_.frame == size) || !(stretch_.place == place)) {
            stretch_ = Stretch(size, place);
        }
        const std::vector<uint8_t>* picture = &rgb_;
        if (codec_.yuv420) {
            picture = &yuv_.paint(frame, stretch_, segment.picture);
        } else {
            paintRgb(frame, stretch_, segment.picture, rgb_);
        }
        try {
            for (int64_t i = 0; i < times; ++i) {
                segment.encoder->send(picture->data(), picture->size());
            }
        } catch (const std::runtime_error& e) {
            fail(e.what());
        }
        slotsWritten_ += times;
    }

    void startSegment(Size frame) {
        needed_ = segments_.empty() ? frame : unite(needed_, frame);
        if (!segments_.empty()) endSegment();
        const Size picture = pictureFor(needed_);
        std::vector<std::string> args = {"-hide_banner",
                                         "-nostdin",
                                         "-loglevel",
                                         "error",
                                         "-f",
                                         "rawvideo",
                                         "-pixel_format",
                                         codec_.yuv420 ? "yuv420p" : "rgb24",
                                         "-video_size",
                                         sizeText(picture, 'x'),
                                         "-framerate",
                                         rateText(),
                                         "-i",
                                         "pipe:0"};
        if (!codec_.conversion.empty()) args.insert(args.end(), {"-vf", codec_.conversion});
        args.insert(args.end(), {"-aspect", aspectOf(picture)});
        args.insert(args.end(), codec_.encoder.begin(), codec_.encoder.end());
        args.insert(args.end(), {"-f", codec_.muxer, "-y", FfmpegProcess::childPath(0)});
        std::optional<Segment> segment;
        try {
            segment.emplace(Segment{picture, ScratchFile(), nullptr});
            segment->encoder = std::make_unique<FfmpegProcess>(
                ffmpeg_, args, std::vector<int>{segment->file.fd()});
        } catch (const std::runtime_error& e) {
            fail(e.what());
        }
        segments_.push_back(std::move(*segment));
    }

    void endSegment() {
        Segment& segment = segments_.back();
        if (!segment.encoder) return;
        const std::string error = segment.encoder->finish();
        segment.encoder.reset();
        if (!error.empty()) fail(error);
    }

    // One stream of the last segment's picture from all the segments, written to `out`.
    void joinSegments(int out) {
        const Size picture = segments_.back().picture;
        std::vector<std::string> args = {"-hide_banner", "-nostdin", "-loglevel", "error"};
        std::vector<int> files;
        std::string graph;
        std::string joined;
        for (size_t i = 0; i < segments_.size(); ++i) {
            args.insert(args.end(), {"-i", FfmpegProcess::childPath(i)});
            files.push_back(segments_[i].file.fd());
            const std::string fit =
                square_ ? "pad=" + sizeText(picture, ':') + ":0:0:black"
                        : "scale=" + sizeText(picture, ':') + ":flags=neighbor" + codec_.keepRange;
            const std::string name = "[s" + std::to_string(i) + "]";
            graph += "[" + std::to_string(i) + ":v]" + fit + ",setsar=1" + name + ";";
            joined += name;
        }
        graph += joined + "concat=n=" + std::to_string(segments_.size()) + ":v=1:a=0[video]";
        files.push_back(out);
        // Written where the target stands when in place (a FIFO cannot seek back).
        const std::string target = file_.inPlace() ? "pipe:" + std::to_string(3 + segments_.size())
                                                   : FfmpegProcess::childPath(segments_.size());
        args.insert(args.end(),
                    {"-filter_complex", graph, "-map", "[video]", "-aspect", aspectOf(picture)});
        args.insert(args.end(), codec_.encoder.begin(), codec_.encoder.end());
        args.insert(args.end(), {"-f", codec_.muxer, "-y", target});
        std::string error;
        try {
            FfmpegProcess join(ffmpeg_, args, files);
            error = join.finish();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        if (!error.empty()) fail(error);
    }

    AtomicFile file_;
    VideoFormat format_;
    bool square_;
    Codec codec_;
    std::string ffmpeg_;
    bool started_ = false;
    Nanos originNs_ = 0;
    Nanos periodNs_ = kDefaultFramePeriodNs;
    int64_t slotsWritten_ = 0;
    bool hasPrevious_ = false;
    Frame previous_;  // the last frame, until its duration is known
    Size needed_;     // every frame size the current segment holds
    std::vector<Segment> segments_;
    Stretch stretch_;
    std::vector<uint8_t> rgb_;
    YuvPicture yuv_;
};

}  // namespace

std::unique_ptr<FrameEncoder> makeVideoEncoder(const std::string& path, VideoFormat format,
                                               bool squarePixels) {
    std::string ffmpeg = findOnPath("ffmpeg");
    if (ffmpeg.empty()) {
        throw std::runtime_error("cannot record to " + visibleText(path) +
                                 ": ffmpeg is not installed (not found on PATH); "
                                 "recording to .gif still works");
    }
    return std::make_unique<VideoEncoder>(path, format, squarePixels, std::move(ffmpeg));
}

}  // namespace pc::recording
