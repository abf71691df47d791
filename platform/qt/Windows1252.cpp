/*
 * Converts between Windows-1252 bytes and QString one character at a time, with a table for 0x80
 * to 0x9F and the identity elsewhere. Bytes turned into text and back come out unchanged, because
 * no table value occurs twice or falls into the identity ranges.
 */
#include "platform/qt/Windows1252.h"

#include <algorithm>

namespace pallix::platform {

namespace {

// What Windows-1252 places at 0x80 to 0x9F; the five holes stay as they are in Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString FromWindows1252(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text) {
        // char may be signed, and a negative value would miss the table; as unsigned, 0x80 becomes
        // U+20AC.
        const auto byte = static_cast<unsigned char>(c);
        out.append(QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80]
                                                     : static_cast<char16_t>(byte)));
    }
    return out;
}

std::string ToWindows1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            out += static_cast<char>(u);
            continue;
        }
        const auto* end = kHighControls + 32;
        const auto* found = std::find(kHighControls, end, u);
        // U+2019 stands at index 18 and so becomes 0x92.
        out += found == end ? '?' : static_cast<char>(0x80 + (found - kHighControls));
    }
    return out;
}

}  // namespace pallix::platform
