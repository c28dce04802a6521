#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "dbc/dbc_messages.h"
#include "dbc/dbc_reader.h"
#include "ui/look_qt.h"
#include "ui/panel_dialog_qt.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace velmora {

// The messages of a DBC file as the picker lists them: name, identifier, format,
// length, cycle time, transmitter and, for a message that cannot become a row of the
// list, the reason (such a message is greyed and cannot be checked). Only the messages
// the filter matches are rows; the check marks stay with the messages, so a message
// chosen under one filter stays chosen under the next.
class DbcPickerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DbcPickerModel(const DbcDatabase& database, FrameListSide side, const TextTable& texts,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setFilter(const QString& filter);
    // A new factor changes the receive time-outs and so which messages fit the list;
    // a chosen message that no longer fits is no longer chosen.
    void setTimeoutFactor(int factor);
    int timeoutFactor() const { return factor_; }
    void checkAllShown();
    void toggle(int row);

    // The chosen messages (indexes into the database's messages), in file order.
    std::vector<std::size_t> chosen() const;
    std::size_t chosenCount() const;
    const DbcMessage& messageOfRow(int row) const;
    bool isImportable(int row) const;

signals:
    void choiceChanged();

private:
    void updateReasons();

    const DbcDatabase& database_;
    FrameListSide side_;
    const TextTable& texts_;
    int factor_ = kDefaultTimeoutFactor;
    std::vector<std::size_t> shown_;               // the rows: indexes of the messages the filter matches
    std::vector<bool> checked_;                    // per message
    std::vector<std::optional<QString>> reasons_;  // per message
};

// The message picker of the frame lists' DBC import: a filter field, "select all
// shown", the time-out factor on the receive side, what the reader skipped of the file
// (when it skipped anything), the messages with check boxes, and OK that refuses more
// messages than the table has free rows.
class TFDbc_Picker : public PanelDialog {
    Q_OBJECT
public:
    TFDbc_Picker(AppContext& context, const DbcDatabase& database, FrameListSide side, std::size_t freeRows,
                 QWidget* parent = nullptr);

    void Set_Lang() override;
    // The chosen messages (indexes into the database's messages), in file order.
    std::vector<std::size_t> chosenMessages() const { return model_->chosen(); }
    int timeoutFactor() const { return model_->timeoutFactor(); }
    DbcPickerModel* model() const { return model_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void placeControls();
    void showWarnings();
    void updateCount();
    void Btn_OKClick();

    FrameListSide side_;
    std::size_t freeRows_;
    const std::vector<DbcWarning>& warnings_;
    DbcPickerModel* model_;
    QLabel* L_Filter = nullptr;
    QLineEdit* E_Filter = nullptr;
    QPushButton* Btn_SelectAllShown = nullptr;
    QLabel* L_TimeoutFactor = nullptr;
    QSpinBox* SE_TimeoutFactor = nullptr;
    QLabel* L_Warnings = nullptr;
    QTableView* TV_Messages = nullptr;
    QLabel* L_Count = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

}  // namespace velmora
