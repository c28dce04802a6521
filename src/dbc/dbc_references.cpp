/*
 * Collects the entries of a DBC file that refer to messages and signals by identifier and name,
 * and writes them into the parsed database once that database is complete. The add methods only
 * store entries. Attributes of kinds other than message and signal are dropped at once, and
 * definitions and defaults are keyed by attribute name, so a later one replaces an earlier one.
 * resolveInto indexes the messages by identifier, applies comments, transmitters, value
 * descriptions and value types, then applies the attributes. As it goes, it moves the stored node
 * lists, value lists and attributes into the database.
 */
#include "dbc/dbc_references.h"

#include <optional>
#include <utility>

#include "base/text_utils.h"
#include "dbc/dbc_lexer.h"

namespace velmora {
namespace {

// A number given as a number or as a text that holds one.
std::optional<double> numberOf(const DbcAttributeValue& value) {
    // A numeric value is taken as it stands; a quoted one is trimmed of blanks and parsed by
    // dbcNumber, so the text " 100 " gives 100, and an empty result from dbcNumber passes through
    // unchanged.
    if (!value.isString)
        return value.number;
    return dbcNumber(trimBlanks(value.text));
}

}  // namespace

void DbcReferences::addComment(DbcObjectRef ref, std::string text) {
    comments_.push_back({std::move(ref), std::move(text)});
}

void DbcReferences::addTransmitters(std::uint32_t rawId, std::vector<std::string> nodes) {
    transmitters_.push_back({rawId, std::move(nodes)});
}

void DbcReferences::addValueDescriptions(std::uint32_t rawId, std::string signal,
                                         std::vector<DbcValueDescription> values) {
    values_.push_back({rawId, std::move(signal), std::move(values)});
}

void DbcReferences::addValueType(std::uint32_t rawId, std::string signal, DbcValueType type) {
    valueTypes_.push_back({rawId, std::move(signal), type});
}

void DbcReferences::addAttributeDefinition(const std::string& name, std::vector<std::string> enumValues) {
    // A second definition of the same name replaces the first list; of these lists only
    // VFrameFormat's is read, by isCanFdFormat.
    enumValues_[name] = std::move(enumValues);
}

void DbcReferences::addAttributeDefault(const std::string& name, DbcAttributeValue value) {
    defaults_[name] = std::move(value);
}

// Only the attributes of messages and signals have a use.
void DbcReferences::addAttribute(DbcObjectRef ref, std::string name, DbcAttributeValue value) {
    if (ref.kind == DbcObjectKind::Message || ref.kind == DbcObjectKind::Signal)
        attributes_.push_back({std::move(ref), std::move(name), std::move(value)});
}

void DbcReferences::resolveInto(DbcDatabase& database) {
    // The pointer is set only for the span of this call; messageWithId, signalOf and the apply
    // steps read through it and are meant to run only inside resolveInto.
    database_ = &database;
    messageIndex_.clear();
    // emplace leaves an existing key alone, so if messages 0 and 3 both have identifier 0x100, the
    // index keeps 0 and every entry for 0x100 lands on the first message.
    for (std::size_t i = 0; i < database.messages.size(); ++i)
        messageIndex_.emplace(database.messages[i].rawId, i);
    // Comments, value descriptions and value types find signals by their names as read, so they
    // run before applyAttributes, which may replace signal names with long forms that those
    // entries would no longer match.
    for (const Comment& comment : comments_)
        applyComment(comment);
    // The node lists and value lists are moved into the database, leaving the stored entries
    // emptied.
    for (Transmitters& transmitters : transmitters_)
        if (DbcMessage* message = messageWithId(transmitters.rawId))
            message->otherTransmitters = std::move(transmitters.nodes);
    for (ValueDescriptions& values : values_)
        if (DbcSignal* signal = signalOf(values.rawId, values.signal))
            signal->values = std::move(values.values);
    for (const ValueType& type : valueTypes_)
        if (DbcSignal* signal = signalOf(type.rawId, type.signal))
            signal->valueType = type.type;
    applyAttributes();
    database_ = nullptr;
}

DbcMessage* DbcReferences::messageWithId(std::uint32_t rawId) {
    const auto found = messageIndex_.find(rawId);
    // The index holds positions rather than pointers, so a hit is turned into a pointer into the
    // current messages vector at each lookup.
    return found == messageIndex_.end() ? nullptr : &database_->messages[found->second];
}

DbcSignal* DbcReferences::signalOf(std::uint32_t rawId, const std::string& name) {
    DbcMessage* message = messageWithId(rawId);
    if (!message)
        return nullptr;
    // A linear search by exact name; if two signals of the message share a name, the first one
    // gets the entry.
    for (DbcSignal& signal : message->signalList)
        if (signal.name == name)
            return &signal;
    return nullptr;
}

void DbcReferences::applyComment(const Comment& comment) {
    const DbcObjectRef& ref = comment.ref;
    // Comments on nodes and environment variables match no branch and are dropped; a later comment
    // on the same object overwrites an earlier one.
    if (ref.kind == DbcObjectKind::Network) {
        database_->comment = comment.text;
    } else if (ref.kind == DbcObjectKind::Message) {
        if (DbcMessage* message = messageWithId(ref.rawId))
            message->comment = comment.text;
    } else if (ref.kind == DbcObjectKind::Signal) {
        if (DbcSignal* signal = signalOf(ref.rawId, ref.name))
            signal->comment = comment.text;
    }
}

// The value an attribute has for an object: its own, else the default.
const DbcAttributeValue* DbcReferences::attributeOf(std::uint32_t rawId, const std::string* signal,
                                                    std::string_view name) const {
    const DbcAttributeValue* found = nullptr;
    // Attributes are grouped by identifier in applyAttributes, so only that message's entries are
    // scanned, with message entries told from signal entries by kind and, for signals, by name.
    if (const auto own = attributesById_.find(rawId); own != attributesById_.end()) {
        for (const Attribute& attribute : own->second)
            if (attribute.name == name &&
                (signal ? attribute.ref.kind == DbcObjectKind::Signal && attribute.ref.name == *signal
                        : attribute.ref.kind == DbcObjectKind::Message))
                found = &attribute.value;  // the last one given counts
    }
    if (found)
        return found;
    // Defaults are kept per attribute name, not per object kind, so a signal with no value of its
    // own also falls back to the default.
    const auto fallback = defaults_.find(std::string(name));
    return fallback == defaults_.end() ? nullptr : &fallback->second;
}

// Attributes the system uses: the cycle time, the frame format (CAN FD or not) and
// the long names that stand for names cut to 32 characters.
void DbcReferences::applyAttributes() {
    // The attributes are moved into per-identifier groups, which leaves attributes_ empty
    // afterwards.
    for (Attribute& attribute : attributes_)
        attributesById_[attribute.ref.rawId].push_back(std::move(attribute));
    attributes_.clear();
    for (DbcMessage& message : database_->messages) {
        if (const DbcAttributeValue* cycle = attributeOf(message.rawId, nullptr, "GenMsgCycleTime")) {
            const std::optional<double> value = numberOf(*cycle);
            // A missing, unparsable, zero or negative cycle time leaves the message's cycleTime as
            // it was read.
            if (value && *value > 0)
                message.cycleTime = *value;
        }
        if (const DbcAttributeValue* format = attributeOf(message.rawId, nullptr, "VFrameFormat"))
            message.canFd = isCanFdFormat(*format);
        const DbcAttributeValue* longName = attributeOf(message.rawId, nullptr, "SystemMessageLongSymbol");
        // Only a non-empty quoted value renames the message; a numeric or empty value keeps the
        // name as read.
        if (longName && longName->isString && !longName->text.empty())
            message.name = longName->text;
        for (DbcSignal& signal : message.signalList) {
            const DbcAttributeValue* longSignal =
                attributeOf(message.rawId, &signal.name, "SystemSignalLongSymbol");
            if (longSignal && longSignal->isString && !longSignal->text.empty())
                signal.name = longSignal->text;
        }
    }
}

// VFrameFormat names the format, or gives its place in the definition's list.
bool DbcReferences::isCanFdFormat(const DbcAttributeValue& value) const {
    std::string name = value.text;
    // A quoted value is matched as written; a number is an index into the enum list defined for
    // VFrameFormat.
    if (!value.isString) {
        const auto definition = enumValues_.find("VFrameFormat");
        if (definition == enumValues_.end())
            return false;
        const std::vector<std::string>& names = definition->second;
        const double index = value.number;
        // An index outside the list, or a missing definition, counts as not CAN FD.
        if (index < 0 || index >= static_cast<double>(names.size()))
            return false;
        name = names[static_cast<std::size_t>(index)];
    }
    // Case is ignored. With the list StandardCAN, ExtendedCAN, StandardCAN_FD, ExtendedCAN_FD,
    // index 3 gives ExtendedCAN_FD, which contains CAN_FD, so the message is CAN FD. Index 1 gives
    // ExtendedCAN, which is not, and 2.7 truncates to 2.
    return upperCaseAscii(name).find("CAN_FD") != std::string::npos;
}

}  // namespace velmora
