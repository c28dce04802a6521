#include "app/UVelmoraeFirmWare.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include "app/UAbout.h"
#include "app/UNew_Project.h"
#include "app/UOpenConf.h"
#include "app/USoftOptions.h"
#include "app/configurations.h"
#include "app/startup.h"
#include "app/version_check_qt.h"
#include "base/settings.h"
#include "bus/UBusMonitor.h"
#include "language/text_numbers.h"
#include "comm/UParGen.h"
#include "device/UBootTCP.h"
#include "device/compiler.h"
#include "frames/UCAN_Rec_Frames.h"
#include "frames/UCAN_Send_Frame.h"
#include "frames/U_Rec_Info.h"
#include "frames/U_Sen_Info.h"
#include "map/UArrayMap.h"
#include "ui/accessibility_qt.h"
#include "ui/look_qt.h"
#include "ui/start_program_qt.h"

namespace velmora {
namespace {

namespace tx = main_window_text;

constexpr int kStartInterval = 60000;             // first version check one minute after start
constexpr int kRepeatInterval = 2 * 3600 * 1000;  // then every two hours

// The frames are drawn by their own palette rather than a style sheet, which would
// route them (and their painting) through the style-sheet engine at every start.
const QColor kFrameSilver(0xC0, 0xC0, 0xC0);

QFrame* makeShape(QWidget* parent, const char* name, const QRect& geometry) {
    auto* shape = new QFrame(parent);
    shape->setObjectName(QString::fromLatin1(name));
    shape->setGeometry(geometry);
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    shape->setLineWidth(1);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::WindowText, kFrameSilver);
    shape->setPalette(palette);
    return shape;
}

// A silver bar without border.
QFrame* makeBar(QWidget* parent, const char* name) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setFrameStyle(QFrame::NoFrame);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, kFrameSilver);
    bar->setPalette(palette);
    return bar;
}

}  // namespace

QString homePageUrl(const Workspace& workspace) {
    return QStringLiteral("http://%1/HOME/default.asp?frompg=%2")
        .arg(QStringLiteral(VELMORA_WEB_HOST), QString::fromStdString(workspace.SoftwareCode));
}

TFVelmoraeFirmWare::TFVelmoraeFirmWare(const std::filesystem::path& programDir, MessageService& messages,
                                       Services services)
    : TFVelmoraeFirmWare(systemFolderEnvironment(programDir), messages, std::move(services)) {}

