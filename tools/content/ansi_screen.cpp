// Draws ANSI art the way DOS with ANSI.SYS would on a cleared 80x25 colour screen.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "content/describe.h"
#include "content/input_error.h"
#include "content/text_screen.h"

namespace content {
namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0a;
constexpr uint8_t kCarriageReturn = 0x0d;
constexpr uint8_t kEndOfData = 0x1a;  // Ctrl-Z: DOS stops copying to the screen here
constexpr uint8_t kEscape = 0x1b;
constexpr int kTabStopColumns = 8;
constexpr int kMaxParameter = 9999;
constexpr int kMissingParameter = -1;

// ANSI colour numbers run black, red, green, yellow, blue, magenta, cyan, white; an attribute
// keeps blue in bit 0, green in bit 1 and red in bit 2. Swapping bits 0 and 2 goes either way,
// so the one table turns ANSI colours into attribute colours and back.
constexpr std::array<uint8_t, 8> kAnsiAttributeColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct Graphics {
    uint8_t foreground = 7;  // attribute colour 0-7
    uint8_t background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool concealed = false;

    uint8_t attribute() const {
        uint8_t shown = reverse ? background : foreground;
        const uint8_t behind = reverse ? foreground : background;
        if (concealed) shown = behind;
        return static_cast<uint8_t>(shown | (bold ? kIntenseBit : 0) |
                                    (behind << kBackgroundShift) | (blink ? kBlinkBit : 0));
    }
};

struct ControlSequence {
    size_t offset = 0;  // of the ESC
    char privateMarker = 0;
    std::vector<int> parameters;
    char final = 0;

    int parameter(size_t index, int fallback) const {
        if (index >= parameters.size() || parameters[index] == kMissingParameter) return fallback;
        return parameters[index];
    }
    // Cursor counts treat 0 like 1, as ANSI.SYS does.
    int count(size_t index) const { return std::max(1, parameter(index, 1)); }
};

class AnsiInterpreter {
  public:
    explicit AnsiInterpreter(std::span<const uint8_t> data) : data_(data) {}

    TextScreen run() {
        while (pos_ < data_.size() && data_[pos_] != kEndOfData) {
            const size_t offset = pos_;
            const uint8_t byte = data_[pos_++];
            switch (byte) {
                case kEscape:
                    execute(readControlSequence(offset));
                    break;
                case kCarriageReturn:
                    column_ = 0;
                    break;
                case kLineFeed:
                    ++row_;
                    break;
                case kBackspace:
                    column_ = std::max(0, column_ - 1);
                    break;
                case kBell:
                    break;
                case kTab: {
                    // DOS expands a tab into spaces up to the next multiple of 8 columns.
                    const int stop = (column_ / kTabStopColumns + 1) * kTabStopColumns;
                    for (int column = column_; column < stop; ++column) write(' ', offset);
                    break;
                }
                default:
                    write(byte, offset);
                    break;
            }
        }
        return screen_;
    }

  private:
    [[noreturn]] void fail(size_t offset, const std::string& problem) const {
        const auto lineFeeds = std::count(data_.begin(), data_.begin() + offset, kLineFeed);
        throw InputError("line " + std::to_string(lineFeeds + 1) + ", byte offset " +
                         std::to_string(offset) + ": " + problem);
    }

    [[noreturn]] void failOffScreen(size_t offset, const std::string& what) const {
        fail(offset, what + " would be on row " + std::to_string(row_ + 1) +
                         ", beyond the 25 rows of the screen");
    }

    void write(uint8_t character, size_t offset) {
        if (row_ >= kScreenRows) failOffScreen(offset, describeCharacter(character));
        screen_.put(row_, column_, character, graphics_.attribute());
        if (++column_ == kScreenColumns) {
            column_ = 0;
            ++row_;
        }
    }

    ControlSequence readControlSequence(size_t offset) {
        ControlSequence sequence;
        sequence.offset = offset;
        if (pos_ >= data_.size() || data_[pos_] != '[') {
            fail(offset, "ESC is not followed by '['; only ESC[ sequences are understood");
        }
        ++pos_;
        if (pos_ < data_.size() && (data_[pos_] == '?' || data_[pos_] == '=')) {
            sequence.privateMarker = static_cast<char>(data_[pos_++]);
        }
        int current = kMissingParameter;
        while (pos_ < data_.size() && data_[pos_] != kEndOfData) {
            const uint8_t byte = data_[pos_++];
            if (byte >= '0' && byte <= '9') {
                current = std::min(kMaxParameter, std::max(current, 0) * 10 + (byte - '0'));
            } else if (byte == ';') {
                sequence.parameters.push_back(current);
                current = kMissingParameter;
            } else if (byte >= 0x40 && byte <= 0x7e) {
                sequence.parameters.push_back(current);
                sequence.final = static_cast<char>(byte);
                return sequence;
            } else {
                fail(pos_ - 1,
                     "byte " + hexByte(byte) + " cannot appear inside an escape sequence");
            }
        }
        fail(offset, "escape sequence is not finished before the end of the data");
    }

