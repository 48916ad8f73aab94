#include <algorithm>
#include <cctype>
#include <string>

#include "content/file_bytes.h"
#include "content/input_error.h"
#include "content/text_screen.h"

namespace content {

TextScreen readTextScreenFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".bin" && extension != ".ans") {
        throw InputError(path.string() +
                         ": unknown text screen format; the name must end in .bin or .ans");
    }
    const std::vector<uint8_t> data = readFileBytes(path);
    try {
        return extension == ".bin" ? parseBinScreen(data) : parseAnsiScreen(data);
    } catch (const InputError& error) {
        throw InputError(path.string() + ": " + error.what());
    }
}

}  // namespace content
