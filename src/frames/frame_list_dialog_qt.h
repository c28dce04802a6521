#pragma once
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frames/dbc_import.h"
#include "frames/frame_lists.h"
#include "language/text_numbers.h"
#include "ui/panel_dialog_qt.h"

namespace velmora {

class EditableTable;

// A data column of a frame table: its width and, for a drop-down column, its fixed
// items (free text when empty).
struct FrameColumn {
    int width;
    QStringList items;
};

// What the receive and send frame lists share: the title and button panels, the
// table `sga` of kMaxFrameRows numbered rows, the insert and delete buttons, reloading the
// table from the file at every showing and the OK that checks and saves it.
// Their texts follow one layout from the list's first entry: caption, description,
// OK, Cancel, Delete Row, Insert Row, the column headers, the six check texts, the
// delete question and the question before rows below a gap are dropped.
// Both also import frames from a DBC file into their free rows ("Import DBC…").
class FrameListDialog : public PanelDialog {
    Q_OBJECT
public:
    // Asks the user for a file to open: parent, caption and name filter in, the chosen
    // file out (empty for none). The file dialog unless a test puts its own.
    using FileChoice = std::function<QString(QWidget*, const QString&, const QString&)>;
    void setFileChoice(FileChoice choice) { fileChoice_ = std::move(choice); }

    FrameListDialog(AppContext& context, const char* objectName, const frame_list_text::Numbers& texts,
                    int numberColumnWidth, std::vector<FrameColumn> dataColumns, QWidget* parent);

    void Set_Lang() override;
    // Rebuilds the table from the list's file.
    void FormShow();
    // Shows the first failure of the table's frames; true when all are valid.
    // The dialog's data check under its fixed name controllo_dati.
    bool controllo_dati();

    void Insert_Row(int Num_Row, EditableTable* app_SGA);
    void Delete_Row(int Num_Row, EditableTable* SGA);

    EditableTable* sga() const { return sga_; }

    // The data cells of grid row `row` (1 .. kMaxFrameRows), from column 1 on. Setting
    // them drops texts beyond the last column and empties the cells no text reaches.
    QStringList rowTexts(int row) const;
    void setRowTexts(int row, const QStringList& texts);
    // The first grid row whose Cob-ID cell is empty, where the frame list ends; 0 when
    // every row holds a frame.
    int firstEmptyRow() const;

protected:
    // The list's file as table rows (data cells from column 1), and what its reader
    // found the compilation would refuse in it; FileError when it cannot be read.
    virtual FrameRows readFileRows(std::vector<FileProblem>& problems) const = 0;
    // The first failure of the frames of these rows.
    virtual std::optional<std::string> checkRows(const FrameRows& rows) const = 0;
    // Saves the frames of these rows to the list's file.
    virtual void saveRows(const FrameRows& rows) const = 0;
    // The list's file, for messages.
    virtual std::filesystem::path listFile() const = 0;
    // The list messages of a DBC file are imported into.
    virtual FrameListSide importSide() const = 0;

    // What readFileRows gives for a list as its reader took it.
    template <class Frame>
    static FrameRows rowsOf(FrameListFile<Frame> list, std::vector<FileProblem>& problems) {
        problems = std::move(list.problems);
        FrameRows rows;
        for (const Frame& frame : list.frames)
            rows.push_back(cellsOf(frame));
        return rows;
    }

    void showEvent(QShowEvent* event) override;

private:
    void createTable(int numberColumnWidth);
    void createButtons();
    void fitColumnsToTheirTexts();
    int columnCount() const { return static_cast<int>(dataColumns_.size()) + 1; }
    void showTable(const FrameRows& rows);
    // Writes a row's data cells (row 0 is the first), as the import fills them.
    void setRowCells(int row, const std::vector<std::string>& cells);
    FrameRows tableRows() const;
    // Shows a message once the dialog is on screen: an error, or a notice with the
    // information icon.
    void showErrorLater(const QString& text);
    void showNoticeLater(const QString& text);

    void Btn_InsRowClick();
    void Btn_DelRowClick();
    void Btn_ImportDbcClick();
    void placeImportButton();
    void bitbtn1Click();

    const frame_list_text::Numbers& texts_;
    std::vector<FrameColumn> dataColumns_;
    EditableTable* sga_ = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_ImportDbc = nullptr;
    FileChoice fileChoice_;
};

}  // namespace velmora
