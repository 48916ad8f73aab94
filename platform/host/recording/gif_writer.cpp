#include "host/recording/gif_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc::recording {

namespace {

constexpr size_t kFlushBytes = 1 << 20;
// The logical screen's width and height follow the 6-byte signature, little-endian.
constexpr off_t kScreenSizeOffset = 6;

}  // namespace

GifWriter::GifWriter(AtomicFile& file, Size screen, bool screenFinal) : file_(file) {
    fd_ = file_.takeFd();
    patchScreen_ = !screenFinal;
    holdAll_ = patchScreen_ && file_.inPlace();
    buffer_.reserve(kFlushBytes);
    int error = 0;
    gif_ = EGifOpen(this, &GifWriter::output, &error);
    if (!gif_) {
        ::close(fd_);
        fd_ = -1;
        file_.fail(GifErrorString(error));
    }
    try {
        EGifSetGifVersion(gif_, true);
        check(EGifPutScreenDesc(gif_, screen.width, screen.height, 8, 0, nullptr));
        // Loop forever, as animated GIFs are expected to.
        static const GifByteType kNetscape[] = "NETSCAPE2.0";
        static const GifByteType kLoop[] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, 11, kNetscape));
        check(EGifPutExtensionBlock(gif_, 3, kLoop));
        check(EGifPutExtensionTrailer(gif_));
    } catch (...) {
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
        gif_ = nullptr;
        ::close(fd_);
        fd_ = -1;
        throw;
    }
}

GifWriter::~GifWriter() {
    if (gif_) {
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
    }
    if (fd_ >= 0) ::close(fd_);
}

int GifWriter::output(GifFileType* gif, const GifByteType* data, int length) {
    auto* self = static_cast<GifWriter*>(gif->UserData);
    if (self->writeErrno_ != 0) return 0;
    self->buffer_.insert(self->buffer_.end(), data, data + length);
    if (!self->holdAll_ && self->buffer_.size() >= kFlushBytes) self->flush();
    return self->writeErrno_ == 0 ? length : 0;
}

void GifWriter::flush() {
    size_t done = 0;
    while (done < buffer_.size() && writeErrno_ == 0) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeErrno_ = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
}

void GifWriter::check(int rc) {
    if (rc == GIF_OK) return;
    if (writeErrno_ != 0) file_.fail(std::strerror(writeErrno_));
    file_.fail(GifErrorString(gif_ ? gif_->Error : E_GIF_ERR_WRITE_FAILED));
}

void GifWriter::writeImage(const Placement& rect, std::span<const GifColorType> colors,
                           int transparent, int delayCs, const uint8_t* pixels) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delayCs;
    gcb.TransparentColor = transparent == kNoTransparency ? NO_TRANSPARENT_COLOR : transparent;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&gcb, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    if (!map) file_.fail("out of memory for a colour table");
    // The code size giflib writes after the image descriptor.
    const int minCodeSize = std::max(2, map->BitsPerPixel);
    int rc = EGifPutImageDesc(gif_, rect.x, rect.y, rect.width, rect.height, false, map);
    GifFreeMapObject(map);
    check(rc);
    data_.clear();
    lzw_.compress(pixels, static_cast<size_t>(rect.width) * rect.height, minCodeSize, data_);
    for (size_t at = 0; at < data_.size(); at += data_[at] + 1u) {
        check(EGifPutCodeNext(gif_, data_.data() + at));
    }
    check(EGifPutCodeNext(gif_, nullptr));
}

void GifWriter::close(Size screen) {
    int error = 0;
    int rc = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (rc != GIF_OK && writeErrno_ == 0) file_.fail(GifErrorString(error));
    const uint8_t size[4] = {
        static_cast<uint8_t>(screen.width), static_cast<uint8_t>(screen.width >> 8),
        static_cast<uint8_t>(screen.height), static_cast<uint8_t>(screen.height >> 8)};
    if (patchScreen_ && holdAll_ && buffer_.size() >= kScreenSizeOffset + 4) {
        std::memcpy(buffer_.data() + kScreenSizeOffset, size, 4);
    }
    flush();
    if (patchScreen_ && !holdAll_ && writeErrno_ == 0 &&
        ::pwrite(fd_, size, 4, kScreenSizeOffset) != 4) {
        writeErrno_ = errno != 0 ? errno : EIO;
    }
    int closeRc = ::close(fd_);
    fd_ = -1;
    if (closeRc != 0 && writeErrno_ == 0) writeErrno_ = errno;
    if (writeErrno_ != 0) file_.fail(std::strerror(writeErrno_));
}

}  // namespace pc::recording
