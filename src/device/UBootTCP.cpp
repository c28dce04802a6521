/*
 * A two-page dialog that checks a device's address and then starts the update program. The
 * controls of both pages are built together on the same dialog and shown or hidden as groups, and
 * each opening that is not a restore returns to page one with the stored address. Btn_Ping runs
 * checkConnection with a pinger and clock taken from the context's services, or from the dialog's
 * own, and sets Esegui_Ping only when a device is found. Next requires that flag, saves the
 * address and swaps the pages. Update writes a job file and starts the updater, and the Ping, Next
 * and Update handlers all return at once while a started program is awaited.
 */
#include "device/UBootTCP.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "base/version.h"
#include "device/ip_address.h"
#include "device/update_job.h"
#include "language/text_numbers.h"
#include "ui/look_qt.h"
#include "ui/start_program_qt.h"

namespace velmora {
namespace {

namespace tx = update_text;

// These are the result colours for LPing: green for a found device, red for every other outcome.
const QColor kFoundGreen(0, 128, 0);
const QColor kNotFoundRed(255, 0, 0);

// The check's time on the window: while it pauses, the windows handle their events,
// so the dialog stays responsive during the check.
class WindowClock : public CheckClock {
public:
    WindowClock() { timer_.start(); }
    std::chrono::milliseconds now() override { return std::chrono::milliseconds(timer_.elapsed()); }
    // The sleep blocks the thread for the whole span, then queued events are processed, so input
    // and repaints are handled between pauses but not during one.
    void pause(std::chrono::milliseconds span) override {
        QThread::msleep(static_cast<unsigned long>(span.count()));
        QCoreApplication::processEvents();
    }

private:
    QElapsedTimer timer_;
};

QLineEdit* makeAddressBox(QWidget* parent, const char* name, int left) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // All four boxes share top 97 and width 41; the left edges 35, 91, 147 and 203 leave 15-pixel
    // gaps, where the dot labels stand at 83, 139 and 195.
    box->setGeometry(left, 97, 41, 21);
    return box;
}

// The four choices of page 2 start checked.
QCheckBox* makeChoice(QWidget* parent, const char* name, int left, int top) {
    QCheckBox* box = makeCheckBox(parent, name, left, top);
    box->setChecked(true);
    return box;
}

}  // namespace

TFBootTCP::TFBootTCP(AppContext& context, QWidget* parent)
    : PanelDialog(context, "TFBootTCP", parent),
      echoClient_(std::make_unique<EchoClient>()),
      windowClock_(std::make_unique<WindowClock>()) {
    // Both pages are created before Set_Lang, which gives texts to controls on both; createPageTwo
    // hides page two, so the dialog starts on page one.
    setClientSize(350, 233);
    createPageOne();
    createPageTwo();
    Set_Lang();
}

TFBootTCP::~TFBootTCP() = default;

