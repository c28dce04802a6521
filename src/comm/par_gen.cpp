/*
 * Reads and writes ParGen.xml in two stages. Reading fills a ParGenTexts with one optional text
 * per element, and parGenValuesOf lays those texts over defaultParGenValues. parGenFailures and
 * Controllo_Dati check the values before saving. buildParGenDocument gives one element layout to
 * both parGenDocument and saveParGenFile, so the string and the file always agree.
 */
#include "comm/par_gen.h"

#include <system_error>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/xml_file.h"
#include "language/text_numbers.h"

namespace velmora {
namespace {

// The text of the child element `name`: empty when it holds nothing, nothing when
// it is missing or holds more than one run of text.
std::optional<std::string> elementText(pugi::xml_node root, const char* name) {
    // An element with no child node at all is answered here as empty text; every other case, a
    // missing element included, is left to leafText.
    const pugi::xml_node element = childElement(root, name);
    if (element && !element.first_child())
        return std::string();
    return leafText(root, name);
}

void readOctetTexts(pugi::xml_node root, const std::array<const char*, 4>& names,
                    std::array<std::optional<std::string>, 4>& octets) {
    for (std::size_t i = 0; i < names.size(); ++i)
        octets[i] = elementText(root, names[i]);
}

// Overwrites only when the file gave text, so a missing element keeps the default already in
// `field`, while an empty element still replaces it with empty text.
void takeText(const std::optional<std::string>& text, std::string& field) {
    if (text)
        field = *text;
}

void takeOctets(const std::array<std::optional<std::string>, 4>& texts, std::array<std::string, 4>& octets) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        takeText(texts[i], octets[i]);
}

// For example "7" gives index 7 (500K), while "10", "-1", text that is not a number or a missing
// element give kDefaultCanBaudIndex 9.
int canBaudIndexOf(const std::optional<std::string>& text) {
    const std::optional<std::int32_t> index = text ? toInt(*text) : std::nullopt;
    if (!index || *index < 0 || *index >= static_cast<int>(kCanBaudItems.size()))
        return kDefaultCanBaudIndex;
    return *index;
}

// Unreadable text becomes -1, which always fails because the range starts at 0; with maximum 255,
// "0" and "255" pass and "256" fails.
bool inRange(const std::string& text, int maximum) {
    const std::int32_t value = toIntOr(text, -1);
    return value >= 0 && value <= maximum;
}

// Each call appends after the root's last child, so the order of calls in buildParGenDocument is
// the element order of the file.
void addValue(pugi::xml_node root, const char* name, const std::string& text) {
    root.append_child(name).text().set(text.c_str());
}

void addOctets(pugi::xml_node root, const std::array<const char*, 4>& names,
               const std::array<std::string, 4>& octets) {
    for (std::size_t i = 0; i < names.size(); ++i)
        addValue(root, names[i], octets[i]);
}

}  // namespace

ParGenValues defaultParGenValues() {
    ParGenValues values;
    values.ip = {"192", "168", "0", "5"};
    values.mask = {"255", "255", "255", "0"};
    values.gateway = {"192", "168", "0", "1"};
    values.gatewayEnabled = false;
    values.port = std::to_string(kEtherNetIpPort);
    values.bytesIn = std::to_string(kDefaultArrayBytes);
    values.bytesOut = std::to_string(kDefaultArrayBytes);
    values.canBaudIndex = kDefaultCanBaudIndex;
    return values;
}

ParGenTexts readParGenTexts(const pugi::xml_document& document) {
    ParGenTexts texts;
    const pugi::xml_node root = rootNode(document);
    readOctetTexts(root, kIpElements, texts.ip);
    readOctetTexts(root, kMaskElements, texts.mask);
    readOctetTexts(root, kGatewayElements, texts.gateway);
    texts.gatewayEnabled = elementText(root, kGatewayEnabledElement);
    texts.port = elementText(root, kPortElement);
    texts.bytesIn = elementText(root, kBytesInElement);
    texts.bytesOut = elementText(root, kBytesOutElement);
    texts.canBaud = elementText(root, kCanBaudElement);
    return texts;
}

std::optional<ParGenTexts> loadParGenTexts(const std::filesystem::path& file) {
    std::error_code ec;
    // exists with an error code returns false when the check itself fails, so an unreachable path
    // gives nothing rather than throwing.
    if (!std::filesystem::exists(file, ec))
        return std::nullopt;
    pugi::xml_document document;
    loadXmlFile(document, file);
    return readParGenTexts(document);
}

