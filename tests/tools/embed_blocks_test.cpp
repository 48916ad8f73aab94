// The library made by artpack_embed_blocks() in this directory's CMakeLists holds the
// fixture files byte for byte.

#include <gtest/gtest.h>

#include "content/file_bytes.h"
#include "tools_test_blocks.h"

namespace {

template <size_t N>
void expectSameAsFile(const std::array<uint8_t, N>& block, const char* file) {
    const auto bytes =
        content::readFileBytes(std::filesystem::path(TOOLS_TEST_FIXTURES_DIR) / file);
    EXPECT_EQ(N, bytes.size()) << file;
    EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin(), bytes.end())) << file;
}

TEST(EmbeddedBlocks, MatchTheirFiles) {
    expectSameAsFile(tools_test::blocks::sampleBlock, "sample.bin");
    expectSameAsFile(tools_test::blocks::oneByteBlock, "one_byte.bin");
}

}  // namespace
