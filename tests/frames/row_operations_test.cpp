/*
 * Tests the row operations on a MemoryGrid: inserting, deleting, copying and pasting rows, the
 * column autosize rule and the Enter jump between fields. numberedGrid writes a header row and a
 * number column, which every operation must leave as they are, and names each data cell by its
 * place, so firstColumn and the column-3 check show where every row went. Paste dialogues go
 * through ScriptedPrompts, which records the numbers passed to the error and question callbacks
 * and gives back one fixed answer. Most tests are tables of named cases whose fields hold both the
 * input and the expected result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/row_operations.h"

namespace velmora {
namespace {

// A small grid in the frame tables' shape: header row, numbered column 0 and data
// cells named after their place ("r3c2"), so every movement is visible.
MemoryGrid numberedGrid(int rows, int columns, std::set<int> checkBoxColumns = {}) {
    // The third argument lists the check-box columns, which the paste test uses for column 3.
    MemoryGrid grid(rows, columns, std::move(checkBoxColumns));
    // Row 0 gets "head0" .. "head<n>", and expectHeaderAndNumbersUntouched checks these texts.
    for (int column = 0; column < columns; ++column)
        grid.setCell(column, 0, "head" + std::to_string(column));
    for (int row = 1; row < rows; ++row) {
        // Column 0 holds the row number as text.
        grid.setCell(0, row, std::to_string(row));
        for (int column = 1; column < columns; ++column)
            grid.setCell(column, row, "r" + std::to_string(row) + "c" + std::to_string(column));
    }
    return grid;
}

// The data cells of column 1, from row 1 down; "" for an empty cell.
std::vector<std::string> firstColumn(const TextGrid& grid) {
    // Starts at row 1, so the header is skipped.
    std::vector<std::string> cells;
    for (int row = 1; row < grid.rowCount(); ++row)
        cells.push_back(grid.cell(1, row));
    return cells;
}

void expectHeaderAndNumbersUntouched(const TextGrid& grid) {
    for (int column = 0; column < grid.columnCount(); ++column)
        EXPECT_EQ(grid.cell(column, 0), "head" + std::to_string(column));
    for (int row = 1; row < grid.rowCount(); ++row)
        EXPECT_EQ(grid.cell(0, row), std::to_string(row));
}

struct RowMoveCase {
    const char* name;
    bool insert;
    int row;
    std::vector<std::string> column1;  // rows 1 .. 5 afterwards
};

class RowMoves : public ::testing::TestWithParam<RowMoveCase> {};

TEST_P(RowMoves, MoveDataCellsAndKeepHeaderAndNumbers) {
    const RowMoveCase& c = GetParam();
    // 6 rows are the header plus data rows 1..5. 4 columns are the number column plus data columns
    // 1..3.
    MemoryGrid grid = numberedGrid(6, 4);
    if (c.insert)
        Insert_Grid_Row(c.row, grid);
    else
        Delete_Grid_Row(c.row, grid);
    EXPECT_EQ(firstColumn(grid), c.column1);
    expectHeaderAndNumbersUntouched(grid);
    // Whole rows move: the other columns follow column 1.
    for (int row = 1; row < grid.rowCount(); ++row) {
        const std::string first = grid.cell(1, row);
        // The expected column-3 text comes from column 1: "r2c1" gives "r2c3". An emptied row must
        // also be empty in column 3.
        const std::string expected = first.empty() ? "" : first.substr(0, first.size() - 1) + "3";
        EXPECT_EQ(grid.cell(3, row), expected) << "row " << row;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FixedSizeGrid, RowMoves, ::testing::Values(
    RowMoveCase{"InsertFirstPushesOutTheLast", true, 1, {"", "r1c1", "r2c1", "r3c1", "r4c1"}},
    RowMoveCase{"InsertMiddle", true, 3, {"r1c1", "r2c1", "", "r3c1", "r4c1"}},
    RowMoveCase{"InsertOnLastOnlyEmptiesIt", true, 5, {"r1c1", "r2c1", "r3c1", "r4c1", ""}},
    RowMoveCase{"DeleteFirstLeavesEmptyLast", false, 1, {"r2c1", "r3c1", "r4c1", "r5c1", ""}},
    RowMoveCase{"DeleteMiddle", false, 3, {"r1c1", "r2c1", "r4c1", "r5c1", ""}},
    RowMoveCase{"DeleteLastOnlyEmptiesIt", false, 5, {"r1c1", "r2c1", "r3c1", "r4c1", ""}},
    // A row outside the data rows (no focused cell) changes nothing.
    RowMoveCase{"InsertOnHeaderDoesNothing", true, 0, {"r1c1", "r2c1", "r3c1", "r4c1", "r5c1"}},
    RowMoveCase{"DeleteBeyondTheGridDoesNothing", false, 6, {"r1c1", "r2c1", "r3c1", "r4c1", "r5c1"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(RowMoves, FullFrameTableInsertLosesRow500AndKeepsNumbering) {
    // 501 rows are the header plus data rows 1..500, as in a full frame table.
    MemoryGrid grid = numberedGrid(501, 6);
    Insert_Grid_Row(1, grid);
    EXPECT_EQ(grid.cell(1, 1), "");
    // Column 5 of row 2 now holds the former row 1.
    EXPECT_EQ(grid.cell(5, 2), "r1c5");
    // Row 500 holds the former row 499; the old row 500 is dropped.
    EXPECT_EQ(grid.cell(1, 500), "r499c1");
    expectHeaderAndNumbersUntouched(grid);
}

TEST(CopyRow, ReplacesTheClipboardWithTheDataCells) {
    MemoryGrid grid = numberedGrid(4, 4);
    // The clipboard starts with five unrelated entries. The copy replaces them rather than
    // appending, leaving only the three data cells.
    std::vector<std::string> clipboard{"old", "row", "of", "five", "cells"};
    Copy_Grid_Row(grid, 2, clipboard);
    EXPECT_EQ(clipboard, (std::vector<std::string>{"r2c1", "r2c2", "r2c3"}));
}

// Records the paste dialogue: the entries shown and the answers given.
struct ScriptedPrompts {
    std::vector<int> errors;
    std::vector<int> questions;
    // Every question returns this value.
    bool answer = true;
    // Both callbacks capture this, so the ScriptedPrompts object must outlive the PastePrompts
    // returned here.
    PastePrompts prompts() {
        return {[this](int n) { errors.push_back(n); },
                [this](int n) {
                    questions.push_back(n);
                    return answer;
                }};
    }
};

struct PasteCase {
    const char* name;
    bool copied;
    std::vector<std::string> clipboard;
    std::vector<std::string> targetRow;  // columns 1 .. 3 of row 2 before the paste
    bool answer;
    std::vector<int> errors;
    std::vector<int> questions;
    // Whether Paste_Grid_Row returns true and row 2 takes the clipboard.
    bool written;
};

class PasteRow : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteRow, FollowsTheCopiedFlagTheColumnCountAndTheOverwriteQuestion) {
    const PasteCase& c = GetParam();
    // Column 3 is a check-box column: it never makes a row "in use".
    MemoryGrid grid = numberedGrid(4, 4, {3});
    for (int column = 1; column <= 3; ++column)
        grid.setCell(column, 2, c.targetRow[column - 1]);
    ScriptedPrompts script;
    script.answer = c.answer;

    // The return value says whether the row was written.
    EXPECT_EQ(Paste_Grid_Row(grid, 2, c.copied, c.clipboard, script.prompts()), c.written);

    EXPECT_EQ(script.errors, c.errors);
    EXPECT_EQ(script.questions, c.questions);
    // After a refusal, row 2 must keep its old cells.
    const std::vector<std::string>& expected = c.written ? c.clipboard : c.targetRow;
    for (int column = 1; column <= 3; ++column)
        EXPECT_EQ(grid.cell(column, 2), expected[column - 1]);
    // The number column and the rows above and below the paste are untouched.
    EXPECT_EQ(grid.cell(0, 2), "2");
    EXPECT_EQ(grid.cell(1, 1), "r1c1");
    EXPECT_EQ(grid.cell(1, 3), "r3c1");
}

// Three cells, one for each data column of the grids here.
const std::vector<std::string> kCopied{"385", "2.0A (11 bits)", "1"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PasteRow, ::testing::Values(
    PasteCase{"NothingCopiedInThisDialog", false, kCopied, {"", "", ""}, true, {1802}, {}, false},
    PasteCase{"ClipboardOfAnotherTable", true, {"1", "2", "3", "4"}, {"", "", ""}, true, {1801}, {}, false},
    PasteCase{"EmptyClipboard", true, {}, {"", "", ""}, true, {1801}, {}, false},
    PasteCase{"EmptyRowWithoutAsking", true, kCopied, {"", "", ""}, true, {}, {}, true},
    PasteCase{"BlanksAndControlsAreNotUse", true, kCopied, {" \t ", "\r\n", ""}, true, {}, {}, true},
    PasteCase{"OnlyTheCheckBoxColumnSet", true, kCopied, {"", "", "1"}, true, {}, {}, true},
    PasteCase{"RowInUseYesOverwrites", true, kCopied, {"7", "", ""}, true, {}, {1800}, true},
    PasteCase{"RowInUseNoKeepsIt", true, kCopied, {"", "x", "1"}, false, {}, {1800}, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(AutoSizeColumn, OnlyHeaderClicksWithTheSettingOn) {
    // Of these three combinations, only a true setting with 0 as the second argument gives true.
    EXPECT_TRUE(shouldAutoSizeColumn(true, 0));
    EXPECT_FALSE(shouldAutoSizeColumn(true, 1));
    EXPECT_FALSE(shouldAutoSizeColumn(false, 0));
}

struct JumpCase {
    const char* name;
    bool setting;
    char key;
    GridCell from;
    GridCell to;
    bool taken;
};

class JumpOnEnter : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpOnEnter, MovesToTheNextFieldAndSwallowsTheKey) {
    const JumpCase& c = GetParam();
    // Passed by reference: Jump_Grid_Field sets it to '\0' when it takes the key.
    char key = c.key;
    GridCell current = c.from;
    // A grid of 4 columns (data columns 1 .. 3) and rows 1 .. 5.
    EXPECT_EQ(Jump_Grid_Field(c.setting, key, current, 6, 4), c.taken);
    EXPECT_EQ(current, c.to);
    // A key that is not taken must come back unchanged.
    EXPECT_EQ(key, c.taken ? '\0' : c.key);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, JumpOnEnter, ::testing::Values(
    JumpCase{"NextColumn", true, '\r', {1, 2}, {2, 2}, true},
    JumpCase{"LastColumnWrapsToNextRow", true, '\r', {3, 2}, {1, 3}, true},
    JumpCase{"LastCellWrapsToRowOne", true, '\r', {3, 5}, {1, 1}, true},
    JumpCase{"FixedColumnDoesNotMoveButSwallows", true, '\r', {0, 2}, {0, 2}, true},
    JumpCase{"SettingOffLeavesEnter", false, '\r', {1, 2}, {1, 2}, false},
    JumpCase{"OtherKeysPassThrough", true, 'a', {1, 2}, {1, 2}, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace velmora
