/*
 * Checks `FrameTableModel`, a Qt table model built from a row count and a column count. Column 0
 * shows 1-based row numbers, is centered and cannot be edited; every other cell holds text. The
 * bulk setters `setRows` and `setRowTexts` emit one `dataChanged` per call, and unchanged writes
 * emit nothing. `rows()`, `rowTexts()` and `text()` return only the text columns, starting at
 * column 1.
 */
#include <QSignalSpy>
#include <QtTest>

#include "frames/frame_table_model_qt.h"

using velmora::FrameTableModel;

class FrameTableModelTest : public QObject {
    Q_OBJECT

private slots:
    // Column 0 numbers the rows and stays as it is; the other cells are texts to edit.
    void theNumberColumnCountsTheRowsAndIsNotEdited() {
        FrameTableModel model(500, 6);
        QCOMPARE(model.rowCount(), 500);
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model.index(499, 0).data().toString(), QStringLiteral("500"));
        // Row index 6 shows "7"; the number column is centered.
        QCOMPARE(model.index(6, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(model.flags(model.index(6, 0)), Qt::ItemFlags(Qt::ItemIsEnabled));
        // Column 0 is enabled but not editable, so `setData` refuses it and the number stays.
        QVERIFY(!model.setData(model.index(6, 0), QStringLiteral("x")));
        QCOMPARE(model.index(6, 0).data().toString(), QStringLiteral("7"));

        QVERIFY(model.flags(model.index(6, 5)) & Qt::ItemIsEditable);
        QCOMPARE(model.index(6, 5).data().toString(), QString());
        QVERIFY(model.setData(model.index(6, 5), QStringLiteral("Drive")));
        QCOMPARE(model.index(6, 5).data(Qt::EditRole).toString(), QStringLiteral("Drive"));
        QCOMPARE(model.text(6, 5), QStringLiteral("Drive"));
        // `text()` of column 0 is empty: the row number is only displayed, not stored.
        QCOMPARE(model.text(6, 0), QString());
    }

    void headersAreTheColumnTitles() {
        FrameTableModel model(3, 3);
        QSignalSpy changed(&model, &QAbstractItemModel::headerDataChanged);
        QVERIFY(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Cob-ID")));
        // Setting the same title again still returns true but emits no second `headerDataChanged`,
        // so the count stays 1.
        QVERIFY(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Cob-ID")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cob-ID"));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // Only column 0's header is centered; the others give no alignment.
        QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
        // Column 3 lies outside a 3-column model, so the call is refused.
        QVERIFY(!model.setHeaderData(3, Qt::Horizontal, QStringLiteral("beyond")));
    }

    // A file's rows fill the table from the top in one change; what the table cannot
    // hold is left out, and the rows below are emptied.
    void setRowsFillsFromTheTopInOneChange() {
        FrameTableModel model(3, 3);
        model.setRowTexts(2, {QStringLiteral("old"), QStringLiteral("row")});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A 3-column model has 2 text columns. Extra cells and the fourth row are dropped, short
        // rows are padded with "", and all of this comes in one `dataChanged`.
        model.setRows({{"0x181", "8", "beyond the columns"}, {"385"}, {"a"}, {"beyond the rows"}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.rows(),
                 (std::vector<std::vector<std::string>>{{"0x181", "8"}, {"385", ""}, {"a", ""}}));
        // A shorter list empties every row below it.
        model.setRows({{"1", "2"}});
        QCOMPARE(model.rows(), (std::vector<std::vector<std::string>>{{"1", "2"}, {"", ""}, {"", ""}}));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("2"));
    }

    void rowTextsAreSetInOneChange() {
        FrameTableModel model(3, 4);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Four columns give 3 text columns, so "beyond" is dropped.
        model.setRowTexts(1, {QStringLiteral("0x181"), QStringLiteral("2.0A (11 bits)"), QStringLiteral("8"),
                              QStringLiteral("beyond")});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.rowTexts(1), QStringList({"0x181", "2.0A (11 bits)", "8"}));
        // A shorter list empties the rest of the row.
        model.setRowTexts(1, {QStringLiteral("1")});
        QCOMPARE(model.rowTexts(1), QStringList({"1", "", ""}));
        // Row 3 lies outside a 3-row model, so nothing changes and no signal is sent; the count
        // stays 2.
        model.setRowTexts(3, {QStringLiteral("outside")});
        QCOMPARE(model.rowTexts(0), QStringList({"", "", ""}));
        QCOMPARE(changed.size(), 2);
    }

    // Writing the text a cell already holds changes nothing and tells nobody.
    void anUnchangedCellIsNoChange() {
        FrameTableModel model(2, 2);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setText(0, 1, QStringLiteral("x"));
        // The second write holds the same text, so only the first emits `dataChanged`.
        model.setText(0, 1, QStringLiteral("x"));
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_MAIN(FrameTableModelTest)
#include "frame_table_model_qt_test.moc"