void TFBootTCP::createPageOne() {
    L_IP_Address = makeLabel(this, "L_IP_Address", 16, 75);
    E_IP1 = makeAddressBox(this, "E_IP1", 35);
    E_IP2 = makeAddressBox(this, "E_IP2", 91);
    E_IP3 = makeAddressBox(this, "E_IP3", 147);
    E_IP4 = makeAddressBox(this, "E_IP4", 203);
    Label2 = makeLabel(this, "Label2", 83, 105);
    Label3 = makeLabel(this, "Label3", 139, 105);
    Label4 = makeLabel(this, "Label4", 195, 105);
    for (QLabel* dot : {Label2, Label3, Label4})
        setLabelText(dot, QStringLiteral("."));
    // A full stop typed in one of the first three boxes moves on to the next one.
    for (QLineEdit* box : {E_IP1, E_IP2, E_IP3})
        box->installEventFilter(this);

    L_Ping = makeLabel(this, "L_Ping", 16, 136);
    Btn_Ping = makeButton(this, "Btn_Ping", ButtonPicture::Check,
                          QRect(35, 155, kPanelButtonWidth, kPanelButtonHeight));
    LPing = makeLabel(this, "LPing", 151, 163);
    LPing->setFont(velmoraFont(11, true));

    // This centres the buttons vertically in the button panel.
    const int panelTop = (kButtonPanelHeight - kPanelButtonHeight) / 2;
    // Next sits 8 pixels from the right edge of the 350-wide client, and Cancel sits a further 8
    // pixels to its left.
    Btn_Next =
        makeButton(buttonPanel(), "Btn_Next", ButtonPicture::Next,
                   QRect(350 - 8 - kPanelButtonWidth, panelTop, kPanelButtonWidth, kPanelButtonHeight));
    Btn_Cancel =
        makeButton(buttonPanel(), "Btn_Cancel", ButtonPicture::Cancel,
                   QRect(350 - 16 - 2 * kPanelButtonWidth, panelTop, kPanelButtonWidth, kPanelButtonHeight));
    // Cancel lies left of Next: Tab reaches it first.
    QWidget::setTabOrder(Btn_Cancel, Btn_Next);
    connect(Btn_Ping, &QPushButton::clicked, this, &TFBootTCP::LbButton1Click);
    connect(Btn_Next, &QPushButton::clicked, this, &TFBootTCP::LbButton2Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFBootTCP::createPageTwo() {
    L_Options = makeLabel(this, "L_Options", 16, 75);
    CB_Firmware = makeChoice(this, "CB_Firmware", 36, 96);
    CB_Read_Firm = makeChoice(this, "CB_Read_Firm", 56, 119);
    CB_Conf = makeChoice(this, "CB_Conf", 36, 142);
    CB_Read_Conf = makeChoice(this, "CB_Read_Conf", 56, 165);
    const int panelTop = (kButtonPanelHeight - kPanelButtonHeight) / 2;
    Btn_Update = makeButton(buttonPanel(), "Btn_Update", ButtonPicture::Update,
                            QRect(16, panelTop, 200, kPanelButtonHeight));
    connect(Btn_Update, &QPushButton::clicked, this, &TFBootTCP::LbButton4Click);
    showPageTwo(false);
}

void TFBootTCP::Set_Lang() {
    setTitleTexts(tx::kCaption, tx::kCaption);
    // Each control is paired with its text number; the address prompt is set in FormShow instead,
    // because it appends the device code.
    showTexts(context_.texts, {{L_Ping, tx::kCheckConnection},
                               {Btn_Ping, tx::kPing},
                               {Btn_Cancel, tx::kCancel},
                               {Btn_Next, tx::kNext},
                               {L_Options, tx::kUpdateOptions},
                               {CB_Firmware, tx::kFirmware},
                               {CB_Read_Firm, tx::kReadFirmware},
                               {CB_Conf, tx::kConfiguration},
                               {CB_Read_Conf, tx::kReadConfiguration},
                               {Btn_Update, tx::kExecuteUpdate}});
}

void TFBootTCP::showEvent(QShowEvent* event) {
    // A dialog restored from the task bar is no new opening: it keeps its page.
    if (!event->spontaneous())
        FormShow();
    PanelDialog::showEvent(event);
}

void TFBootTCP::FormShow() {
    // Each opening starts on page one with an empty result, whatever page was left.
    showPageOne(true);
    showPageTwo(false);
    setLabelText(LPing, QString());
    // A stored address that is not valid leaves the boxes as they were.
    if (const auto parts = Valid_IP(context_.workspace.DeviceIpAddress)) {
        QLineEdit* boxes[] = {E_IP1, E_IP2, E_IP3, E_IP4};
        for (std::size_t i = 0; i < parts->size(); ++i)
            boxes[i]->setText(QString::fromStdString((*parts)[i]));
    }
    setLabelText(L_IP_Address,
                 text(tx::kAddressPrompt) + QStringLiteral(" ") + QString::fromLatin1(kDeviceCode));
    nameParts(L_IP_Address->text(), {E_IP1, E_IP2, E_IP3, E_IP4});
    // A new opening needs a new check before Next is accepted.
    Esegui_Ping = false;
}

void TFBootTCP::showPageOne(bool visible) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{L_IP_Address, E_IP1, E_IP2, E_IP3, E_IP4, Label2, Label3, Label4,
                                         L_Ping, Btn_Ping, LPing, Btn_Cancel, Btn_Next})
        control->setVisible(visible);
}

void TFBootTCP::showPageTwo(bool visible) {
    for (QWidget* control : std::initializer_list<QWidget*>{L_Options, CB_Firmware, CB_Read_Firm, CB_Conf,
                                                            CB_Read_Conf, Btn_Update})
        control->setVisible(visible);
}

