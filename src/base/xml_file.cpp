#include "base/xml_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/file_io.h"
#include "base/utf8.h"

namespace velmora {
namespace {

constexpr unsigned kReadFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                pugi::parse_pi | pugi::parse_doctype;

std::string positionOf(std::string_view text, std::ptrdiff_t offset) {
    const auto end =
        text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    const auto line = std::count(text.begin(), end, '\n') + 1;
    const auto lineStart = std::find(std::make_reverse_iterator(end), text.rend(), '\n').base();
    const auto column = (end - lineStart) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the first NUL character stands, in the code units of the text's encoding (a
// zero byte of a UTF-16 text is half of a character, not a NUL).
std::optional<std::size_t> firstNulCharacter(std::string_view text, pugi::xml_encoding encoding) {
    if (encoding != pugi::encoding_utf16_le && encoding != pugi::encoding_utf16_be &&
        encoding != pugi::encoding_utf32_le && encoding != pugi::encoding_utf32_be) {
        const std::size_t at = text.find('\0');
        return at == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(at);
    }
    std::size_t unit = 1;
    if (encoding == pugi::encoding_utf16_le || encoding == pugi::encoding_utf16_be)
        unit = 2;
    if (encoding == pugi::encoding_utf32_le || encoding == pugi::encoding_utf32_be)
        unit = 4;
    for (std::size_t at = 0; at + unit <= text.size(); at += unit) {
        if (std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at),
                        text.begin() + static_cast<std::ptrdiff_t>(at + unit), [](char c) { return c == 0; }))
            return at;
    }
    return std::nullopt;
}

[[noreturn]] void failWellFormed(pugi::xml_document& document, const std::string& name,
                                 const std::string& problem, std::string_view text, std::ptrdiff_t offset) {
    document.reset();
    throw FileError("File \"" + name + "\" is not well-formed XML: " + problem + " at " +
                    positionOf(text, offset));
}

// The characters of XML 1.0 (its production Char) that a valid UTF-8 text can hold.
bool isXmlCharacter(char32_t c) {
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

std::string hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

std::string codePoint(char32_t c) {
    return "U+" + hex(static_cast<unsigned>(c), c > 0xFFFF ? 6 : 4);
}

// `text` as a message shows it, what cannot be shown marked (<U+0001>, <0xFC>), and
// shortened when it is long.
std::string shownText(std::string_view text) {
    constexpr std::size_t kLongest = 80;
    std::string shown;
    std::size_t at = 0;
    while (at < text.size() && shown.size() < kLongest) {
        const Utf8Character d = utf8CharacterAt(text, at);
        if (!d.valid)
            shown += "<0x" + hex(static_cast<unsigned char>(text[at]), 2) + ">";
        else if (!isXmlCharacter(d.character) || d.character < 0x20)
            shown += "<" + codePoint(d.character) + ">";
        else
            shown.append(text.substr(at, d.length));
        at += d.length;
    }
    return at < text.size() ? shown + "..." : shown;
}

// What of `text` XML 1.0 cannot carry, said after the text's place; nothing when all is well.
std::optional<std::string> characterProblem(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character d = utf8CharacterAt(text, at);
        if (!d.valid)
            return "holds the byte 0x" + hex(d.character, 2) + ", which is not UTF-8";
        if (!isXmlCharacter(d.character))
            return "holds the character " + codePoint(d.character) + ", which an XML file cannot hold";
        at += d.length;
    }
    return std::nullopt;
}

bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// A name the program gives an element or attribute: XML's letters, digits and marks
// (beyond ASCII, any character that is one).
bool isXmlName(std::string_view name) {
    if (name.empty() || !isNameStart(static_cast<unsigned char>(name.front())) || characterProblem(name))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return isNameStart(u) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

[[noreturn]] void refuse(const std::string& place, std::string_view text, const std::string& problem) {
    throw UnwritableXml(place + " \"" + shownText(text) + "\" " + problem);
}

void checkText(const std::string& place, std::string_view text) {
    if (const auto problem = characterProblem(text))
        refuse(place, text, *problem);
}

void checkName(const char* kind, std::string_view name) {
    if (!isXmlName(name))
        refuse(std::string("the ") + kind, name, "is no XML name");
}

// Refuses what of one node would not be well-formed XML 1.0 once written.
void checkNode(pugi::xml_node node) {
    const std::string element = std::string("<") + node.parent().name() + ">";
    switch (node.type()) {
        case pugi::node_element:
            checkName("element name", node.name());
            for (pugi::xml_attribute attribute : node.attributes()) {
                checkName("attribute name", attribute.name());
                checkText("the attribute \"" + std::string(attribute.name()) + "\" of <" + node.name() + ">",
                          attribute.value());
            }
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            checkText("the text of " + element, node.value());
            break;
        case pugi::node_comment: {
            const std::string_view comment = node.value();
            checkText("a comment", comment);
            if (comment.find("--") != std::string_view::npos || comment.ends_with('-'))
                refuse("a comment", comment, "holds \"--\" or ends with \"-\", which a comment cannot");
            break;
        }
        case pugi::node_pi:
        case pugi::node_declaration:
        case pugi::node_doctype:
            checkText("a declaration", node.value());
            break;
        default:
            break;
    }
}

void checkWritable(const pugi::xml_document& document) {
    struct Walker : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node& node) override {
            checkNode(node);
            return true;
        }
    } walker;
    pugi::xml_node(document).traverse(walker);
}

}  // namespace

