/*
 * Exercises the program options dialog TFSoftOptions as created by the main window. It covers
 * layout and the language list shown six to a page with flag pictures. It also covers the
 * connection boxes that enable the update check, OK storing the boxes, saving Velmora.xml and
 * switching the window's update timer, and Cancel storing nothing. Further tests check language
 * changes that retext every window at once, an installed layout with shipped and user language
 * folders, and the update check against a loopback HTTP server. The Program fixture prepares a
 * LANGUAGE folder and optional settings, starts the window and takes its dialog. Its openOptions
 * method queues checks that run while Btn_Opz holds the dialog open modally.
 */
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "app/USoftOptions.h"
#include "app/UVelmoraeFirmWare.h"
#include "support/loopback_http_server.h"
#include "support/window_fixture.h"

using velmora::TFSoftOptions;
using velmora::TFVelmoraeFirmWare;
using velmora::testing::child;
using velmora::testing::LoopbackHttpServer;
using velmora::testing::ProgramWindow;
using velmora::testing::readBytes;
using velmora::testing::RecordingMessages;
using velmora::testing::TempDir;
using velmora::testing::writeBytes;

namespace {

// These helpers find a child widget of the given type by object name. The const char* forms
// convert with fromLatin1 for the lookup.
QLabel* label(QWidget* window, const QString& name) {
    return child<QLabel>(window, name);
}
QPushButton* button(QWidget* window, const char* name) {
    return child<QPushButton>(window, QString::fromLatin1(name));
}
QCheckBox* checkBox(QWidget* window, const char* name) {
    return child<QCheckBox>(window, QString::fromLatin1(name));
}

// Names of the slots shown on the current language page, in slot order.
QStringList shownLanguages(TFSoftOptions* dialog) {
    QStringList names;
    // A page has six name slots, L_L1 to L_L6. A slot counts as shown when its name label is not
    // hidden, so the result size is the number of languages on the page.
    for (int k = 1; k <= 6; ++k) {
        QLabel* name = label(dialog, QStringLiteral("L_L%1").arg(k));
        if (!name->isHidden())
            names << name->text();
    }
    return names;
}

// A flag on a white ground: its bottom row is the colour that is see-through.
void writeFlag(const std::filesystem::path& file, QColor colour) {
    // RGB888 has no alpha channel, so any transparency found later in the dialog's pixmap was made
    // by the dialog. The picture is saved as BMP because the tests give flags a .bmp name beside
    // the .lng file.
    QImage image(32, 20, QImage::Format_RGB888);
    image.fill(colour);
    for (int x = 0; x < image.width(); ++x)
        image.setPixelColor(x, image.height() - 1, Qt::white);
    QVERIFY(image.save(QString::fromStdString(file.string()), "BMP"));
}

// Texts for the Italian language file. STR0 becomes the main window's L_Begin label, STR300 the
// dialog title, and STR304 to STR306 the pieces of the selected-language and page labels. STR316
// and STR317 form the change question, as the expected strings "Pagina 1 di 1" and "Vuoi cambiare
// la lingua da … a …?" show.
const char* kItaliano =
    "STR0 = Inizio\n"
    "STR300 = Opzioni del programma\n"
    "STR304 = \xC2\xB6Lingua selezionata : \xC2\xB6\n"
    "STR305 = \xC2\xB6Pagina \xC2\xB6\n"
    "STR306 = \xC2\xB6 di \xC2\xB6\n"
    "STR312 = OK\n"
    "STR316 = \xC2\xB6Vuoi cambiare la lingua da \xC2\xB6\n"
    "STR317 = \xC2\xB6 a \xC2\xB6\n";

}  // namespace

// A main window on a fresh program folder, with its dialogs.
struct Program : ProgramWindow {
    // Taken from the started window's softOptions(), so the tests act on the same dialog that
    // Btn_Opz opens.
    TFSoftOptions* dialog = nullptr;

