/*
 * Checks what the send-frame list dialog does on its own: which columns offer a drop-down, and
 * what OK writes to the send file. Each test creates a fresh ConfigurationContext and builds
 * TFCAN_Send_Frame on its context. It fills the table through the shared helpers and compares the
 * file byte for byte. The expected string therefore fixes attribute order, escaping and the
 * trailing version comment.
 */
#include <QTableView>
#include <QtTest>

#include "frames/UCAN_Send_Frame.h"
#include "support/frame_list_dialog.h"
#include "support/window_fixture.h"

using velmora::TFCAN_Send_Frame;
using velmora::testing::cell;
using velmora::testing::click;
using velmora::testing::ConfigurationContext;
using velmora::testing::dropDownItems;
using velmora::testing::readBytes;
using velmora::testing::setRow;
using velmora::testing::table;

// What the send list alone does; what it shares with the receive list is tested over
// both in frame_list_dialog_qt_test.cpp.
class SendFrameDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Besides the type, the send type is picked from its two items; the other columns
    // are typed.
    void theTypeAndTheSendTypeAreDropDowns() {
        ConfigurationContext project;
        TFCAN_Send_Frame dialog(project.context);
        QTableView* sga = table(&dialog);
        QCOMPARE(dropDownItems(sga, 2), QStringList({"2.0A (11 bits)", "2.0B (29 bits)"}));
        QCOMPARE(dropDownItems(sga, 4), QStringList({"On Data Change", "On Timer"}));
        for (int column : {1, 3, 5, 6})
            QVERIFY(dropDownItems(sga, column).isEmpty());
    }

    void okWritesTheSendFileExactly() {
        ConfigurationContext project;
        TFCAN_Send_Frame dialog(project.context);
        dialog.show();
        // The Cob-ID "$201" and the empty send type are saved exactly as typed. The mnemonic holds
        // a letter outside ASCII and double quotes, to check encoding and escaping.
        setRow(&dialog, 1, {"$201", "2.0A (11 bits)", "0", "", "50", "Pr\u00fcfstand \"A\""});
        // Uses 0x1FFFFFFF, the largest 29-bit identifier, with a timer of eight digits.
        setRow(&dialog, 2, {"0x1FFFFFFF", "2.0B (29 bits)", "8", "On Timer", "10000000", ""});
        click(&dialog, "Btn_OK");
        QVERIFY(project.messages.shown.empty());
        QVERIFY(!dialog.isVisible());
        // The ü is expected as its two UTF-8 bytes and each quote as &quot;. The literal breaks
        // after \xBC so that the following "f" is not read as one more hex digit.
        QCOMPARE(readBytes(project.workspace.SendFrameFile),
                 std::string("<PROFINET_to_Send_CAN><Send_Frames>"
                             "<row Cob_Id=\"$201\" Type=\"2.0A (11 bits)\" Dimension=\"0\" Send_Type=\"\" "
                             "Timer_Send=\"50\" Mnemonic=\"Pr\xC3\xBC"
                             "fstand &quot;A&quot;\"/>"
                             "<row Cob_Id=\"0x1FFFFFFF\" Type=\"2.0B (29 bits)\" Dimension=\"8\" "
                             "Send_Type=\"On Timer\" Timer_Send=\"10000000\" Mnemonic=\"\"/>"
                             "</Send_Frames></PROFINET_to_Send_CAN><!--SW_VERSION = 1.001-->"));
        // After the dialog is shown again, the mnemonic cell holds the typed text, with its quotes
        // restored.
        dialog.show();
        QCOMPARE(cell(&dialog, 1, 6), QStringLiteral("Pr\u00fcfstand \"A\""));
    }
};

QTEST_MAIN(SendFrameDialogTest)
#include "UCAN_Send_Frame_test.moc"
