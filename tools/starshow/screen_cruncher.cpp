#include "starshow/screen_cruncher.h"

#include <algorithm>
#include <cstdio>

#include "content/input_error.h"
#include "starshow/crunched_screen.h"

namespace starshow_tool {

namespace {

namespace crunch = starshow::crunch;
using content::kScreenColumns;
using content::kScreenRows;

// A run costs a code, a count and (for other characters than the space) the character.
constexpr int kShortestSpaceRun = 3;
constexpr int kShortestCharacterRun = 4;

class Cruncher {
  public:
    void row(const content::TextScreen& screen, int row) {
        // The rest of the row is left as the mode set leaves it.
        const int end = screen.usedColumns(row);
        for (int column = 0; column < end;) {
            const uint8_t character = screen.character(row, column);
            const uint8_t attribute = screen.attribute(row, column);
            int count = 1;
            while (column + count < end && screen.character(row, column + count) == character &&
                   screen.attribute(row, column + count) == attribute) {
                ++count;
            }
            setAttribute(attribute);
            cells(character, count);
            column += count;
        }
        out_.push_back(crunch::kNextRow);
    }

    std::vector<uint8_t> take() { return std::move(out_); }

  private:
    void setAttribute(uint8_t wanted) {
        const auto changes = [&](uint8_t bits) { return (wanted & bits) != (attribute_ & bits); };
        if (changes(content::kForegroundBits)) out_.push_back(wanted & content::kForegroundBits);
        if (changes(content::kBackgroundBits)) {
            const int background = (wanted & content::kBackgroundBits) >> content::kBackgroundShift;
            out_.push_back(static_cast<uint8_t>(crunch::kFirstBackground + background));
        }
        if (changes(content::kBlinkBit)) out_.push_back(crunch::kBlinkToggle);
        attribute_ = wanted;
    }

    void cells(uint8_t character, int count) {
        const bool space = character == crunch::kSpace;
        const bool needsRun = character < crunch::kFirstCharacter;
        const int shortestRun = space ? kShortestSpaceRun : kShortestCharacterRun;
        if (!needsRun && count < shortestRun) {
            out_.insert(out_.end(), static_cast<size_t>(count), character);
            return;
        }
        while (count > 0) {
            const int chunk = std::min(count, crunch::kMaxRunCells);
            if (space) {
                out_.push_back(crunch::kSpaceRun);
                out_.push_back(static_cast<uint8_t>(chunk - 1));
            } else {
                out_.push_back(crunch::kCharacterRun);
                out_.push_back(static_cast<uint8_t>(chunk - 1));
                out_.push_back(character);
            }
            count -= chunk;
        }
    }

    std::vector<uint8_t> out_;
    uint8_t attribute_ = 0;  // the decoder starts black on black
};

std::string describeCell(const content::TextScreen& screen, int row, int column) {
    char text[48];
    std::snprintf(text, sizeof text, "character %02Xh on attribute %02Xh",
                  screen.character(row, column), screen.attribute(row, column));
    return text;
}

}  // namespace

std::vector<uint8_t> crunchScreen(const content::TextScreen& screen) {
    Cruncher cruncher;
    for (int row = 0; row < kScreenRows; ++row) cruncher.row(screen, row);
    return cruncher.take();
}

content::TextScreen decodeOnFreshScreen(const std::vector<uint8_t>& crunched) {
    content::TextScreen screen;  // every cell a space on 07h, as after the mode set
    const auto length = static_cast<uint16_t>(std::min<size_t>(crunched.size(), UINT16_MAX));
    starshow::decodeCrunchedScreen(crunched, length, [&screen](uint32_t offset, uint8_t value) {
        screen.bytes[offset] = value;
    });
    return screen;
}

std::vector<uint8_t> crunchScreenChecked(const content::TextScreen& screen,
                                         const std::string& source) {
    std::vector<uint8_t> crunched = crunchScreen(screen);
    if (crunched.size() > UINT16_MAX) {
        throw content::InputError(source + ": crunched screen takes " +
                                  std::to_string(crunched.size()) +
                                  " bytes; its length must fit 16 bits");
    }
    const content::TextScreen decoded = decodeOnFreshScreen(crunched);
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            if (decoded.character(row, column) == screen.character(row, column) &&
                decoded.attribute(row, column) == screen.attribute(row, column)) {
                continue;
            }
            throw content::InputError(source + ": row " + std::to_string(row + 1) + ", column " +
                                      std::to_string(column + 1) +
                                      ": the crunched screen decodes to " +
                                      describeCell(decoded, row, column) + " instead of " +
                                      describeCell(screen, row, column));
        }
    }
    return crunched;
}

}  // namespace starshow_tool
