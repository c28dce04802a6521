/*
 * Qt Test cases for the TFParGen dialog, which shows the EtherNet/IP and CAN settings of
 * ParGen.xml, checks them when OK is pressed and writes the file back. Each case builds a
 * DialogContext, which names a project "Line" whose folder exists but holds no ParGen.xml, may
 * write a file first, and then drives the dialog with clicks, key presses and accessibility
 * actions. Messages are read from c.messages, and answers to questions are queued there
 * beforehand, so tests can check which messages appeared and whether the file changed. The cases
 * cover the layout and group collapsing, reading stored values, checks on OK, failed saves, focus
 * movement, cancel confirmation, and opening from the main window after a language change.
 */
#include <sys/resource.h>
#include <unistd.h>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "app/UVelmoraeFirmWare.h"
#include "comm/UParGen.h"
#include "support/save_faults.h"
#include "support/window_fixture.h"

using velmora::TFParGen;
using velmora::TFVelmoraeFirmWare;
using velmora::testing::child;
using velmora::testing::click;
using velmora::testing::ProgramWindow;
using velmora::testing::readBytes;
using velmora::testing::WindowContext;
using velmora::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

// The exact bytes the dialog saves when it starts from the defaults; they are compared whole, so
// element order and the trailing comment matter.
const std::string kDefaultFile =
    "<Par_Gen><Eth_IP1>192</Eth_IP1><Eth_IP2>168</Eth_IP2><Eth_IP3>0</Eth_IP3><Eth_IP4>5</Eth_IP4>"
    "<Eth_SM1>255</Eth_SM1><Eth_SM2>255</Eth_SM2><Eth_SM3>255</Eth_SM3><Eth_SM4>0</Eth_SM4>"
    "<Eth_GAT1>192</Eth_GAT1><Eth_GAT2>168</Eth_GAT2><Eth_GAT3>0</Eth_GAT3><Eth_GAT4>1</Eth_GAT4>"
    "<Eth_EN_GAT>0</Eth_EN_GAT><Eth_PORT>44818</Eth_PORT><Eth_NumByte_IN>496</Eth_NumByte_IN>"
    "<Eth_NumByte_OUT>496</Eth_NumByte_OUT><Can_Baud>9</Can_Baud></Par_Gen><!--SW_VERSION = 1.001-->";

// An open configuration "Line" without ParGen.xml.
struct DialogContext : WindowContext {
    // Set_Files is called only after ProjectDir is set, and the tests then use ParGenFile as the
    // dialog's file. The bin folder is created, but ParGen.xml is not.
    DialogContext() {
        workspace.setProgramDir(dir.path());
        workspace.ProjectName = "Line";
        workspace.ProjectDir = workspace.ProjectsDir / "Line";
        workspace.Set_Files();
        fs::create_directories(workspace.ProjectDir / "bin");
    }
};

QLineEdit* edit(QWidget* window, const char* name) {
    return child<QLineEdit>(window, name);
}

// Joins the fifteen field texts, the gateway box as on or off, and the current rate with single
// spaces, so an empty field shows as two spaces in a row, as in "0  2222".
QString fieldTexts(QWidget* window) {
    QStringList texts;
    for (const char* name : {"E_IP1", "E_IP2", "E_IP3", "E_IP4", "E_SM1", "E_SM2", "E_SM3", "E_SM4", "E_GAT1",
                             "E_GAT2", "E_GAT3", "E_GAT4", "E_PORT", "E_NB_Input", "E_NB_Output"})
        texts << edit(window, name)->text();
    texts << (child<QCheckBox>(window, "CB_EN_GAT")->isChecked() ? QStringLiteral("on")
                                                                 : QStringLiteral("off"));
    texts << child<QComboBox>(window, "CAN_Baud")->currentText();
    return texts.join(QLatin1Char(' '));
}

const QString kDefaultFields =
    QStringLiteral("192 168 0 5 255 255 255 0 192 168 0 1 44818 496 496 off 1000K");

