/*
 * Turns a text file's raw bytes into UTF-8 by looking at a leading byte-order mark and then
 * choosing one of two decoders. decodeTextFile strips the mark and passes the rest to decodeUtf16
 * with the byte order the mark names. Without a mark it checks the bytes as UTF-8 and falls back
 * to decodeCp1252. Both decoders build one output string through appendUtf8.
 */
#include "language/text_encoding.h"

#include <cstdint>

#include "base/utf8.h"

namespace velmora {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    // Reads the two bytes at i as one 16-bit unit in the chosen order, so the caller must first
    // check that i + 1 is inside the bytes; little-endian 0x41 0x00 gives 0x0041.
    auto unitAt = [&](std::size_t i) -> char16_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        const char16_t unit = unitAt(i);
        i += 2;
        // A high surrogate joins the next low one, so 0xD83D then 0xDE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. If the next unit is not a low surrogate, i is not advanced, so
        // only the high one is replaced and the next unit is read again in the following round.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < bytes.size()) {
                const char16_t low = unitAt(i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 2;
                    appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            appendUtf8(out, kReplacement);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    if (i < bytes.size())
        appendUtf8(out, kReplacement);  // odd last byte
    return out;
}

// Windows-1252 positions 0x80..0x9F; the five unassigned ones keep their C1 codes.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decodeCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Bytes below 0x80 are copied as they are, and bytes from 0xA0 up equal their code point
        // (0xE9 becomes U+00E9). Only 0x80..0x9F go through the table.
        if (b < 0x80) {
            out += byte;
        } else if (b < 0xA0) {
            appendUtf8(out, kCp1252High[b - 0x80]);
        } else {
            appendUtf8(out, b);
        }
    }
    return out;
}

}  // namespace

std::string decodeTextFile(std::string_view bytes) {
    // The three-byte mark is dropped before the validity check.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        // A file that claims UTF-8 but is not: keep what is valid readable.
        return isValidUtf8(bytes) ? std::string(bytes) : decodeCp1252(bytes);
    }
    if (bytes.starts_with("\xFF\xFE"))
        return decodeUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return decodeUtf16(bytes.substr(2), true);
    // Without a mark, plain ASCII and other valid UTF-8 are kept unchanged.
    return isValidUtf8(bytes) ? std::string(bytes) : decodeCp1252(bytes);
}

}  // namespace velmora
