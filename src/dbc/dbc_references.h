#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbc/dbc_reader.h"

namespace velmora {

// What a DBC file says of its messages and signals from other sections (comments,
// further transmitters, value descriptions and types, attributes): such an entry names
// its object by identifier and signal name and may stand before or after it, so the
// reader gathers them here and resolves them once the whole file is read. An entry
// that names no object of the file is passed over.

// Where an attribute or comment belongs.
enum class DbcObjectKind { Network, Node, Message, Signal, EnvironmentVariable };

struct DbcObjectRef {
    DbcObjectKind kind = DbcObjectKind::Network;
    std::uint32_t rawId = 0;  // message, signal
    std::string name;         // node, signal, environment variable
};

// An attribute's value as written: a number, or a text in quotes.
struct DbcAttributeValue {
    bool isString = false;
    double number = 0;
    std::string text;
};

class DbcReferences {
public:
    void addComment(DbcObjectRef ref, std::string text);
    void addTransmitters(std::uint32_t rawId, std::vector<std::string> nodes);
    void addValueDescriptions(std::uint32_t rawId, std::string signal,
                              std::vector<DbcValueDescription> values);
    void addValueType(std::uint32_t rawId, std::string signal, DbcValueType type);
    void addAttributeDefinition(const std::string& name, std::vector<std::string> enumValues);
    void addAttributeDefault(const std::string& name, DbcAttributeValue value);
    void addAttribute(DbcObjectRef ref, std::string name, DbcAttributeValue value);

    // Gives each message and signal of the database what the gathered entries say of
    // it; where several messages share an identifier, the first one of the file.
    void resolveInto(DbcDatabase& database);

private:
    struct Comment {
        DbcObjectRef ref;
        std::string text;
    };
    struct Transmitters {
        std::uint32_t rawId;
        std::vector<std::string> nodes;
    };
    struct ValueDescriptions {
        std::uint32_t rawId;
        std::string signal;
        std::vector<DbcValueDescription> values;
    };
    struct ValueType {
        std::uint32_t rawId;
        std::string signal;
        DbcValueType type;
    };
    struct Attribute {
        DbcObjectRef ref;
        std::string name;
        DbcAttributeValue value;
    };

    DbcMessage* messageWithId(std::uint32_t rawId);
    DbcSignal* signalOf(std::uint32_t rawId, const std::string& name);
    void applyComment(const Comment& comment);
    const DbcAttributeValue* attributeOf(std::uint32_t rawId, const std::string* signal,
                                         std::string_view name) const;
    void applyAttributes();
    bool isCanFdFormat(const DbcAttributeValue& value) const;

    DbcDatabase* database_ = nullptr;
    std::unordered_map<std::uint32_t, std::size_t> messageIndex_;  // the first message of each identifier
    std::unordered_map<std::string, std::vector<std::string>> enumValues_;
    std::unordered_map<std::string, DbcAttributeValue> defaults_;
    std::vector<Comment> comments_;
    std::vector<Transmitters> transmitters_;
    std::vector<ValueDescriptions> values_;
    std::vector<ValueType> valueTypes_;
    std::vector<Attribute> attributes_;
    std::unordered_map<std::uint32_t, std::vector<Attribute>> attributesById_;
};

}  // namespace velmora
