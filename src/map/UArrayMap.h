#pragma once
#include <array>
#include <functional>

#include "map/array_map.h"
#include "ui/look_qt.h"
#include "ui/panel_dialog_qt.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QTabWidget;
class QTableView;

namespace velmora {

class ByteMapDialog;
class ArrayGridModel;
class FrameLegendModel;

// The array map: the whole EtherNet/IP input and output arrays as grids of byte cells,
// each used byte in its frame's colour, positions used twice in red, fan-out marked,
// and beside them the frames and what is out of range, unmapped or unreadable.
// Clicking a used byte opens its frame's byte map there; the map is rebuilt from the
// project files at every showing and after every change made from here.
class TFArrayMap : public PanelDialog {
    Q_OBJECT
public:
    // `receiveMap` and `sendMap` are the program's byte map dialogs, opened from here.
    TFArrayMap(AppContext& context, ByteMapDialog* receiveMap, ByteMapDialog* sendMap,
               QWidget* parent = nullptr);
    ~TFArrayMap() override;

    void Set_Lang() override;

    const ArrayMap& arrayMap() const { return map_; }
    ArraySide shownSide() const;
    void showSide(ArraySide side);

    // Chooses the file "Export…" writes: the proposed path in, the chosen one out (empty:
    // cancelled). The program asks with the platform's file dialog; tests answer.
    using ExportChooser = std::function<QString(const QString& proposed)>;
    void setExportChooser(ExportChooser chooser) { chooseExportFile_ = std::move(chooser); }

    // Writes the map to `file`: a printable page when it ends in ".pdf", else the CSV.
    void exportTo(const QString& file);

    // Chooses the file "Export DBC…" writes, as setExportChooser does for "Export…".
    void setDbcExportChooser(ExportChooser chooser) { chooseDbcFile_ = std::move(chooser); }

    // Writes the configuration's CAN database to `file` and tells what it leaves out.
    void exportDbcTo(const QString& file);

protected:
    // Reads the project files and shows the map.
    void FormShow();
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void refresh();
    void showProblemsOfShownSide();
    void fitLegendColumns();
    int gridPageWidth() const;
    void applyViewSettings();
    void openByteMap(ArraySide side, std::size_t frameRow, int dataByte);
    void cellClicked(ArraySide side, const QModelIndex& index);
    void problemActivated(QListWidgetItem* item);
    void legendActivated(const QModelIndex& index);
    void Btn_AssignClick();
    void Btn_ExportClick();
    void Btn_ExportDbcClick();
    QString proposedExportFile() const;
    QString proposedDbcFile() const;

    std::array<ByteMapDialog*, 2> byteMaps_;
    ArrayMap map_;
    std::optional<std::string> readProblem_;  // a file that could not be read
    ExportChooser chooseExportFile_;
    ExportChooser chooseDbcFile_;

    QWidget* P_Content;
    QLabel* L_Find;
    QLineEdit* E_Find;
    QLabel* L_Show;
    QComboBox* CB_Show;
    QLabel* L_Summary;
    QTabWidget* PC_Arrays;
    std::array<QWidget*, 2> TS_Array{};  // TS_Input, TS_Output
    std::array<QTableView*, 2> Grid{};   // Grid_Input, Grid_Output
    std::array<ArrayGridModel*, 2> gridModels_{};
    QLabel* L_Frames;
    QTableView* LV_Frames;
    FrameLegendModel* legendModel_;
    QLabel* L_Problems;
    QListWidget* LB_Problems;
    QPushButton* Btn_Assign;
    QPushButton* Btn_Export;
    QPushButton* Btn_ExportDbc;
    QPushButton* Btn_Close;
};

}  // namespace velmora
