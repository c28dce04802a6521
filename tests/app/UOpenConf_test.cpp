/*
 * Exercises the open-configuration dialog TFOpenConf on its own and as opened from the main
 * window's Btn_Open button, through Qt Test clicks on its list and buttons. DialogContext builds a
 * program folder whose PROJECTS folder the dialog reads each time it is shown. The tests then
 * compare the list rows, the dialog's SL and Name_Conf members and its result. The main-window
 * tests click Btn_Open, which runs the dialog modally and blocks until it closes. So they queue
 * their in-dialog actions with a zero-delay QTimer::singleShot, which runs inside the dialog's own
 * event loop.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "app/UOpenConf.h"
#include "app/UVelmoraeFirmWare.h"
#include "app/configurations.h"
#include "support/window_fixture.h"

using velmora::TFOpenConf;
using velmora::TFVelmoraeFirmWare;
using velmora::testing::child;
using velmora::testing::ProgramWindow;
using velmora::testing::WindowContext;
using velmora::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

// A program folder whose PROJECTS folder holds the configurations "Beta", "alpha"
// and "Gamma", a hidden folder and a file.
struct DialogContext : WindowContext {
    // The workspace is pointed at the temporary folder before anything is created. The hidden
    // folder and readme.txt sit beside the three configurations so that the list tests can show
    // they are left out.
    DialogContext() {
        workspace.setProgramDir(dir.path());
        for (const char* name : {"Beta", "alpha", ".hidden", "Gamma"})
            fs::create_directories(workspace.ProjectsDir / name);
        writeBytes(workspace.ProjectsDir / "readme.txt", "x");
    }
};

// Collects the row texts top to bottom, so a comparison checks the order as well as the names.
QStringList itemsOf(QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// Converts the dialog's std::string list into a QStringList, so that QCOMPARE can set it against
// the same expected list as the widget rows.
QStringList asQStrings(const std::vector<std::string>& names) {
    QStringList result;
    for (const std::string& name : names)
        result << QString::fromStdString(name);
    return result;
}

// Clicks the centre of the row's rectangle on the viewport, as a user would. The choice therefore
// goes through the list's mouse handling rather than a direct setCurrentRow.
void clickRow(QListWidget* list, int row) {
    const QRect area = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, area.center());
}

}  // namespace

class OpenConfTest : public QObject {
    Q_OBJECT

private slots:
    // Both layouts share one rule: the list keeps 16-pixel side margins, top 94, and its height is
    // 140 less than the dialog's. The 110x28 buttons stay at the right of the 40-pixel panel on
    // the bottom edge. At 377 wide: list 377-32=345 wide, Cancel at 377-16-110=251, OK at
    // 251-8-110=133. At 500: 468, 374 and 256, with list height 420-140=280.
    void layoutFollowsTheWindowSize() {
        DialogContext c;
        TFOpenConf dialog(c.context);
        QCOMPARE(dialog.objectName(), QStringLiteral("TFOpenConf"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Configuration"));
        QCOMPARE(child<QLabel>(&dialog, "L_SW_Desc")->text(),
                 QStringLiteral("Open an Existing Configuration"));
        QCOMPARE(child<QLabel>(&dialog, "Label1")->text(),
                 QStringLiteral("List of Avaliable Configurations"));
        QCOMPARE(child<QListWidget>(&dialog, "ListBox1")->toolTip(),
                 QStringLiteral("Select from this list the configuration to open"));
        QCOMPARE(child<QPushButton>(&dialog, "Btn_OK")->toolTip(),
                 QStringLiteral("Open the Selected Configuration"));
        QCOMPARE(child<QPushButton>(&dialog, "Btn_Cancel")->toolTip(),
                 QStringLiteral("Cancel open of Configuration"));

        const struct {
            QSize size;
            QRect list, ok, cancel;
        } layouts[] = {
            {QSize(377, 351), QRect(16, 94, 345, 211), QRect(133, 6, 110, 28), QRect(251, 6, 110, 28)},
            {QSize(500, 420), QRect(16, 94, 468, 280), QRect(256, 6, 110, 28), QRect(374, 6, 110, 28)}};
        // Geometries are read after each resize of the shown dialog, so they reflect its layout at
        // that size.
        dialog.show();
        for (const auto& layout : layouts) {
            dialog.resize(layout.size);
            QCOMPARE(dialog.size(), layout.size);
            QCOMPARE(child<QListWidget>(&dialog, "ListBox1")->geometry(), layout.list);
            QCOMPARE(dialog.buttonPanel()->geometry(),
                     QRect(0, layout.size.height() - 40, layout.size.width(), 40));
            QCOMPARE(child<QPushButton>(&dialog, "Btn_OK")->geometry(), layout.ok);
            QCOMPARE(child<QPushButton>(&dialog, "Btn_Cancel")->geometry(), layout.cancel);
        }
    }

    void listsVisibleFoldersInNameOrderWithoutRegardToCase() {
        DialogContext c;
        TFOpenConf dialog(c.context);
        dialog.show();
        auto* list = child<QListWidget>(&dialog, "ListBox1");
        // The expected order sorts without regard to case, which puts "alpha" before "Beta". The
        // ".hidden" folder and the readme.txt file never appear.
        const QStringList expected = {QStringLiteral("alpha"), QStringLiteral("Beta"),
                                      QStringLiteral("Gamma")};
        QCOMPARE(itemsOf(list), expected);
        QCOMPARE(asQStrings(dialog.SL), expected);

        // The list is read again at every showing.
        fs::create_directory(c.workspace.ProjectsDir / "delta");
        dialog.hide();
        dialog.show();
        QCOMPARE(itemsOf(list), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"),
                                             QStringLiteral("delta"), QStringLiteral("Gamma")}));
    }

    // An empty openName means no configuration is open. The expected selection is the row the
    // dialog must make current on showing.
    void preselectsTheOpenConfiguration_data() {
        QTest::addColumn<QString>("openName");
        QTest::addColumn<QString>("selected");
        // clang-format off
        QTest::newRow("none open: first line") << QString() << QStringLiteral("alpha");
        QTest::newRow("same case") << QStringLiteral("Gamma") << QStringLiteral("Gamma");
        // A case-insensitive match selects the row with the spelling found on disk, not the one
        // stored in the workspace.
        QTest::newRow("other case") << QStringLiteral("ALPHA") << QStringLiteral("alpha");
        QTest::newRow("not listed: first line") << QStringLiteral("Zeta") << QStringLiteral("alpha");
        // clang-format on
    }

    void preselectsTheOpenConfiguration() {
        QFETCH(QString, openName);
        QFETCH(QString, selected);
        DialogContext c;
        // ProjectDir is set only for a non-empty name, so the first row keeps the workspace's
        // initial value.
        if (!openName.isEmpty())
            c.workspace.ProjectDir = c.workspace.ProjectsDir / openName.toStdString();
        TFOpenConf dialog(c.context);
        dialog.show();
        auto* list = child<QListWidget>(&dialog, "ListBox1");
        // The list's current row and Name_Conf must both carry the preselected name.
        QCOMPARE(list->currentItem()->text(), selected);
        QCOMPARE(QString::fromStdString(dialog.Name_Conf), selected);
    }

    void clickingALineChoosesIt() {
        DialogContext c;
        TFOpenConf dialog(c.context);
        dialog.show();
        auto* list = child<QListWidget>(&dialog, "ListBox1");
        // In the sorted list, row 2 is "Gamma". Name_Conf must follow the click before OK is
        // pressed.
        clickRow(list, 2);
        QCOMPARE(QString::fromStdString(dialog.Name_Conf), list->item(2)->text());
        QTest::mouseClick(child<QPushButton>(&dialog, "Btn_OK"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A first OK accepts the preselected name. Every entry in PROJECTS is then removed and the
    // dialog shown again, which leaves the list empty. Name_Conf keeps the earlier choice, and OK
    // now closes the dialog with a Rejected result.
    void okWithAnEmptyListIsACancel() {
        DialogContext c;
        TFOpenConf dialog(c.context);
        dialog.show();
        // Captured before any OK, to prove the empty list later leaves this name untouched.
        const std::string chosen = dialog.Name_Conf;
        QTest::mouseClick(child<QPushButton>(&dialog, "Btn_OK"), Qt::LeftButton);
        for (const auto& entry : fs::directory_iterator(c.workspace.ProjectsDir))
            fs::remove_all(entry.path());
        dialog.show();
        QCOMPARE(child<QListWidget>(&dialog, "ListBox1")->count(), 0);
        QCOMPARE(dialog.Name_Conf, chosen);
        QTest::mouseClick(child<QPushButton>(&dialog, "Btn_OK"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Btn_Open blocks in the modal dialog, so the queued lambda runs inside it. With "North" and
    // "South" sorted, row 1 is "South". After OK the window shows that name, and the workspace's
    // ProjectDir and SendFrameFile lie in its folder. No message box is shown.
    void openingFromTheMainWindow() {
        ProgramWindow program;
        for (const char* name : {"North", "South"})
            fs::create_directories(program.dir / "PROJECTS" / name);
        TFVelmoraeFirmWare& window = program.start();
        QString chosen;
        QTimer::singleShot(0, [&] {
            auto* list = child<QListWidget>(window.openConf(), "ListBox1");
            clickRow(list, 1);
            chosen = list->item(1)->text();
            QTest::mouseClick(child<QPushButton>(window.openConf(), "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_Open"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&window, "L_Name_Conf")->text(),
                 QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(child<QLabel>(&window, "L_Name_Conf_L2")->text(), chosen);
        const fs::path folder = program.dir / "PROJECTS" / chosen.toStdString();
        QCOMPARE(window.workspace().ProjectDir, folder);
        QCOMPARE(window.workspace().SendFrameFile, folder / "Send_Frame.xml");
        QVERIFY(program.messages.shown.empty());
    }

    // Two paths are tested that must both leave "Current" open: Cancel, and OK on a folder deleted
    // after it was clicked.
    void cancelOrAVanishedFolderLeavesTheActiveConfiguration_data() {
        QTest::addColumn<bool>("pressOk");
        // clang-format off
        QTest::newRow("cancel") << false;
        QTest::newRow("chosen folder removed meanwhile") << true;
        // clang-format on
    }

    void cancelOrAVanishedFolderLeavesTheActiveConfiguration() {
        QFETCH(bool, pressOk);
        ProgramWindow program;
        for (const char* name : {"Current", "Other"})
            fs::create_directories(program.dir / "PROJECTS" / name);
        // The settings name "Current" as the last project, so the window starts with it open
        // before the dialog is used.
        writeBytes(program.dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Current</projectname></lastproj></Conf_Settings>");
        TFVelmoraeFirmWare& window = program.start();
        QTimer::singleShot(0, [&] {
            auto* list = child<QListWidget>(window.openConf(), "ListBox1");
            // The row is found by exact text rather than position, and its folder is deleted after
            // the click but before the button is pressed.
            clickRow(list, list->row(list->findItems(QStringLiteral("Other"), Qt::MatchExactly).first()));
            fs::remove_all(program.dir / "PROJECTS" / "Other");
            QTest::mouseClick(child<QPushButton>(window.openConf(), pressOk ? "Btn_OK" : "Btn_Cancel"),
                              Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_Open"), Qt::LeftButton);
        // Whichever button is pressed, the label, ProjectDir and the derived ParGenFile path must
        // all still point at "Current".
        QCOMPARE(child<QLabel>(&window, "L_Name_Conf_L2")->text(), QStringLiteral("Current"));
        QCOMPARE(window.workspace().ProjectDir, program.dir / "PROJECTS" / "Current");
        QCOMPARE(window.workspace().ParGenFile, program.dir / "PROJECTS" / "Current" / "ParGen.xml");
    }
};

QTEST_MAIN(OpenConfTest)
#include "UOpenConf_test.moc"
