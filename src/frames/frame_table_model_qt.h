#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace velmora {

// The rows of a frame table: a fixed number of rows of texts. Column 0 numbers the
// rows (1, 2, ...) and cannot be edited; columns 1 on are the data cells, every one a
// text, empty when nothing was typed. The column titles are the horizontal header.
// Rows and columns here are the model's (row 0 is the first data row); the grid of
// the row operations puts the header at row 0 on top of them.
class FrameTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FrameTableModel(int rows, int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // A data cell's text; empty outside the table and in the number column.
    QString text(int row, int column) const;
    // Sets a data cell (column >= 1); the number column and cells outside are left alone.
    void setText(int row, int column, const QString& text);

    // A row's data cells from column 1 on.
    QStringList rowTexts(int row) const;
    // Sets a row's data cells from column 1 on: texts beyond the last column are
    // dropped, and the cells no text reaches are emptied.
    void setRowTexts(int row, const QStringList& texts);

    // Every row at once as the frame lists hold them (data cells from column 1): row i
    // from rows[i], the rows beyond them empty, texts beyond the last column dropped.
    void setRows(const std::vector<std::vector<std::string>>& rows);
    std::vector<std::vector<std::string>> rows() const;

    // Writes cells without telling the views; cellsChanged() then tells them once for
    // the rows written. For operations that touch many cells.
    void setTextQuietly(int row, int column, const QString& text);
    void cellsChanged(int firstRow, int lastRow);

private:
    bool isDataCell(int row, int column) const;
    QString& cell(int row, int column);
    const QString& cell(int row, int column) const;

    int rows_;
    int columns_;
    std::vector<QString> cells_;  // row by row, column 0 unused
    QStringList headers_;
};

}  // namespace velmora
