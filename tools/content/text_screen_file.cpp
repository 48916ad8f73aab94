#include <algorithm>
#include <cctype>
#include <string>

#include "content/file_bytes.h"
#include "content/input_error.h"
#include "content/text_screen.h"

namespace content {
namespace {

constexpr FileLimit kBinScreenFile{kScreenBytes + kMaxSauceBytes,
                                   "a .bin screen (4000 bytes, then a SAUCE record)"};
// Drawing 2000 cells takes far less, however the art moves the cursor and sets colours.
constexpr FileLimit kAnsiScreenFile{size_t{1} << 20, "an .ans screen"};

}  // namespace

TextScreen readTextScreenFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".bin" && extension != ".ans") {
        throw InputError(path.string() +
                         ": unknown text screen format; the name must end in .bin or .ans");
    }
    const bool bin = extension == ".bin";
    const std::vector<uint8_t> data = readFileBytes(path, bin ? kBinScreenFile : kAnsiScreenFile);
    try {
        return bin ? parseBinScreen(data) : parseAnsiScreen(data);
    } catch (const InputError& error) {
        throw InputError(path.string() + ": " + error.what());
    }
}

}  // namespace content
