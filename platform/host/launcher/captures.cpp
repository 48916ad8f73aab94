#include "host/launcher/captures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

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

std::string formatSeconds(Nanos ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ns / kNsPerSecond),
                  static_cast<long long>(ns % kNsPerSecond / kNsPerMs));
    return text;
}

namespace {

// One output file of the run, as the command line named it.
struct Output {
    std::string option;  // with its moment: "--screenshot 2.500", "--dump exit"
    std::string path;
};

// Whether two names lead to the same file: the same name once made absolute and normal, the
// same name once links are followed, or (for files that exist) the same regular file.
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path normalA = fs::absolute(a, error).lexically_normal();
    const fs::path normalB = fs::absolute(b, error).lexically_normal();
    if (normalA == normalB) return true;
    const fs::path canonicalA = fs::weakly_canonical(normalA, error);
    const bool resolvedA = !error;
    const fs::path canonicalB = fs::weakly_canonical(normalB, error);
    if (resolvedA && !error && canonicalA == canonicalB) return true;
    struct stat stA {};
    struct stat stB {};
    return ::stat(a.c_str(), &stA) == 0 && ::stat(b.c_str(), &stB) == 0 && S_ISREG(stA.st_mode) &&
           stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

std::string momentText(const RunMoment& when) {
    return when.atExit ? std::string("exit") : formatSeconds(when.time);
}

}  // namespace

void checkCapturePlan(const HostOptions& options) {
    std::vector<Output> outputs;
    const auto timed = [&](const std::string& option, const RunMoment& when,
                           const std::string& path) {
        if (options.stopAfter && !when.atExit && when.time > *options.stopAfter) {
            throw UsageError(option + " " + path + ": its time " + formatSeconds(when.time) +
                             " s is after --stop-after " + formatSeconds(*options.stopAfter) +
                             " s, so the run never reaches it");
        }
    };
    for (const ScreenshotRequest& s : options.screenshots) {
        timed("--screenshot", s.when, s.path);
        outputs.push_back({"--screenshot " + momentText(s.when), s.path});
    }
    for (const DumpRequest& d : options.dumps) {
        timed("--dump", d.when, d.path);
        outputs.push_back({"--dump " + momentText(d.when), d.path});
    }
    if (!options.recordPath.empty()) outputs.push_back({"--record", options.recordPath});
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            if (sameFile(outputs[i].path, outputs[j].path)) {
                throw UsageError(outputs[j].path + " is the file of two captures (" +
                                 outputs[i].option + " and " + outputs[j].option +
                                 "); give each its own file");
            }
        }
    }
}

namespace {

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    AtomicFile file(path);
    const int fd = file.takeFd();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            file.fail(std::strerror(error));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) file.fail(std::strerror(errno));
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
            outstanding_.erase(path);
            attempt([&] { screenshot(machine, path); });
        });
    }
    std::sort(pendingTimes_.begin(), pendingTimes_.end());
    for (const DumpRequest& d : dumps_) {
        if (d.when.atExit) continue;
        outstanding_.insert(d.path);
        machine.events().schedule(programStart + d.when.time, [this, &machine, d] {
            outstanding_.erase(d.path);
            attempt([&] { writeBytes(d.path, dumpState(machine, d.what)); });
        });
    }
}

void Captures::atExit(Machine& machine) {
    for (const ScreenshotRequest& s : screenshots_) {
        if (!s.when.atExit) continue;
        // The program has ended: what is on the screen now stays there.
        attempt([&] {
            Frame frame;
            machine.display().render(frame);
            frame.timeNs = machine.now();
            writeFramePng(frame, s.path);
        });
    }
    for (const DumpRequest& d : dumps_) {
        if (d.when.atExit) attempt([&] { writeBytes(d.path, dumpState(machine, d.what)); });
    }
}

void Captures::attempt(const std::function<void()>& write) {
    try {
        write();
    } catch (const std::exception& e) {
        failures_.push_back(e.what());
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
