// A set of outputs names each file once, however the paths are spelled.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "content/atomic_file.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

TEST(OutputSet, PathsSpelledApartNameOneFile) {
    const tools_test::TempDir dir;
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "sub", dir / "link");
    const fs::path here = fs::current_path();
    const struct {
        fs::path a;
        fs::path b;
        bool same;
    } cases[] = {
        {"out.h", "./out.h", true},
        {"out.h", here / "out.h", true},
        {dir / "sub/out.h", dir / "sub/../sub/./out.h", true},
        {dir / "sub/out.h", dir / "link/out.h", true},
        {dir / "sub/out.h", dir / "out.h", false},
        {"out.h", "out.cpp", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(content::sameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
    }
}

TEST(OutputSet, OneFileTwiceIsRefusedBeforeWriting) {
    const tools_test::TempDir dir;
    const auto bytes = tools_test::bytesOf("x");
    EXPECT_THROW(content::writeFilesAtomically({{dir / "a.bin", bytes}, {dir / "./a.bin", bytes}}),
                 std::invalid_argument);
    EXPECT_TRUE(dir.files().empty());
}

}  // namespace
