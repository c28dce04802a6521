#include "can/project_files.h"

#include "base/xml_file.h"

namespace velmora {
namespace {

std::vector<pugi::xml_node> childNodes(pugi::xml_node parent) {
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node node : parent.children())
        nodes.push_back(node);
    return nodes;
}

}  // namespace

std::vector<pugi::xml_node> frameNodes(const pugi::xml_document& document, const char* listName,
                                       bool* hasList) {
    const pugi::xml_node list = rootNode(document).child(listName);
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
    static const char* const kNames[8] = {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"};
    return (index >= 0 && index < 8) ? kNames[index] : "";
}

}  // namespace velmora