    void execute(const ControlSequence& sequence) {
        const bool modeChange = sequence.final == 'h' || sequence.final == 'l';
        if (sequence.privateMarker != 0 && !modeChange) {
            fail(sequence.offset, std::string("ESC[") + sequence.privateMarker + "..." +
                                      sequence.final + " is not a sequence ANSI.SYS understands");
        }
        switch (sequence.final) {
            case 'm':
                selectGraphics(sequence);
                break;
            case 'A':
                row_ = std::max(0, row_ - sequence.count(0));
                break;
            case 'B':
                if (row_ < kScreenRows - 1)
                    row_ = std::min(kScreenRows - 1, row_ + sequence.count(0));
                break;
            case 'C':
                column_ = std::min(kScreenColumns - 1, column_ + sequence.count(0));
                break;
            case 'D':
                column_ = std::max(0, column_ - sequence.count(0));
                break;
            case 'H':
            case 'f':
                moveTo(sequence);
                break;
            case 's':
                savedRow_ = row_;
                savedColumn_ = column_;
                break;
            case 'u':
                row_ = savedRow_;
                column_ = savedColumn_;
                break;
            case 'J':
                if (sequence.parameter(0, 0) != 2) {
                    fail(sequence.offset, "only ESC[2J (clear the whole screen) is understood");
                }
                screen_.fill(kBlankCharacter, graphics_.attribute());
                row_ = column_ = 0;
                break;
            case 'K':
                eraseToEndOfLine(sequence);
                break;
            case 'h':
            case 'l':
                break;  // video mode changes leave the text screen as it is
            default:
                fail(sequence.offset, std::string("escape sequence ending in '") + sequence.final +
                                          "' is not one ANSI.SYS understands");
        }
    }

    void moveTo(const ControlSequence& sequence) {
        const int row = sequence.count(0);
        if (row > kScreenRows) {
            fail(sequence.offset, "cursor position row " + std::to_string(row) +
                                      " is beyond the 25 rows of the screen");
        }
        row_ = row - 1;
        column_ = std::min(kScreenColumns, sequence.count(1)) - 1;
    }

    void eraseToEndOfLine(const ControlSequence& sequence) {
        if (sequence.parameter(0, 0) != 0) {
            fail(sequence.offset, "only ESC[K (erase to the end of the line) is understood");
        }
        if (row_ >= kScreenRows) failOffScreen(sequence.offset, "erasing to the end of the line");
        for (int column = column_; column < kScreenColumns; ++column) {
            screen_.put(row_, column, kBlankCharacter, graphics_.attribute());
        }
    }

    void selectGraphics(const ControlSequence& sequence) {
        for (const int raw : sequence.parameters) {
            const int code = raw == kMissingParameter ? 0 : raw;
            if (code == 0) {
                graphics_ = Graphics{};
            } else if (code == 1) {
                graphics_.bold = true;
            } else if (code == 5) {
                graphics_.blink = true;
            } else if (code == 7) {
                graphics_.reverse = true;
            } else if (code == 8) {
                graphics_.concealed = true;
            } else if (code >= 30 && code <= 37) {
                graphics_.foreground = kAnsiAttributeColour[code - 30];
            } else if (code >= 40 && code <= 47) {
                graphics_.background = kAnsiAttributeColour[code - 40];
            } else {
                fail(sequence.offset, "graphics parameter " + std::to_string(code) +
                                          " is not one ANSI.SYS understands (0, 1, 5, 7, 8, "
                                          "30-37, 40-47)");
            }
        }
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    TextScreen screen_;
    int row_ = 0;  // may pass the last row; only drawing there is an error
    int column_ = 0;
    int savedRow_ = 0;
    int savedColumn_ = 0;
    Graphics graphics_;
};

// The select-graphic-rendition sequence that sets attribute from scratch.
std::string graphicsFor(uint8_t attribute) {
    std::string sequence = "\x1b[0";
    if (attribute & kIntenseBit) sequence += ";1";
    if (attribute & kBlinkBit) sequence += ";5";
    sequence += ";3" + std::to_string(kAnsiAttributeColour[attribute & 0x07]);
    sequence += ";4" + std::to_string(kAnsiAttributeColour[(attribute >> kBackgroundShift) & 0x07]);
    return sequence + "m";
}

}  // namespace

TextScreen parseAnsiScreen(std::span<const uint8_t> data) {
    return AnsiInterpreter(withoutSauce(data)).run();
}

std::string formatAnsiScreen(const TextScreen& screen, int cursorRow) {
    std::string out = "\x1b[0m\x1b[2J";
    for (int row = 0; row < kScreenRows; ++row) {
        const int end = screen.usedColumns(row);
        if (end == 0) continue;
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        int current = -1;
        for (int column = 0; column < end; ++column) {
            const uint8_t attribute = screen.attribute(row, column);
            if (attribute != current) out += graphicsFor(attribute);
            current = attribute;
            out += static_cast<char>(screen.character(row, column));
        }
    }
    out += "\x1b[0m";
    const std::string ending = "\x1b[" + std::to_string(cursorRow) + ";1H\x1a";
    // Readers take the last 128 bytes for a SAUCE record when they start with its id; should
    // the screen's text put the id just there, one more reset moves it along.
    const std::string whole = out + ending;
    if (withoutSauce(std::span(reinterpret_cast<const uint8_t*>(whole.data()), whole.size()))
            .size() != whole.size()) {
        out += "\x1b[0m";
    }
    return out + ending;
}

}  // namespace content
