#pragma once
#include <string>
#include <vector>

#include "ui/panel_dialog_qt.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

// "Open Configuration": lists the configuration folders and returns the chosen
// name in Name_Conf. OK counts only with a name chosen from a non-empty list;
// otherwise it is a Cancel.
class TFOpenConf : public PanelDialog {
    Q_OBJECT
public:
    explicit TFOpenConf(AppContext& context, QWidget* parent = nullptr);

    void Set_Lang() override;

    // The folder names found when the dialog was last shown.
    std::vector<std::string> SL;
    // The name chosen in the list; kept between showings.
    std::string Name_Conf;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Load_Existing_Configuration();
    void fillList();
    void preselect();
    void ListBox1Click();
    void Btn_OKClick();
    void placeControls();

    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

}  // namespace velmora
