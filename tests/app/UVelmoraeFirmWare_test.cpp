/*
 * Qt Test suite that drives the main window through its widgets, as a user would. Each slot makes
 * a fresh program folder, either through ProgramWindow or through a TempDir with
 * RecordingMessages. It may seed that folder with the settings file, configuration folders or
 * language files, then builds the window. It then clicks controls and compares geometry, texts,
 * timer state and the recorded messages. A dialog opened by a click is handled by a zero-delay
 * single-shot timer queued before the click; the timer waits for the dialog, reads it and closes
 * it, and only then does the click return. The helpers read text as it is shown rather than as it
 * is stored, so the markup checks see what the user sees.
 */
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "app/UAbout.h"
#include "app/UNew_Project.h"
#include "app/UVelmoraeFirmWare.h"
#include "bus/UBusMonitor.h"
#include "device/UBootTCP.h"
#include "language/text_table.h"
#include "map/UArrayMap.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

using velmora::TFVelmoraeFirmWare;
using velmora::testing::child;
using velmora::testing::ProgramWindow;
using velmora::testing::readBytes;
using velmora::testing::RecordingMessages;
using velmora::testing::TempDir;
using velmora::testing::writeBytes;

// Every slot builds its own folder and window as locals, so no test depends on the settings or
// files another test left behind.
class MainWindowTest : public QObject {
    Q_OBJECT

    static QString labelText(QWidget* window, const char* name) {
        // This is the stored text; for a rich-text label it can differ from what is drawn, which
        // is what shownText is for.
        return child<QLabel>(window, name)->text();
    }

    // The text a label shows, as assistive tools read it.
    static QString shownText(QLabel* label) {
        // The accessible name of a rich-text label is its text with the markup applied, so getting
        // back the literal "<b>Big" shows the markup was displayed as characters and not applied.
        return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    }

