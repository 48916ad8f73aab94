#include "content/describe.h"

namespace content {
namespace {

constexpr char32_t kFirstPrintableAboveAscii = 0xA0;  // past the C1 controls
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// The lead bytes of UTF-8 sequences of each length, the bits of the lead byte that belong to
// the code point, and the lowest code point the length may carry (below it: an overlong form).
struct SequenceForm {
    unsigned char firstLead;
    unsigned char lastLead;
    size_t length;
    unsigned char leadBits;
    char32_t lowest;
};
constexpr SequenceForm kSequenceForms[] = {
    {0xC2, 0xDF, 2, 0x1F, 0x80},
    {0xE0, 0xEF, 3, 0x0F, 0x800},
    {0xF0, 0xF4, 4, 0x07, 0x10000},
};

// The length of the well-formed UTF-8 sequence at text[at] if it encodes a printable
// character above ASCII, otherwise 0.
size_t printableSequenceLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    for (const SequenceForm& form : kSequenceForms) {
        if (lead < form.firstLead || lead > form.lastLead) continue;
        if (at + form.length > text.size()) return 0;
        char32_t code = lead & form.leadBits;
        for (size_t k = 1; k < form.length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if ((next & 0xC0u) != 0x80u) return 0;
            code = code << 6 | (next & 0x3Fu);
        }
        const bool wellFormed = code >= form.lowest && code <= kLastCodePoint &&
                                (code < kFirstSurrogate || code > kLastSurrogate);
        return wellFormed && code >= kFirstPrintableAboveAscii ? form.length : 0;
    }
    return 0;
}

}  // namespace

std::string visible(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
            ++at;
        } else if (const size_t length = printableSequenceLength(text, at); length > 0) {
            shown.append(text.substr(at, length));
            at += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
            ++at;
        }
    }
    return shown;
}

}  // namespace content
