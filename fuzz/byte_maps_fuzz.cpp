// The byte-map dialogs' three files and a typed position, all of any bytes: the first
// input byte chooses the receive or the send map, the rest is split at zero bytes into
// ParGen.xml, the frame list, the byte map and the typed text. The reading keeps every
// byte a frame does not have unmapped and tells every stored text it cannot read, OK's
// confirmation of those texts takes all or none, the double-use check names real
// double uses, a typed position is refused or lies inside the array, and a saved map
// reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "frames/byte_maps.h"
#include "language/text_table.h"
#include "support/english_texts.h"

namespace {

using velmora::kNotMapped;
using velmora::TRecInfo;

std::vector<std::string> splitAtZero(std::string_view input, std::size_t parts) {
    std::vector<std::string> pieces;
    while (pieces.size() + 1 < parts) {
        const std::size_t end = input.find('\0');
        if (end == std::string_view::npos)
            break;
        pieces.emplace_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    pieces.emplace_back(input);
    pieces.resize(parts);
    return pieces;
}

// A file the dialog cannot read leaves its document empty, as loadByteMap does.
bool parse(pugi::xml_document& document, const std::string& text) {
    try {
        velmora::loadXmlText(document, text, "file");
        return true;
    } catch (const velmora::FileError&) {
        document.reset();
        return false;
    }
}

void checkRecords(const velmora::ByteMap& map) {
    if (map.unconfirmed.size() != map.Data_arr.size())
        std::abort();
    for (std::size_t i = 0; i < map.Data_arr.size(); ++i) {
        const TRecInfo& record = map.Data_arr[i];
        if (record.byteCount() > velmora::kFrameBytes)
            std::abort();
        for (int k = record.byteCount(); k < velmora::kFrameBytes; ++k)
            if (record.PosB[k] != kNotMapped || map.unconfirmed[i][k])
                std::abort();
        // A stored text that could not be read is no position, and is told.
        for (int k = 0; k < record.byteCount(); ++k)
            if (map.unconfirmed[i][k] && (record.PosB[k] != kNotMapped || map.problems.empty()))
                std::abort();
    }
}

void checkDoubleUses(const velmora::ByteMap& map) {
    const std::vector<velmora::DoubleUse> uses = velmora::doubleUses(map);
    for (const velmora::DoubleUse& use : uses) {
        const bool ownerFirst = use.ownerFrame < use.frame ||
                                (use.ownerFrame == use.frame && use.ownerByteNumber < use.byteNumber);
        if (!ownerFirst || use.position == kNotMapped ||
            map.Data_arr[use.frame].PosB[use.byteNumber - 1] != use.position ||
            map.Data_arr[use.ownerFrame].PosB[use.ownerByteNumber - 1] != use.position)
            std::abort();
    }
    if (velmora::findDoubleUse(map, velmora::testing::englishTexts()).has_value() == uses.empty())
        std::abort();
}

void checkTypedPosition(const velmora::ByteMap& map, const velmora::ByteMapKind& kind,
                        const std::string& typed) {
    TRecInfo record = map.Data_arr.empty() ? TRecInfo{} : map.Data_arr.front();
    const TRecInfo before = record;
    const auto refusal =
        velmora::editPosition(record, 1, typed, map.Num_Byte_Max, kind, velmora::testing::englishTexts());
    if (refusal) {
        if (record != before)
            std::abort();
        return;
    }
    const std::uint16_t position = record.PosB[0];
    if (position != kNotMapped && (position >= map.Num_Byte_Max || position >= kNotMapped))
        std::abort();
}

// OK's confirmation of the stored texts takes them all or none, and what it takes
// lies inside the array.
void checkConfirmation(velmora::ByteMap map, const velmora::ByteMapKind& kind) {
    const velmora::ByteMap before = map;
    const auto refusal = velmora::confirmStoredTexts(map, kind, velmora::testing::englishTexts());
    if (refusal) {
        if (map.Data_arr != before.Data_arr || !before.unconfirmed[refusal->frame][refusal->byteNumber - 1])
            std::abort();
        return;
    }
    for (std::size_t i = 0; i < map.Data_arr.size(); ++i)
        for (int k = 0; k < velmora::kFrameBytes; ++k) {
            if (map.unconfirmed[i][k])
                std::abort();
            const std::uint16_t position = map.Data_arr[i].PosB[k];
            if (before.unconfirmed[i][k] && position != kNotMapped && position >= map.Num_Byte_Max)
                std::abort();
        }
}

void checkSavedMapReadsBack(const velmora::ByteMapKind& kind, const std::vector<TRecInfo>& records) {
    pugi::xml_document saved;
    velmora::buildByteMapDocument(saved, kind, records);
    pugi::xml_document reread;
    velmora::loadXmlText(reread, velmora::xmlToString(saved), "map");
    std::vector<TRecInfo> again(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        again[i].Dim = records[i].Dim;
    const velmora::StoredByteMap stored = velmora::readByteMapRows(reread, "map", std::move(again));
    if (stored.records != records || !stored.problems.empty())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const velmora::ByteMapKind& kind = (data[0] & 1) ? velmora::kSendByteMap : velmora::kReceiveByteMap;
    const std::vector<std::string> parts =
        splitAtZero(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 4);

    velmora::ByteMap map;
    map.Num_Byte_Max = kind.defaultArraySize;
    pugi::xml_document document;
    if (parse(document, parts[0]))
        map.Num_Byte_Max = velmora::arraySizeFrom(velmora::readParGenTexts(document), kind);
    if (parse(document, parts[1]))
        velmora::appendFrames(document, "frames", kind, map);
    if (map.cobIds.size() != map.Data_arr.size())
        std::abort();
    map.unconfirmed.resize(map.Data_arr.size());
    if (parse(document, parts[2])) {
        velmora::StoredByteMap stored = velmora::readByteMapRows(document, "map", map.Data_arr);
        map.Data_arr = std::move(stored.records);
        map.unconfirmed = std::move(stored.unreadable);
        map.problems.insert(map.problems.end(), stored.problems.begin(), stored.problems.end());
    }

    checkRecords(map);
    checkConfirmation(map, kind);
    checkDoubleUses(map);
    checkTypedPosition(map, kind, parts[3]);
    checkSavedMapReadsBack(kind, map.Data_arr);
    return 0;
}
