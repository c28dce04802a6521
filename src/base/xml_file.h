#pragma once
#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string>

#include "base/version.h"

namespace velmora {

// Loads an XML file the way every reader of the system does: declarations, comments,
// processing instructions and doctype are kept as nodes, so the document's first
// node really is the file's first node; white-space-only text is not a node.
// Throws FileError naming the file when it cannot be read or is not well-formed.
void loadXmlFile(pugi::xml_document& document, const std::filesystem::path& file);

// Same rules for a document held in memory; `name` labels the errors.
void loadXmlText(pugi::xml_document& document, const std::string& text, const std::string& name);

// The root of every document read by the system: its first top-level node,
// whatever it is (a comment or declaration in front of the root element hides it).
inline pugi::xml_node rootNode(const pugi::xml_document& document) {
    return document.first_child();
}

// The first child element `name` of `parent`, or an empty node. Processing
// instructions carry names too and are passed over.
pugi::xml_node childElement(pugi::xml_node parent, const char* name);

// The text of the first child element `name` of `parent`, provided that element
// holds exactly one run of text (character data); otherwise nothing, and the caller
// applies its default.
std::optional<std::string> leafText(pugi::xml_node parent, const char* name);

// A document as the system writes it: UTF-8, no declaration, no indentation.
std::string xmlToString(const pugi::xml_document& document);

// Writes `document` atomically (see writeFileAtomically).
void saveXmlFile(const pugi::xml_document& document, const std::filesystem::path& file);

}  // namespace velmora
