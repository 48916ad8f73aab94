// What the host's screenshots and dumps hold, and the moments they are taken at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/launcher/launcher.h"
#include "support.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint8_t byteAt(const std::string& bytes, size_t i) {
    return static_cast<uint8_t>(bytes.at(i));
}

class CaptureRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("captures_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    int run(const ProgramInfo& program, std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--final-screen", "none"});
        std::ostringstream out, err;
        const int status = launch(program, args, nullptr, out, err, false);
        err_ = err.str();
        return status;
    }

    fs::path dir_;
    std::string err_;
};

// 0040:00F0, the BIOS data area's bytes for programs to talk through.
constexpr uint32_t kMarkers = 0x4F0;

TEST_F(CaptureRuns, BdaDumpIsTheDataAreaAt0040) {
    std::vector<uint8_t> lastSeen(256);
    const ProgramInfo program{"bda", [&](Machine& m) {
                                  for (uint32_t i = 0; i < 16; ++i) {
                                      m.memory().write8(kMarkers + i,
                                                        static_cast<uint8_t>(0xA0 + i));
                                  }
                                  test::call(m, 0x16, 0x0000);
                                  for (uint32_t i = 0; i < 256; ++i) {
                                      lastSeen[i] = m.memory().read8(0x400 + i);
                                  }
                                  test::call(m, 0x21, 0x4C00);
                              }};
    const int status = run(program, {"--keys", "1:A", "--dump", "0.5:bda:" + path("mid.bin"),
                                     "--dump", "exit:bda:" + path("end.bin")});
    ASSERT_EQ(status, 0) << err_;
    for (const char* name : {"mid.bin", "end.bin"}) {
        SCOPED_TRACE(name);
        const std::string dump = readAll(path(name));
        ASSERT_EQ(dump.size(), 256u);
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(byteAt(dump, 0xF0 + i), 0xA0 + i) << i;
        EXPECT_EQ(byteAt(dump, bda::kVideoMode), 0x03);
        EXPECT_EQ(byteAt(dump, 0x4A), 80);    // columns
        EXPECT_EQ(byteAt(dump, 0x63), 0xD4);  // CRTC port 3D4h
        EXPECT_EQ(byteAt(dump, 0x64), 0x03);
    }
    // At the end, byte for byte what the program last read at 0040:0000.
    const std::string end = readAll(path("end.bin"));
    EXPECT_EQ(std::vector<uint8_t>(end.begin(), end.end()), lastSeen);
}

