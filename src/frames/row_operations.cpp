/*
 * Implements the row commands of a frame table on the TextGrid interface, so the same code serves
 * an in-memory grid or a wrapped table model. Insert and delete shift data cells row by row,
 * leaving row 0 and column 0 alone. Copy and paste move a row through a caller-held clipboard;
 * paste first checks the copy flag, the column count and whether the target row is in use.
 */
#include "frames/row_operations.h"

#include <algorithm>

#include "language/text_numbers.h"

namespace velmora {
namespace {

void copyDataCells(TextGrid& grid, int fromRow, int toRow) {
    for (int column = 1; column < grid.columnCount(); ++column)
        grid.setCell(column, toRow, grid.cell(column, fromRow));
}

void clearDataCells(TextGrid& grid, int row) {
    for (int column = 1; column < grid.columnCount(); ++column)
        grid.setCell(column, row, std::string());
}

bool isDataRow(const TextGrid& grid, int row) {
    return row >= 1 && row < grid.rowCount();
}

// Blanks and control characters (every byte up to the blank) do not make a cell used.
bool holdsText(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

}  // namespace

// Each row starts as columnCount empty strings, and every access is checked with at().
MemoryGrid::MemoryGrid(int rowCount, int columnCount, std::set<int> checkBoxColumns)
    : columnCount_(columnCount),
      checkBoxColumns_(std::move(checkBoxColumns)),
      cells_(static_cast<std::size_t>(rowCount),
             std::vector<std::string>(static_cast<std::size_t>(columnCount))) {}

void Insert_Grid_Row(int row, TextGrid& grid) {
    if (!isDataRow(grid, row))
        return;
    // Walks upward so each row is copied before it is overwritten. With rows 1 to 4 and row 2, row
    // 3 goes to 4, then row 2 goes to 3; the old row 4 is lost.
    for (int source = grid.rowCount() - 2; source >= row; --source)
        copyDataCells(grid, source, source + 1);
    clearDataCells(grid, row);
}

void Delete_Grid_Row(int row, TextGrid& grid) {
    if (!isDataRow(grid, row))
        return;
    // Walks downward so each row is read before it is overwritten. The last row is cleared
    // afterwards, since its content already sits one row up.
    for (int target = row; target <= grid.rowCount() - 2; ++target)
        copyDataCells(grid, target + 1, target);
    clearDataCells(grid, grid.rowCount() - 1);
}

void Copy_Grid_Row(const TextGrid& grid, int row, std::vector<std::string>& clipboard) {
    clipboard.clear();
    for (int column = 1; column < grid.columnCount(); ++column)
        clipboard.push_back(grid.cell(column, row));
}

bool isRowInUse(const TextGrid& grid, int row) {
    for (int column = 1; column < grid.columnCount(); ++column) {
        if (!grid.isCheckBoxColumn(column) && holdsText(grid.cell(column, row)))
            return true;
    }
    return false;
}

bool Paste_Grid_Row(TextGrid& grid, int row, bool copied, const std::vector<std::string>& clipboard,
                    const PastePrompts& prompts) {
    if (!copied) {
        prompts.error(row_text::kNothingCopied);
        return false;
    }
    // Requires exactly one text per data column.
    if (static_cast<int>(clipboard.size()) != grid.columnCount() - 1) {
        prompts.error(row_text::kCopyHasOtherColumns);
        return false;
    }
    if (!isDataRow(grid, row))
        return false;
    // The question is asked only for a row in use; an empty row is overwritten without asking.
    if (isRowInUse(grid, row) && !prompts.question(row_text::kRowInUse))
        return false;
    for (int column = 1; column < grid.columnCount(); ++column)
        grid.setCell(column, row, clipboard[static_cast<std::size_t>(column - 1)]);
    return true;
}

bool shouldAutoSizeColumn(bool autoSizeOnDoubleClick, int clickedRow) {
    return autoSizeOnDoubleClick && clickedRow == 0;
}

bool Jump_Grid_Field(bool jumpFieldOnEnter, char& key, GridCell& current, int rowCount, int columnCount) {
    if (!jumpFieldOnEnter || key != '\r')
        return false;
    // In the header row or the number column the focus stays where it is, but the key is still
    // taken.
    if (current.column > 0 && current.row > 0) {
        if (current.column < columnCount - 1) {
            ++current.column;
        } else {
            current.column = 1;
            // For example, with rowCount 5 and the focus in the last column of row 4, it moves to
            // row 1, column 1.
            current.row = current.row < rowCount - 1 ? current.row + 1 : 1;
        }
    }
    key = '\0';
    return true;
}

}  // namespace velmora
