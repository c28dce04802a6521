#pragma once
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "ui/app_context_qt.h"

class QLabel;
class QPushButton;
class QFrame;

namespace velmora {

class PanelDialog;
class TFAbout;
class TFNew_Project;
class TFOpenConf;
class TFParGen;
class TFSoftOptions;
class TFBootTCP;
class TFCAN_Rec_Frames;
class TF_Rec_Info;
class TFCAN_Send_Frame;
class TF_Sen_Info;
class TFArrayMap;
class TFBusMonitor;
class VersionCheck;

// The main window: the software's identity, the active configuration and the five
// steps of the work. Creating it runs the start-up (folders, settings, language).
class TFVelmoraeFirmWare : public QWidget {
    Q_OBJECT
public:
    // `programDir` is the executable's folder; `messages` and `services` are what
    // every window uses of the world outside (tests inject their own). The folders
    // follow from the machine's environment (systemFolderEnvironment), or from the
    // one given.
    TFVelmoraeFirmWare(const std::filesystem::path& programDir, MessageService& messages,
                       Services services = {});
    TFVelmoraeFirmWare(const FolderEnvironment& folders, MessageService& messages, Services services = {});
    ~TFVelmoraeFirmWare() override;

    // Builds every dialog not built yet, in the program's fixed order. Each is
    // otherwise built when it is first needed (the window starts without them) and
    // lives, with its state, as long as the main window.
    void createDialogs();

    Workspace& workspace() { return workspace_; }
    TextTable& texts() { return texts_; }
    AppContext& context() { return context_; }
    QTimer* timerUpdate() const { return timerUpdate_; }
    // The dialogs, each built on the first call in the current language.
    TFAbout* about();
    TFNew_Project* newProject();
    TFOpenConf* openConf();
    TFParGen* parGen();
    TFSoftOptions* softOptions();
    TFBootTCP* bootTcp();
    TFCAN_Rec_Frames* canRecFrames();
    TF_Rec_Info* recInfo();
    TFCAN_Send_Frame* canSendFrame();
    TF_Sen_Info* senInfo();
    TFArrayMap* arrayMap();
    TFBusMonitor* busMonitor();

    void Set_Lang();
    // Re-applies the texts of every window after the table was reloaded: this one,
    // then each dialog built so far in the order of languageOrder(); one built later
    // takes the texts of the moment it is built.
    void Change_Language();
    void Set_Files() { workspace_.Set_Files(); }
    // Writes Velmora.xml; tells the user when it cannot.
    bool Save_Setting();
    // Enables the version-check timer exactly when both internet flags are set.
    void applyTimerSetting();

public slots:
    void Btn_Click();
    void Timer_UpdateTimer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void layOut();
    void startUp(const FolderEnvironment& folders);
    void Create_New_Project();
    void Open_Project();
    void showOptions();
    void updateConfigurationLabels();
    void showStepDialog(QPushButton* button);
    void Update_Device();
    void openHomePage();

    Workspace workspace_;
    TextTable texts_;
    AppContext context_;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_Begin = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* LL_Update = nullptr;
    QPushButton* Btn_Info = nullptr;
    QPushButton* Btn_Opz = nullptr;
    QPushButton* Btn_Close = nullptr;
    QLabel* L_Step_1 = nullptr;
    QLabel* L_Step_2 = nullptr;
    QLabel* L_Step_3 = nullptr;
    QLabel* L_Step_4 = nullptr;
    QLabel* L_Step_5 = nullptr;
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Prm_Gen = nullptr;
    QPushButton* Btn_CAN_Rec_Frame = nullptr;
    QPushButton* Btn_CAN_Rec_Info = nullptr;
    QPushButton* Btn_CAN_Send_Frame = nullptr;
    QPushButton* Btn_CAN_Send_Info = nullptr;
    QPushButton* Btn_CreateBin = nullptr;
    QPushButton* Btn_Array_Map = nullptr;  // beside steps 3 and 4, for both arrays
    QPushButton* Btn_Bus = nullptr;        // under it: the configuration against the bus
    QLabel* L_Zandrik = nullptr;
    QFrame* Shape1 = nullptr;
    QTimer* timerUpdate_ = nullptr;
    VersionCheck* versionCheck_ = nullptr;  // the web client of the periodic check

    // The dialogs with texts, in the order a change of language re-texts them; null
    // where not built yet.
    std::vector<PanelDialog*> languageOrder() const;
    // The dialog in `dialog`, built with the context the first time.
    template <class Dialog>
    Dialog* builtOnce(Dialog*& dialog);

    // Dialogs, each built once, on first use.
    TFAbout* about_ = nullptr;
    TFNew_Project* newProject_ = nullptr;
    TFOpenConf* openConf_ = nullptr;
    TFParGen* parGen_ = nullptr;
    TFSoftOptions* softOptions_ = nullptr;
    TFBootTCP* bootTcp_ = nullptr;
    TFCAN_Rec_Frames* canRecFrames_ = nullptr;
    TF_Rec_Info* recInfo_ = nullptr;
    TFCAN_Send_Frame* canSendFrame_ = nullptr;
    TF_Sen_Info* senInfo_ = nullptr;
    TFArrayMap* arrayMap_ = nullptr;
    TFBusMonitor* busMonitor_ = nullptr;
};

// The maker's home page, as opened by the address label and the about dialog.
QString homePageUrl(const Workspace& workspace);

}  // namespace velmora
