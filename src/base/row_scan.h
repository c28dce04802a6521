#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class FileBytes;

// The attribute values of a file's rows: for each row the values of the attributes
// asked for, one cell per name in the order of the names. A missing attribute is a
// cell without data (see isMissingCell); an attribute present but empty is an empty
// cell with data. The cells point into the text or document they were read from.
struct RowCells {
    std::size_t width = 0;  // names asked for, cells per row
    std::size_t rows = 0;
    std::vector<std::string_view> cells;
    bool hasList = true;  // false: the file has no list element, and no rows

    const std::string_view* row(std::size_t index) const { return cells.data() + index * width; }
};

inline bool isMissingCell(std::string_view cell) {
    return cell.data() == nullptr;
}

// A quick reader of the row files as the program writes them: a root element holding
// (when `listName` is given) one list element of that name, which holds the rows, or
// (without it) the rows themselves; each row an element whose attributes carry plain
// values; white space between the tags and comments after the root.
//
// It reads nothing of what it is not sure of: a declaration, a comment or text inside
// the document, a value with an entity reference or a character the full reader would
// change (tab, line feed, carriage return), a name beyond ASCII, a NUL byte, anything
// malformed. For those it gives nothing and the caller reads the file with the full XML
// reader, whose reading rules and messages thus hold for every file. Where it gives
// cells, they are those the full reader gives for the same text.
std::optional<RowCells> scanRows(const std::string& text, const char* listName,
                                 std::span<const char* const> names);
std::optional<RowCells> scanRows(const FileBytes& text, const char* listName,
                                 std::span<const char* const> names);

}  // namespace velmora
