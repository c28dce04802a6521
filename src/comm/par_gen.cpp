#include "comm/par_gen.h"

#include <system_error>

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/xml_file.h"

namespace velmora {
namespace {

constexpr std::array<const char*, 4> kIpElements = {"Eth_IP1", "Eth_IP2", "Eth_IP3", "Eth_IP4"};
constexpr std::array<const char*, 4> kMaskElements = {"Eth_SM1", "Eth_SM2", "Eth_SM3", "Eth_SM4"};
constexpr std::array<const char*, 4> kGatewayElements = {"Eth_GAT1", "Eth_GAT2", "Eth_GAT3", "Eth_GAT4"};
constexpr const char* kGatewayEnabledElement = "Eth_EN_GAT";
constexpr const char* kPortElement = "Eth_PORT";
constexpr const char* kBytesInElement = "Eth_NumByte_IN";
constexpr const char* kBytesOutElement = "Eth_NumByte_OUT";
constexpr const char* kCanBaudElement = "Can_Baud";

// First text numbers of each group of messages.
constexpr int kTextIpRange = 445;
constexpr int kTextMaskRange = 449;
constexpr int kTextGatewayRange = 453;
constexpr int kTextPort = 457;
constexpr int kTextBytesInRange = 458;
constexpr int kTextBytesOutRange = 459;

// An element's text: missing or not one run of text keeps `current`; an element
// with nothing in it reads as empty text.
void readValue(pugi::xml_node root, const char* name, std::string& current) {
    const pugi::xml_node element = root.child(name);
    if (!element)
        return;
    if (!element.first_child()) {
        current.clear();
        return;
    }
    if (auto text = leafText(root, name))
        current = std::move(*text);
}

void readOctets(pugi::xml_node root, const std::array<const char*, 4>& names,
                std::array<std::string, 4>& octets) {
    for (std::size_t i = 0; i < names.size(); ++i)
        readValue(root, names[i], octets[i]);
}

int canBaudIndexOf(const std::optional<std::string>& text) {
    const std::optional<std::int32_t> index = text ? toInt(*text) : std::nullopt;
    if (!index || *index < 0 || *index >= static_cast<int>(kCanBaudItems.size()))
        return kDefaultCanBaudIndex;
    return *index;
}

bool inRange(const std::string& text, int maximum) {
    const std::int32_t value = toIntOr(text, -1);
    return value >= 0 && value <= maximum;
}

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
    values.port = std::to_string(kRequiredPort);
    values.bytesIn = "496";
    values.bytesOut = "496";
    values.canBaudIndex = kDefaultCanBaudIndex;
    return values;
}

ParGenValues readParGen(const pugi::xml_document& document) {
    ParGenValues values = defaultParGenValues();
    const pugi::xml_node root = rootNode(document);
    readOctets(root, kIpElements, values.ip);
    readOctets(root, kMaskElements, values.mask);
    readOctets(root, kGatewayElements, values.gateway);
    values.gatewayEnabled = leafText(root, kGatewayEnabledElement) == std::optional<std::string>("1");
    readValue(root, kPortElement, values.port);
    readValue(root, kBytesInElement, values.bytesIn);
    readValue(root, kBytesOutElement, values.bytesOut);
    values.canBaudIndex = canBaudIndexOf(leafText(root, kCanBaudElement));
    return values;
}

ParGenValues loadParGenFile(const std::filesystem::path& file) {
    if (isMissingFile(file))
        return defaultParGenValues();
    pugi::xml_document document;
    loadXmlFile(document, file);
    return readParGen(document);
}

std::vector<std::string> parGenFailures(const ParGenValues& values, const TextTable& texts) {
    std::vector<std::string> failures;
    const auto checkOctets = [&](const std::array<std::string, 4>& octets, int firstText) {
        for (std::size_t i = 0; i < octets.size(); ++i) {
            if (!inRange(octets[i], 255))
                failures.push_back(texts[firstText + static_cast<int>(i)]);
        }
    };
    checkOctets(values.ip, kTextIpRange);
    checkOctets(values.mask, kTextMaskRange);
    if (values.gatewayEnabled)
        checkOctets(values.gateway, kTextGatewayRange);
    if (toInt(values.port) != kRequiredPort)
        failures.push_back(texts[kTextPort]);
    if (!inRange(values.bytesIn, kMaxBytesIn))
        failures.push_back(texts[kTextBytesInRange] + std::to_string(kMaxBytesIn));
    if (!inRange(values.bytesOut, kMaxBytesOut))
        failures.push_back(texts[kTextBytesOutRange] + std::to_string(kMaxBytesOut));
    return failures;
}

std::optional<std::string> Controllo_Dati(const ParGenValues& values, const TextTable& texts) {
    std::vector<std::string> failures = parGenFailures(values, texts);
    if (failures.empty())
        return std::nullopt;
    return std::move(failures.front());
}

namespace {

void buildParGenDocument(pugi::xml_document& document, const ParGenValues& values) {
    pugi::xml_node root = document.append_child(kParGenRoot);
    document.append_child(pugi::node_comment).set_value(kProjectFileComment);
    addOctets(root, kIpElements, values.ip);
    addOctets(root, kMaskElements, values.mask);
    addOctets(root, kGatewayElements, values.gateway);
    addValue(root, kGatewayEnabledElement, values.gatewayEnabled ? "1" : "0");
    addValue(root, kPortElement, values.port);
    addValue(root, kBytesInElement, values.bytesIn);
    addValue(root, kBytesOutElement, values.bytesOut);
    addValue(root, kCanBaudElement, std::to_string(values.canBaudIndex));
}

}  // namespace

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
