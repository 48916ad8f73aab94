#include "selfview/container_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "test_containers.h"

namespace selfview {
namespace {

namespace fs = std::filesystem;

class ContainerFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("container_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    fs::path dir_;
};

TEST_F(ContainerFiles, AWholeContainerIsReadAsItIsOrAfterItsExecutableHeader) {
    const std::vector<uint8_t> container = makeContainer(test::stripedPicture());
    EXPECT_EQ(loadContainerFile(write("plain.bin", container)), container);
    std::vector<uint8_t> exe(kExecutableHeaderBytes, 0);
    exe[0] = 'M';
    exe[1] = 'Z';
    exe.insert(exe.end(), container.begin(), container.end());
    EXPECT_EQ(loadContainerFile(write("wrapped.exe", exe)), container);
}

TEST_F(ContainerFiles, ContainersThatWouldMakeTheViewerReadPastTheirEndAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"too short", [](std::vector<uint8_t>& c) { c.resize(0x300); },
         "too short for the header and palette"},
        {"stream cut short", [](std::vector<uint8_t>& c) { c.resize(c.size() - 1); },
         "the picture stream ends before"},
        {"more lines promised",
         [](std::vector<uint8_t>& c) { test::putWord(c, kHeightField, 201); },
         "the picture stream ends before"},
        {"stream offset past the end",
         [](std::vector<uint8_t>& c) { test::putWord(c, kStreamOffsetField, 0xFFF0); },
         "the picture stream ends before"},
        {"uncompressed lines longer than the stream",
         [](std::vector<uint8_t>& c) { test::putWord(c, kEncodingField, 0); },
         "the picture stream ends before"},
        {"zero-count runs forever",
         [](std::vector<uint8_t>& c) {
             const size_t start = roundedStreamOffset(readWord(c, kStreamOffsetField));
             for (size_t i = start; i < c.size(); ++i) c[i] = (i - start) % 2 ? 0 : 0xC0;
         },
         "the picture stream ends before"},
        {"a line past its 64 KiB segment",
         [](std::vector<uint8_t>& c) {
             // Two lines of one byte; the first fills its segment with empty runs, so the
             // viewer would wrap round to the header and start the second past the end.
             test::putWord(c, kWidthField, 1);
             test::putWord(c, kBytesPerLineField, 1);
             test::putWord(c, kHeightField, 2);
             c.resize(roundedStreamOffset(readWord(c, kStreamOffsetField)));
             while (c.size() < 0x10000) c.insert(c.end(), {0xC0, 0x00});
             c.insert(c.end(), {0x05, 0x06});
         },
         "64 KiB segment"},
        {"no bits per pixel",
         [](std::vector<uint8_t>& c) { test::putWord(c, kBitsPerPixelField, 0); },
         "bits per pixel 0"},
        {"no lines", [](std::vector<uint8_t>& c) { test::putWord(c, kHeightField, 0xFFFF); },
         "height -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = makeContainer(test::stripedPicture());
        c.spoil(bytes);
        const std::string path = write("bad.bin", bytes);
        try {
            loadContainerFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const ContainerError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_EQ(message.rfind(path, 0), 0u) << message;  // names the file first
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }
    EXPECT_THROW(loadContainerFile((dir_ / "missing.bin").string()), ContainerError);
}

}  // namespace
}  // namespace selfview