void replaceText(QLineEdit* field, const QString& text) {
    // Selecting all and then typing replaces the text as a user's keystrokes would, so the dialog
    // sees a real edit.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Limits the size of the files this process may write while it lives, so that a
// save fails as on a full disk, whatever the user's rights.
class FileSizeLimit {
public:
    // The limit applies to the whole test process. SIGXFSZ is ignored so that a write past the
    // limit fails with an error instead of killing the process. The soft limit is capped at the
    // hard limit, so passing RLIM_INFINITY keeps the hard maximum.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = std::min(bytes, saved_.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The saved limit is restored when the guard leaves scope, so later writes are not restricted.
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
    // Copying is forbidden so that only one object restores the saved limit.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// A click on the gateway box's square.
void clickBox(QWidget* window) {
    // The point (7, 8) lies inside the indicator square at the left of the box.
    QTest::mouseClick(child<QCheckBox>(window, "CB_EN_GAT"), Qt::LeftButton, {}, QPoint(7, 8));
}

// Types each character into whichever field has the focus at that moment.
void typeIntoFocus(QWidget* window, const QString& text) {
    // The focus widget is looked up again for each character, so once a full stop moves the focus,
    // the next digit goes to the next field.
    for (const QChar character : text)
        QTest::keyClicks(window->focusWidget(), QString(character));
}

}  // namespace

class ParGenTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the fixed layout of the dialog when it first opens, with both groups expanded.
    void expandedLayout() {
        DialogContext c;
        TFParGen dialog(c.context);
        QCOMPARE(dialog.objectName(), QStringLiteral("TFParGen"));
        QCOMPARE(dialog.size(), QSize(312, 480));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Communication"));
        QCOMPARE(child<QLabel>(&dialog, "L_SW_Desc")->text(), QStringLiteral("Set Communication Setting"));
        const struct {
            const char* name;
            QRect geometry;
        } controls[] = {{"GB_EtherNetIP", {8, 70, 296, 292}},  {"GB_CAN", {8, 368, 296, 58}},
                        {"Btn_OK", {71, 439, 112, 28}},        {"Btn_Cancel", {192, 439, 112, 28}},
                        {"E_IP1", {16, 43, 60, 21}},           {"E_IP4", {214, 43, 60, 21}},
                        {"E_SM2", {82, 98, 60, 21}},           {"E_GAT3", {148, 154, 60, 21}},
                        {"CB_EN_GAT", {16, 134, 258, 17}},     {"E_PORT", {82, 188, 192, 21}},
                        {"E_NB_Input", {148, 222, 126, 21}},   {"E_NB_Output", {148, 256, 126, 21}},
                        {"CAN_Baud", {82, 21, 192, 21}},       {"Btn_EtherNetIP_Collapse", {280, 10, 11, 11}},
                        {"Btn_CAN_Expande", {280, 10, 11, 11}}};
        for (const auto& control : controls)
            QVERIFY2(child<QWidget>(&dialog, control.name)->geometry() == control.geometry, control.name);
        for (const auto& [name, pos] : {std::pair{"L_EtherNetIP_IP", QPoint(16, 24)},
                                        {"L_EtherNetIP_SM", QPoint(16, 79)},
                                        {"L_EtherNetIP_Port", QPoint(16, 191)},
                                        {"L_EtherNetIP_NumIn", QPoint(16, 225)},
                                        {"L_EtherNetIP_NumOut", QPoint(16, 259)},
                                        {"L_CAN_Baud", QPoint(16, 24)}})
            QVERIFY2(child<QLabel>(&dialog, name)->pos() == pos, name);
        // The port field is disabled, so its value can only come from the file or the defaults.
        QVERIFY(!edit(&dialog, "E_PORT")->isEnabled());
        QVERIFY(!child<QPushButton>(&dialog, "Btn_EtherNetIP_Collapse")->isHidden());
        QVERIFY(child<QPushButton>(&dialog, "Btn_EtherNetIP_Expande")->isHidden());
        QCOMPARE(child<QGroupBox>(&dialog, "GB_EtherNetIP")->title(), QStringLiteral(" EtherNet/IP "));
        QCOMPARE(child<QGroupBox>(&dialog, "GB_CAN")->title(), QStringLiteral(" CAN "));
        QCOMPARE(child<QPushButton>(&dialog, "Btn_CAN_Collapse")->toolTip(), QStringLiteral("Collapse"));
        QCOMPARE(child<QPushButton>(&dialog, "Btn_CAN_Expande")->toolTip(), QStringLiteral("Expand"));
        // There are ten rate entries, and entry 3 is 62.5K, the one Can_Baud 3 selects in
        // showsTheStoredValues.
        QCOMPARE(child<QComboBox>(&dialog, "CAN_Baud")->count(), 10);
        QCOMPARE(child<QComboBox>(&dialog, "CAN_Baud")->itemText(3), QStringLiteral("62.5K"));
    }

    // Collapsing EtherNet/IP takes its group from 292 to 26, a drop of 266, so the CAN group moves
    // from 368 to 102, the buttons from 439 to 173 and the window from 480 to 214. Collapsing CAN
    // takes 58 to 26, a drop of 32, so both collapsed give 439 - 266 - 32 = 141.
    void collapseMovesTheCanGroupAndTheButtons_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("etherNetIPHeight");
        QTest::addColumn<int>("canTop");
        QTest::addColumn<int>("canHeight");
        QTest::addColumn<int>("buttonTop");
        QTest::addColumn<int>("clientHeight");
        // clang-format off
        QTest::newRow("EtherNet/IP collapsed") << QStringList{"Btn_EtherNetIP_Collapse"} << 26 << 102 << 58 << 173 << 214;
        QTest::newRow("CAN collapsed") << QStringList{"Btn_CAN_Collapse"} << 292 << 368 << 26 << 407 << 448;
        QTest::newRow("both collapsed") << QStringList{"Btn_CAN_Collapse", "Btn_EtherNetIP_Collapse"} << 26 << 102 << 26 << 141 << 182;
        QTest::newRow("collapsed and expanded again") << QStringList{"Btn_EtherNetIP_Collapse", "Btn_CAN_Collapse", "Btn_CAN_Expande", "Btn_EtherNetIP_Expande"} << 292 << 368 << 58 << 439 << 480;
        // clang-format on
    }

    void collapseMovesTheCanGroupAndTheButtons() {
        QFETCH(QStringList, clicks);
        QFETCH(int, etherNetIPHeight);
        QFETCH(int, canTop);
        QFETCH(int, canHeight);
        QFETCH(int, buttonTop);
        QFETCH(int, clientHeight);
        DialogContext c;
        TFParGen dialog(c.context);
        dialog.show();
        for (const QString& name : clicks)
            click(&dialog, name.toLatin1().constData());
        QCOMPARE(child<QGroupBox>(&dialog, "GB_EtherNetIP")->geometry(), QRect(8, 70, 296, etherNetIPHeight));
        QCOMPARE(child<QGroupBox>(&dialog, "GB_CAN")->geometry(), QRect(8, canTop, 296, canHeight));
        QCOMPARE(child<QPushButton>(&dialog, "Btn_OK")->geometry(), QRect(71, buttonTop, 112, 28));
        QCOMPARE(child<QPushButton>(&dialog, "Btn_Cancel")->geometry(), QRect(192, buttonTop, 112, 28));
        QCOMPARE(dialog.size(), QSize(312, clientHeight));
        // The button panel always fills the bottom 40 pixels of the window.
        QCOMPARE(dialog.buttonPanel()->geometry(), QRect(0, clientHeight - 40, 312, 40));
        // The EtherNet/IP group counts as open exactly when its height is 292.
        const bool etherNetIPOpen = etherNetIPHeight == 292;
        QCOMPARE(dialog.isEtherNetIPExpanded(), etherNetIPOpen);
        QCOMPARE(edit(&dialog, "E_NB_Output")->isVisible(), etherNetIPOpen);
        QCOMPARE(child<QPushButton>(&dialog, "Btn_EtherNetIP_Expande")->isVisible(), !etherNetIPOpen);
        QCOMPARE(child<QComboBox>(&dialog, "CAN_Baud")->isVisible(), canHeight == 58);
        QCOMPARE(child<QPushButton>(&dialog, "Btn_CAN_Collapse")->isVisible(), canHeight == 58);
        // Collapsing and expanding are not edits.
        QVERIFY(!dialog.hasChanges());
    }

    void groupStateSurvivesReopeningAndCollapsedValuesAreSaved() {
        DialogContext c;
        TFParGen dialog(c.context);
        dialog.show();
        // The value is typed before the group is collapsed, to show that a collapsed group's
        // fields are still saved.
        replaceText(edit(&dialog, "E_NB_Input"), QStringLiteral("100"));
        click(&dialog, "Btn_EtherNetIP_Collapse");
        click(&dialog, "Btn_OK");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(readBytes(c.workspace.ParGenFile).find("<Eth_NumByte_IN>100</Eth_NumByte_IN>") !=
                std::string::npos);
        dialog.show();
        QVERIFY(!dialog.isEtherNetIPExpanded());
        // Reopening keeps the EtherNet/IP group collapsed, so the window height is 214, as in the
        // collapse test.
        QCOMPARE(dialog.height(), 214);
    }

    // With no file the dialog shows the defaults, OK writes kDefaultFile exactly, and no message
    // is shown.
    void withoutAFileShowsAndSavesTheDefaults() {
        DialogContext c;
        TFParGen dialog(c.context);
        dialog.show();
        QCOMPARE(fieldTexts(&dialog), kDefaultFields);
        click(&dialog, "Btn_OK");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(readBytes(c.workspace.ParGenFile), kDefaultFile);
        QVERIFY(c.messages.shown.empty());
    }

    void showsTheStoredValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fields");
        // Elements that are missing keep their defaults, such as 496 for the input size. "x" is
        // shown as it is stored. The empty Eth_GAT4 leaves its field empty, Eth_EN_GAT 1 checks
        // the box, and Can_Baud 3 selects entry 3 of the list.
        const QByteArray stored =
            "<Par_Gen><Eth_IP1>10</Eth_IP1><Eth_IP4>x</Eth_IP4><Eth_GAT4/><Eth_EN_GAT>1</Eth_EN_GAT>"
            "<Eth_PORT>2222</Eth_PORT><Eth_NumByte_OUT>8</Eth_NumByte_OUT><Can_Baud>3</Can_Baud></Par_Gen>";
        // clang-format off
        QTest::newRow("values as stored") << stored << QStringLiteral("10 168 0 x 255 255 255 0 192 168 0  2222 496 8 on 62.5K");
        // A rate that is not a number, or a gateway value with a leading space, does not set
        // anything, and the whole row shows the defaults.
        QTest::newRow("rate not a number, gateway \" 1\"") << QByteArray("<Par_Gen><Eth_EN_GAT> 1</Eth_EN_GAT><Can_Baud>abc</Can_Baud></Par_Gen>") << kDefaultFields;
        QTest::newRow("rate outside the list") << QByteArray("<Par_Gen><Can_Baud>12</Can_Baud></Par_Gen>") << kDefaultFields;
        // A file that starts with a comment shows the defaults, even though it sets Eth_IP1 to 1.
        QTest::newRow("comment first") << QByteArray("<!--x--><Par_Gen><Eth_IP1>1</Eth_IP1></Par_Gen>") << kDefaultFields;
        // A processing instruction carries a name but is no element: the compilation
        // reads 12 here, and so does the dialog.
        QTest::newRow("instruction named like an element") << QByteArray("<Par_Gen><?Eth_IP1 x?><Eth_IP1>12</Eth_IP1><?Eth_PORT?></Par_Gen>") << QStringLiteral("12 168 0 5 255 255 255 0 192 168 0 1 44818 496 496 off 1000K");
        // clang-format on
    }

    void showsTheStoredValues() {
        QFETCH(QByteArray, file);
        QFETCH(QString, fields);
        DialogContext c;
        writeBytes(c.workspace.ParGenFile, file.toStdString());
        TFParGen dialog(c.context);
        dialog.show();
        QCOMPARE(fieldTexts(&dialog), fields);
        QVERIFY(!dialog.hasChanges());
        // Pending events are processed so that a message posted for later would be counted before
        // the check.
        QCoreApplication::processEvents();
        QVERIFY(c.messages.shown.empty());
    }

    void brokenFileIsToldOnceAndMayBeReplaced() {
        DialogContext c;
        // The file ends without closing its root element.
        writeBytes(c.workspace.ParGenFile, "<Par_Gen><Eth_IP1>10</Eth_IP1>");
        TFParGen dialog(c.context);
        dialog.show();
        QCoreApplication::processEvents();
        QCOMPARE(c.messages.texts().size(), 1);
        QVERIFY(c.messages.texts().first().contains(QStringLiteral("ParGen.xml")));
        QCOMPARE(fieldTexts(&dialog), kDefaultFields);
        click(&dialog, "Btn_OK");
        QCoreApplication::processEvents();
        // Pressing OK after the warning adds no second message and saves the defaults over the
        // broken file.
        QCOMPARE(c.messages.texts().size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(readBytes(c.workspace.ParGenFile), kDefaultFile);
    }

    void failedCheckShowsTheFirstMessageAndKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("gatewayOn");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("letters in an octet") << "E_IP3" << "12a" << false << "Error EtherNet/IP!! IP Address 3 must be between 0 and 255";
        // This row turns the gateway box on before 999 is typed into the first gateway field.
        QTest::newRow("gateway on") << "E_GAT1" << "999" << true << "Error EtherNet/IP!! GATEWAY IP 1 must be between 0 and 255";
        // The output size limit is 496, so 500 is refused.
        QTest::newRow("output size 500") << "E_NB_Output" << "500" << false << "Error EtherNet/IP!! Number Byte Output must be between 0 and 496";
        // clang-format on
    }

    void failedCheckShowsTheFirstMessageAndKeepsTheDialogOpen() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, gatewayOn);
        QFETCH(QString, message);
        DialogContext c;
        writeBytes(c.workspace.ParGenFile, kDefaultFile);
        TFParGen dialog(c.context);
        dialog.show();
        if (gatewayOn)
            clickBox(&dialog);
        replaceText(edit(&dialog, field.toLatin1().constData()), text);
        click(&dialog, "Btn_OK");
        // Only the first failing check is reported, the dialog stays open with the typed text, and
        // the file is left as it was.
        QCOMPARE(c.messages.texts(), QStringList{message});
        QVERIFY(dialog.isVisible());
        QCOMPARE(edit(&dialog, field.toLatin1().constData())->text(), text);
        QCOMPARE(readBytes(c.workspace.ParGenFile), kDefaultFile);
    }

    void storedPortOtherThan44818FailsEveryOk() {
        DialogContext c;
        // The stored port 2222 reaches the disabled port field, so the user cannot correct it and
        // every OK repeats the same message.
        writeBytes(c.workspace.ParGenFile, "<Par_Gen><Eth_PORT>2222</Eth_PORT></Par_Gen>");
        TFParGen dialog(c.context);
        dialog.show();
        click(&dialog, "Btn_OK");
        click(&dialog, "Btn_OK");
        QCOMPARE(c.messages.texts(),
                 QStringList(2, QStringLiteral("Error EtherNet/IP!! PORT must be equal to 44818")));
        QVERIFY(dialog.isVisible());
    }

    void failedSaveIsToldAndKeepsTheUsersValues_data() {
        QTest::addColumn<QString>("cause");
        // clang-format off
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("folder gone") << "gone";
        QTest::newRow("no room for the file") << "full";
        // clang-format on
    }

    void failedSaveIsToldAndKeepsTheUsersValues() {
        QFETCH(QString, cause);
        // The super-user can write into a folder without write permission, so the read-only case
        // cannot fail a save when the test runs as root.
        if (cause == "read-only" && ::geteuid() == 0)
            QSKIP("the super-user writes into read-only folders");
        DialogContext c;
        writeBytes(c.workspace.ParGenFile, kDefaultFile);
        TFParGen dialog(c.context);
        dialog.show();
        replaceText(edit(&dialog, "E_IP4"), QStringLiteral("77"));
        if (cause == "gone") {
            // Removing the whole project folder leaves the save no place to write.
            fs::remove_all(c.workspace.ProjectDir);
        } else if (cause == "read-only") {
            fs::permissions(c.workspace.ProjectDir, fs::perms::owner_write, fs::perm_options::remove);
        }
        {
            // The limit is active only around the OK click; the 16-byte limit is smaller than
            // kDefaultFile, so the write cannot complete.
            const FileSizeLimit limit(cause == "full" ? 16 : RLIM_INFINITY);
            click(&dialog, "Btn_OK");
        }
        if (cause == "read-only")
            fs::permissions(c.workspace.ProjectDir, fs::perms::owner_write, fs::perm_options::add);
        // Exactly one message, naming the file, and the dialog stays open with the user's 77.
        QCOMPARE(c.messages.texts().size(), 1);
        QVERIFY(c.messages.texts().first().contains(QStringLiteral("ParGen.xml")));
        QVERIFY(dialog.isVisible());
        QCOMPARE(edit(&dialog, "E_IP4")->text(), QStringLiteral("77"));
        // In the removed-folder case there is no file left to compare.
        if (cause != "gone")
            QCOMPARE(readBytes(c.workspace.ParGenFile), kDefaultFile);
    }

    void fullStopMovesThroughTheOctetFields() {
        DialogContext c;
        TFParGen dialog(c.context);
        dialog.show();
        dialog.activateWindow();
        // The window has to be active before keystrokes reach the focus widget.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.focusWidget(), edit(&dialog, "E_IP1"));
        // Each full stop ends an octet and moves to the next octet field. After the twelfth octet
        // the final full stop neither moves the focus nor adds to E_GAT4, which keeps "254".
        typeIntoFocus(&dialog, QStringLiteral("10.1.2.3.255.255.0.0.10.1.2.254."));
        QCOMPARE(fieldTexts(&dialog),
                 QStringLiteral("10 1 2 3 255 255 0 0 10 1 2 254 44818 496 496 off 1000K"));
        QCOMPARE(dialog.focusWidget(), edit(&dialog, "E_GAT4"));

        edit(&dialog, "E_NB_Input")->setFocus(Qt::TabFocusReason);
        // Outside the octet fields a full stop is ordinary text and does not move the focus.
        typeIntoFocus(&dialog, QStringLiteral("1.5"));
        QCOMPARE(edit(&dialog, "E_NB_Input")->text(), QStringLiteral("1.5"));
        QCOMPARE(dialog.focusWidget(), edit(&dialog, "E_NB_Input"));
    }

    void tabOrderSkipsThePortField() {
        DialogContext c;
        TFParGen dialog(c.context);
        QStringList order;
        QWidget* widget = edit(&dialog, "E_GAT3");
        for (int i = 0; i < 5; ++i) {
            widget = widget->nextInFocusChain();
            // Widgets that take no tab focus, are disabled or are hidden are skipped as the Tab
            // key would skip them, so the disabled E_PORT does not appear between E_GAT4 and
            // E_NB_Input.
            while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() ||
                   !widget->isVisibleTo(&dialog))
                widget = widget->nextInFocusChain();
            order << widget->objectName();
        }
        QCOMPARE(order, (QStringList{"E_GAT4", "E_NB_Input", "E_NB_Output", "Btn_CAN_Collapse", "CAN_Baud"}));
    }

    void cancelAsksOnlyAfterAnEdit_data() {
        // Each row gives an edit to apply, the answer queued for the exit question, whether that
        // question is expected, whether the dialog should close, and whether Escape is used
        // instead of Cancel.
        QTest::addColumn<std::function<void(TFParGen&)>>("edit");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("escape");
        const std::function<void(TFParGen&)> nothing = [](TFParGen&) {};
        const std::function<void(TFParGen&)> typing = [](TFParGen& d) {
            QTest::keyClicks(edit(&d, "E_IP2"), "9");
        };
        // Toggling the box twice brings back its first value but still counts as an edit, so the
        // question is asked.
        const std::function<void(TFParGen&)> boxTwice = [](TFParGen& d) {
            for (int i = 0; i < 2; ++i)
                clickBox(&d);
        };
        const std::function<void(TFParGen&)> rate = [](TFParGen& d) {
            child<QComboBox>(&d, "CAN_Baud")->setCurrentIndex(2);
        };
        const std::function<void(TFParGen&)> collapse = [](TFParGen& d) { click(&d, "Btn_CAN_Collapse"); };
        // Edits that are not clicks: the keyboard and assistive tools change values too.
        const std::function<void(TFParGen&)> boxBySpace = [](TFParGen& d) {
            auto* box = child<QCheckBox>(&d, "CB_EN_GAT");
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        };
        // The accessibility action toggles the box without any mouse or key event.
        const std::function<void(TFParGen&)> boxByAccessibility = [](TFParGen& d) {
            QAccessibleInterface* box =
                QAccessible::queryAccessibleInterface(child<QCheckBox>(&d, "CB_EN_GAT"));
            box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        // The accessibility interface replaces the whole text of the field with "8".
        const std::function<void(TFParGen&)> fieldByAccessibility = [](TFParGen& d) {
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit(&d, "E_NB_Input"));
            field->editableTextInterface()->replaceText(0, field->textInterface()->characterCount(),
                                                        QStringLiteral("8"));
        };
        // The Up arrow key changes the selected rate.
        const std::function<void(TFParGen&)> rateByKeyboard = [](TFParGen& d) {
            auto* box = child<QComboBox>(&d, "CAN_Baud");
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Up);
        };
        // clang-format off
        QTest::newRow("nothing edited") << nothing << true << false << true << false;
        QTest::newRow("only collapsed") << collapse << true << false << true << false;
        QTest::newRow("typed, Yes") << typing << true << true << true << false;
        QTest::newRow("typed, No") << typing << false << true << false << false;
        QTest::newRow("gateway box clicked twice") << boxTwice << false << true << false << false;
        QTest::newRow("rate changed") << rate << true << true << true << false;
        QTest::newRow("gateway box toggled with the space key") << boxBySpace << false << true << false << false;
        QTest::newRow("gateway box toggled by an accessibility action") << boxByAccessibility << false << true << false << false;
        QTest::newRow("size set by an accessibility tool") << fieldByAccessibility << false << true << false << false;
        QTest::newRow("rate chosen with the keyboard") << rateByKeyboard << false << true << false << false;
        // Escape behaves like Cancel: after an edit it asks, and a No keeps the dialog open.
        QTest::newRow("typed, Escape, No") << typing << false << true << false << true;
        QTest::newRow("nothing edited, Escape") << nothing << false << false << true << true;
        // clang-format on
    }

    void cancelAsksOnlyAfterAnEdit() {
        QFETCH(std::function<void(TFParGen&)>, edit);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(bool, escape);
        DialogContext c;
        // The queued answer is used only if the dialog asks its question.
        c.messages.answers = {answer};
        TFParGen dialog(c.context);
        dialog.show();
        edit(dialog);
        const QString before = fieldTexts(&dialog);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            click(&dialog, "Btn_Cancel");
        QCOMPARE(c.messages.texts(QStringLiteral("question")),
                 asked ? QStringList{QStringLiteral("Do you want to exit without saving changes?")}
                       : QStringList{});
        QCOMPARE(dialog.isVisible(), !closed);
        // Whether the dialog closes or stays open, the visible fields are not reset.
        QCOMPARE(fieldTexts(&dialog), before);
        if (closed)
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // No row writes ParGen.xml.
        QVERIFY(!fs::exists(c.workspace.ParGenFile));
    }

    void reopeningReadsTheFileAgain() {
        DialogContext c;
        c.messages.answers = {true};
        TFParGen dialog(c.context);
        dialog.show();
        replaceText(edit(&dialog, "E_IP1"), QStringLiteral("11"));
        // The window system shows the window again after it was minimised: that is
        // no new opening, the edits stay.
        QShowEvent restored;
        // A spontaneous show event stands for the window system restoring a minimised window,
        // which must not reload the file or drop the edit.
        QSpontaneKeyEvent::setSpontaneous(&restored);
        qApp->notify(&dialog, &restored);
        QCOMPARE(edit(&dialog, "E_IP1")->text(), QStringLiteral("11"));
        QVERIFY(dialog.hasChanges());
        click(&dialog, "Btn_Cancel");
        QVERIFY(!dialog.isVisible());
        // Showing the dialog again after Cancel reloads it from the file; with no file that gives
        // the defaults, and no change is marked.
        dialog.show();
        QCOMPARE(fieldTexts(&dialog), kDefaultFields);
        QVERIFY(!dialog.hasChanges());
    }

    void closeBoxLeavesWithoutAsking() {
        DialogContext c;
        TFParGen dialog(c.context);
        dialog.show();
        QTest::keyClicks(edit(&dialog, "E_IP2"), "9");
        // The close box rejects the dialog without asking, even after an edit, and writes nothing.
        QVERIFY(dialog.close());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(c.messages.shown.empty());
        QVERIFY(!fs::exists(c.workspace.ParGenFile));
    }

    void activationBringsAWindowAboveTheScreenDown() {
        DialogContext c;
        TFParGen dialog(c.context);
        dialog.show();
        // The window is placed 200 pixels above the top of the screen.
        dialog.move(40, -200);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&dialog, &activate);
        // Activation moves the frame down to the top of the screen and keeps its left edge.
        QCOMPARE(dialog.frameGeometry().top(), dialog.screen()->geometry().top());
        QCOMPARE(dialog.frameGeometry().left(), 40);
    }

    void fromTheMainWindowWithALanguageChange() {
        ProgramWindow program;
        fs::create_directories(program.dir / "PROJECTS" / "Plant 7");
        // The program's settings file makes "Plant 7" the last project, so the main window opens
        // it at start.
        writeBytes(program.dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj></Conf_Settings>");
        fs::create_directories(program.dir / "LANGUAGE");
        // The language file sets only a few entries; the test checks those texts on the open
        // dialog.
        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng",
                   "STR400 = Comunicazione\nSTR405 = INDIRIZZO IP\nSTR443 = Chiudi\nSTR532 = \xC2\xB6 CAN "
                   "bus \xC2\xB6\n");
        TFVelmoraeFirmWare& window = program.start();
        TFParGen* dialog = window.parGen();
        dialog->show();
        replaceText(edit(dialog, "E_IP4"), QStringLiteral("9"));
        window.workspace().LanguageName = "Italiano";
        velmora::Load_Language(window.texts(), window.workspace().LanguageDir,
                               window.workspace().LanguageName);
        // Change_Language retitles the open dialog but keeps the value typed into E_IP4.
        window.Change_Language();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Comunicazione"));
        QCOMPARE(child<QLabel>(dialog, "L_EtherNetIP_IP")->text(), QStringLiteral("INDIRIZZO IP"));
        QCOMPARE(child<QPushButton>(dialog, "Btn_EtherNetIP_Collapse")->toolTip(), QStringLiteral("Chiudi"));
        QCOMPARE(child<QGroupBox>(dialog, "GB_CAN")->title(), QStringLiteral(" CAN bus "));
        QCOMPARE(edit(dialog, "E_IP4")->text(), QStringLiteral("9"));
        dialog->hide();

        bool shown = false;
        // Clicking Btn_Prm_Gen does not return until the dialog closes, so the visibility check
        // and the OK click are queued beforehand and run inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            shown = dialog->isVisible();
            click(dialog, "Btn_OK");
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_Prm_Gen"), Qt::LeftButton);
        QVERIFY(shown);
        // The saved file equals kDefaultFile, so the 9 typed before the dialog was hidden is
        // dropped when the dialog opens again and reads the project afresh.
        QCOMPARE(readBytes(program.dir / "PROJECTS" / "Plant 7" / "ParGen.xml"), kDefaultFile);
    }

    // A save that fails underneath the dialog (support/save_faults.h) is told, naming
    // the file, and leaves the folder as it was.
    void failedSaveIsToldAndChangesNothing_data() { velmora::testing::saveFaultRows(); }
    // The rows come from saveFaultRows and the checks from checkFailedSave, with the dialog's file
    // name passed in.
    void failedSaveIsToldAndChangesNothing() {
        velmora::testing::checkFailedSave<velmora::TFParGen>(QStringLiteral("ParGen.xml"));
    }
};

// QTEST_MAIN supplies main and creates the application object that the widgets need.
QTEST_MAIN(ParGenTest)
#include "UParGen_test.moc"