TFVelmoraeFirmWare::TFVelmoraeFirmWare(const FolderEnvironment& folders, MessageService& messages,
                                       Services services)
    : context_{workspace_, texts_, messages, std::move(services)} {
    installWindowAccessibility();
    setObjectName(QStringLiteral("TFVelmoraeFirmWare"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    applyWindowLook(this);
    createControls();
    layOut();
    startUp(folders);
    // The work begins with step 1.
    Btn_New->setFocus(Qt::OtherFocusReason);
}

TFVelmoraeFirmWare::~TFVelmoraeFirmWare() {
    // The dialogs are this window's children, which QWidget would delete only after
    // the workspace and the text table (members) are gone; a dialog that still asks
    // for a text while it is taken down must find them.
    QList<QPointer<QDialog>> dialogs;
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        dialogs.append(dialog);
    for (const QPointer<QDialog>& dialog : dialogs)
        delete dialog.data();
}

void TFVelmoraeFirmWare::createControls() {
    L_SW_Code = makeSoftwareCodeLabel(this, 16, 8);
    L_SW_Desc = makeGreyBoldLabel(this, "L_SW_Desc", 16, 42);
    L_Begin = makeGreyBoldLabel(this, "L_Begin", 16, 84);
    Shape2 = makeShape(this, "Shape2", QRect(80, 70, 348, 36));
    L_Name_Conf = makeLabel(this, "L_Name_Conf", 87, 75);
    L_Name_Conf_L2 = makeLabel(this, "L_Name_Conf_L2", 87, 88);

    LL_Update = makeLabel(this, "LL_Update", 208, 19);
    LL_Update->setFixedSize(294, 17);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });

    Btn_Info = makeIconButton(this, "Btn_Info", ButtonPicture::Info, QRect(516, 8, 50, 50));
    Btn_Opz = makeIconButton(this, "Btn_Opz", ButtonPicture::Options, QRect(574, 8, 50, 50));
    Btn_Close = makeIconButton(this, "Btn_Close", ButtonPicture::Close, QRect(632, 8, 50, 50));

    L_Step_1 = makeGreyBoldLabel(this, "L_Step_1", 16, 128);
    Btn_New = makeButton(this, "Btn_New", ButtonPicture::New, QRect(80, 112, 170, 36));
    Btn_Open = makeButton(this, "Btn_Open", ButtonPicture::Open, QRect(258, 112, 170, 36));
    L_Step_2 = makeGreyBoldLabel(this, "L_Step_2", 16, 172);
    Btn_Prm_Gen = makeButton(this, "Btn_Prm_Gen", ButtonPicture::Settings, QRect(80, 156, 170, 36));
    L_Step_3 = makeGreyBoldLabel(this, "L_Step_3", 16, 216);
    Btn_CAN_Rec_Frame =
        makeButton(this, "Btn_CAN_Rec_Frame", ButtonPicture::Receive, QRect(80, 200, 170, 36));
    Btn_CAN_Rec_Info = makeButton(this, "Btn_CAN_Rec_Info", ButtonPicture::Receive, QRect(258, 200, 170, 36));
    L_Step_4 = makeGreyBoldLabel(this, "L_Step_4", 16, 260);
    Btn_CAN_Send_Frame = makeButton(this, "Btn_CAN_Send_Frame", ButtonPicture::Send, QRect(80, 244, 170, 36));
    Btn_CAN_Send_Info = makeButton(this, "Btn_CAN_Send_Info", ButtonPicture::Send, QRect(258, 244, 170, 36));
    // In the free space right of steps 3 and 4: the map of both arrays they fill.
    Btn_Array_Map = makeButton(this, "Btn_Array_Map", ButtonPicture::Map, QRect(436, 222, 170, 36));
    L_Step_5 = makeGreyBoldLabel(this, "L_Step_5", 16, 304);
    Btn_CreateBin = makeButton(this, "Btn_CreateBin", ButtonPicture::Update, QRect(80, 288, 170, 36));
    // Under the map, in the same free space: the configuration watched on the bus. Made
    // after step 5, whose line it shares, so that Tab reaches it in reading order.
    Btn_Bus = makeButton(this, "Btn_Bus", ButtonPicture::Bus, QRect(436, 266, 170, 36));

    L_Zandrik = makeGreyBoldLabel(this, "L_Zandrik", 565, 304);
    L_Zandrik->setCursor(Qt::PointingHandCursor);
    L_Zandrik->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setLinkText(L_Zandrik, QStringLiteral("home"), QStringLiteral(VELMORA_WEB_HOST),
                QStringLiteral("color:#808080; text-decoration:none"));
    connect(L_Zandrik, &QLabel::linkActivated, this, [this] { openHomePage(); });

    Shape1 = makeBar(this, "Shape1");

    for (QPushButton* button :
         {Btn_Info, Btn_Opz, Btn_Close, Btn_New, Btn_Open, Btn_Prm_Gen, Btn_CAN_Rec_Frame, Btn_CAN_Rec_Info,
          Btn_CAN_Send_Frame, Btn_CAN_Send_Info, Btn_CreateBin, Btn_Array_Map, Btn_Bus}) {
        connect(button, &QPushButton::clicked, this, &TFVelmoraeFirmWare::Btn_Click);
    }

    timerUpdate_ = new QTimer(this);
    timerUpdate_->setObjectName(QStringLiteral("Timer_Update"));
    timerUpdate_->setInterval(kStartInterval);
    connect(timerUpdate_, &QTimer::timeout, this, &TFVelmoraeFirmWare::Timer_UpdateTimer);
    versionCheck_ = new VersionCheck(this);
}

void TFVelmoraeFirmWare::layOut() {
    Btn_CreateBin->move(Btn_CreateBin->x(), 288);
    Shape1->setGeometry(10, Btn_CreateBin->y() + 51, 674, 1);
    setFixedSize(694, Btn_CreateBin->y() + 152);
}

void TFVelmoraeFirmWare::startUp(const FolderEnvironment& folders) {
    const std::vector<std::string> problems = startUpWorkspace(workspace_, texts_, folders);
    applyTimerSetting();
    setWindowTitle(QString::fromStdString(workspace_.AppTitle));
    setLabelText(L_SW_Code, QString::fromStdString(workspace_.SoftwareCode));
    setLabelText(L_SW_Desc, QString::fromStdString(workspace_.ProductDescription));
    Set_Lang();
    // Told once the window can be seen, so that the box has a parent on screen.
    for (const std::string& problem : problems) {
        QTimer::singleShot(0, this,
                           [this, problem] { context_.messages.error(QString::fromStdString(problem)); });
    }
}

void TFVelmoraeFirmWare::createDialogs() {
    newProject();
    openConf();
    about();
    parGen();
    softOptions();
    bootTcp();
    canRecFrames();
    recInfo();
    canSendFrame();
    senInfo();
    arrayMap();
    busMonitor();
}

// Building a dialog costs more than the whole main window: none is built before it
// is first needed. Each constructor applies the texts of the moment.
template <class Dialog>
Dialog* TFVelmoraeFirmWare::builtOnce(Dialog*& dialog) {
    if (!dialog)
        dialog = new Dialog(context_, this);
    return dialog;
}

