#pragma once
#include "ui/panel_dialog_qt.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// "Create New Configuration": asks for a name and creates the configuration folder
// with its empty bin folder; on success the new configuration is the active one.
class TFNew_Project : public PanelDialog {
    Q_OBJECT
public:
    explicit TFNew_Project(AppContext& context, QWidget* parent = nullptr);

    void Set_Lang() override;
    // Validates the name, creates the configuration and closes with OK; on a refused
    // name tells why and stays open.
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

}  // namespace velmora