TEST_F(CaptureRuns, VramDumpIsTheMode13hViewOfThePlanesWhateverTheMode) {
    struct Case {
        const char* name;
        uint8_t mode;  // 0: stays in the text mode of the prompt
    };
    const Case cases[] = {{"text", 0}, {"planar 12h", 0x12}, {"mode 13h", 0x13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramInfo program{
            "vram", [&](Machine& m) {
                if (c.mode != 0) test::setMode(m, c.mode);
                if (c.mode == 0x12) {
                    // Each plane its own bytes, through the map mask.
                    for (int p = 0; p < 4; ++p) {
                        m.out16(0x3C4, static_cast<uint16_t>((1 << p) << 8 | 2));
                        for (uint16_t o = 0; o < 1000; ++o) {
                            m.memory().write8(FarPtr{0xA000, o},
                                              static_cast<uint8_t>(o * 3 + p * 64 + 1));
                        }
                    }
                    m.out16(0x3C4, 0x0F02);
                }
                if (c.mode == 0x13) {
                    for (uint16_t o = 0; o < 64000; ++o) {
                        m.memory().write8(FarPtr{0xA000, o}, static_cast<uint8_t>(o * 7 + 1));
                    }
                }
                test::call(m, 0x16, 0x0000);
                test::call(m, 0x21, 0x4C00);
            }};
        ASSERT_EQ(run(program, {"--keys", "1:A", "--dump", "exit:vram:" + path("v.bin"), "--dump",
                                "exit:planes:" + path("p.bin")}),
                  0)
            << err_;
        const std::string vram = readAll(path("v.bin"));
        const std::string planes = readAll(path("p.bin"));
        ASSERT_EQ(vram.size(), 0x10000u);
        ASSERT_EQ(planes.size(), 4u * 0x10000);
        // Offset o as mode 13h reads it: plane o & 3, at o >> 2.
        size_t wrong = 0;
        for (size_t o = 0; o < vram.size(); ++o) {
            if (vram[o] != planes[(o & 3) * 0x10000 + (o >> 2)]) ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
        if (c.mode == 0) {
            EXPECT_EQ(vram[0], 'C');  // the prompt's first character, in plane 0
        }
        if (c.mode == 0x12) {
            for (uint8_t p = 0; p < 4; ++p) {
                EXPECT_EQ(byteAt(vram, 4 * 10 + p), static_cast<uint8_t>(10 * 3 + p * 64 + 1));
            }
        }
        if (c.mode == 0x13) {
            for (size_t o : {0u, 1u, 2u, 3u, 1234u, 63999u}) {
                EXPECT_EQ(byteAt(vram, o), static_cast<uint8_t>(o * 7 + 1)) << o;
            }
        }
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

// Busy from its start until the run is stopped; `last` is how long it had run by its last step.
ProgramInfo busyFor(Nanos& last) {
    return {"busy", [&last](Machine& m) {
                const Nanos entry = m.now();
                for (;;) {
                    last = m.now() - entry;
                    m.elapse(kNsPerUs);
                }
            }};
}

TEST_F(CaptureRuns, StopAfterEndsTheRunThatLongAfterTheProgramStarted) {
    struct Case {
        const char* seconds;
        Nanos ns;
    };
    const Case cases[] = {{"0.25", 250 * kNsPerMs}, {"0.4", 400 * kNsPerMs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Nanos last = -1;
        EXPECT_EQ(run(busyFor(last), {"--stop-after", c.seconds}), kExitStopped) << err_;
        EXPECT_LT(last, c.ns);
        EXPECT_GE(last, c.ns - 2 * kNsPerUs);
    }
}

TEST_F(CaptureRuns, KeysAndCapturesCountFromTheProgramsStart) {
    // Each step the program writes how long it has run (in ns) to 0040:00F0 and notes when it
    // first finds a key in the BIOS buffer.
    constexpr Nanos kT = 250 * kNsPerMs;
    Nanos keySeen = -1;
    const ProgramInfo program{"clock", [&](Machine& m) {
                                  const Nanos entry = m.now();
                                  for (;;) {
                                      const Nanos ran = m.now() - entry;
                                      for (uint32_t i = 0; i < 8; ++i) {
                                          m.memory().write8(kMarkers + i,
                                                            static_cast<uint8_t>(ran >> (8 * i)));
                                      }
                                      if (keySeen < 0 && test::bufferedKeys(m) > 0) keySeen = ran;
                                      if (ran > kT + 10 * kNsPerMs) test::call(m, 0x21, 0x4C00);
                                      m.elapse(kNsPerUs);
                                  }
                              }};
    ASSERT_EQ(run(program, {"--keys", "0.25:A", "--dump", "0.25:bda:" + path("b.bin")}), 0) << err_;
    const std::string dump = readAll(path("b.bin"));
    ASSERT_EQ(dump.size(), 256u);
    Nanos ranAtDump = 0;
    for (int i = 7; i >= 0; --i) ranAtDump = ranAtDump << 8 | byteAt(dump, 0xF0 + i);
    EXPECT_LE(ranAtDump, kT);
    EXPECT_GE(ranAtDump, kT - 2 * kNsPerUs);
    EXPECT_GE(keySeen, kT);
    EXPECT_LE(keySeen, kT + 20 * kNsPerUs);
}

void fill(Machine& m, uint8_t colour) {
    for (uint16_t o = 0; o < 64000; ++o) m.memory().write8(FarPtr{0xA000, o}, colour);
}

TEST_F(CaptureRuns, ScreenshotShowsTheLastFrameCompletedByItsTime) {
    // Blue until the last frame that completes before 0.5 s, then, just after it, red: the
    // frame completed by 0.5 s is still blue.
    constexpr Nanos kT = 500 * kNsPerMs;
    Nanos changedAt = -1;
    Nanos nextFrame = -1;
    const ProgramInfo program{"flip", [&](Machine& m) {
                                  const Nanos entry = m.now();
                                  test::setMode(m, 0x13);
                                  fill(m, 1);
                                  Nanos previous = -1;
                                  for (;;) {
                                      m.waitPort(0x3DA, 0x08, 0x08);
                                      m.waitPort(0x3DA, 0x08, 0x00);  // a frame was completed
                                      const Nanos end = m.now() - entry;
                                      if (previous >= 0 && end + (end - previous) > kT) break;
                                      previous = end;
                                  }
                                  fill(m, 4);
                                  changedAt = m.now() - entry;
                                  m.waitPort(0x3DA, 0x08, 0x08);
                                  m.waitPort(0x3DA, 0x08, 0x00);
                                  nextFrame = m.now() - entry;
                                  test::call(m, 0x16, 0x0000);
                                  test::call(m, 0x21, 0x4C00);
                              }};
    ASSERT_EQ(run(program,
                  {"--keys", "0.8:A", "--screenshot", "0.4:" + path("before.png"), "--screenshot",
                   "0.5:" + path("at.png"), "--screenshot", "0.6:" + path("after.png")}),
              0)
        << err_;
    // The change lies between the frame completed before 0.5 s and the next one.
    ASSERT_LT(changedAt, kT);
    ASSERT_GT(nextFrame, kT);
    const std::string before = readAll(path("before.png"));
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(readAll(path("at.png")) == before);
    EXPECT_FALSE(readAll(path("after.png")) == before);
}

}  // namespace
}  // namespace pc