TFNew_Project* TFVelmoraeFirmWare::newProject() {
    return builtOnce(newProject_);
}
TFOpenConf* TFVelmoraeFirmWare::openConf() {
    return builtOnce(openConf_);
}
TFAbout* TFVelmoraeFirmWare::about() {
    return builtOnce(about_);
}
TFParGen* TFVelmoraeFirmWare::parGen() {
    return builtOnce(parGen_);
}
TFBootTCP* TFVelmoraeFirmWare::bootTcp() {
    return builtOnce(bootTcp_);
}
TFCAN_Rec_Frames* TFVelmoraeFirmWare::canRecFrames() {
    return builtOnce(canRecFrames_);
}
TF_Rec_Info* TFVelmoraeFirmWare::recInfo() {
    return builtOnce(recInfo_);
}
TFCAN_Send_Frame* TFVelmoraeFirmWare::canSendFrame() {
    return builtOnce(canSendFrame_);
}
TF_Sen_Info* TFVelmoraeFirmWare::senInfo() {
    return builtOnce(senInfo_);
}

TFSoftOptions* TFVelmoraeFirmWare::softOptions() {
    if (!softOptions_) {
        softOptions_ = new TFSoftOptions(
            context_, [this] { Change_Language(); }, [this] { applyTimerSetting(); }, this);
    }
    return softOptions_;
}

// The map shows both byte maps' pictures: it needs both dialogs.
TFArrayMap* TFVelmoraeFirmWare::arrayMap() {
    if (!arrayMap_)
        arrayMap_ = new TFArrayMap(context_, recInfo(), senInfo(), this);
    return arrayMap_;
}

TFBusMonitor* TFVelmoraeFirmWare::busMonitor() {
    return builtOnce(busMonitor_);
}

std::vector<PanelDialog*> TFVelmoraeFirmWare::languageOrder() const {
    return {bootTcp_, newProject_,   openConf_, parGen_,   softOptions_, canRecFrames_,
            recInfo_, canSendFrame_, senInfo_,  arrayMap_, busMonitor_};
}

void TFVelmoraeFirmWare::applyTimerSetting() {
    // A running timer keeps its countdown: confirming the options again does not
    // postpone the next check.
    if (workspace_.versionCheckEnabled() && !timerUpdate_->isActive())
        timerUpdate_->start();
    else if (!workspace_.versionCheckEnabled())
        timerUpdate_->stop();
}

void TFVelmoraeFirmWare::updateConfigurationLabels() {
    if (workspace_.isProjectOpen()) {
        setLabelText(L_Name_Conf, context_.text(tx::kOpenedConfiguration));
        setLabelText(L_Name_Conf_L2, QString::fromStdString(workspace_.ProjectName));
    } else {
        setLabelText(L_Name_Conf, context_.text(tx::kNoConfiguration));
        setLabelText(L_Name_Conf_L2, context_.text(tx::kNoConfigurationHint));
    }
}

void TFVelmoraeFirmWare::Set_Lang() {
    // Buttons with a picture only have a hint; the step buttons a caption and a hint.
    showTexts(texts_, {{L_Begin, tx::kBegin},
                       {L_Step_1, tx::kStep1},
                       {L_Step_2, tx::kStep2},
                       {L_Step_3, tx::kStep3},
                       {L_Step_4, tx::kStep4},
                       {L_Step_5, tx::kStep5},
                       {Btn_Info, tx::kInformationHint, ControlText::Hint},
                       {Btn_Opz, tx::kOptionsHint, ControlText::Hint},
                       {Btn_Close, tx::kCloseHint, ControlText::Hint},
                       {Btn_New, tx::kNewConfiguration},
                       {Btn_New, tx::kNewConfigurationHint, ControlText::Hint},
                       {Btn_Open, tx::kOpenConfiguration},
                       {Btn_Open, tx::kOpenConfigurationHint, ControlText::Hint},
                       {Btn_CreateBin, tx::kUpdateDevice},
                       {Btn_CreateBin, tx::kUpdateDeviceHint, ControlText::Hint},
                       {Btn_Prm_Gen, tx::kSetCommunication},
                       {Btn_Prm_Gen, tx::kSetCommunicationHint, ControlText::Hint},
                       {Btn_CAN_Rec_Frame, tx::kReceiveFrames},
                       {Btn_CAN_Rec_Frame, tx::kReceiveFramesHint, ControlText::Hint},
                       {Btn_CAN_Rec_Info, tx::kReceiveInfo},
                       {Btn_CAN_Rec_Info, tx::kReceiveInfoHint, ControlText::Hint},
                       {Btn_CAN_Send_Frame, tx::kSendFrames},
                       {Btn_CAN_Send_Frame, tx::kSendFramesHint, ControlText::Hint},
                       {Btn_CAN_Send_Info, tx::kSendInfo},
                       {Btn_CAN_Send_Info, tx::kSendInfoHint, ControlText::Hint},
                       {Btn_Array_Map, array_map_text::kMainButton},
                       {Btn_Array_Map, array_map_text::kMainButtonHint, ControlText::Hint},
                       {Btn_Bus, bus_window_text::kMainButton},
                       {Btn_Bus, bus_window_text::kMainButtonHint, ControlText::Hint}});
    updateConfigurationLabels();
}

