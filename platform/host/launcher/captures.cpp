#include "host/launcher/captures.h"

#include <unistd.h>

#include <algorithm>

#include "core/machine.h"
#include "host/files/atomic_file.h"
#include "host/image_io.h"
#include "video/display_adapter.h"

namespace pc {

std::vector<uint8_t> dumpState(Machine& machine, DumpKind what) {
    std::vector<uint8_t> bytes;
    DisplayAdapter& display = machine.display();
    switch (what) {
        case DumpKind::Dac: {
            const auto dac = display.dacSnapshot();
            bytes.assign(dac.begin(), dac.end());
            break;
        }
        case DumpKind::Text: {  // as the CPU reads the card's text memory now
            const uint32_t base = adapterTraits(machine.adapterKind()).mono ? 0xB0000 : 0xB8000;
            bytes.resize(4000);
            for (uint32_t i = 0; i < 4000; ++i) bytes[i] = display.peekMemory(base + i);
            break;
        }
        case DumpKind::Vram:
            bytes = display.vramDump();
            break;
        case DumpKind::Planes:
            bytes = display.planesDump();
            break;
        case DumpKind::Bda:
            bytes.resize(256);
            for (uint32_t i = 0; i < 256; ++i) bytes[i] = machine.memory().read8(0x400 + i);
            break;
    }
    return bytes;
}

namespace {

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    AtomicFile file(path);
    const int fd = file.takeFd();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            file.fail("write failed");
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) file.fail("close failed");
    file.commit();
}

}  // namespace

Captures::Captures(std::vector<ScreenshotRequest> screenshots, std::vector<DumpRequest> dumps)
    : screenshots_(std::move(screenshots)), dumps_(std::move(dumps)) {}

void Captures::schedule(Machine& machine, Nanos programStart) {
    for (const ScreenshotRequest& s : screenshots_) {
        if (s.when.atExit) continue;
        const Nanos at = programStart + s.when.time;
        pendingTimes_.push_back(at);
        outstanding_.insert(s.path);
        machine.events().schedule(at, [this, &machine, path = s.path] {
            screenshot(machine, path);
            outstanding_.erase(path);
        });
    }
    std::sort(pendingTimes_.begin(), pendingTimes_.end());
    for (const DumpRequest& d : dumps_) {
        if (d.when.atExit) continue;
        outstanding_.insert(d.path);
        machine.events().schedule(programStart + d.when.time, [this, &machine, d] {
            writeBytes(d.path, dumpState(machine, d.what));
            outstanding_.erase(d.path);
        });
    }
}

void Captures::atExit(Machine& machine) {
    for (const ScreenshotRequest& s : screenshots_) {
        if (!s.when.atExit) continue;
        // The program has ended: what is on the screen now stays there.
        Frame frame;
        machine.display().render(frame);
        frame.timeNs = machine.now();
        writeFramePng(frame, s.path);
    }
    for (const DumpRequest& d : dumps_) {
        if (d.when.atExit) writeBytes(d.path, dumpState(machine, d.what));
    }
}

bool Captures::wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) {
    // Wanted when a screenshot falls between this frame and the next.
    const auto it = std::lower_bound(pendingTimes_.begin(), pendingTimes_.end(), frameTimeNs);
    return it != pendingTimes_.end() && *it < nextFrameTimeNs;
}

void Captures::present(const Frame& frame) {
    lastFrame_ = frame;
}

void Captures::screenshot(Machine& machine, const std::string& path) {
    const Nanos now = machine.now();
    pendingTimes_.erase(pendingTimes_.begin(),
                        std::upper_bound(pendingTimes_.begin(), pendingTimes_.end(), now));
    if (lastFrame_ && lastFrame_->number == machine.framesCompleted()) {
        writeFramePng(*lastFrame_, path);
        return;
    }
    // No frame completed since the one we kept (the time lies before the first frame, or
    // a mode change moved the beam): show the adapter as it is now.
    Frame frame;
    machine.display().render(frame);
    frame.timeNs = now;
    writeFramePng(frame, path);
}

}  // namespace pc