ParGenValues parGenValuesOf(const ParGenTexts& texts) {
    // The gateway flag and the CAN index are recomputed rather than overlaid: any gateway text but
    // "1", or none, turns it off, and a bad rate gives index 9.
    ParGenValues values = defaultParGenValues();
    takeOctets(texts.ip, values.ip);
    takeOctets(texts.mask, values.mask);
    takeOctets(texts.gateway, values.gateway);
    values.gatewayEnabled = texts.isGatewayEnabled();
    takeText(texts.port, values.port);
    takeText(texts.bytesIn, values.bytesIn);
    takeText(texts.bytesOut, values.bytesOut);
    values.canBaudIndex = canBaudIndexOf(texts.canBaud);
    return values;
}

ParGenValues readParGen(const pugi::xml_document& document) {
    return parGenValuesOf(readParGenTexts(document));
}

ParGenValues loadParGenFile(const std::filesystem::path& file) {
    const std::optional<ParGenTexts> texts = loadParGenTexts(file);
    return texts ? parGenValuesOf(*texts) : defaultParGenValues();
}

std::vector<std::string> parGenFailures(const ParGenValues& values, const TextTable& texts) {
    std::vector<std::string> failures;
    // Each octet its own message, the first octet's at `firstText`.
    const auto checkOctets = [&](const std::array<std::string, 4>& octets, int firstText) {
        for (std::size_t i = 0; i < octets.size(); ++i) {
            if (!inRange(octets[i], 255))
                failures.push_back(texts[firstText + static_cast<int>(i)]);
        }
    };
    checkOctets(values.ip, par_gen_text::kIpRange);
    checkOctets(values.mask, par_gen_text::kMaskRange);
    // A disabled gateway is not checked, so its octets may hold any text and are still saved as
    // typed.
    if (values.gatewayEnabled)
        checkOctets(values.gateway, par_gen_text::kGatewayRange);
    // A port that is not a number gives nullopt, which never equals kEtherNetIpPort, so only the
    // text of 44818 passes.
    if (toInt(values.port) != kEtherNetIpPort)
        failures.push_back(texts[par_gen_text::kPortFixed]);
    // The limit follows the message text: a bytesIn of "600" adds the kBytesInRange text followed
    // by "500".
    if (!inRange(values.bytesIn, kMaxBytesIn))
        failures.push_back(texts[par_gen_text::kBytesInRange] + std::to_string(kMaxBytesIn));
    if (!inRange(values.bytesOut, kMaxBytesOut))
        failures.push_back(texts[par_gen_text::kBytesOutRange] + std::to_string(kMaxBytesOut));
    return failures;
}

// Every check still runs; only the first failure's message is returned.
std::optional<std::string> Controllo_Dati(const ParGenValues& values, const TextTable& texts) {
    std::vector<std::string> failures = parGenFailures(values, texts);
    if (failures.empty())
        return std::nullopt;
    return std::move(failures.front());
}

namespace {

void buildParGenDocument(pugi::xml_document& document, const ParGenValues& values) {
    pugi::xml_node root = document.append_child(kParGenRoot);
    // Appended to the document rather than to the root, the comment lands after the closing
    // Par_Gen element.
    document.append_child(pugi::node_comment).set_value(kProjectFileComment);
    addOctets(root, kIpElements, values.ip);
    addOctets(root, kMaskElements, values.mask);
    addOctets(root, kGatewayElements, values.gateway);
    // Written as "1" or "0", the form isGatewayEnabled reads back as on only for "1".
    addValue(root, kGatewayEnabledElement, values.gatewayEnabled ? "1" : "0");
    addValue(root, kPortElement, values.port);
    addValue(root, kBytesInElement, values.bytesIn);
    addValue(root, kBytesOutElement, values.bytesOut);
    addValue(root, kCanBaudElement, std::to_string(values.canBaudIndex));
}

}  // namespace

// Builds the same document as saveParGenFile, so this text is exactly what a save writes.
std::string parGenDocument(const ParGenValues& values) {
    pugi::xml_document document;
    buildParGenDocument(document, values);
    return xmlToString(document);
}

void saveParGenFile(const ParGenValues& values, const std::filesystem::path& file) {
    pugi::xml_document document;
    buildParGenDocument(document, values);
    saveXmlFile(document, file);
}

}  // namespace velmora