    // Each listed language file gets a minimal one-line text. The settings file is written before
    // start() so the window reads it while starting, and the dialog pointer is taken only after
    // that.
    explicit Program(const std::vector<std::string>& languageFiles = {}, const char* settings = nullptr) {
        std::filesystem::create_directories(dir / "LANGUAGE");
        for (const std::string& name : languageFiles)
            writeBytes(dir / "LANGUAGE" / name, "STR0 = x\n");
        if (settings)
            writeBytes(dir / "Velmora.xml", settings);
        dialog = start().softOptions();
    }
    std::filesystem::path languageDir() const { return dir / "LANGUAGE"; }

    // Opens the dialog from the Options button; `inside` runs while it is open.
    void openOptions(const std::function<void()>& inside) {
        // The flag proves the queued lambda ran at all. If the checks left the dialog open, it is
        // rejected so that the blocking click on Btn_Opz returns.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            inside();
            ran = true;
            if (dialog->isVisible())
                dialog->reject();
        });
        // The click does not return until the modal dialog closes, by the checks' own button or by
        // the reject above.
        QTest::mouseClick(button(window.get(), "Btn_Opz"), Qt::LeftButton);
        QVERIFY(ran);
    }
};

class SoftOptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Geometry is read without showing the dialog. Tab 3 exists but is hidden. The page label
    // reads "Page 1 / 1" here with no language files, while after show() it reads "Page 1 / 0", so
    // the label is only recomputed when the dialog is shown.
    void layoutMatchesTheProductDialog() {
        Program program;
        TFSoftOptions* dialog = program.dialog;
        QCOMPARE(dialog->objectName(), QStringLiteral("TFSoftOptions"));
        QCOMPARE(dialog->size(), QSize(509, 373));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Software Options"));
        QCOMPARE(label(dialog, QStringLiteral("L_SW_Code"))->text(), QStringLiteral("SW80352"));
        QCOMPARE(label(dialog, QStringLiteral("L_SW_Desc"))->text(), QStringLiteral("Software Options"));
        auto* pages = child<QTabWidget>(dialog, QStringLiteral("PC_Options"));
        QCOMPARE(pages->geometry(), QRect(0, 69, 509, 264));
        QCOMPARE(pages->count(), 4);
        QCOMPARE(pages->tabText(0), QStringLiteral("Language"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Connection Options"));
        QCOMPARE(pages->tabText(2), QStringLiteral("Software Settings"));
        QVERIFY(!pages->isTabVisible(3));
        QCOMPARE(pages->widget(3)->objectName(), QStringLiteral("TS_AdvanceFunctions"));
        QCOMPARE(button(dialog, "Btn_OK")->geometry(), QRect(16, 6, 110, 28));
        QCOMPARE(button(dialog, "Btn_Cancel")->geometry(), QRect(134, 6, 110, 28));
        QCOMPARE(button(dialog, "Btn_Next")->geometry(), QRect(379, 205, 110, 28));
        QCOMPARE(button(dialog, "Btn_Check_Update")->geometry(), QRect(36, 78, 204, 28));
        QCOMPARE(label(dialog, QStringLiteral("I_L2"))->geometry(), QRect(26, 94, 48, 48));
        QCOMPARE(label(dialog, QStringLiteral("L_L6"))->pos(), QPoint(310, 164));
        QCOMPARE(checkBox(dialog, "CB_Update")->pos(), QPoint(36, 47));
        QCOMPARE(checkBox(dialog, "CB_DoubleClick_Auto_Size")->text(),
                 QStringLiteral("Enable Auto Size of Table Columns by Double Click"));
        QCOMPARE(label(dialog, QStringLiteral("L_Page_Lang"))->text(), QStringLiteral("Page 1 / 1"));
    }

    // The page count is the file count divided by six, rounded up: 0 files give 0 pages, 6 give 1,
    // and 7 give 2. With no files Btn_Next is still expected to be visible. The test below checks
    // that clicking it then changes nothing.
    void languagePages_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("pageLabel");
        QTest::addColumn<bool>("prevShown");
        QTest::addColumn<bool>("nextShown");
        QTest::addColumn<int>("slotsShown");
        // clang-format off
        QTest::newRow("no file") << 0 << QStringLiteral("Page 1 / 0") << false << true << 0;
        QTest::newRow("six files") << 6 << QStringLiteral("Page 1 / 1") << false << false << 6;
        QTest::newRow("seven files") << 7 << QStringLiteral("Page 1 / 2") << false << true << 6;
        // clang-format on
    }

    void languagePages() {
        QFETCH(int, files);
        QFETCH(QString, pageLabel);
        QFETCH(bool, prevShown);
        QFETCH(bool, nextShown);
        QFETCH(int, slotsShown);
        std::vector<std::string> names;
        for (int i = 0; i < files; ++i)
            names.push_back("Lang" + std::to_string(i) + ".lng");
        Program program(names);
        TFSoftOptions* dialog = program.dialog;
        dialog->show();
        QCOMPARE(label(dialog, QStringLiteral("L_Page_Lang"))->text(), pageLabel);
        QCOMPARE(!button(dialog, "Btn_Prev")->isHidden(), prevShown);
        QCOMPARE(!button(dialog, "Btn_Next")->isHidden(), nextShown);
        QCOMPARE(shownLanguages(dialog).size(), slotsShown);
        // No settings file names a language, so the selected language reads English.
        QCOMPARE(label(dialog, QStringLiteral("L_Sel_Lang"))->text(),
                 QStringLiteral("Selected Language : English"));
        dialog->reject();
    }

    void nextAndPreviousWalkThePages() {
        // Sorted without regard to case the names run a, B, c, D, e, F on page 1, which leaves
        // only g for page 2. Next hides on the last page and Prev on the first.
        Program program({"a.lng", "B.lng", "c.lng", "D.lng", "e.lng", "F.lng", "g.lng"});
        TFSoftOptions* dialog = program.dialog;
        dialog->show();
        QCOMPARE(shownLanguages(dialog), (QStringList{"a", "B", "c", "D", "e", "F"}));
        QTest::mouseClick(button(dialog, "Btn_Next"), Qt::LeftButton);
        QCOMPARE(dialog->shownPage(), 2);
        QCOMPARE(shownLanguages(dialog), QStringList{"g"});
        QCOMPARE(label(dialog, QStringLiteral("L_Page_Lang"))->text(), QStringLiteral("Page 2 / 2"));
        QVERIFY(button(dialog, "Btn_Next")->isHidden());
        QVERIFY(!button(dialog, "Btn_Prev")->isHidden());
        QTest::mouseClick(button(dialog, "Btn_Prev"), Qt::LeftButton);
        QCOMPARE(dialog->shownPage(), 1);
        QVERIFY(button(dialog, "Btn_Prev")->isHidden());
        dialog->reject();
    }

    // With no language files, Next keeps page 1 and the label keeps "Page 1 / 0".
    void nextWithoutLanguagesChangesNothing() {
        Program program;
        program.dialog->show();
        QTest::mouseClick(button(program.dialog, "Btn_Next"), Qt::LeftButton);
        QCOMPARE(program.dialog->shownPage(), 1);
        QCOMPARE(label(program.dialog, QStringLiteral("L_Page_Lang"))->text(), QStringLiteral("Page 1 / 0"));
        program.dialog->reject();
    }

    // Only regular, writable .lng files are offered. The symbolic link, the folder named like a
    // language file, the file whose owner write permission is removed and readme.txt are all left
    // out. The rest appear in case-insensitive order.
    void listLeavesOutLinksReadOnlyFilesAndFolders() {
        Program program({"Italiano.lng", "deutsch.lng", "English.lng", "readme.txt"});
        const auto dir = program.languageDir();
        std::filesystem::create_symlink(dir / "English.lng", dir / "Link.lng");
        std::filesystem::create_directory(dir / "Folder.lng");
        writeBytes(dir / "Locked.lng", "STR0 = x\n");
        std::filesystem::permissions(dir / "Locked.lng", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        program.dialog->show();
        QCOMPARE(shownLanguages(program.dialog), (QStringList{"deutsch", "English", "Italiano"}));
        program.dialog->reject();
    }

    void flagsComeFromTheirOwnPictureElseTheDefault() {
        // Deutsch sorts before Italiano and takes slot 1. It has no picture of its own, so it gets
        // DefaultFlag.bmp in gray, while Italiano gets its own green Italiano.bmp.
        Program program({"Italiano.lng", "Deutsch.lng"});
        writeFlag(program.languageDir() / "Italiano.bmp", Qt::green);
        writeFlag(program.languageDir() / "DefaultFlag.bmp", Qt::gray);
        TFSoftOptions* dialog = program.dialog;
        dialog->show();
        // Slot 1 Deutsch (default picture), slot 2 Italiano (its own).
        QLabel* deutsch = label(dialog, QStringLiteral("I_L1"));
        QLabel* italiano = label(dialog, QStringLiteral("I_L2"));
        QVERIFY(!deutsch->isHidden());
        QVERIFY(!italiano->isHidden());
        QCOMPARE(deutsch->pixmap().toImage().pixelColor(5, 5), QColor(Qt::gray));
        QCOMPARE(italiano->pixmap().toImage().pixelColor(5, 5), QColor(Qt::green));
        // Pixel (0,19) lies on the white bottom row, which the dialog made fully transparent.
        QCOMPARE(italiano->pixmap().size(), QSize(32, 20));  // drawn unscaled
        QCOMPARE(italiano->pixmap().toImage().pixelColor(0, 19).alpha(), 0);
        dialog->reject();

        // With the default picture gone, the next showing hides Deutsch's flag but keeps its name.
        // The pictures are therefore read again at each showing.
        std::filesystem::remove(program.languageDir() / "DefaultFlag.bmp");
        dialog->show();
        QVERIFY(deutsch->isHidden());
        QVERIFY(!label(dialog, QStringLiteral("L_L1"))->isHidden());
        QVERIFY(!italiano->isHidden());
        dialog->reject();
    }

    // CB_Update is enabled only while CB_En_Con is ticked. Btn_Check_Update is enabled only when
    // both boxes are ticked.
    void connectionBoxesEnableTheCheck_data() {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("updateEnabled");
        QTest::addColumn<bool>("checkEnabled");
        // clang-format off
        QTest::newRow("both") << true << true << true << true;
        QTest::newRow("internet only") << true << false << true << false;
        QTest::newRow("update only") << false << true << false << false;
        QTest::newRow("none") << false << false << false << false;
        // clang-format on
    }

    void connectionBoxesEnableTheCheck() {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        QFETCH(bool, updateEnabled);
        QFETCH(bool, checkEnabled);
        Program program;
        TFSoftOptions* dialog = program.dialog;
        dialog->show();
        checkBox(dialog, "CB_Update")->setChecked(update);
        checkBox(dialog, "CB_En_Con")->setChecked(internet);
        QCOMPARE(checkBox(dialog, "CB_Update")->isEnabled(), updateEnabled);
        QCOMPARE(button(dialog, "Btn_Check_Update")->isEnabled(), checkEnabled);
        QCOMPARE(checkBox(dialog, "CB_Update")->isChecked(), update);  // a disabled box keeps its tick
        dialog->reject();
    }

    // The timer runs only when internet and update are both on. The middle row shows that the
    // update tick is still stored with internet off.
    void okStoresTheBoxesSavesAndSwitchesTheTimer_data() {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("timerOn");
        // clang-format off
        QTest::newRow("both on") << true << true << true;
        QTest::newRow("internet off, update kept") << false << true << false;
        QTest::newRow("update off") << true << false << false;
        // clang-format on
    }

    void okStoresTheBoxesSavesAndSwitchesTheTimer() {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        QFETCH(bool, timerOn);
        Program program;
        // Clicking OK closes the dialog inside the lambda, so the reject in openOptions is
        // skipped.
        program.openOptions([&] {
            checkBox(program.dialog, "CB_Update")->setChecked(update);
            checkBox(program.dialog, "CB_En_Con")->setChecked(internet);
            checkBox(program.dialog, "CB_Soft_Set_Jump_Table")->setChecked(true);
            QTest::mouseClick(button(program.dialog, "Btn_OK"), Qt::LeftButton);
        });
        const velmora::Workspace& workspace = program.window->workspace();
        QCOMPARE(workspace.EnableInternet, internet);
        QCOMPARE(workspace.EnableUpdateCheck, update);
        // The jump-field box was ticked and is stored. The auto-size box was left alone, so it
        // stays false.
        QVERIFY(workspace.JumpFieldOnEnter);
        QVERIFY(!workspace.AutoSizeOnDoubleClick);
        QCOMPARE(program.window->timerUpdate()->isActive(), timerOn);
        // The saved file must hold the values of the boxes, written as 1 or 0 after each tag.
        const std::string saved = readBytes(program.dir / "Velmora.xml");
        QVERIFY(saved.find(std::string("<enable_internet>") + (internet ? "1" : "0")) != std::string::npos);
        QVERIFY(saved.find(std::string("<enable_update>") + (update ? "1" : "0")) != std::string::npos);
        QVERIFY(saved.find("<enable_jump_field_tables>1") != std::string::npos);
    }

    void cancelStoresNothing() {
        // The settings turn both options on, so the update timer is already running when the
        // window starts.
        Program program(
            {},
            "<C><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
            "</lastinternet></C>");
        QVERIFY(program.window->timerUpdate()->isActive());
        program.openOptions([&] {
            QVERIFY(checkBox(program.dialog, "CB_En_Con")->isChecked());
            checkBox(program.dialog, "CB_En_Con")->setChecked(false);
            checkBox(program.dialog, "CB_DoubleClick_Auto_Size")->setChecked(true);
            QTest::mouseClick(button(program.dialog, "Btn_Cancel"), Qt::LeftButton);
        });
        // After Cancel the workspace values and the running timer are unchanged. No temporary file
        // is left behind, and the file still lacks Conf_Settings, so the settings file was not
        // rewritten.
        QVERIFY(program.window->workspace().EnableInternet);
        QVERIFY(!program.window->workspace().AutoSizeOnDoubleClick);
        QVERIFY(program.window->timerUpdate()->isActive());
        QVERIFY(!std::filesystem::exists(program.dir / "Velmora.xml.tmp"));
        QVERIFY(readBytes(program.dir / "Velmora.xml").find("Conf_Settings") == std::string::npos);

        // The next opening shows the stored values again.
        program.openOptions([&] { QVERIFY(checkBox(program.dialog, "CB_En_Con")->isChecked()); });
    }

    // The 400 ms wait lets the running countdown move on. With 100 ms of slack, the remaining time
    // must be at most 60000-300=59700 ms, which shows that OK neither restarted nor replaced the
    // countdown.
    void okKeepsTheCountdownOfARunningTimer() {
        Program program(
            {},
            "<C><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
            "</lastinternet></C>");
        QTimer* timer = program.window->timerUpdate();
        timer->setTimerType(Qt::PreciseTimer);  // so that its remaining time is exact
        timer->start();
        QTest::qWait(400);
        program.openOptions([&] { QTest::mouseClick(button(program.dialog, "Btn_OK"), Qt::LeftButton); });
        QVERIFY(timer->isActive());
        QVERIFY2(timer->remainingTime() <= 60000 - 300, qPrintable(QString::number(timer->remainingTime())));
    }

    void choosingALanguageAsksAndRetextsEveryWindowAtOnce() {
        // English and Italiano sort into slots 1 and 2, so I_L2 is Italiano's flag. With the
        // recording message box's default answer the change goes ahead.
        Program program({"English.lng", "Italiano.lng"});
        writeBytes(program.languageDir() / "Italiano.lng", kItaliano);
        TFSoftOptions* dialog = program.dialog;
        TFVelmoraeFirmWare* window = program.window.get();
        program.openOptions([&] {
            QTest::mouseClick(label(dialog, QStringLiteral("I_L2")), Qt::LeftButton);
            QCOMPARE(
                program.messages.texts(QStringLiteral("question")),
                QStringList{QStringLiteral("Do you want to change the Language from English to Italiano?")});
            // The main window and the dialog both carry the Italian texts straight after the
            // click, before OK.
            QCOMPARE(label(window, QStringLiteral("L_Begin"))->text(), QStringLiteral("Inizio"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Opzioni del programma"));
            QCOMPARE(label(dialog, QStringLiteral("L_Sel_Lang"))->text(),
                     QStringLiteral("Lingua selezionata : Italiano"));
            QCOMPARE(label(dialog, QStringLiteral("L_Page_Lang"))->text(), QStringLiteral("Pagina 1 di 1"));
            // The stored name remains English until OK.
            QCOMPARE(window->workspace().LanguageName, std::string("English"));  // only OK stores it

            // The same language again asks with the same name twice.
            program.messages.clear();
            // The question's "from" name is the language now in use, so choosing Italiano again
            // reads "from Italiano to Italiano".
            QTest::mouseClick(label(dialog, QStringLiteral("L_L2")), Qt::LeftButton);
            QCOMPARE(program.messages.texts(QStringLiteral("question")),
                     QStringList{QStringLiteral("Vuoi cambiare la lingua da Italiano a Italiano?")});
            QTest::mouseClick(button(dialog, "Btn_OK"), Qt::LeftButton);
        });
        // OK stores the language in use and writes it to the settings file.
        QCOMPARE(window->workspace().LanguageName, std::string("Italiano"));
        QVERIFY(readBytes(program.dir / "Velmora.xml").find("<language>Italiano</language>") !=
                std::string::npos);
    }

    // Installed: the shipped languages and the user's own are offered together, each
    // name once; a user's file of a shipped name is the one whose texts are loaded,
    // and its flag the one shown.
    void installedProgramOffersShippedAndOwnLanguages() {
        // The program folder is prefix/bin. The shipped languages lie under share/velmora/LANGUAGE
        // and the user's own under data/velmora/LANGUAGE, whose root is passed as the second
        // environment value.
        TempDir prefix;
        const std::filesystem::path shipped = prefix / "share" / "velmora" / "LANGUAGE";
        const std::filesystem::path own = prefix / "data" / "velmora" / "LANGUAGE";
        std::filesystem::create_directories(prefix / "bin");
        std::filesystem::create_directories(shipped);
        std::filesystem::create_directories(own);
        for (const char* name : {"Deutsch.lng", "English.lng", "Italiano.lng"})
            writeBytes(shipped / name, "STR300 = shipped\n");
        writeBytes(own / "Klingon.lng", "STR300 = Klingon\n");
        writeBytes(own / "Italiano.lng", kItaliano);
        writeFlag(shipped / "Italiano.bmp", Qt::green);
        writeFlag(own / "Italiano.bmp", Qt::red);
        RecordingMessages messages;
        const velmora::FolderEnvironment environment{prefix / "bin", (prefix / "data").string(),
                                                     prefix / "home",
                                                     [](const std::filesystem::path&) { return false; }};
        TFVelmoraeFirmWare window(environment, messages);
        // Built directly rather than through Program, so its dialogs must be created by hand
        // before softOptions() returns one.
        window.createDialogs();
        TFSoftOptions* dialog = window.softOptions();
        bool ran = false;
        QTimer::singleShot(0, [&] {
            // Italiano appears once, and the user's Klingon joins the shipped names.
            QCOMPARE(shownLanguages(dialog), (QStringList{"Deutsch", "English", "Italiano", "Klingon"}));
            // Slot 3 is Italiano. Its red flag comes from the user's folder, not the shipped green
            // one.
            QCOMPARE(label(dialog, QStringLiteral("I_L3"))->pixmap().toImage().pixelColor(0, 0),
                     QColor(Qt::red));
            QTest::mouseClick(label(dialog, QStringLiteral("L_L3")), Qt::LeftButton);
            // The Italian title proves the user's Italiano.lng supplied the texts.
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Opzioni del programma"));
            ran = true;
            dialog->reject();
        });
        QTest::mouseClick(button(&window, "Btn_Opz"), Qt::LeftButton);
        QVERIFY(ran);
        // Nothing was written into the program folder.
        QVERIFY(std::filesystem::is_empty(prefix / "bin"));
    }

    // A language is chosen from the keyboard as with the mouse: Tab reaches its name,
    // Space or Enter chooses it.
    void languageIsChosenFromTheKeyboard() {
        // The name label takes Tab focus, and Space chooses only when the key is released. Return
        // chooses the language as well, and the dialog stays open, so Return did not reach the
        // default OK button.
        Program program({"English.lng", "Italiano.lng"});
        writeBytes(program.languageDir() / "Italiano.lng", kItaliano);
        program.openOptions([&] {
            QLabel* italiano = label(program.dialog, QStringLiteral("L_L2"));
            QVERIFY(italiano->focusPolicy() & Qt::TabFocus);
            // As on a button, Space chooses on its release: the release, or a repeat,
            // must not reach the question box that acting on the press would open.
            QTest::keyPress(italiano, Qt::Key_Space);
            QVERIFY(program.messages.shown.empty());
            QTest::keyRelease(italiano, Qt::Key_Space);
            QCOMPARE(
                program.messages.texts(QStringLiteral("question")),
                QStringList{QStringLiteral("Do you want to change the Language from English to Italiano?")});
            QCOMPARE(program.dialog->windowTitle(), QStringLiteral("Opzioni del programma"));
            program.messages.clear();
            QTest::keyClick(italiano, Qt::Key_Return);
            QCOMPARE(program.messages.texts(QStringLiteral("question")).size(), 1);
            QVERIFY(program.dialog->isVisible());  // Enter chose the language, not the default button
        });
    }

    // After Cancel the stored name stays English while the main window keeps the Italian texts.
    // The next opening builds its selected-language label from the stored name, in the texts still
    // in use.
    void languageChosenThenCancelledKeepsTheStoredName() {
        Program program({"English.lng", "Italiano.lng"});
        writeBytes(program.languageDir() / "Italiano.lng", kItaliano);
        program.openOptions([&] {
            QTest::mouseClick(label(program.dialog, QStringLiteral("L_L2")), Qt::LeftButton);
            QTest::mouseClick(button(program.dialog, "Btn_Cancel"), Qt::LeftButton);
        });
        QCOMPARE(program.window->workspace().LanguageName, std::string("English"));
        QCOMPARE(label(program.window.get(), QStringLiteral("L_Begin"))->text(), QStringLiteral("Inizio"));
        // The next opening starts from the stored name.
        program.openOptions([&] {
            QCOMPARE(label(program.dialog, QStringLiteral("L_Sel_Lang"))->text(),
                     QStringLiteral("Lingua selezionata : English"));
        });
    }

    // Answering No shows exactly one message and leaves both the language in use and the main
    // window texts as they were.
    void answeringNoChangesNothing() {
        Program program({"English.lng", "Italiano.lng"});
        writeBytes(program.languageDir() / "Italiano.lng", kItaliano);
        program.messages.answers = {false};
        const QString before = label(program.window.get(), QStringLiteral("L_Begin"))->text();
        program.openOptions([&] {
            QTest::mouseClick(label(program.dialog, QStringLiteral("L_L2")), Qt::LeftButton);
            QCOMPARE(program.messages.texts().size(), 1);
            QCOMPARE(program.dialog->languageInUse(), std::string("English"));
            QCOMPARE(label(program.window.get(), QStringLiteral("L_Begin"))->text(), before);
        });
    }

    void languageChangeOnPageTwoKeepsThePage() {
        // Sorted, the files a to f fill page 1 and Italiano alone sits in slot 1 of page 2. After
        // the change the page stays 2, and its label is retexted as "Pagina 2 di 2".
        Program program({"a.lng", "b.lng", "c.lng", "d.lng", "e.lng", "f.lng", "Italiano.lng"});
        writeBytes(program.languageDir() / "Italiano.lng", kItaliano);
        program.openOptions([&] {
            QTest::mouseClick(button(program.dialog, "Btn_Next"), Qt::LeftButton);
            QTest::mouseClick(label(program.dialog, QStringLiteral("L_L1")), Qt::LeftButton);
            QCOMPARE(label(program.dialog, QStringLiteral("L_Page_Lang"))->text(),
                     QStringLiteral("Pagina 2 di 2"));
            QCOMPARE(program.dialog->shownPage(), 2);
        });
    }

    // English.lng gets its own STR0. Italiano.lng is removed before the click, so the change still
    // makes Italiano the language in use, but the texts fall back to the English file. The stored
    // name is unchanged because OK was never pressed.
    void vanishedLanguageFileFallsBackToEnglishTexts() {
        Program program({"English.lng", "Italiano.lng"});
        writeBytes(program.languageDir() / "English.lng", "STR0 = Start\n");
        program.openOptions([&] {
            std::filesystem::remove(program.languageDir() / "Italiano.lng");
            QTest::mouseClick(label(program.dialog, QStringLiteral("L_L2")), Qt::LeftButton);
            QCOMPARE(label(program.window.get(), QStringLiteral("L_Begin"))->text(), QStringLiteral("Start"));
            QCOMPARE(program.dialog->languageInUse(), std::string("Italiano"));
            QCOMPARE(program.window->workspace().LanguageName, std::string("English"));
        });
    }

    // The server's body is compared with the program's version. A newer one shows a link label to
    // the download page on the build's VELMORA_WEB_HOST, and one that is not newer shows "No
    // Update Available".
    void checkButtonShowsTheLinkOrNoUpdate_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        const QString link =
            QStringLiteral(
                "<a href=\"http://%1/Home/download/download.asp#HD80352\">New Version Available. "
                "Click Here for more Details</a>")
                .arg(QStringLiteral(VELMORA_WEB_HOST));
        // clang-format off
        QTest::newRow("newer") << QByteArray("VER. 1.002") << link;
        QTest::newRow("none") << QByteArray("VER. 0.000") << QStringLiteral("No Update Available");
        // clang-format on
    }

    void checkButtonShowsTheLinkOrNoUpdate() {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        LoopbackHttpServer server;
        server.response = LoopbackHttpServer::ok(body);
        Program program;
        // The loopback server's address replaces the version site, so the check never leaves the
        // machine.
        program.window->context().services.versionSite = server.site();
        TFSoftOptions* dialog = program.dialog;
        dialog->show();
        QLabel* result = label(dialog, QStringLiteral("LL_Check_Update"));
        QPushButton* check = button(dialog, "Btn_Check_Update");
        QVERIFY(result->isHidden());
        checkBox(dialog, "CB_En_Con")->setChecked(true);
        checkBox(dialog, "CB_Update")->setChecked(true);
        QTest::mouseClick(check, Qt::LeftButton);
        // The button stays disabled until a result is shown. The check neither starts the update
        // timer nor opens a message box.
        QVERIFY(!check->isEnabled());  // while its check runs
        QTRY_VERIFY(!result->isHidden());
        QCOMPARE(result->text(), shown);
        QVERIFY(check->isEnabled());
        QVERIFY(!program.window->timerUpdate()->isActive());  // the button leaves the timer alone
        QVERIFY(program.messages.shown.empty());
        dialog->reject();

        // The result label is hidden again at each new opening.
        dialog->show();  // hidden again at the next opening
        QVERIFY(result->isHidden());
        dialog->reject();
    }

    // Minimising and restoring is no new opening: the boxes as the user set them, the
    // page and a check under way all stay.
    void restoredDialogKeepsItsState() {
        // A server that never answers makes the check wait for its client-side time-out. The test
        // allows 5 s for the result, which must still read "No Update Available".
        LoopbackHttpServer server;
        server.answers = false;
        Program program;
        program.window->context().services.versionSite = server.site();
        TFSoftOptions* dialog = program.dialog;
        program.openOptions([&] {
            auto* pages = child<QTabWidget>(dialog, QStringLiteral("PC_Options"));
            checkBox(dialog, "CB_En_Con")->setChecked(true);
            checkBox(dialog, "CB_Update")->setChecked(true);
            pages->setCurrentIndex(1);
            QTest::mouseClick(button(dialog, "Btn_Check_Update"), Qt::LeftButton);
            QTRY_COMPARE(server.requests.size(), 1);

            // A minimise and restore must keep the chosen tab, the ticks and the check under way,
            // unlike a new opening, which resets them.
            dialog->showMinimized();
            QTRY_VERIFY(dialog->isMinimized());
            dialog->showNormal();
            QTRY_VERIFY(!dialog->isMinimized());
            QCOMPARE(pages->currentIndex(), 1);
            QVERIFY(checkBox(dialog, "CB_En_Con")->isChecked());
            // The silent server's time-out ends the check, which still reports.
            QLabel* result = label(dialog, QStringLiteral("LL_Check_Update"));
            QTRY_VERIFY_WITH_TIMEOUT(!result->isHidden(), 5000);
            QCOMPARE(result->text(), QStringLiteral("No Update Available"));
            QVERIFY(button(dialog, "Btn_Check_Update")->isEnabled());
        });
    }
};

QTEST_MAIN(SoftOptionsTest)
#include "USoftOptions_test.moc"
