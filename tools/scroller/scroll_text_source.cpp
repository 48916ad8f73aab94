#include "scroller/scroll_text_source.h"

#include <charconv>
#include <map>
#include <sstream>

#include "content/describe.h"
#include "content/file_bytes.h"
#include "content/input_error.h"
#include "scroller/intro_blocks.h"
#include "scroller/layout.h"

namespace scroller_tool {
namespace {

using scroller::layout::ScrollCode;

// The text holds at most 4000 bytes; comments and codes in braces take more in the source.
constexpr content::FileLimit kScrollTextFile{size_t{1} << 20, "a scroll text"};

struct CodeName {
    ScrollCode code;
    int parameters;
};

const std::map<std::string, CodeName> kCodeNames = {
    {"RESTART", {ScrollCode::Restart, 0}},
    {"SPEED_UP", {ScrollCode::SpeedUp, 0}},
    {"SLOW_DOWN", {ScrollCode::SlowDown, 0}},
    {"CYCLE_START", {ScrollCode::CycleStart, scroller::layout::kCodeParameterBytes}},
    {"CYCLE_END", {ScrollCode::CycleEnd, 0}},
    {"CYCLE_FREEZE", {ScrollCode::CycleFreeze, 0}},
    {"COLOUR_COPY", {ScrollCode::ColourCopy, scroller::layout::kCodeParameterBytes}},
};

class Parser {
  public:
    explicit Parser(const std::string& source) { text_.source = source; }

    void line(const std::string& line, int number) {
        if (!line.empty() && line[0] == '#') return;
        for (size_t i = 0; i < line.size(); ++i) {
            const ScrollTextSource::Place place{number, static_cast<int>(i) + 1};
            const auto c = static_cast<unsigned char>(line[i]);
            if (c == '{') {
                const size_t close = line.find('}', i);
                if (close == std::string::npos) fail(place, "'{' without '}' on its line");
                code(line.substr(i + 1, close - i - 1), place);
                i = close;
            } else if (c == '}') {
                fail(place, "'}' without '{' (write {0x7D} for that byte)");
            } else if (c < 0x20 || c > 0x7E) {
                fail(place,
                     "only printable ASCII is written as itself; write other bytes as {0xNN}");
            } else if (!hasGlyph(c)) {
                fail(place, content::describeCharacter(c) + " has no glyph; the font sheet holds " +
                                kGlyphList);
            } else {
                add(c, place);
            }
        }
    }

    ScrollTextSource take() { return std::move(text_); }

  private:
    [[noreturn]] void fail(const ScrollTextSource::Place& place, const std::string& message) const {
        throw content::InputError(text_.source + ":" + std::to_string(place.line) + ":" +
                                  std::to_string(place.column) + ": " + message);
    }

    void add(uint8_t byte, const ScrollTextSource::Place& place) {
        text_.bytes.push_back(byte);
        text_.places.push_back(place);
    }

    uint8_t byteValue(const std::string& word, const ScrollTextSource::Place& place) const {
        const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
        const char* begin = word.data() + (hex ? 2 : 0);
        const char* end = word.data() + word.size();
        unsigned value = 0;
        const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
        if (error != std::errc() || stop != end || begin == end || value > 0xFF) {
            fail(place, "'" + content::visible(word) +
                            "' is not a byte value (0 to 255, or 0x00 to 0xFF)");
        }
        return static_cast<uint8_t>(value);
    }

    void code(const std::string& inside, const ScrollTextSource::Place& place) {
        std::istringstream in(inside);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.empty()) fail(place, "empty code {}");
        const auto it = kCodeNames.find(words[0]);
        if (it == kCodeNames.end()) {
            if (words.size() == 1 && words[0].rfind("0x", 0) == 0) {
                add(byteValue(words[0], place), place);
                return;
            }
            fail(place, "unknown code {" + content::visible(inside) + "}");
        }
        const int given = static_cast<int>(words.size()) - 1;
        if (given != it->second.parameters) {
            fail(place, "{" + words[0] + "} takes " + std::to_string(it->second.parameters) +
                            " parameters, not " + std::to_string(given));
        }
        add(static_cast<uint8_t>(it->second.code), place);
        for (int p = 1; p <= given; ++p) add(byteValue(words[p], place), place);
    }

    ScrollTextSource text_;
};

}  // namespace

std::string ScrollTextSource::placeOf(size_t index) const {
    if (index >= places.size()) return source + ": end of text";
    return source + ":" + std::to_string(places[index].line) + ":" +
           std::to_string(places[index].column);
}

ScrollTextSource parseScrollText(const std::string& text, const std::string& source) {
    Parser parser(source);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        parser.line(line, ++number);
    }
    return parser.take();
}

ScrollTextSource readScrollText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = content::readFileBytes(path, kScrollTextFile);
    return parseScrollText(std::string(bytes.begin(), bytes.end()), path.string());
}

}  // namespace scroller_tool
