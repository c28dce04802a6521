/*
 * Tests the send map dialog TF_Sen_Info and its opening from the main window. Unlike the receive
 * map, OK here lets one position feed several bytes and saves without a double-use check. Leaving
 * an edit still range-checks the value against Eth_NumByte_OUT from ParGen. One test starts the
 * whole program through ProgramWindow and opens both map dialogs from their buttons. It cancels
 * each one from a zero-delay timer, then changes the language and checks that both dialogs pick up
 * the new texts.
 */
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/UVelmoraeFirmWare.h"
#include "frames/U_Rec_Info.h"
#include "frames/U_Sen_Info.h"
#include "support/save_faults.h"
#include "support/window_fixture.h"

using velmora::TF_Rec_Info;
using velmora::TF_Sen_Info;
using velmora::TFVelmoraeFirmWare;
using velmora::testing::child;
using velmora::testing::ConfigurationContext;
using velmora::testing::ProgramWindow;
using velmora::testing::readBytes;
using velmora::testing::writeBytes;

namespace {

// Frames of 0, 4 and 8 data bytes. The first has no byte that can take a position.
const char* kFrames =
    "<PROFINET_to_Send_CAN><Send_Frames>"
    "<row Cob_Id=\"0x201\" Type=\"2.0A (11 bits)\" Dimension=\"0\" Send_Type=\"Cyclic\" Timer_Send=\"10\"/>"
    "<row Cob_Id=\"0x202\" Type=\"2.0A (11 bits)\" Dimension=\"4\" Send_Type=\"Cyclic\" Timer_Send=\"10\"/>"
    "<row Cob_Id=\"0x203\" Type=\"2.0A (11 bits)\" Dimension=\"8\" Send_Type=\"Cyclic\" Timer_Send=\"10\"/>"
    "</Send_Frames></PROFINET_to_Send_CAN><!--SW_VERSION = 1.001-->";

// Unlike the receive test's helper, this one neither presses Delete nor drains events, so it
// cannot clear an edit.
void typeAndLeave(QLineEdit* edit, const QString& typed) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Tab);
}

}  // namespace

