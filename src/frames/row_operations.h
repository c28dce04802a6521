#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velmora {

// A frame table as the row operations see it: a grid of texts of fixed size. Row 0
// is the header, column 0 the fixed row numbers; the operations touch only the data
// cells (rows 1 .. rowCount-1, columns 1 .. columnCount-1).
class TextGrid {
public:
    virtual ~TextGrid() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual std::string cell(int column, int row) const = 0;
    virtual void setCell(int column, int row, const std::string& text) = 0;
    // Columns edited with a data check box do not count when deciding whether a row
    // is in use.
    virtual bool isCheckBoxColumn(int /*column*/) const { return false; }
};

// A grid held in memory (tests, and dialogs that keep their rows apart).
class MemoryGrid : public TextGrid {
public:
    MemoryGrid(int rowCount, int columnCount, std::set<int> checkBoxColumns = {});
    int rowCount() const override { return static_cast<int>(cells_.size()); }
    int columnCount() const override { return columnCount_; }
    std::string cell(int column, int row) const override { return cells_.at(row).at(column); }
    void setCell(int column, int row, const std::string& text) override { cells_.at(row).at(column) = text; }
    bool isCheckBoxColumn(int column) const override { return checkBoxColumns_.count(column) > 0; }

private:
    int columnCount_;
    std::set<int> checkBoxColumns_;
    std::vector<std::vector<std::string>> cells_;
};

// Inserts a blank row at `row`; the content of the last row is pushed out.
void Insert_Grid_Row(int row, TextGrid& grid);
// Deletes `row`; the rows below move up and the last row is left empty.
void Delete_Grid_Row(int row, TextGrid& grid);
// Replaces the clipboard with the data cells of `row`, in column order.
void Copy_Grid_Row(const TextGrid& grid, int row, std::vector<std::string>& clipboard);

// True when a cell outside the check-box columns of `row` holds more than blanks
// and control characters.
bool isRowInUse(const TextGrid& grid, int row);

// How paste talks to the user: an error box, and a Yes/No question (true for Yes),
// each given its text-table entry.
struct PastePrompts {
    std::function<void(int textNumber)> error;
    std::function<bool(int textNumber)> question;
};

// Pastes the clipboard into `row`. `copied` says whether a row was copied since the
// dialog was shown (row_text::kNothingCopied when not); a clipboard of another column
// count is refused with kCopyHasOtherColumns; a row in use is overwritten only after Yes
// to kRowInUse. Returns
// whether the row was written.
bool Paste_Grid_Row(TextGrid& grid, int row, bool copied, const std::vector<std::string>& clipboard,
                    const PastePrompts& prompts);

// Whether a double click on a cell of `clickedRow` fits its column: only on the header
// row, and only with the setting on.
bool shouldAutoSizeColumn(bool autoSizeOnDoubleClick, int clickedRow);

// The focused cell of a grid.
struct GridCell {
    int column = 0;
    int row = 0;
    bool operator==(const GridCell&) const = default;
};

// Enter as "next field": with the setting on and `key` a carriage return, moves
// `current` to the next data cell (wrapping to column 1 of the next row, and from the
// last row to row 1) and replaces the key by the null character so the grid does not
// handle it. Anything else is left as it is. Returns whether the key was taken.
bool Jump_Grid_Field(bool jumpFieldOnEnter, char& key, GridCell& current, int rowCount, int columnCount);

}  // namespace velmora
