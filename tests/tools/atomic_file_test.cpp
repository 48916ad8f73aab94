#include "content/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "content/file_bytes.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesContentsWhole) {
    const tools_test::TempDir dir;
    const auto target = dir / "out.bin";
    tools_test::writeBytes(target, tools_test::bytesOf("old contents"));
    content::writeFileAtomically(target, tools_test::bytesOf("new"));
    EXPECT_EQ(content::readFileBytes(target), tools_test::bytesOf("new"));
    EXPECT_EQ(dir.files().size(), 1u);
}

TEST(AtomicFile, FailedWriteLeavesOldFileAndNoTemporary) {
    const tools_test::TempDir dir;
    const auto target = dir / "out.bin";
    tools_test::writeBytes(target, tools_test::bytesOf("old contents"));
    EXPECT_THROW(content::writeFileAtomically(target,
                                              [](std::FILE* file) {
                                                  std::fputs("half", file);
                                                  throw std::runtime_error("stopped");
                                              }),
                 std::runtime_error);
    EXPECT_EQ(content::readFileBytes(target), tools_test::bytesOf("old contents"));
    EXPECT_EQ(dir.files().size(), 1u);
}

TEST(AtomicFile, MissingDirectoryIsReported) {
    const tools_test::TempDir dir;
    EXPECT_THROW(content::writeFileAtomically(dir / "no" / "such.bin", tools_test::bytesOf("x")),
                 std::runtime_error);
}

// The bytes waiting in a pipe's read end, without blocking.
std::string drain(int fd) {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
}

// Whatever a path names is still that kind of thing after a write through it: a link stays a
// link (its target gets the data), a FIFO or a descriptor stays open to its reader.
TEST(AtomicFile, WritesThroughWhatThePathNames) {
    struct Case {
        const char* name;
        // Makes `path` name something in `dir`; returns where the data is to be found.
        std::function<std::function<std::string()>(const fs::path& dir, const fs::path& path)> make;
        std::function<bool(const fs::path& path)> stillThere;
        size_t filesAdded;  // by the write
    };
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    int fifoReader = -1;
    const auto isLink = [](const fs::path& p) { return fs::is_symlink(p); };
    const Case cases[] = {
        {"link to a regular file",
         [](const fs::path& dir, const fs::path& path) -> std::function<std::string()> {
             tools_test::writeBytes(dir / "target.bin", tools_test::bytesOf("old contents"));
             fs::create_symlink("target.bin", path);
             return [dir] {
                 const auto bytes = content::readFileBytes(dir / "target.bin");
                 return std::string(bytes.begin(), bytes.end());
             };
         },
         isLink, 0},
        {"link to no file yet",
         [](const fs::path& dir, const fs::path& path) -> std::function<std::string()> {
             fs::create_symlink(dir / "made.bin", path);
             return [dir] {
                 const auto bytes = content::readFileBytes(dir / "made.bin");
                 return std::string(bytes.begin(), bytes.end());
             };
         },
         isLink, 1},
        {"FIFO",
         [&](const fs::path&, const fs::path& path) -> std::function<std::string()> {
             ::mkfifo(path.c_str(), 0600);
             fifoReader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             return [&] { return drain(fifoReader); };
         },
         [](const fs::path& p) { return fs::is_fifo(p); }, 0},
        {"link to an open descriptor, as /dev/stdout is",
         [&](const fs::path&, const fs::path& path) -> std::function<std::string()> {
             fs::create_symlink("/proc/self/fd/" + std::to_string(pipeFds[1]), path);
             return [&] { return drain(pipeFds[0]); };
         },
         isLink, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tools_test::TempDir dir;
        const fs::path path = dir / "out.bin";
        const auto contents = c.make(dir.path(), path);
        const auto before = dir.files().size();
        content::writeFileAtomically(path, tools_test::bytesOf("new"));
        EXPECT_TRUE(c.stillThere(path));
        EXPECT_EQ(contents(), "new");
        EXPECT_EQ(dir.files().size(), before + c.filesAdded);
    }
    for (int fd : {pipeFds[0], pipeFds[1], fifoReader}) {
        if (fd >= 0) ::close(fd);
    }
}

TEST(AtomicFile, TakesTheLongestNamesTheFileSystemTakes) {
    const tools_test::TempDir dir;
    for (size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path target = dir / std::string(length, 'n');
        content::writeFileAtomically(target, tools_test::bytesOf("long"));
        EXPECT_EQ(content::readFileBytes(target), tools_test::bytesOf("long"));
    }
    EXPECT_EQ(dir.files().size(), 2u);
}

TEST(AtomicFile, MessagesShowControlBytesVisibly) {
    const tools_test::TempDir dir;
    try {
        content::writeFileAtomically(dir / "no\x1b[2Jdir" / "x.bin", tools_test::bytesOf("x"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.find('\x1b'), std::string::npos);
        EXPECT_NE(message.find("no\\x1b[2Jdir"), std::string::npos) << message;
    }
}

}  // namespace