bool TFBootTCP::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses whose text is a full stop are handled here; other keys and events go on to
    // the base class.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        QLineEdit* next = watched == E_IP1   ? E_IP2
                          : watched == E_IP2 ? E_IP3
                          : watched == E_IP3 ? E_IP4
                                             : nullptr;
        if (next) {
            if (next->isEnabled() && next->isVisible())
                next->setFocus(Qt::OtherFocusReason);
            // The dot is swallowed even when the next box cannot take focus, so it never reaches
            // E_IP1 to E_IP3; E_IP4 has no filter and takes a dot as typed.
            return true;
        }
    }
    return PanelDialog::eventFilter(watched, event);
}

std::string TFBootTCP::typedAddress() const {
    // The four box texts are joined by joinAddress as typed, with no check in this dialog.
    return joinAddress({E_IP1->text().toStdString(), E_IP2->text().toStdString(), E_IP3->text().toStdString(),
                        E_IP4->text().toStdString()});
}

void TFBootTCP::showCheckResult(int textNumber, const QColor& colour) {
    // The colour goes on the label's own palette, so the next result replaces it.
    QPalette palette = LPing->palette();
    palette.setColor(QPalette::WindowText, colour);
    LPing->setPalette(palette);
    setLabelText(LPing, text(textNumber));
}

Pinger& TFBootTCP::pinger() const {
    // A pinger in the context's services takes precedence; otherwise the EchoClient created with
    // the dialog is used, and checkClock chooses its clock the same way.
    return context_.services.pinger ? *context_.services.pinger : *echoClient_;
}

CheckClock& TFBootTCP::checkClock() const {
    return context_.services.checkClock ? *context_.services.checkClock : *windowClock_;
}

void TFBootTCP::LbButton1Click() {
    if (isWaitingForProgram())
        return;
    // The flag is reset before the check, so a failed recheck after a success blocks Next again.
    Esegui_Ping = false;
    switch (checkConnection(pinger(), typedAddress(), checkClock())) {
        case CheckOutcome::DeviceFound:
            Esegui_Ping = true;
            showCheckResult(tx::kDeviceFound, kFoundGreen);
            break;
        case CheckOutcome::DeviceNotFound:
            showCheckResult(tx::kDeviceNotFound, kNotFoundRed);
            break;
        case CheckOutcome::AddressError:
            showCheckResult(tx::kCheckError, kNotFoundRed);
            break;
        case CheckOutcome::NotPermitted:
            // Nothing about the device is known; the remedy is too long for the
            // result label, so it comes in a box.
            setLabelText(LPing, QString());
            context_.messages.error(text(tx::kEchoNotPermitted));
            break;
    }
}

void TFBootTCP::LbButton2Click() {
    if (isWaitingForProgram())
        return;
    // Without a found device, the pages stay as they are.
    if (!Esegui_Ping) {
        context_.messages.error(text(tx::kNotChecked));
        return;
    }
    showPageOne(false);
    showPageTwo(true);
    // Kept for the next opening and saved with the settings when the program closes.
    context_.workspace.DeviceIpAddress = typedAddress();
}

void TFBootTCP::Compile_XML_Parameter() {
    const Workspace& workspace = context_.workspace;
    // The choices are read when the button is clicked; all four start checked.
    const UpdateChoice choice{CB_Firmware->isChecked(), CB_Read_Firm->isChecked(), CB_Conf->isChecked(),
                              CB_Read_Conf->isChecked()};
    // The job is written to the data folder and holds the typed address and the workspace's master
    // and project folders.
    writeUpdateJob(workspace.DataDir, {typedAddress(), workspace.MasterDir, workspace.ProjectDir, choice});
}

// While the updater runs nothing may start a second one, nor rewrite the job it reads.
void TFBootTCP::LbButton4Click() {
    if (isWaitingForProgram())
        return;
    runGuarded(context_.messages, [this] {
        // A job that cannot be written is an error, and the updater is not started.
        Compile_XML_Parameter();
        const QString updater =
            QString::fromStdString(findUpdaterProgram(context_.workspace.UpdaterDirs).string());
        const StartedProgram started =
            Start_Program(updater, QString(), false, context_.services.updaterWaitLimit);
        // Only NotStarted is reported; any other state shows no message.
        if (started.state == StartedProgram::State::NotStarted)
            context_.messages.error(text(tx::kUpdaterNotStarted) + updater);
    });
}

}  // namespace velmora
