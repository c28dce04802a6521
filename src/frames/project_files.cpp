#include "frames/project_files.h"

#include "base/file_io.h"
#include "base/numbers.h"
#include "base/xml_file.h"

namespace velmora {
namespace {

// Equality of two attribute names, small enough to be compared in place.
bool sameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The cells of one row, in one pass over its attributes. Attributes mostly come in the
// order of `names`, as the program writes them, so each matches at its first comparison.
void takeCells(pugi::xml_node row, std::span<const char* const> names, std::string_view* cells) {
    const std::size_t count = names.size();
    std::size_t expected = 0;
    for (pugi::xml_attribute attribute = row.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        for (std::size_t tried = 0; tried < count; ++tried) {
            std::size_t i = expected + tried;
            if (i >= count)
                i -= count;
            if (sameName(name, names[i])) {
                if (isMissingCell(cells[i]))
                    cells[i] = attribute.value();
                expected = i + 1;
                break;
            }
        }
    }
}

}  // namespace

RowCells rowCellsOf(const pugi::xml_document& document, const char* listName,
                    std::span<const char* const> names) {
    RowCells cells;
    cells.width = names.size();
    pugi::xml_node parent = rootNode(document);
    if (listName) {
        parent = childElement(parent, listName);
        cells.hasList = static_cast<bool>(parent);
    }
    // Counted first, so that the cells are made at once, every one missing until its
    // attribute is found.
    for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling())
        ++cells.rows;
    cells.cells.resize(cells.rows * cells.width);
    std::string_view* rowCells = cells.cells.data();
    for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
        takeCells(row, names, rowCells);
        rowCells += cells.width;
    }
    return cells;
}

void readRowFile(RowFile& rows, const std::filesystem::path& file, const char* listName,
                 std::span<const char* const> names) {
    loadXmlFileInPlace(rows.document, rows.text, file);
    rows.cells = rowCellsOf(rows.document, listName, names);
}

const char* byteAttributeName(int index) {
    return (index >= 0 && index < 8) ? kByteAttributeNames[static_cast<std::size_t>(index)] : "";
}

FileProblem missingListProblem(const std::filesystem::path& file, const char* listName) {
    return {file, 0, 0, {}, "File \"" + displayName(file) + "\" has no \"" + listName + "\" element"};
}

void addIntegerProblem(std::string_view cell, const char* attribute, const std::filesystem::path& file,
                       std::size_t rowNumber, int byteNumber, std::vector<FileProblem>& problems) {
    const std::string what =
        isMissingCell(cell) ? std::string("is missing") : "is not an integer: \"" + std::string(cell) + "\"";
    problems.push_back({file, rowNumber, byteNumber, attribute,
                        "File \"" + displayName(file) + "\", row " + std::to_string(rowNumber) +
                            ": attribute \"" + attribute + "\" " + what});
}

}  // namespace velmora
