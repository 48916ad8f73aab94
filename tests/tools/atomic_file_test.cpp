#include "content/atomic_file.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "content/file_bytes.h"
#include "test_files.h"

namespace {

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

}  // namespace
