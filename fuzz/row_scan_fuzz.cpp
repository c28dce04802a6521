// Any bytes, read as a frame list and as a byte map: where the quick scan reads the
// text, the full XML reader must read it too, with the same rows and cells.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "base/row_scan.h"
#include "base/xml_file.h"
#include "frames/project_files.h"

namespace {

constexpr std::array<const char*, 6> kFrameNames{"Cob_Id",  "Type",     "Dimension",
                                                 "TimeOut", "Mnemonic", "A_rather_long_attribute_name"};

bool sameCells(const velmora::RowCells& a, const velmora::RowCells& b) {
    if (a.rows != b.rows || a.hasList != b.hasList || a.cells.size() != b.cells.size())
        return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        if (velmora::isMissingCell(a.cells[i]) != velmora::isMissingCell(b.cells[i]) ||
            a.cells[i] != b.cells[i])
            return false;
    }
    return true;
}

template <std::size_t N>
void compareWithFullReader(const std::string& text, const char* list,
                           const std::array<const char*, N>& names) {
    const std::optional<velmora::RowCells> scanned = velmora::scanRows(text, list, names);
    if (!scanned)
        return;
    pugi::xml_document document;
    try {
        velmora::loadXmlText(document, text, "rows");
    } catch (const velmora::FileError&) {
        std::abort();  // the scan read what the full reader refuses
    }
    if (!sameCells(*scanned, velmora::rowCellsOf(document, list, names)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    compareWithFullReader(text, velmora::kReceiveFrameList, kFrameNames);
    compareWithFullReader(text, nullptr, velmora::kByteAttributeNames);
    return 0;
}