void loadXmlText(pugi::xml_document& document, std::string_view text, const std::string& name) {
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), kReadFlags);
    // The parser stops at a NUL byte as at the end of the text, so that whatever follows
    // it would pass unseen; XML has no NUL character, so the file is not well-formed.
    if (const auto nul = firstNulCharacter(text, result.encoding))
        failWellFormed(document, name, "NUL character", text, static_cast<std::ptrdiff_t>(*nul));
    if (!result)
        failWellFormed(document, name, result.description(), text, result.offset);
}

void loadXmlFile(pugi::xml_document& document, const std::filesystem::path& file) {
    loadXmlText(document, readWholeFile(file), displayName(file));
}

void loadXmlFileInPlace(pugi::xml_document& document, FileBytes& bytes, const std::filesystem::path& file) {
    document.reset();  // it may point into the bytes about to be replaced
    bytes = readWholeFileBytes(file);
    // A zero byte may be a NUL character or half of a UTF-16 one; only the copying load
    // tells which, from the bytes as they are. Without one the text has no NUL
    // character in any encoding.
    if (bytes.size() == 0 || std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
        loadXmlText(document, bytes.view(), displayName(file));
        return;
    }
    if (document.load_buffer_inplace(bytes.writableData(), bytes.size(), kReadFlags))
        return;
    // The parser has marked the ends of names and values in the bytes, so the line and
    // column of the fault are found in the file read again, by the copying load, which
    // also reads a file that was mended meanwhile.
    document.reset();
    bytes = readWholeFileBytes(file);
    loadXmlText(document, bytes.view(), displayName(file));
}

pugi::xml_node childElement(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node node = parent.child(name); node; node = node.next_sibling(name)) {
        if (node.type() == pugi::node_element)
            return node;
    }
    return {};
}

std::optional<std::string> leafText(pugi::xml_node parent, const char* name) {
    const pugi::xml_node element = childElement(parent, name);
    if (!element)
        return std::nullopt;
    const pugi::xml_node text = element.first_child();
    if (!text || text.next_sibling())
        return std::nullopt;
    if (text.type() != pugi::node_pcdata && text.type() != pugi::node_cdata)
        return std::nullopt;
    return std::string(text.value());
}

std::string xmlToString(const pugi::xml_document& document) {
    checkWritable(document);
    struct StringWriter : pugi::xml_writer {
        std::string bytes;
        void write(const void* data, size_t size) override {
            bytes.append(static_cast<const char*>(data), size);
        }
    } writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

void saveXmlFile(const pugi::xml_document& document, const std::filesystem::path& file) {
    std::string text;
    try {
        text = xmlToString(document);
    } catch (const UnwritableXml& problem) {
        throw FileError("Cannot save file \"" + displayName(file) + "\": " + problem.what());
    }
    writeFileAtomically(file, text);
}

}  // namespace velmora
