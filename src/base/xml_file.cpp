#include "base/xml_file.h"

#include <algorithm>

#include "base/file_io.h"

namespace velmora {
namespace {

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

}  // namespace

void loadXmlText(pugi::xml_document& document, const std::string& text, const std::string& name) {
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), kReadFlags);
    if (!result) {
        document.reset();
        throw FileError("File \"" + name + "\" is not well-formed XML: " + result.description() + " at " +
                        positionOf(text, result.offset));
    }
}

void loadXmlFile(pugi::xml_document& document, const std::filesystem::path& file) {
    loadXmlText(document, readWholeFile(file), displayName(file));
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
    writeFileAtomically(file, xmlToString(document));
}

}  // namespace velmora