    // The text a hint shows: a tool tip that looks like markup is shown as rich text.
    static QString shownHint(const QWidget* control) {
        const QString hint = control->toolTip();
        // Qt treats a tool tip as rich text when this heuristic says it might be, so only then is
        // the hint rendered.
        if (!Qt::mightBeRichText(hint))
            return hint;
        QTextDocument document;
        // Rendering through a document turns markup into formatting; to return the literal
        // "<i>Close</i> & go", the stored hint must render to exactly those characters.
        document.setHtml(hint);
        return document.toPlainText();
    }

private slots:
    // Runs with no settings file, so everything checked here is the default state of a clean
    // start.
    void layoutMatchesTheProductWindow() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        QCOMPARE(window.objectName(), QStringLiteral("TFVelmoraeFirmWare"));
        QCOMPARE(window.size(), QSize(694, 440));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zandrik - Velmora SW80352 - EtherNet/IP / CAN "));
        QCOMPARE(child<QPushButton>(&window, "Btn_CreateBin")->geometry(), QRect(80, 288, 170, 36));
        QCOMPARE(child<QWidget>(&window, "Shape1")->geometry(), QRect(10, 339, 674, 1));
        QCOMPARE(child<QPushButton>(&window, "Btn_New")->geometry(), QRect(80, 112, 170, 36));
        QCOMPARE(child<QPushButton>(&window, "Btn_CAN_Send_Info")->geometry(), QRect(258, 244, 170, 36));
        QCOMPARE(child<QPushButton>(&window, "Btn_Close")->geometry(), QRect(632, 8, 50, 50));
        QCOMPARE(child<QLabel>(&window, "L_Step_5")->pos(), QPoint(16, 304));
        QCOMPARE(labelText(&window, "L_SW_Code"), QStringLiteral("SW80352"));
        QCOMPARE(labelText(&window, "L_SW_Desc"), QStringLiteral("EtherNet/IP / CAN - Converter"));
        QCOMPARE(labelText(&window, "L_Begin"), QStringLiteral("Begin"));
        QCOMPARE(labelText(&window, "L_Step_3"), QStringLiteral("Step 3"));
        QCOMPARE(child<QPushButton>(&window, "Btn_Prm_Gen")->text(), QStringLiteral("Set Communication"));
        QCOMPARE(child<QPushButton>(&window, "Btn_CreateBin")->text(), QStringLiteral("Update Device"));
        QCOMPARE(child<QPushButton>(&window, "Btn_New")->toolTip(),
                 QStringLiteral("Create a new configuration for the device"));
        QCOMPARE(child<QPushButton>(&window, "Btn_Opz")->toolTip(), QStringLiteral("Options"));
        // The update label stays hidden until a newer version is found; see the note in
        // everyLabelIsPlainTextOrOneLink.
        QVERIFY(child<QLabel>(&window, "LL_Update")->isHidden());
        // Both internet flags default to 0, as closeSavesTheSettings shows, so the update timer is
        // not armed.
        QVERIFY(!window.timerUpdate()->isActive());
        // A clean start must raise no message at all, not even a warning.
        QVERIFY(program.messages.shown.empty());
    }

    // With no settings file, no configuration is open and every step button must refuse with the
    // same single message.
    void stepsRefuseWhileNoConfigurationIsOpen() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(labelText(&window, "L_Name_Conf_L2"),
                 QStringLiteral("Use Step1 to open or create new configuration"));
        for (const char* name : {"Btn_Prm_Gen", "Btn_CAN_Rec_Frame", "Btn_CAN_Rec_Info", "Btn_CAN_Send_Frame",
                                 "Btn_CAN_Send_Info", "Btn_CreateBin", "Btn_Array_Map", "Btn_Bus"}) {
            // Cleared on each pass, so every button is held to exactly one message of its own.
            program.messages.clear();
            QTest::mouseClick(child<QPushButton>(&window, name), Qt::LeftButton);
            QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Error! Project not Valid")});
        }
    }

    void storedConfigurationIsRestoredAndUnlocksTheSteps() {
        ProgramWindow program;
        // The named folder must exist under PROJECTS; deletedConfigurationFolderLeavesNoneOpen
        // covers the case where it is missing.
        std::filesystem::create_directories(program.dir / "PROJECTS" / "Plant 7");
        writeBytes(program.dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj></Conf_Settings>");
        TFVelmoraeFirmWare& window = program.start();
        QCOMPARE(labelText(&window, "L_Name_Conf"),
                 QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(labelText(&window, "L_Name_Conf_L2"), QStringLiteral("Plant 7"));
        // Restoring the name also opens the workspace, which is what unlocks the step buttons.
        QVERIFY(window.workspace().isProjectOpen());
    }

    void deletedConfigurationFolderLeavesNoneOpen() {
        ProgramWindow program;
        writeBytes(program.dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj></Conf_Settings>");
        // The stored name "Gone" has no folder, so the window starts as if none were stored.
        TFVelmoraeFirmWare& window = program.start();
        QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QTest::mouseClick(child<QPushButton>(&window, "Btn_CAN_Rec_Frame"), Qt::LeftButton);
        QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Error! Project not Valid")});
        // Closing saves the settings, yet the remembered name must survive even though it could
        // not be opened.
        window.close();
        QVERIFY(readBytes(program.dir / "Velmora.xml").find("<projectname>Gone</projectname>") !=
                std::string::npos);
    }

    void languageChangeRetextsEveryLabel() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        // Only these four keys are given; each assertion below reads a control whose text comes
        // from one of them.
        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng",
                   "STR0 = Inizio\nSTR9 = Nessuna configurazione\nSTR17 = Aggiorna\nSTR14 = Chiudi\n");
        // The order matters: set the name, fill the table with Load_Language, then call
        // Change_Language, which retexts from that table.
        window.workspace().LanguageName = "Italiano";
        velmora::Load_Language(window.texts(), window.workspace().LanguageDir,
                               window.workspace().LanguageName);
        window.Change_Language();
        QCOMPARE(labelText(&window, "L_Begin"), QStringLiteral("Inizio"));
        QCOMPARE(labelText(&window, "L_Name_Conf"), QStringLiteral("Nessuna configurazione"));
        QCOMPARE(child<QPushButton>(&window, "Btn_CreateBin")->text(), QStringLiteral("Aggiorna"));
        QCOMPARE(child<QPushButton>(&window, "Btn_Close")->toolTip(), QStringLiteral("Chiudi"));
    }

    // A configuration folder and language lines that look like markup are shown as
    // they are, never as bold or italic text.
    void namesAndTextsAreShownAsTheyAre() {
        ProgramWindow program;
        // The folder name itself contains "<" so that it looks like the start of a tag.
        std::filesystem::create_directories(program.dir / "PROJECTS" / "<b>Big");
        std::filesystem::create_directories(program.dir / "LANGUAGE");
        // In the XML the name is escaped: "&lt;b&gt;Big" decodes to "<b>Big", which matches the
        // folder made above.
        writeBytes(program.dir / "Velmora.xml",
                   "<C><lastproj><projectname>&lt;b&gt;Big</projectname></lastproj>"
                   "<lastlang><language>Markup</language></lastlang></C>");
        writeBytes(program.dir / "LANGUAGE" / "Markup.lng",
                   "STR0 = <i>Begin</i>\nSTR14 = <i>Close</i> & go\n");
        TFVelmoraeFirmWare& window = program.start();
        // Checks both the stored text and the shown text: a rich-text label holding "<b>Big" would
        // store it but show only "Big".
        QCOMPARE(labelText(&window, "L_Name_Conf_L2"), QStringLiteral("<b>Big"));
        QCOMPARE(shownText(child<QLabel>(&window, "L_Name_Conf_L2")), QStringLiteral("<b>Big"));
        QCOMPARE(shownText(child<QLabel>(&window, "L_Begin")), QStringLiteral("<i>Begin</i>"));
        QCOMPARE(shownHint(child<QPushButton>(&window, "Btn_Close")), QStringLiteral("<i>Close</i> & go"));
        QVERIFY(program.messages.shown.empty());
    }

    // Every label of every window shows plain text; a link label holds one anchor and
    // nothing else.
    void everyLabelIsPlainTextOrOneLink() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        // Builds every dialog so that their labels are counted as well.
        window.createDialogs();
        const QRegularExpression oneAnchor(
            QStringLiteral("^<a href=\"[^\"<>]*\"( style=\"[^\"<>]*\")?>[^<>]*</a>$"));
        const QList<QLabel*> labels = window.findChildren<QLabel*>();
        // Guards against an almost empty search passing the loop below trivially.
        QVERIFY(labels.size() > 50);
        QStringList links;
        for (QLabel* label : labels) {
            const QString name = label->objectName();
            if (label->textFormat() == Qt::PlainText)
                continue;
            // Any label that is not plain text must be rich text; auto-detected formats are not
            // accepted.
            QCOMPARE(label->textFormat(), Qt::RichText);
            // An empty rich label is allowed: the update link has no text until a newer version is
            // found.
            QVERIFY2(label->text().isEmpty() || oneAnchor.match(label->text()).hasMatch(), qPrintable(name));
            links << name;
        }
        // findChildren order is not relied upon, so the names are sorted before comparing.
        links.sort();
        // The update link is shown once a newer version is found (see the version check).
        QCOMPARE(links, (QStringList{"L_Zandrik", "Label4"}));
    }

    void bothInternetFlagsArmTheTimer() {
        ProgramWindow program;
        writeBytes(program.dir / "Velmora.xml",
                   "<C><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
                   "</lastinternet></C>");
        TFVelmoraeFirmWare& window = program.start();
        QVERIFY(window.timerUpdate()->isActive());
        // 60000 ms, that is, one check a minute.
        QCOMPARE(window.timerUpdate()->interval(), 60000);
    }

    void closeSavesTheSettings() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        // Shown first, so not being visible afterwards proves the close button closed the window.
        window.show();
        QTest::mouseClick(child<QPushButton>(&window, "Btn_Close"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // Compares the whole file byte for byte, including every default written; the project name
        // is empty because none was open.
        QCOMPARE(
            readBytes(program.dir / "Velmora.xml"),
            std::string("<Conf_Settings><lastproj><projectname></projectname></lastproj>"
                        "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
                        "<lastlang><language>English</language></lastlang>"
                        "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
                        "<enable_jump_field_tables>0</enable_jump_field_tables>"
                        "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>"));
    }

    void failedSaveAtCloseIsToldAndTheWindowStillCloses() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        window.show();
        // A folder in the settings file's place makes the save fail.
        std::filesystem::create_directory(program.dir / "Velmora.xml");
        writeBytes(program.dir / "Velmora.xml" / "keep", "x");
        // close() still returns true: a failed save does not keep the window open.
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        // Exactly one error message, and it must name the file that could not be written.
        QCOMPARE(program.messages.texts(QStringLiteral("error")).size(), 1);
        QVERIFY(program.messages.texts().first().contains(QStringLiteral("Velmora.xml")));
    }

    void malformedSettingsAreToldOnce() {
        ProgramWindow program;
        // Truncated XML: the tags are never closed.
        writeBytes(program.dir / "Velmora.xml", "<Conf_Settings><lastproj>");
        TFVelmoraeFirmWare& window = program.start();
        // Lets queued events run before counting, so a message delivered later through the event
        // loop is counted too, and a second one would show up.
        QCoreApplication::processEvents();
        QCOMPARE(program.messages.texts(QStringLiteral("error")).size(), 1);
        QVERIFY(program.messages.texts().first().contains(QStringLiteral("Velmora.xml")));
        // The defaults still apply after the bad file, so the texts are in English.
        QCOMPARE(labelText(&window, "L_Begin"), QStringLiteral("Begin"));
    }

    // The array map's button sits in the free space right of steps 3 and 4, in the
    // look of the step buttons, clear of every other control.
    void arrayMapButtonSitsBesideStepsThreeAndFour() {
        TempDir dir;
        RecordingMessages messages;
        // Built directly rather than through ProgramWindow; only layout is read, so no start-up
        // steps are needed.
        TFVelmoraeFirmWare window(dir.path(), messages);
        auto* button = child<QPushButton>(&window, "Btn_Array_Map");
        QCOMPARE(button->size(), child<QPushButton>(&window, "Btn_CAN_Rec_Info")->size());
        QCOMPARE(button->text(), QStringLiteral("Array Map"));
        QVERIFY(button->geometry().top() >=
                child<QPushButton>(&window, "Btn_CAN_Rec_Info")->geometry().top());
        QVERIFY(button->geometry().bottom() <=
                child<QPushButton>(&window, "Btn_CAN_Send_Info")->geometry().bottom());
        QVERIFY(window.rect().contains(button->geometry()));
        // Only direct children count; dialogs (windows) and hidden labels such as LL_Update are
        // left out of the overlap check.
        for (QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != button && !other->isWindow() && !other->isHidden())
                QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));
        }
    }

    void arrayMapButtonOpensTheMapOfTheOpenConfiguration() {
        TempDir dir;
        std::filesystem::create_directories(dir / "PROJECTS" / "Plant 7");
        // One send frame with Dimension 2; the expected count of 2 unmapped entries below rests on
        // this row.
        writeBytes(dir / "PROJECTS" / "Plant 7" / "Send_Frame.xml",
                   "<PROFINET_to_Send_CAN><Send_Frames><row Cob_Id=\"0x201\" Type=\"2.0A (11 bits)\" "
                   "Dimension=\"2\" Send_Type=\"\" Timer_Send=\"0\" Mnemonic=\"\"/></Send_Frames>"
                   "</PROFINET_to_Send_CAN>");
        writeBytes(dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj></Conf_Settings>");
        RecordingMessages messages;
        TFVelmoraeFirmWare window(dir.path(), messages);
        // The dialogs exist before the click, so the timer below reaches an already built map.
        window.createDialogs();
        std::size_t unmapped = 0;
        // Queued before the click because the click does not return while the dialog is open; the
        // lambda records its data and accepts it.
        QTimer::singleShot(0, [&] {
            // Polls while processing events until the dialog is visible or the default timeout
            // runs out.
            QTRY_VERIFY(window.arrayMap()->isVisible());
            unmapped = window.arrayMap()->arrayMap().output.unmapped.size();
            window.arrayMap()->accept();
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_Array_Map"), Qt::LeftButton);
        // Read after the click returns, that is, after the dialog was accepted.
        QCOMPARE(unmapped, std::size_t{2});
        QVERIFY(messages.shown.empty());
    }

    // The bus window's button sits under the array map's, in the look of the step
    // buttons, clear of every other control; no described control moved for it.
    void busButtonSitsUnderTheArrayMap() {
        TempDir dir;
        RecordingMessages messages;
        TFVelmoraeFirmWare window(dir.path(), messages);
        auto* button = child<QPushButton>(&window, "Btn_Bus");
        const QRect map = child<QPushButton>(&window, "Btn_Array_Map")->geometry();
        QCOMPARE(button->size(), map.size());
        QCOMPARE(button->x(), map.x());
        QVERIFY(button->y() > map.bottom());
        QCOMPARE(button->text(), QStringLiteral("CAN Bus"));
        QCOMPARE(button->icon().isNull(), false);
        QVERIFY(window.rect().contains(button->geometry()));
        for (QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != button && !other->isWindow() && !other->isHidden())
                QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));
        }
        // The map button keeps its own place, so adding the bus button moved nothing.
        QCOMPARE(map, QRect(436, 222, 170, 36));
    }

    void busButtonOpensTheBusWindowOfTheOpenConfiguration() {
        TempDir dir;
        std::filesystem::create_directories(dir / "PROJECTS" / "Plant 7");
        writeBytes(
            dir / "PROJECTS" / "Plant 7" / "Receive_Frame.xml",
            "<PROFINET_to_Receive_CAN><Receive_Frames><row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" "
            "Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"\"/></Receive_Frames></PROFINET_to_Receive_CAN>");
        writeBytes(dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj></Conf_Settings>");
        RecordingMessages messages;
        TFVelmoraeFirmWare window(dir.path(), messages);
        QString firstLine;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(window.busMonitor()->isVisible());
            // Row 0, column 0 of the frame table, read while the dialog is still open.
            firstLine =
                child<QTableView>(window.busMonitor(), "TV_Frames")->model()->index(0, 0).data().toString();
            window.busMonitor()->accept();
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_Bus"), Qt::LeftButton);
        QCOMPARE(firstLine, QStringLiteral("0x181"));
        QVERIFY(messages.shown.empty());
    }

    void aboutShowsTheProductIdentity() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* about = window.about();
            // The labels are read in this order, and the dialog size is appended last, matching
            // the expected list.
            for (const char* name : {"Label2", "Label9", "Label10", "Label12"})
                seen << about->findChild<QLabel*>(QString::fromLatin1(name))->text();
            seen << QString::number(about->width()) + "x" + QString::number(about->height());
            // Clicking LbButton1 closes the dialog, and the final check confirms it is no longer
            // visible.
            QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("LbButton1")), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_Info"), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{QStringLiteral("EtherNet/IP / CAN - Converter"),
                                    QStringLiteral("SW80352"), QStringLiteral("1.001"),
                                    QStringLiteral("MN80352"), QStringLiteral("406x148")}));
        QVERIFY(!window.about()->isVisible());
    }

    // The window starts without its dialogs; each is built once, when first needed,
    // and keeps what the user left in it between openings.
    void dialogsAreBuiltOnceWhenFirstNeeded() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        // No dialog exists until something asks for one.
        QVERIFY(window.findChildren<QDialog*>().isEmpty());
        velmora::TFBootTCP* update = window.bootTcp();
        QCOMPARE(window.findChildren<QDialog*>().size(), qsizetype{1});
        // A second request returns the same instance instead of building another.
        QCOMPARE(window.bootTcp(), update);
        // The map shows both byte maps: it brings them along.
        window.arrayMap();
        // Both info dialogs now exist, although only the map was requested.
        QVERIFY(window.findChild<QDialog*>(QStringLiteral("TF_Rec_Info")));
        QVERIFY(window.findChild<QDialog*>(QStringLiteral("TF_Sen_Info")));
        window.createDialogs();
        // Counts direct children only, so each dialog is built once: 12 in all.
        QCOMPARE(window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly).size(), qsizetype{12});
        // createDialogs reuses the instance built earlier and does not replace it.
        QCOMPARE(window.bootTcp(), update);
    }

    // A change of language reaches the dialogs built before it, and a dialog built
    // after it starts in the new language.
    void dialogsBuiltBeforeAndAfterALanguageChangeSpeakIt() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        // Built before the change, so it is the change that must retext it.
        velmora::TFBootTCP* builtBefore = window.bootTcp();
        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng",
                   "STR1700 = Aggiornamento\nSTR100 = Nuova configurazione\n");
        window.workspace().LanguageName = "Italiano";
        velmora::Load_Language(window.texts(), window.workspace().LanguageDir,
                               window.workspace().LanguageName);
        window.Change_Language();
        QCOMPARE(builtBefore->windowTitle(), QStringLiteral("Aggiornamento"));
        // Built only after the change, so it has to pick up the new texts itself.
        QCOMPARE(window.newProject()->windowTitle(), QStringLiteral("Nuova configurazione"));
    }
};

// Supplies main and the application object; the moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "UVelmoraeFirmWare_test.moc"
