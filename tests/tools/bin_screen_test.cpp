#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/input_error.h"
#include "content/text_screen.h"
#include "test_files.h"

namespace {

using content::kScreenBytes;

// A screen dump whose bytes are all different from their neighbours, so any shift shows.
std::vector<uint8_t> numberedScreen() {
    std::vector<uint8_t> bytes(kScreenBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BinScreen, KeepsCharacterAttributeOrder) {
    const auto bytes = numberedScreen();
    const content::TextScreen screen = content::parseBinScreen(bytes);
    EXPECT_EQ(screen.character(0, 0), bytes[0]);
    EXPECT_EQ(screen.attribute(0, 0), bytes[1]);
    EXPECT_EQ(screen.character(24, 79), bytes[3998]);
    EXPECT_EQ(screen.attribute(24, 79), bytes[3999]);
}

struct SizeCase {
    const char* name;
    std::vector<uint8_t> data;
    bool accepted;
};

// Shown in test names and failure messages instead of the raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SizeCase> sizeCases() {
    const auto screen = numberedScreen();
    std::vector<uint8_t> comment = tools_test::bytesOf("COMNT");
    comment.resize(5 + 2 * 64, ' ');
    return {
        {"Exact", screen, true},
        {"OneShort", {screen.begin(), screen.end() - 1}, false},
        {"OneOver", concat(screen, {0}), false},
        {"Sauce", concat(screen, tools_test::sauceRecord()), true},
        {"EndOfFileAndSauce", concat(concat(screen, {0x1a}), tools_test::sauceRecord()), true},
        {"SauceWithComments", concat(concat(screen, comment), tools_test::sauceRecord(2)), true},
        {"TrailerThatIsNotSauce", concat(screen, std::vector<uint8_t>(128, 'Z')), false},
        {"SauceAfterShortScreen",
         concat({screen.begin(), screen.end() - 2}, tools_test::sauceRecord()), false},
    };
}

class BinScreenSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(BinScreenSizeTest, AcceptsExactlyOneScreen) {
    if (GetParam().accepted) {
        const content::TextScreen screen = content::parseBinScreen(GetParam().data);
        EXPECT_TRUE(std::equal(screen.bytes.begin(), screen.bytes.end(), GetParam().data.begin()));
    } else {
        try {
            content::parseBinScreen(GetParam().data);
            FAIL() << "accepted";
        } catch (const content::InputError& error) {
            EXPECT_NE(std::string(error.what()).find("exactly 4000 bytes"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bin, BinScreenSizeTest, testing::ValuesIn(sizeCases()),
                         tools_test::CaseName{});

TEST(TextScreenFile, ErrorsNameTheFile) {
    const tools_test::TempDir dir;
    const struct {
        const char* file;
        std::vector<uint8_t> data;
        const char* messagePart;
    } cases[] = {
        {"short.bin", std::vector<uint8_t>(3990), "3990 bytes"},
        {"SHORT.BIN", std::vector<uint8_t>(10), "10 bytes"},
        {"deep.ans", tools_test::bytesOf(std::string(30, '\n') + "X"), "line 31"},
        {"screen.txt", tools_test::bytesOf("A"), ".bin or .ans"},
    };
    for (const auto& c : cases) {
        tools_test::writeBytes(dir / c.file, c.data);
        try {
            content::readTextScreenFile(dir / c.file);
            ADD_FAILURE() << c.file << " accepted";
        } catch (const content::InputError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind((dir / c.file).string() + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
        }
    }
}

}  // namespace
