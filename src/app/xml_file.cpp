/*
 * Reads XML text with pugixml and turns a NUL character or a parse error into a FileError that
 * names the file, line and column. The failing document is emptied first. Helpers find a child
 * element, read an element's single text child and write a document as raw UTF-8. Saving goes
 * through writeFileAtomically.
 */
#include "app/xml_file.h"

#include <algorithm>

#include "app/file_io.h"

namespace velmora {
namespace {

// Declarations, comments, processing instructions and the doctype are kept as nodes rather than
// dropped.
constexpr unsigned kReadFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                pugi::parse_pi | pugi::parse_doctype;

std::string positionOf(const std::string& text, std::ptrdiff_t offset) {
    const auto end =
        text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    const auto line = std::count(text.begin(), end, '\n') + 1;
    const auto lineStart = std::find(std::make_reverse_iterator(end), text.rend(), '\n').base();
    const auto column = (end - lineStart) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the first NUL character stands, in the code units of the text's encoding (a
// zero byte of a UTF-16 text is half of a character, not a NUL).
std::optional<std::size_t> firstNulCharacter(const std::string& text, pugi::xml_encoding encoding) {
    // Only whole units of zeros count: UTF-16 bytes 41 00 are "A", while 00 00 at an even offset
    // is a NUL.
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
                                 const std::string& problem, const std::string& text, std::ptrdiff_t offset) {
    // Emptied so that the caller never keeps a half-built tree after the throw.
    document.reset();
    throw FileError("File \"" + name + "\" is not well-formed XML: " + problem + " at " +
                    positionOf(text, offset));
}

}  // namespace

void loadXmlText(pugi::xml_document& document, const std::string& text, const std::string& name) {
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), kReadFlags);
    // The parser stops at a NUL byte as at the end of the text, so that whatever follows
    // it would pass unseen; XML has no NUL character, so the file is not well-formed.
    if (const auto nul = firstNulCharacter(text, result.encoding))
        failWellFormed(document, name, "NUL character", text, static_cast<std::ptrdiff_t>(*nul));
    // The NUL check runs first, so a NUL is reported even where pugixml's result shows success.
    if (!result)
        failWellFormed(document, name, result.description(), text, result.offset);
}

void loadXmlFile(pugi::xml_document& document, const std::filesystem::path& file) {
    loadXmlText(document, readWholeFile(file), displayName(file));
}

pugi::xml_node childElement(pugi::xml_node parent, const char* name) {
    // child(name) also matches other nodes bearing that name, so only element nodes are accepted.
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
    // An empty element, several children or mixed content give nullopt, not "". So does a child
    // that is not text or CDATA.
    if (!text || text.next_sibling())
        return std::nullopt;
    if (text.type() != pugi::node_pcdata && text.type() != pugi::node_cdata)
        return std::nullopt;
    return std::string(text.value());
}

std::string xmlToString(const pugi::xml_document& document) {
    struct StringWriter : pugi::xml_writer {
        std::string bytes;
        void write(const void* data, size_t size) override {
            bytes.append(static_cast<const char*>(data), size);
        }
    } writer;
    // Raw output adds no indentation or newlines; no default declaration is added.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

void saveXmlFile(const pugi::xml_document& document, const std::filesystem::path& file) {
    writeFileAtomically(file, xmlToString(document));
}

}  // namespace velmora
