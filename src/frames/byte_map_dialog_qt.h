#pragma once
#include <array>

#include "frames/byte_maps.h"
#include "ui/panel_dialog_qt.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace velmora {

// The common window of the two byte maps: the frames listed by Cob-ID on the left,
// one panel per data byte on the right where the byte's array position is typed.
// Everything is reloaded from the project files at every showing; only OK writes.
class ByteMapDialog : public PanelDialog {
    Q_OBJECT
public:
    ByteMapDialog(AppContext& context, const ByteMapKind& kind, const char* objectName, QWidget* parent);

    void Set_Lang() override;
    const ByteMap& byteMap() const { return map_; }
    // The next showing selects frame `frame` (from 0) and puts the focus into the edit
    // of data byte `byteNumber` (1 .. 8), instead of showing the first frame: the array
    // map opens the dialog where a byte is to be mended.
    void showAtNextShowing(std::size_t frame, int byteNumber);

protected:
    // Loads the three files, fills the list and shows the first frame.
    void FormShow();
    // Shows the selected frame in the eight panels.
    void ListBox1Click();
    // Validates and stores the text of edit `byteNumber` (1 .. 8) for the selected
    // frame; on refusal shows why and puts the focus back. True when stored.
    bool EditExit(int byteNumber);
    // Shows why the text of edit `byteNumber` was refused and puts the focus back there.
    void refuseEdit(int byteNumber, const std::string& message);
    // Takes the stored texts no edit has confirmed; on a refusal shows that frame's
    // byte with the refusal. True when all were taken.
    bool confirmStoredTexts();
    // The data check before saving; the send map has none.
    // The dialog's data check under its fixed name Controlla_dati.
    virtual bool Controlla_dati() { return true; }
    // OK: the pending edit, the check, then the file.
    void bitbtn1Click();

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const ByteMapKind& kind_;
    ByteMap map_;

private:
    void createControls();
    void layOutPanels();
    void reportProblems();
    void showRequestedByte();
    int editNumber(QObject* object) const;

    ByteMapFiles files_;
    bool checkingEdit_ = false;
    std::optional<std::pair<std::size_t, int>> nextShowing_;

    QLabel* ST_Title_Cob;
    QLabel* ST_Title_Bytes;
    QListWidget* ListBox1;
    std::array<QFrame*, kFrameBytes> Panel{};
    std::array<QLabel*, kFrameBytes> ByteCaption{};  // StaticText3 .. StaticText10
    std::array<QLineEdit*, kFrameBytes> Edit{};
    std::array<QLabel*, kFrameBytes> ArrayCaption{};  // StaticText11 .. StaticText18
    std::array<QLabel*, kFrameBytes> NotInUse{};      // Label19 .. Label26
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

}  // namespace velmora
