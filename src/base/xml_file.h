#pragma once
#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/version.h"

namespace velmora {

class FileBytes;

// Loads an XML file the way every reader of the system does: declarations, comments,
// processing instructions and doctype are kept as nodes, so the document's first
// node really is the file's first node; white-space-only text is not a node.
// Throws FileError naming the file when it cannot be read or is not well-formed.
void loadXmlFile(pugi::xml_document& document, const std::filesystem::path& file);

// Same rules for a document held in memory; `name` labels the errors.
void loadXmlText(pugi::xml_document& document, std::string_view text, const std::string& name);

// Same rules and messages, without copying the text: `file` is read into `bytes` and
// parsed where it lies, so that the document's names and values point into `bytes`,
// which must be kept as long as the document. For the large files a compilation reads.
void loadXmlFileInPlace(pugi::xml_document& document, FileBytes& bytes, const std::filesystem::path& file);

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

// A document holding what XML 1.0 cannot carry: a control character other than tab,
// line feed and carriage return, U+FFFE or U+FFFF, bytes that are not UTF-8 (in a text,
// an attribute or a comment), "--" in a comment, a name that is no XML name. The text
// says what and where, as the second half of a message naming the file.
class UnwritableXml : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A document as the system writes it: UTF-8, no declaration, no indentation. Throws
// UnwritableXml rather than write what would not be well-formed XML 1.0: such a text is
// refused, not changed, so that nothing the user typed is dropped without a word.
std::string xmlToString(const pugi::xml_document& document);

// Writes `document` atomically (see writeFileAtomically); every XML file of the system
// is written through here. Throws FileError naming the file, also for an UnwritableXml.
void saveXmlFile(const pugi::xml_document& document, const std::filesystem::path& file);

}  // namespace velmora
