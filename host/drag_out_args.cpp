#include "drag_out_args.h"

#include <cstring>

namespace qov {

// The lead byte sets how many continuation bytes follow and which of its own bits carry data. Each
// continuation byte must match 10xxxxxx and adds six bits. For example, C3 A9 gives 0x03 from the
// lead and extra 1, then (0x03 << 6) | 0x29 = 0xE9.
std::optional<std::u16string> utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t code = 0;
        std::size_t extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            // A sequence cut short by the end of the text makes the whole input malformed; it is
            // not shortened or skipped.
            if (i + k >= text.size())
                return std::nullopt;
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000)
            || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return std::nullopt;
        // Code points past the BMP become a surrogate pair. For U+1F600, code - 0x10000 = 0xF600,
        // so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return out;
}

std::vector<std::u16string> parseDragOutArgument(const char *json)
{
    std::vector<std::u16string> paths;
    // A null argument yields an empty vector, the same as text with no literals.
    if (!json)
        return paths;
    const std::string_view text(json, std::strlen(json));
    std::size_t position = 0;
    while (true) {
        const std::size_t open = text.find('"', position);
        if (open == std::string_view::npos || open + 1 >= text.size())
            break;
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view literal = text.substr(open + 1, close - open - 1);
        std::string copy;
        copy.reserve(literal.size());
        for (std::size_t i = 0; i < literal.size(); ++i) {
            const char c = literal[i];
            if (c == '\\' && i + 1 < literal.size()
                && (literal[i + 1] == '"' || literal[i + 1] == '/' || literal[i + 1] == '\\')) {
                copy.push_back(literal[++i]);
            } else {
                copy.push_back(c);
            }
        }
        if (auto converted = utf8ToUtf16(copy); converted && !converted->empty())
            paths.push_back(std::move(*converted));
        // Scanning resumes after the closing quote, so commas and brackets between literals are
        // skipped. An opening quote with no partner ends the scan.
        position = close + 1;
    }
    return paths;
}

} // namespace qov
