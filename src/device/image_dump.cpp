/*
 * Turns the raw bytes of a bank file into a report, either as lines of text or as one JSON object.
 * dumpBankFile picks the decoder by the byte count alone. A parameter block goes through
 * decodeParameterImage and then parameterText or parameterJson. A frame table is scanned in place
 * by filledEntries and entryAt, which use decodeFrameEntry, and is then printed by frameText or
 * frameJson. Any other size yields only a problem. A checksum mismatch appears both inside the
 * output and in the dump's problem.
 */
#include "device/image_dump.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "base/little_endian.h"
#include "base/project_folder.h"
#include "base/text_utils.h"
#include "device/bank_layout.h"
#include "device/device_parameters.h"

namespace velmora {
namespace {

namespace offset = parameter_offset;

// Copies four consecutive bytes in their stored order without any byte swapping. The caller must
// make sure four bytes are readable at `at`.
std::array<std::uint8_t, 4> fourBytes(const std::uint8_t* at) {
    return {at[0], at[1], at[2], at[3]};
}

std::string dotted(const std::array<std::uint8_t, 4>& bytes) {
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

// `digits` is a minimum width padded with zeros and never truncates. For example, hex(0x1A, 3)
// gives "0x01A", and hex(0x12345, 3) gives "0x12345". Sixteen chars hold "0x", eight digits and
// the terminator.
std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

bool gatewayDisabled(const ParameterBlockSummary& block) {
    return block.gateway == std::array<std::uint8_t, 4>{255, 255, 255, 255};
}

// An empty result means the checksums match. The text report and dumpBankFile both rely on this.
std::string checksumProblem(const ParameterBlockSummary& block) {
    if (block.storedChecksum == block.computedChecksum)
        return {};
    return "checksum does not match: stored " + std::to_string(block.storedChecksum) + ", computed " +
           std::to_string(block.computedChecksum);
}

std::string parameterText(const std::string& name, const ParameterBlockSummary& block) {
    std::ostringstream out;
    out << name << ": parameter block (" << kBank1FileName << "), " << kBank1Size << " bytes\n"
        << "CAN bit rate:      " << block.bitRate << " bit/s\n"
        << "IP address:        " << dotted(block.ipAddress) << "\n"
        << "Subnet mask:       " << dotted(block.subnetMask) << "\n"
        << "Gateway:           " << dotted(block.gateway) << (gatewayDisabled(block) ? " (not enabled)" : "")
        << "\n"
        << "Application port:  " << block.applicationPort << "\n"
        << "EtherNet/IP port:  " << block.etherNetIpPort << ", " << block.etherNetIpPort2 << "\n"
        << "Input array:       " << block.inputSize << " bytes\n"
        << "Output array:      " << block.outputSize << " bytes\n"
        << "Frame count:       " << block.frameCount << "\n"
        << "Checksum stored:   " << block.storedChecksum << " (" << hex(block.storedChecksum, 8) << ")\n"
        << "Checksum computed: " << block.computedChecksum << " (" << hex(block.computedChecksum, 8) << ")\n";
    // The same check that dumpBankFile runs, so a mismatch is stated in the report and in the
    // dump's problem.
    const std::string problem = checksumProblem(block);
    out << (problem.empty() ? "Checksum OK" : "ERROR: " + problem) << "\n";
    return out.str();
}

// Writes a single-line object with numbers unquoted. gatewayEnabled uses the same rule as the
// text's "(not enabled)".
std::string parameterJson(const std::string& name, const ParameterBlockSummary& block) {
    std::ostringstream out;
    out << "{\"file\": " << jsonString(name) << ", \"bank\": 1, \"size\": " << kBank1Size
        << ", \"bitRate\": " << block.bitRate << ", \"ipAddress\": " << jsonString(dotted(block.ipAddress))
        << ", \"subnetMask\": " << jsonString(dotted(block.subnetMask))
        << ", \"gateway\": " << jsonString(dotted(block.gateway))
        << ", \"gatewayEnabled\": " << (gatewayDisabled(block) ? "false" : "true")
        << ", \"applicationPort\": " << block.applicationPort << ", \"etherNetIpPorts\": ["
        << block.etherNetIpPort << ", " << block.etherNetIpPort2
        << "], \"inputArraySize\": " << block.inputSize << ", \"outputArraySize\": " << block.outputSize
        << ", \"frameCount\": " << block.frameCount << ", \"checksumStored\": " << block.storedChecksum
        << ", \"checksumComputed\": " << block.computedChecksum
        << ", \"checksumMatches\": " << (block.storedChecksum == block.computedChecksum ? "true" : "false")
        << "}\n";
    return out.str();
}

// Clears the extended-identifier flag bit, so the same number prints whichever format the entry
// uses. formatOf reads that bit.
std::uint32_t identifierOf(const FrameEntry& entry) {
    return entry.CobId & ~kExtendedIdFlag;
}
const char* formatOf(const FrameEntry& entry) {
    return (entry.CobId & kExtendedIdFlag) ? "29-bit" : "11-bit";
}

// A direction that is neither constant is shown as its number, for example "direction 7".
std::string directionOf(const FrameEntry& entry) {
    if (entry.Direction == kReceiveDirection)
        return "receive";
    if (entry.Direction == kSendDirection)
        return "send";
    return "direction " + std::to_string(entry.Direction);
}

// Only receive entries show TimeOut. Every other direction, including an unknown one, shows
// TimerSend, where 0 is reported as sending on data change.
std::string timingText(const FrameEntry& entry) {
    if (entry.Direction == kReceiveDirection)
        return "time-out " + std::to_string(entry.TimeOut) + " ms";
    if (entry.TimerSend == 0)
        return "timer 0 (on data change)";
    return "timer " + std::to_string(entry.TimerSend) + " ms";
}

// Positions are separated by single spaces, and unmapped ones show as "-", for example "3 4 - - -
// - - -".
std::string positionsText(const FrameEntry& entry) {
    std::string text;
    for (std::uint16_t position : entry.Positions) {
        text += text.empty() ? "" : " ";
        text += position == kNotMapped ? "-" : std::to_string(position);
    }
    return text;
}

// `bytes` must hold kFrameEntryCount entries of kFrameEntrySize bytes, which dumpBankFile ensures
// by checking kBank2Size. The indexes come out ascending and keep the table positions, so empty
// entries between filled ones leave gaps.
std::vector<std::size_t> filledEntries(std::string_view bytes) {
    std::vector<std::size_t> filled;
    for (std::size_t index = 0; index < kFrameEntryCount; ++index) {
        const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data()) + index * kFrameEntrySize;
        if (!isEmptyFrameEntry(decodeFrameEntry(at)))
            filled.push_back(index);
    }
    return filled;
}

// Decodes the entry again from the bytes instead of reusing the decoding done in filledEntries.
FrameEntry entryAt(std::string_view bytes, std::size_t index) {
    return decodeFrameEntry(reinterpret_cast<const std::uint8_t*>(bytes.data()) + index * kFrameEntrySize);
}

std::string frameText(const std::string& name, std::string_view bytes) {
    const std::vector<std::size_t> filled = filledEntries(bytes);
    std::ostringstream out;
    out << name << ": frame table (" << kBank2FileName << "), " << kFrameEntryCount << " entries of "
        << kFrameEntrySize << " bytes\nFilled entries: " << filled.size() << "\n";
    for (std::size_t index : filled) {
        const FrameEntry entry = entryAt(bytes, index);
        // The identifier is printed with at least three hex digits, and int{} makes Dimension
        // print as a number.
        out << "Entry " << index << ": " << directionOf(entry) << ", identifier "
            << hex(identifierOf(entry), 3) << " (" << formatOf(entry) << "), dimension "
            << int{entry.Dimension} << ", " << timingText(entry) << ", positions " << positionsText(entry)
            << "\n";
    }
    return out.str();
}

// Uses the same order as positionsText, with null in place of "-".
std::string positionsJson(const FrameEntry& entry) {
    std::string text = "[";
    for (std::size_t k = 0; k < entry.Positions.size(); ++k) {
        text += k == 0 ? "" : ", ";
        text += entry.Positions[k] == kNotMapped ? "null" : std::to_string(entry.Positions[k]);
    }
    return text + "]";
}

// Unlike the text form, the identifier is written in decimal, and both timeOut and timer are
// written whatever the direction.
std::string frameJson(const std::string& name, std::string_view bytes) {
    const std::vector<std::size_t> filled = filledEntries(bytes);
    std::ostringstream out;
    out << "{\"file\": " << jsonString(name) << ", \"bank\": 2, \"size\": " << kBank2Size
        << ", \"filledEntries\": " << filled.size() << ", \"entries\": [";
    for (std::size_t i = 0; i < filled.size(); ++i) {
        const FrameEntry entry = entryAt(bytes, filled[i]);
        out << (i == 0 ? "" : ", ") << "{\"index\": " << filled[i]
            << ", \"direction\": " << jsonString(directionOf(entry))
            << ", \"identifier\": " << identifierOf(entry) << ", \"format\": " << jsonString(formatOf(entry))
            << ", \"dimension\": " << int{entry.Dimension} << ", \"timeOut\": " << entry.TimeOut
            << ", \"timer\": " << entry.TimerSend << ", \"positions\": " << positionsJson(entry) << "}";
    }
    out << "]}\n";
    return out.str();
}

}  // namespace

// Reads each field at its parameter_offset position, the multi-byte ones as little-endian. The
// checksum is recomputed from the same image so the caller can compare it with the stored one.
ParameterBlockSummary decodeParameterImage(const std::uint8_t* image) {
    ParameterBlockSummary block;
    block.bitRate = getLe32(image + offset::kBitRate);
    block.ipAddress = fourBytes(image + offset::kIpAddress);
    block.subnetMask = fourBytes(image + offset::kSubnetMask);
    block.gateway = fourBytes(image + offset::kGateway);
    block.applicationPort = getLe16(image + offset::kApplicationPort);
    block.etherNetIpPort = getLe16(image + offset::kEtherNetIpPort);
    block.etherNetIpPort2 = getLe16(image + offset::kEtherNetIpPort2);
    block.frameCount = getLe32(image + offset::kFrameCount);
    block.inputSize = getLe32(image + offset::kInputSize);
    block.outputSize = getLe32(image + offset::kOutputSize);
    block.storedChecksum = getLe32(image + kChecksumOffset);
    block.computedChecksum = parameterImageChecksum(image);
    return block;
}

BankDump dumpBankFile(const std::string& name, std::string_view bytes, bool json) {
    BankDump dump;
    // A file is recognised by its size only; nothing in its content is checked first.
    if (bytes.size() == kBank1Size) {
        const ParameterBlockSummary block =
            decodeParameterImage(reinterpret_cast<const std::uint8_t*>(bytes.data()));
        dump.output = json ? parameterJson(name, block) : parameterText(name, block);
        // A mismatch still leaves the full report in output; only the problem is added.
        if (const std::string problem = checksumProblem(block); !problem.empty())
            dump.problem = name + ": " + problem;
    } else if (bytes.size() == kBank2Size) {
        // The frame table carries no checksum, so its problem always stays empty.
        dump.output = json ? frameJson(name, bytes) : frameText(name, bytes);
    } else {
        dump.problem = name + ": " + std::to_string(bytes.size()) + " bytes is neither a " + kBank1FileName +
                       " (" + std::to_string(kBank1Size) + " bytes) nor a " + kBank2FileName + " (" +
                       std::to_string(kBank2Size) + " bytes)";
        // In text mode the output stays empty, and the message is only in the problem.
        if (json)
            dump.output =
                "{\"file\": " + jsonString(name) + ", \"error\": " + jsonString(dump.problem) + "}\n";
    }
    return dump;
}

}  // namespace velmora
