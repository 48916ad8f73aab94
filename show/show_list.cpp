#include "show/show_list.h"

#include <algorithm>
#include <array>

#include "host/launcher/host_options.h"

namespace show {

namespace {

// The options a line may carry; every other host option is the whole show's.
constexpr std::array<std::string_view, 3> kLineOptions = {"--keys", "--exit-hold", "--container"};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kMaxLineLength = 4096;

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::string join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::vector<ShowEntry> parseShowList(std::string_view text, const std::string& fileName,
                                     const std::vector<std::string>& programs) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<ShowEntry> entries;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++lineNumber;
        const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() > kMaxLineLength) {
            throw ShowListError(where + "the line is longer than " +
                                std::to_string(kMaxLineLength) + " characters");
        }
        if (line.find('\0') != std::string_view::npos) {
            throw ShowListError(where + "a NUL byte: the list must be plain text");
        }
        std::vector<std::string> words = splitWords(line);
        if (words.empty() || words.front().starts_with('#')) continue;

        ShowEntry entry;
        entry.line = lineNumber;
        entry.program = words.front();
        if (std::find(programs.begin(), programs.end(), entry.program) == programs.end()) {
            throw ShowListError(where + "unknown program '" + entry.program + "' (" +
                                join(programs) + ")");
        }
        words.erase(words.begin());
        for (const std::string& word : words) {
            if (word == "--") break;
            if (!word.starts_with("--")) continue;
            const std::string name = word.substr(0, word.find('='));
            if (std::find(kLineOptions.begin(), kLineOptions.end(), name) == kLineOptions.end()) {
                throw ShowListError(where + name +
                                    " is not for one program (a line takes --keys, --exit-hold "
                                    "and --container; give the show's options to artpack-show)");
            }
        }
        pc::HostOptions options;
        try {
            options = pc::parseHostOptions(words);
        } catch (const pc::UsageError& e) {
            throw ShowListError(where + e.what());
        }
        entry.commandTail = options.commandTail();
        entry.keys = std::move(options.keys);
        entry.exitHold = options.exitHold;
        entry.containerPath = std::move(options.containerPath);
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) throw ShowListError(fileName + ": no programs in the list");
    return entries;
}

}  // namespace show
