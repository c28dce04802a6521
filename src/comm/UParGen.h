/*
 * Declares the communication dialog, which edits ParGenValues through line edits for the address,
 * mask and gateway octets, port and array sizes, a gateway check box and a CAN rate combo box.
 * showValues puts a ParGenValues into the fields and currentValues reads them back. Is_Change
 * records edits through On_Change. The EtherNet/IP and CAN group boxes each have a collapse button
 * and an expand button, and their state is kept in the two visibility flags.
 */
#pragma once
#include <array>

#include "comm/par_gen.h"
#include "ui/panel_dialog_qt.h"

// Forward declarations suffice because every widget member below is held only through a pointer,
// so users of this header need not include the Qt widget headers.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// "Set Communication": edits ParGen.xml of the open configuration. Two collapsible
// groups (EtherNet/IP and CAN); the window's height follows them.
class TFParGen : public PanelDialog {
    Q_OBJECT
public:
    explicit TFParGen(AppContext& context, QWidget* parent = nullptr);

    void Set_Lang() override;
    void Btn_OKClick();
    void Btn_CancelClick();

    // A field was edited since the dialog last opened.
    bool hasChanges() const { return Is_Change; }
    bool isEtherNetIPExpanded() const { return GB_EtherNetIP_Visible; }
    bool isCanExpanded() const { return GB_CAN_Visible; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createEtherNetIPGroup();
    void createCanGroup();
    void createButtons();
    void arrangeTabOrder();
    QLineEdit* makeEdit(QWidget* parent, const QString& name, const QRect& geometry);
    QPushButton* makeGlyphButton(QWidget* parent, const char* name, bool collapse);

    void FormShow();
    void FormActivate();
    void On_Change();
    // Convert between the widgets and ParGenValues, the struct that par_gen reads from and writes
    // to ParGen.xml.
    void showValues(const ParGenValues& values);
    ParGenValues currentValues() const;

    void Collapse_Expand_Creation();
    void Move_GroupBoxs();
    void Btn_GB_Collapse();
    void Btn_GB_Expande();
    void setEtherNetIPExpanded(bool expanded);
    void setCanExpanded(bool expanded);
    bool jumpToNextOctet(QLineEdit* edit);

    bool Is_Change = false;
    // Both groups start expanded, so a newly built dialog reports true from both accessors above.
    bool GB_EtherNetIP_Visible = true;
    bool GB_CAN_Visible = true;

    QGroupBox* GB_EtherNetIP;
    QLabel* L_EtherNetIP_IP;
    QLabel* L_EtherNetIP_SM;
    QLabel* L_EtherNetIP_Port;
    QLabel* L_EtherNetIP_NumIn;
    QLabel* L_EtherNetIP_NumOut;
    std::array<QLineEdit*, 4> E_IP;
    std::array<QLineEdit*, 4> E_SM;
    std::array<QLineEdit*, 4> E_GAT;
    // The twelve octet fields in the order the full stop moves through them.
    std::array<QLineEdit*, 12> octetChain;
    QCheckBox* CB_EN_GAT;
    QLineEdit* E_PORT;
    QLineEdit* E_NB_Input;
    QLineEdit* E_NB_Output;
    QPushButton* Btn_EtherNetIP_Collapse;
    QPushButton* Btn_EtherNetIP_Expande;

    QGroupBox* GB_CAN;
    QLabel* L_CAN_Baud;
    QComboBox* CAN_Baud;
    QPushButton* Btn_CAN_Collapse;
    QPushButton* Btn_CAN_Expande;

    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

}  // namespace velmora
