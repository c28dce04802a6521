/*
 * Checks the new-configuration dialog on its own and when opened from the main window. The
 * dialog-only cases start from a program folder whose PROJECTS folder holds "Plant A". Each case
 * types into the name field and presses Enter or a button. It then compares the error texts the
 * context recorded, the folders on disk and the workspace's opened project. The main-window cases
 * queue the dialog's input on a zero-delay timer before the click that opens it, because that
 * click returns only once the modal dialog has closed.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>

#include "app/UNew_Project.h"
#include "app/UVelmoraeFirmWare.h"
#include "comm/UParGen.h"
#include "support/window_fixture.h"

using velmora::TFNew_Project;
using velmora::TFVelmoraeFirmWare;
using velmora::testing::child;
using velmora::testing::ProgramWindow;
using velmora::testing::WindowContext;
using velmora::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

// A program folder whose PROJECTS folder holds the configuration "Plant A".
struct DialogContext : WindowContext {
    DialogContext() {
        workspace.setProgramDir(dir.path());
        fs::create_directories(workspace.ProjectsDir / "Plant A");
    }

    // Every path below PROJECTS at any depth, sorted so that two snapshots compare equal whatever
    // order the directory walk yields.
    std::vector<std::string> projectEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(workspace.ProjectsDir))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

class NewProjectTest : public QObject {
    Q_OBJECT

private slots:
    void layoutAndTexts() {
        DialogContext c;
        TFNew_Project dialog(c.context);
        QCOMPARE(dialog.objectName(), QStringLiteral("TFNew_Project"));
        QCOMPARE(dialog.size(), QSize(331, 162));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create New Configuration"));
        QCOMPARE(child<QLabel>(&dialog, "L_SW_Code")->text(), QStringLiteral("SW80352"));
        QCOMPARE(child<QLabel>(&dialog, "L_SW_Desc")->text(), QStringLiteral("Create New Configuration"));
        QCOMPARE(child<QLabel>(&dialog, "Label1")->pos(), QPoint(16, 70));
        QCOMPARE(child<QLabel>(&dialog, "Label1")->text(), QStringLiteral("Name of the new Configuration"));
        auto* edit = child<QLineEdit>(&dialog, "E_New_Proj");
        QCOMPARE(edit->geometry(), QRect(16, 94, 297, 21));
        QCOMPARE(edit->toolTip(), QStringLiteral("Insert here the name of new configuration"));
        // The button panel starts at 162 - 40 = 122.
        QCOMPARE(dialog.buttonPanel()->geometry(), QRect(0, 122, 331, 40));
        auto* ok = child<QPushButton>(&dialog, "Btn_OK");
        auto* cancel = child<QPushButton>(&dialog, "Btn_Cancel");
        QCOMPARE(ok->parentWidget(), dialog.buttonPanel());
        // OK ends at 85 + 110 = 195, 8 px before Cancel at 203, and Cancel ends at 313, the name
        // field's right edge (16 + 297).
        QCOMPARE(ok->geometry(), QRect(85, 6, 110, 28));
        QCOMPARE(cancel->geometry(), QRect(203, 6, 110, 28));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->toolTip(), QStringLiteral("Confirm the Name of new Configuration"));
        QCOMPARE(cancel->toolTip(), QStringLiteral("Cancel the New Configuration"));
    }

    // Each row gives a name to type, whether to confirm with Enter or with OK, and the single
    // error text expected.
    void refusedNameKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pressEnter");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Error! Name Project is not valid");
        const QString exists =
            QStringLiteral("Error! Name project is not valid because directory already exists");
        const QString invalid = QStringLiteral("Error! Name project is not valid");
        // clang-format off
        QTest::newRow("empty, OK") << QString() << false << empty;
        QTest::newRow("empty, Enter") << QString() << true << empty;
        // A name that matches an existing folder except for case counts as existing.
        QTest::newRow("exists in another case") << QStringLiteral("plant a") << false << exists;
        QTest::newRow("colon") << QStringLiteral("a:b") << true << invalid;
        // A path below an existing folder and the parent folder both get the general invalid-name
        // text, not the text for an existing folder.
        QTest::newRow("path below PROJECTS") << QStringLiteral("Plant A/sub") << false << invalid;
        QTest::newRow("parent folder") << QStringLiteral("..") << false << invalid;
        // clang-format on
    }

    void refusedNameKeepsTheDialogOpen() {
        QFETCH(QString, name);
        QFETCH(bool, pressEnter);
        QFETCH(QString, message);
        DialogContext c;
        const auto before = c.projectEntries();
        TFNew_Project dialog(c.context);
        dialog.show();
        auto* edit = child<QLineEdit>(&dialog, "E_New_Proj");
        // With an empty name nothing is typed, so the field stays empty.
        QTest::keyClicks(edit, name);
        if (pressEnter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_OK"), Qt::LeftButton);
        // Exactly one error is shown; the dialog stays open with the typed name, no folder appears
        // and no project is opened.
        QCOMPARE(c.messages.texts(QStringLiteral("error")), QStringList{message});
        QVERIFY(dialog.isVisible());
        QCOMPARE(edit->text(), name);
        QCOMPARE(c.projectEntries(), before);
        QVERIFY(!c.workspace.isProjectOpen());
    }

    void enterCreatesTheConfigurationOnce() {
        DialogContext c;
        TFNew_Project dialog(c.context);
        dialog.show();
        auto* edit = child<QLineEdit>(&dialog, "E_New_Proj");
        QTest::keyClicks(edit, QStringLiteral("Line 3"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(c.messages.shown.empty());
        const fs::path folder = c.workspace.ProjectsDir / "Line 3";
        QVERIFY(fs::is_directory(folder / "bin"));
        QVERIFY(fs::is_empty(folder / "bin"));
        // The new folder holds only an empty bin folder; ParGenFile points at ParGen.xml, which is
        // not written yet.
        QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        QCOMPARE(c.workspace.ProjectName, std::string("Line 3"));
        QCOMPARE(c.workspace.ProjectDir, folder);
        QCOMPARE(c.workspace.ParGenFile, folder / "ParGen.xml");
    }

    void showingAgainStartsWithAnEmptyFocusedName() {
        DialogContext c;
        TFNew_Project dialog(c.context);
        dialog.show();
        auto* edit = child<QLineEdit>(&dialog, "E_New_Proj");
        QTest::keyClicks(edit, QStringLiteral("Draft"));
        // Restored by the window system after being minimised: no new opening.
        QShowEvent restored;
        // Marks the show event as coming from the window system, so PanelDialog::showEvent neither
        // centres the dialog nor chooses a default, and the typed name must survive.
        QSpontaneKeyEvent::setSpontaneous(&restored);
        qApp->notify(&dialog, &restored);
        QCOMPARE(edit->text(), QStringLiteral("Draft"));
        QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!fs::exists(c.workspace.ProjectsDir / "Draft"));
        QVERIFY(!c.workspace.isProjectOpen());
        // A show made by the program starts over: the field is empty and holds the focus.
        dialog.show();
        QCOMPARE(edit->text(), QString());
        QCOMPARE(dialog.focusWidget(), edit);
    }

    void createdFromTheMainWindowItOpensAndUnlocksTheSteps() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        // This runs inside the dialog's own event loop once Btn_New has opened it, and it types
        // the name and presses OK there.
        QTimer::singleShot(0, [&] {
            auto* edit = child<QLineEdit>(window.newProject(), "E_New_Proj");
            QTest::keyClicks(edit, QStringLiteral("Hall 2"));
            QTest::mouseClick(child<QPushButton>(window.newProject(), "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_New"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&window, "L_Name_Conf")->text(),
                 QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(child<QLabel>(&window, "L_Name_Conf_L2")->text(), QStringLiteral("Hall 2"));
        QVERIFY(fs::is_directory(program.dir / "PROJECTS" / "Hall 2" / "bin"));

        // Visibility is read from inside the parameter dialog's event loop, before Cancel closes
        // it.
        bool communicationShown = false;
        QTimer::singleShot(0, [&] {
            communicationShown = window.parGen()->isVisible();
            QTest::mouseClick(child<QPushButton>(window.parGen(), "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_Prm_Gen"), Qt::LeftButton);
        QVERIFY(communicationShown);
        QVERIFY(program.messages.shown.empty());
    }

    void cancelFromTheMainWindowChangesNothing() {
        ProgramWindow program;
        // The settings file names Plant 7 as the last configuration, so the window starts with it
        // open; cancelling must leave it open and create no Other folder.
        fs::create_directories(program.dir / "PROJECTS" / "Plant 7");
        writeBytes(program.dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj></Conf_Settings>");
        TFVelmoraeFirmWare& window = program.start();
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(child<QLineEdit>(window.newProject(), "E_New_Proj"), QStringLiteral("Other"));
            QTest::mouseClick(child<QPushButton>(window.newProject(), "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_New"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&window, "L_Name_Conf_L2")->text(), QStringLiteral("Plant 7"));
        QCOMPARE(window.workspace().ProjectName, std::string("Plant 7"));
        QVERIFY(!fs::exists(program.dir / "PROJECTS" / "Other"));
    }
};

// Creates the application and runs each private slot as a case.
QTEST_MAIN(NewProjectTest)
#include "UNew_Project_test.moc"
