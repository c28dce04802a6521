#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/panel_dialog_qt.h"

class QCheckBox;
class QLabel;
class QTabWidget;

namespace velmora {

class VersionCheck;

// "Software Options": the language of the program (chosen among the language files,
// six to a page, with their flags), the use of the internet with the version check,
// and two table preferences. OK copies the boxes and the language into the settings;
// Cancel stores nothing. A language chosen here is applied to every window at once.
class TFSoftOptions : public PanelDialog {
    Q_OBJECT
public:
    // `changeLanguage` re-texts every window after the text table was reloaded (the
    // main window's Change_Language); `switchUpdateTimer` arms or stops the periodic
    // version check from the settings.
    TFSoftOptions(AppContext& context, std::function<void()> changeLanguage,
                  std::function<void()> switchUpdateTimer, QWidget* parent = nullptr);

    void Set_Lang() override;

    // Asks the maker's site whether a newer version exists; `done` gets the answer
    // once the exchange ends (every failure counts as no newer version).
    void Check_Version(std::function<void(bool)> done);

    const std::vector<std::string>& languageFiles() const { return SL_Languages; }
    int shownPage() const { return Show_Page; }
    const std::string& languageInUse() const { return Language_In_Use; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct LanguageSlot {
        QLabel* image = nullptr;
        QLabel* name = nullptr;
    };

    void createLanguagePage();
    void createConnectionPage();
    void createSettingsPage();
    void createButtons();

    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void showLanguageSlot(const LanguageSlot& slot, const std::string& name);
    void updateSelectionLabels();
    void Btn_NextClick();
    void LangClick(int slot);
    void Update_CheckBox();
    void Btn_OKClick();
    void Btn_Check_UpdateClick();

    std::function<void()> changeLanguage_;
    std::function<void()> switchUpdateTimer_;
    VersionCheck* versionCheck_;

    std::vector<std::string> SL_Languages;
    int Show_Page = 1;
    std::string Language_In_Use;

    QTabWidget* PC_Options = nullptr;
    QWidget* TS_Language = nullptr;
    QWidget* TS_Con_Options = nullptr;
    QWidget* TS_Soft_Settings = nullptr;
    QWidget* TS_AdvanceFunctions = nullptr;
    QLabel* L_Sel_Lang = nullptr;
    std::array<LanguageSlot, 6> slots_{};
    QPushButton* Btn_Prev = nullptr;
    QPushButton* Btn_Next = nullptr;
    QLabel* L_Page_Lang = nullptr;
    QCheckBox* CB_En_Con = nullptr;
    QCheckBox* CB_Update = nullptr;
    QPushButton* Btn_Check_Update = nullptr;
    QLabel* LL_Check_Update = nullptr;
    QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

// Makes an update label the link to the maker's download page, showing `text`.
void showDownloadLink(QLabel* label, const QString& text);

}  // namespace velmora
