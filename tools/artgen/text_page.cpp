#include "artgen/text_page.h"

#include "content/atomic_file.h"

namespace artgen {

void Page::put(int row, int column, uint8_t character, uint8_t attribute) {
    if (row < 1 || row > content::kScreenRows || column < 1 || column > content::kScreenColumns) {
        return;
    }
    screen_.put(row - 1, column - 1, character, attribute);
}

void Page::text(int row, int column, std::string_view text, uint8_t attribute) {
    for (const char c : text) put(row, column++, static_cast<uint8_t>(c), attribute);
}

void Page::fill(int top, int left, int bottom, int right, uint8_t character, uint8_t attribute) {
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) put(row, column, character, attribute);
    }
}

void Page::box(int top, int left, int bottom, int right, const BoxLines& lines, uint8_t attribute) {
    fill(top, left + 1, top, right - 1, lines.horizontal, attribute);
    fill(bottom, left + 1, bottom, right - 1, lines.horizontal, attribute);
    fill(top + 1, left, bottom - 1, left, lines.vertical, attribute);
    fill(top + 1, right, bottom - 1, right, lines.vertical, attribute);
    put(top, left, lines.topLeft, attribute);
    put(top, right, lines.topRight, attribute);
    put(bottom, left, lines.bottomLeft, attribute);
    put(bottom, right, lines.bottomRight, attribute);
}

void writeAnsi(const std::filesystem::path& path, const Page& page, int cursorRow) {
    content::writeFileAtomically(path, content::formatAnsiScreen(page.screen(), cursorRow));
}

}  // namespace artgen
