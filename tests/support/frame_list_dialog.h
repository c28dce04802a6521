#pragma once
#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "support/window_fixture.h"

// Working a frame list (the receive or the send list) as its user does: its table
// "sga" of 500 numbered grid rows, column 0 holding the numbers and the data columns
// from 1 on, and the cells of that table.
namespace velmora::testing {

inline QTableView* table(QWidget* dialog) {
    return child<QTableView>(dialog, "sga");
}

// The cell of grid row `row` (1 .. 500, under the header) and `column`.
inline QModelIndex at(QTableView* sga, int row, int column) {
    return sga->model()->index(row - 1, column);
}

inline QString cell(QWidget* dialog, int row, int column) {
    return at(table(dialog), row, column).data().toString();
}

inline void setCell(QWidget* dialog, int row, int column, const QString& text) {
    table(dialog)->model()->setData(at(table(dialog), row, column), text);
}

inline QString header(QTableView* sga, int column) {
    return sga->model()->headerData(column, Qt::Horizontal).toString();
}

inline void setCurrentCell(QWidget* dialog, int row, int column) {
    table(dialog)->setCurrentIndex(at(table(dialog), row, column));
}

// Fills the data cells of grid row `row` from column 1 on.
inline void setRow(QWidget* dialog, int row, const QStringList& cells) {
    for (int column = 1; column <= cells.size(); ++column)
        setCell(dialog, row, column, cells[column - 1]);
}

// The items a column's cell editor offers; empty for a free-text column.
inline QStringList dropDownItems(QTableView* sga, int column) {
    QAbstractItemDelegate* delegate = sga->itemDelegateForColumn(column);
    if (!delegate)
        return {};
    const QModelIndex index = sga->model()->index(0, column);
    std::unique_ptr<QWidget> editor(delegate->createEditor(sga->viewport(), QStyleOptionViewItem(), index));
    QStringList items;
    if (auto* box = qobject_cast<QComboBox*>(editor.get()))
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
    return items;
}

// Clicks a cell and types at once, as a quick user does: the keys go to whatever has
// the focus at that moment (the table, or the cell editor a key has just opened).
inline void clickThenType(QTableView* sga, int row, int column, const QString& keys) {
    QTest::mouseClick(sga->viewport(), Qt::LeftButton, {}, sga->visualRect(at(sga, row, column)).center());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), keys);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
}

}  // namespace velmora::testing