void TFVelmoraeFirmWare::Change_Language() {
    Set_Lang();
    for (PanelDialog* dialog : languageOrder()) {
        if (dialog)
            dialog->Set_Lang();
    }
}

void TFVelmoraeFirmWare::Btn_Click() {
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button || isWaitingForProgram())
        return;
    runGuarded(context_.messages, [&] {
        if (button == Btn_New) {
            Create_New_Project();
        } else if (button == Btn_Open) {
            Open_Project();
        } else if (button == Btn_Close) {
            close();
        } else if (button == Btn_Info) {
            about()->exec();
        } else if (button == Btn_Opz) {
            showOptions();
        } else if (!workspace_.isProjectOpen()) {
            context_.messages.error(context_.text(tx::kProjectNotValid));
        } else {
            showStepDialog(button);
        }
    });
}

// The dialog itself sets the globals and the file paths of the new configuration.
void TFVelmoraeFirmWare::Create_New_Project() {
    if (newProject()->exec() == QDialog::Accepted)
        updateConfigurationLabels();
}

// Only a chosen name whose folder exists opens (with its file paths); anything
// else leaves the active configuration as it was.
void TFVelmoraeFirmWare::Open_Project() {
    if (openConf()->exec() != QDialog::Accepted)
        return;
    if (openConfiguration(workspace_, openConf_->Name_Conf))
        updateConfigurationLabels();
}

void TFVelmoraeFirmWare::showOptions() {
    if (softOptions()->exec() != QDialog::Accepted)
        return;
    Save_Setting();
    applyTimerSetting();
}

void TFVelmoraeFirmWare::showStepDialog(QPushButton* button) {
    if (button == Btn_Prm_Gen) {
        parGen()->exec();
    } else if (button == Btn_CAN_Rec_Frame) {
        canRecFrames()->exec();
    } else if (button == Btn_CAN_Rec_Info) {
        recInfo()->exec();
    } else if (button == Btn_CAN_Send_Frame) {
        canSendFrame()->exec();
    } else if (button == Btn_CAN_Send_Info) {
        senInfo()->exec();
    } else if (button == Btn_CreateBin) {
        Update_Device();
    } else if (button == Btn_Array_Map) {
        arrayMap()->exec();
    } else if (button == Btn_Bus) {
        busMonitor()->exec();
    }
}

// The bank files are written before the dialog opens, whatever the user does in it.
// A compilation or write error ends the handler with its text in the error box (the
// general handler of Btn_Click); the dialog then does not open.
void TFVelmoraeFirmWare::Update_Device() {
    const ProjectFiles files = workspace_.projectFiles();
    const DeviceImage image = Compile_Project(files);
    Write_Banks(files, image);
    bootTcp()->exec();
}

void TFVelmoraeFirmWare::Timer_UpdateTimer() {
    timerUpdate_->stop();
    // The check waits for the end of an update the program is waiting for.
    if (isWaitingForProgram()) {
        afterProgramWait(this, [this] { Timer_UpdateTimer(); });
        return;
    }
    versionCheck_->start(context_.services.versionSite, workspace_.SoftwareCode, [this](bool newerVersion) {
        if (newerVersion) {
            showDownloadLink(LL_Update, context_.text(tx::kNewVersion));
            LL_Update->show();
        } else {
            LL_Update->hide();
        }
        timerUpdate_->setInterval(kRepeatInterval);
        // The window went on working during the check: settings switched off meanwhile
        // in the options dialog keep the timer stopped.
        if (workspace_.versionCheckEnabled())
            timerUpdate_->start();
    });
}

bool TFVelmoraeFirmWare::Save_Setting() {
    try {
        velmora::Save_Setting(workspace_);
        return true;
    } catch (const std::exception& error) {
        context_.messages.error(context_.text(tx::kSettingsNotSaved) + QString::fromUtf8(error.what()));
        return false;
    }
}

void TFVelmoraeFirmWare::closeEvent(QCloseEvent* event) {
    // The settings are saved on every close; a failure is told but never keeps the
    // program from ending.
    Save_Setting();
    event->accept();
}

void TFVelmoraeFirmWare::openHomePage() {
    QDesktopServices::openUrl(QUrl(homePageUrl(workspace_)));
}

}  // namespace velmora
