/*
 * Reading helpers shared by the project's XML files: collecting frame and byte-map row nodes,
 * reading attribute texts, and reporting a missing list or a bad integer attribute as a
 * FileProblem. frameNodes and mapRowNodes both gather nodes through childNodes. The node-based
 * requiredInteger passes on to the inline text overload, which calls addIntegerProblem when the
 * value is missing or not an integer.
 */
#include "can/project_files.h"

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/xml_file.h"

namespace velmora {
namespace {

// Keeps every child node, elements or not. A null parent (no list found) gives an empty vector.
std::vector<pugi::xml_node> childNodes(pugi::xml_node parent) {
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node node : parent.children())
        nodes.push_back(node);
    return nodes;
}

}  // namespace

std::vector<pugi::xml_node> frameNodes(const pugi::xml_document& document, const char* listName,
                                       bool* hasList) {
    const pugi::xml_node list = childElement(rootNode(document), listName);
    // hasList is optional; a null pointer skips the report.
    if (hasList)
        *hasList = static_cast<bool>(list);
    return childNodes(list);
}

std::vector<pugi::xml_node> mapRowNodes(const pugi::xml_document& document) {
    return childNodes(rootNode(document));
}

std::string attributeText(pugi::xml_node node, const char* name) {
    return node.attribute(name).value();
}

const char* byteAttributeName(int index) {
    // An index outside 0..7 gives the empty name instead of reading past the array.
    return (index >= 0 && index < 8) ? kByteAttributeNames[static_cast<std::size_t>(index)] : "";
}

FileProblem missingListProblem(const std::filesystem::path& file, const char* listName) {
    // Row and byte 0 mark a problem of the whole file, with no attribute named.
    return {file, 0, 0, {}, "File \"" + displayName(file) + "\" has no \"" + listName + "\" element"};
}

std::optional<std::int32_t> requiredInteger(pugi::xml_node row, const char* attribute,
                                            const std::filesystem::path& file, std::size_t rowNumber,
                                            int byteNumber, std::vector<FileProblem>& problems) {
    const pugi::xml_attribute found = row.attribute(attribute);
    // A missing attribute passes null, so it is reported as missing rather than as an empty text
    // that is not an integer.
    return requiredInteger(found ? found.value() : nullptr, attribute, file, rowNumber, byteNumber, problems);
}

void addIntegerProblem(const char* value, const char* attribute, const std::filesystem::path& file,
                       std::size_t rowNumber, int byteNumber, std::vector<FileProblem>& problems) {
    // For example, a value of "12a" gives: attribute "TimeOut" is not an integer: "12a".
    const std::string what =
        value ? "is not an integer: \"" + std::string(value) + "\"" : std::string("is missing");
    problems.push_back({file, rowNumber, byteNumber, attribute,
                        "File \"" + displayName(file) + "\", row " + std::to_string(rowNumber) +
                            ": attribute \"" + attribute + "\" " + what});
}

}  // namespace velmora