class SenInfoTest : public QObject {
    Q_OBJECT

private slots:
    void aPositionMayFeedSeveralBytesAndOkSavesWithoutACheck() {
        ConfigurationContext f;
        // An output array of 496 bytes, so positions run from 0 to 495.
        writeBytes(f.workspace.ParGenFile, "<ParGen><Eth_NumByte_OUT>496</Eth_NumByte_OUT></ParGen>");
        writeBytes(f.workspace.SendFrameFile, kFrames);

        TF_Sen_Info dialog(f.context);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Send CAN Frames Info"));
        QCOMPARE(dialog.size(), QSize(654, 508));

        // A frame of 0 bytes: every panel disabled and marked "Not in use".
        for (int k = 1; k <= 8; ++k) {
            QVERIFY(!child<QFrame>(&dialog, QStringLiteral("Panel%1").arg(k))->isEnabled());
            QVERIFY(!child<QLabel>(&dialog, QStringLiteral("Label%1").arg(18 + k))->isHidden());
            QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("Edit%1").arg(k))->text(),
                     QStringLiteral("none"));
        }

        auto* list = child<QListWidget>(&dialog, QStringLiteral("ListBox1"));
        auto* edit1 = child<QLineEdit>(&dialog, QStringLiteral("Edit1"));
        auto* edit2 = child<QLineEdit>(&dialog, QStringLiteral("Edit2"));
        list->setCurrentRow(1);
        // 496 is one past the last index and is refused when the edit is left.
        typeAndLeave(edit1, QStringLiteral("496"));
        QCOMPARE(f.messages.texts(), QStringList{"Error Byte 1!! Value have to be between 0 to 495 or none"});
        f.messages.clear();
        typeAndLeave(edit1, QStringLiteral("0"));
        typeAndLeave(edit2, QStringLiteral("0"));
        list->setCurrentRow(2);
        typeAndLeave(edit1, QStringLiteral("495"));
        // Position 0 now feeds three bytes: bytes 1 and 2 of 0x202 and byte 2 of 0x203.
        typeAndLeave(edit2, QStringLiteral("0"));

        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("Btn_OK")), Qt::LeftButton);
        QVERIFY(f.messages.shown.empty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // No message is shown despite the shared position. The first frame, never edited, is saved
        // as all 65535, and 495 is kept as the last valid index.
        QCOMPARE(
            readBytes(f.workspace.SendInfoFile),
            std::string("<Send_Frames_Info>"
                        "<row B1=\"65535\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                        "B7=\"65535\" B8=\"65535\"/>"
                        "<row B1=\"0\" B2=\"0\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                        "B7=\"65535\" B8=\"65535\"/>"
                        "<row B1=\"495\" B2=\"0\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                        "B7=\"65535\" B8=\"65535\"/>"
                        "</Send_Frames_Info><!--SW_VERSION = 1.001-->"));
    }

    // A comment among the rows is a row, as for the compilation, which refuses it for
    // its missing positions: the map tells so when it opens. Its empty edits are "none"
    // by the position rule, which is what OK then saves for that frame.
    void aCommentAmongTheRowsIsToldAsARowWithoutPositions() {
        ConfigurationContext f;
        writeBytes(f.workspace.SendFrameFile, kFrames);
        // An empty row, then a comment, then a row with B1 3 and B2 4. With the comment counted as
        // a row, the three rows map to frames 0x201, 0x202 and 0x203.
        writeBytes(
            f.workspace.SendInfoFile,
            "<Send_Frames_Info><row/><!-- frame 0x202 --><row B1=\"3\" B2=\"4\" B3=\"65535\" B4=\"65535\" "
            "B5=\"65535\" B6=\"65535\" B7=\"65535\" B8=\"65535\"/></Send_Frames_Info>");

        TF_Sen_Info dialog(f.context);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_COMPARE(f.messages.shown.size(), size_t(1));
        const QString file = QString::fromStdString(f.workspace.SendInfoFile.string());
        QString told;
        // Row 2 falls on frame 0x202, which has 4 bytes, so only B1 to B4 are reported. The empty
        // row 1 falls on the 0-byte frame and draws no message.
        for (int k = 1; k <= 4; ++k)
            told += QStringLiteral("%1File \"%2\", row 2: attribute \"B%3\" is missing")
                        .arg(k > 1 ? QStringLiteral("\n") : QString(), file)
                        .arg(k);
        QCOMPARE(f.messages.texts(QStringLiteral("error")), QStringList{told});
        // Frame 0x202 shows empty edits for its four bytes.
        child<QListWidget>(&dialog, QStringLiteral("ListBox1"))->setCurrentRow(1);
        for (int k = 1; k <= 4; ++k)
            QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("Edit%1").arg(k))->text(), QString());

        f.messages.clear();
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("Btn_OK")), Qt::LeftButton);
        QVERIFY(f.messages.shown.empty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The comment's row is saved as all 65535, since its empty edits count as none, and the
        // row that follows keeps 3 and 4.
        QCOMPARE(readBytes(f.workspace.SendInfoFile),
                 std::string("<Send_Frames_Info>"
                             "<row B1=\"65535\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" "
                             "B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
                             "<row B1=\"65535\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" "
                             "B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
                             "<row B1=\"3\" B2=\"4\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                             "B7=\"65535\" B8=\"65535\"/>"
                             "</Send_Frames_Info><!--SW_VERSION = 1.001-->"));
    }

    void stepsThreeAndFourOpenTheMapsAndALanguageChangeRetextsThem() {
        ProgramWindow program;
        std::filesystem::create_directories(program.dir / "PROJECTS" / "Line 2");
        writeBytes(program.dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Line 2</projectname></lastproj></Conf_Settings>");
        TFVelmoraeFirmWare& window = program.start();

        struct Step {
            const char* button;
            const char* dialog;
        };
        for (const Step& step :
             {Step{"Btn_CAN_Rec_Info", "TF_Rec_Info"}, Step{"Btn_CAN_Send_Info", "TF_Sen_Info"}}) {
            QString opened;
            // The click below blocks while the dialog runs modally. The zero-delay timer fires
            // inside the dialog's event loop, records the modal widget's name and cancels it.
            QTimer::singleShot(0, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                // With no modal widget, opened stays empty and the comparison below fails.
                if (!modal)
                    return;
                opened = modal->objectName();
                QTest::mouseClick(child<QPushButton>(modal, QStringLiteral("Btn_Cancel")), Qt::LeftButton);
            });
            QTest::mouseClick(child<QPushButton>(&window, QString::fromLatin1(step.button)), Qt::LeftButton);
            QCOMPARE(opened, QString::fromLatin1(step.dialog));
        }
        QVERIFY(program.messages.shown.empty());
        // Cancelling both dialogs wrote no receive map file.
        QVERIFY(!std::filesystem::exists(window.workspace().ReceiveInfoFile));

        // STR2000 and STR2215 are the texts that the checks below expect as the receive dialog's
        // title and the send dialog's Label26.
        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng",
                   "STR2000 = Info ricezione\nSTR2215 = Non usato\n");
        window.workspace().LanguageName = "Italiano";
        velmora::Load_Language(window.texts(), window.workspace().LanguageDir,
                               window.workspace().LanguageName);
        // The texts are loaded into the window's table first, and Change_Language then passes them
        // on to the dialogs.
        window.Change_Language();
        // Both dialogs remain children of the window after Cancel and are found by type.
        QCOMPARE(window.findChild<TF_Rec_Info*>()->windowTitle(), QStringLiteral("Info ricezione"));
        QCOMPARE(child<QLabel>(window.findChild<TF_Sen_Info*>(), QStringLiteral("Label26"))->text(),
                 QStringLiteral("Non usato"));
    }

    // A save that fails underneath the dialog (support/save_faults.h) is told, naming
    // the file, and leaves the folder as it was.
    void failedSaveIsToldAndChangesNothing_data() { velmora::testing::saveFaultRows(); }
    // Runs once for each row that saveFaultRows adds. The failure message must name Send_Info.xml.
    void failedSaveIsToldAndChangesNothing() {
        velmora::testing::checkFailedSave<velmora::TF_Sen_Info>(QStringLiteral("Send_Info.xml"));
    }
};

QTEST_MAIN(SenInfoTest)
#include "U_Sen_Info_test.moc"
