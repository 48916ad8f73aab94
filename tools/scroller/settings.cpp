#include "scroller/settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string_view>

#include "content/describe.h"
#include "content/file_bytes.h"
#include "content/input_error.h"

namespace scroller_tool {
namespace {

namespace config = scroller::layout::config;
using scroller::layout::EntryEffect;
using scroller::layout::ExitEffect;
using scroller::layout::PreEffect;

constexpr int kExitMessageLineBreaks = 23;
constexpr content::FileLimit kSettingsFile{size_t{1} << 20, "a settings file"};
constexpr const char* kExitMessageEnd = "$$$$";
// No string setting holds more (the exit message holds 50 bytes); a longer string is refused
// as it is read, before its repeats take memory.
constexpr size_t kMaxStringBytes = 4096;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;) list.push_back(word);
    return list;
}

// The text before a '#' that is not inside a quoted string.
std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && quoted) {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

class LineParser {
  public:
    LineParser(const std::string& source, int line, const std::string& key)
        : place_(source + ":" + std::to_string(line) + ": " + content::visible(key) + ": ") {}

    [[noreturn]] void fail(const std::string& message) const {
        throw content::InputError(place_ + message);
    }

    // A whole number, decimal or 0x hexadecimal, within [low, high].
    long number(const std::string& text, long low, long high) const {
        long value = 0;
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const char* begin = text.data() + (hex ? 2 : 0);
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
        if (error != std::errc() || stop != end || begin == end) {
            fail("'" + content::visible(text) + "' is not a number");
        }
        if (value < low || value > high) {
            fail(content::visible(text) + " is out of range " + std::to_string(low) + " to " +
                 std::to_string(high));
        }
        return value;
    }

    // Quoted strings with C escapes (\n \r \t \\ \" \xNN), each optionally repeated with N*.
    std::vector<uint8_t> byteString(const std::string& text) const {
        std::vector<uint8_t> bytes;
        size_t i = 0;
        while (i < text.size()) {
            if (std::isspace(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            long repeat = 1;
            if (std::isdigit(static_cast<unsigned char>(text[i]))) {
                const size_t star = text.find('*', i);
                if (star == std::string::npos) fail("a repeat count needs '*' and a string");
                repeat = number(trim(text.substr(i, star - i)), 0, 4096);
                i = star + 1;
                while (i < text.size() && text[i] == ' ') ++i;
            }
            if (i >= text.size() || text[i] != '"') fail("expected a quoted string");
            std::vector<uint8_t> piece;
            for (++i;; ++i) {
                if (i >= text.size()) fail("a quoted string is not closed");
                const char c = text[i];
                if (c == '"') break;
                if (c != '\\') {
                    piece.push_back(static_cast<uint8_t>(c));
                    continue;
                }
                if (++i >= text.size()) fail("a quoted string ends in '\\'");
                switch (text[i]) {
                    case 'n':
                        piece.push_back(0x0A);
                        break;
                    case 'r':
                        piece.push_back(0x0D);
                        break;
                    case 't':
                        piece.push_back(0x09);
                        break;
                    case '\\':
                        piece.push_back('\\');
                        break;
                    case '"':
                        piece.push_back('"');
                        break;
                    case 'x':
                        if (i + 2 >= text.size()) fail("\\x needs two hexadecimal digits");
                        piece.push_back(
                            static_cast<uint8_t>(number("0x" + text.substr(i + 1, 2), 0, 255)));
                        i += 2;
                        break;
                    default:
                        fail("unknown escape \\" + content::visible(text.substr(i, 1)));
                }
            }
            ++i;
            if (piece.size() * static_cast<size_t>(repeat) > kMaxStringBytes - bytes.size()) {
                fail("the string takes more than " + std::to_string(kMaxStringBytes) +
                     " bytes; no setting holds that many");
            }
            for (long r = 0; r < repeat; ++r) bytes.insert(bytes.end(), piece.begin(), piece.end());
        }
        return bytes;
    }

  private:
    std::string place_;
};

template <typename Enum>
uint8_t effect(const LineParser& parser, const std::string& value,
               const std::map<std::string, Enum>& names) {
    if (const auto it = names.find(value); it != names.end())
        return static_cast<uint8_t>(it->second);
    if (!value.empty() && std::isdigit(static_cast<unsigned char>(value[0]))) {
        return static_cast<uint8_t>(parser.number(value, 0, 255));
    }
    std::string known;
    for (const auto& [name, ignored] : names) known += (known.empty() ? "" : ", ") + name;
    parser.fail("unknown effect '" + content::visible(value) + "' (one of " + known +
                ", or a number)");
}

TileOrder tileOrder(const LineParser& parser, const std::string& value) {
    if (const auto named = namedTileOrder(value)) return *named;
    const std::vector<std::string> list = words(value);
    if (list.size() != config::kTileOrderLength) {
        parser.fail(
            "a tile order is all-zero, rows, columns, spiral or a list of 160 tile "
            "numbers; found " +
            std::to_string(list.size()) + " words");
    }
    TileOrder order{};
    for (size_t i = 0; i < list.size(); ++i) {
        order[i] = static_cast<uint8_t>(parser.number(list[i], 0, 255));
    }
    return order;
}

Band band(const LineParser& parser, const std::string& value) {
    const std::vector<std::string> list = words(value);
    Band b;
    if (!list.empty() && list[0] == "rect" && list.size() == 4) {
        b.shape = Band::Shape::Rectangle;
    } else if (!list.empty() && list[0] == "wave" && list.size() == 6) {
        b.shape = Band::Shape::Wave;
        b.amplitudePx = static_cast<int>(parser.number(list[4], 0, 199));
        b.wavelengthPx = static_cast<int>(parser.number(list[5], 1, 4096));
    } else {
        parser.fail("expected 'rect LEFT TOP WIDTH' or 'wave LEFT TOP WIDTH AMPLITUDE WAVELENGTH'");
    }
    b.leftPx = static_cast<int>(parser.number(list[1], 0, 319));
    b.topPx = static_cast<int>(parser.number(list[2], 0, 199));
    b.widthPx = static_cast<int>(parser.number(list[3], 1, config::kMaxVisibleWidth));
    return b;
}

}  // namespace

Settings::Settings() {
    for (int i = 0; i < kExitMessageLineBreaks; ++i) {
        exitMessage.push_back(0x0A);
        exitMessage.push_back(0x0D);
    }
    for (const char* c = kExitMessageEnd; *c; ++c) exitMessage.push_back(static_cast<uint8_t>(*c));
}

std::string Settings::placeOf(const std::string& key) const {
    for (const auto& [name, line] : lines) {
        if (name == key) return source + ":" + std::to_string(line) + ": " + key;
    }
    return source + ": " + key + " (default)";
}

std::optional<TileOrder> namedTileOrder(const std::string& name) {
    using scroller::layout::kTileColumns;
    using scroller::layout::kTileRows;
    const auto tile = [](int row, int column) { return static_cast<uint8_t>(row << 4 | column); };
    TileOrder order{};
    if (name == "all-zero") return order;
    size_t i = 0;
    if (name == "rows" || name == "columns") {
        const bool rows = name == "rows";
        for (int outer = 0; outer < (rows ? kTileRows : kTileColumns); ++outer) {
            for (int inner = 0; inner < (rows ? kTileColumns : kTileRows); ++inner) {
                order[i++] = rows ? tile(outer, inner) : tile(inner, outer);
            }
        }
        return order;
    }
    if (name == "spiral") {
        // Clockwise from the top-left corner inwards.
        int top = 0, bottom = kTileRows - 1, left = 0, right = kTileColumns - 1;
        while (top <= bottom && left <= right) {
            for (int c = left; c <= right; ++c) order[i++] = tile(top, c);
            for (int r = top + 1; r <= bottom; ++r) order[i++] = tile(r, right);
            if (top < bottom) {
                for (int c = right - 1; c >= left; --c) order[i++] = tile(bottom, c);
            }
            if (left < right) {
                for (int r = bottom - 1; r > top; --r) order[i++] = tile(r, left);
            }
            ++top, --bottom, ++left, --right;
        }
        return order;
    }
    return std::nullopt;
}

std::array<uint16_t, config::kMaxRows> bandRowOffsets() {
    std::array<uint16_t, config::kMaxRows> rows{};
    rows.fill(scroller::layout::kScreenWidthPx);
    rows[0] = 0;
    return rows;
}

int bandTopAt(const Band& b, int column) {
    if (b.shape != Band::Shape::Wave) return b.topPx;
    return b.topPx +
           static_cast<int>(std::lround(
               b.amplitudePx * std::sin(2.0 * std::numbers::pi * column / b.wavelengthPx)));
}

std::vector<uint16_t> columnOffsetsOf(const Band& b) {
    std::vector<uint16_t> columns;
    for (int c = 0; c < b.widthPx; ++c) {
        columns.push_back(static_cast<uint16_t>(bandTopAt(b, c) * scroller::layout::kScreenWidthPx +
                                                b.leftPx + c));
    }
    return columns;
}

Settings parseSettings(const std::string& text, const std::string& source,
                       const std::filesystem::path& baseDir) {
    Settings s;
    s.source = source;
    using Handler = std::function<void(const LineParser&, const std::string&)>;
    const std::map<std::string, Handler> handlers = {
        {"identification",
         [&](const LineParser& p, const std::string& v) {
             const auto bytes = p.byteString(v);
             if (bytes.size() > config::kIdentificationBytes) p.fail("longer than 32 bytes");
             s.identification.assign(bytes.begin(), bytes.end());
         }},
        {"preEffect",
         [&](const LineParser& p, const std::string& v) {
             s.preEffect = effect<PreEffect>(
                 p, v, {{"none", PreEffect::None}, {"fade", PreEffect::FadeToBlack}});
         }},
        {"entryEffect",
         [&](const LineParser& p, const std::string& v) {
             s.entryEffect = effect<EntryEffect>(p, v,
                                                 {{"show", EntryEffect::ShowPicture},
                                                  {"fade", EntryEffect::FadeIn},
                                                  {"tiles", EntryEffect::RevealTiles},
                                                  {"slide", EntryEffect::SlideUp}});
         }},
        {"exitEffect",
         [&](const LineParser& p, const std::string& v) {
             s.exitEffect = effect<ExitEffect>(p, v,
                                               {{"none", ExitEffect::None},
                                                {"fade", ExitEffect::FadeToBlack},
                                                {"tiles", ExitEffect::ClearTiles},
                                                {"slide", ExitEffect::SlideDown}});
         }},
        {"entrySlideStep",
         [&](const LineParser& p, const std::string& v) {
             s.entrySlideStep = static_cast<uint16_t>(p.number(v, 0, 0xFFFF));
         }},
        {"exitSlideStep",
         [&](const LineParser& p, const std::string& v) {
             s.exitSlideStep = static_cast<uint16_t>(p.number(v, 0, 0xFFFF));
         }},
        {"entryTileOrder",
         [&](const LineParser& p, const std::string& v) { s.entryTileOrder = tileOrder(p, v); }},
        {"exitTileOrder",
         [&](const LineParser& p, const std::string& v) { s.exitTileOrder = tileOrder(p, v); }},
        {"scrollSpeed",
         [&](const LineParser& p, const std::string& v) {
             s.scrollSpeed = static_cast<uint16_t>(p.number(v, 0, 0xFFFF));
         }},
        {"glyphWidth",
         [&](const LineParser& p, const std::string& v) {
             s.glyphWidth = static_cast<uint16_t>(p.number(v, 1, scroller::layout::kScreenWidthPx));
         }},
        {"glyphHeight",
         [&](const LineParser& p, const std::string& v) {
             s.glyphHeight = static_cast<uint16_t>(p.number(v, 1, 0xFFFF));
         }},
        {"band", [&](const LineParser& p, const std::string& v) { s.band = band(p, v); }},
        {"exitScreen",
         [&](const LineParser& p, const std::string& v) {
             if (v.empty()) p.fail("needs a file name");
             s.exitScreen = baseDir / v;
         }},
        {"exitScreenLength",
         [&](const LineParser& p, const std::string& v) {
             s.exitScreenLength = static_cast<uint16_t>(p.number(v, 0, 0xFFFF));
         }},
        {"exitMessage",
         [&](const LineParser& p, const std::string& v) { s.exitMessage = p.byteString(v); }},
    };

    // Some editors start a text file with a UTF-8 byte-order mark: it is not part of the
    // first line.
    std::istringstream in(
        text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const std::string content = trim(withoutComment(line));
        if (content.empty()) continue;
        const auto equals = content.find('=');
        const std::string key = trim(content.substr(0, equals));
        if (equals == std::string::npos) {
            throw content::InputError(source + ":" + std::to_string(lineNumber) +
                                      ": expected 'key = value'");
        }
        const LineParser parser(source, lineNumber, key);
        const auto handler = handlers.find(key);
        if (handler == handlers.end()) parser.fail("unknown setting");
        for (const auto& [seen, seenLine] : s.lines) {
            if (seen == key) parser.fail("already set on line " + std::to_string(seenLine));
        }
        s.lines.emplace_back(key, lineNumber);
        handler->second(parser, trim(content.substr(equals + 1)));
    }
    return s;
}

Settings readSettings(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = content::readFileBytes(path, kSettingsFile);
    return parseSettings(std::string(bytes.begin(), bytes.end()), path.string(),
                         path.parent_path());
}

}  // namespace scroller_tool
