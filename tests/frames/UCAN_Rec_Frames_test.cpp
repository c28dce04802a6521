#include <QTableView>
#include <QtTest>

#include "frames/UCAN_Rec_Frames.h"
#include "support/frame_list_dialog.h"
#include "support/window_fixture.h"

using velmora::TFCAN_Rec_Frames;
using velmora::testing::cell;
using velmora::testing::ConfigurationContext;
using velmora::testing::dropDownItems;
using velmora::testing::table;
using velmora::testing::writeBytes;

// What the receive list alone does; what it shares with the send list is tested over
// both in frame_list_dialog_qt_test.cpp.
class ReceiveFramesDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The type is the list's only drop-down: the time-out, like the other columns, is
    // typed.
    void onlyTheTypeColumnIsADropDown() {
        ConfigurationContext project;
        TFCAN_Rec_Frames dialog(project.context);
        QTableView* sga = table(&dialog);
        QCOMPARE(dropDownItems(sga, 2), QStringList({"2.0A (11 bits)", "2.0B (29 bits)"}));
        for (int column : {1, 3, 4, 5})
            QVERIFY(dropDownItems(sga, column).isEmpty());
    }

    // Rows the compilation refuses are told when the list opens, in its words, and
    // shown as stored: a comment among the rows is a row without attributes.
    void rowsTheCompilationRefusesAreToldWhenTheListOpens() {
        ConfigurationContext project;
        writeBytes(project.workspace.ReceiveFrameFile,
                   "<PROFINET_to_Receive_CAN><Receive_Frames>"
                   "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"1 0\"/><!--x-->"
                   "<row Cob_Id=\"0x183\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\"/>"
                   "</Receive_Frames></PROFINET_to_Receive_CAN>");
        TFCAN_Rec_Frames dialog(project.context);
        dialog.show();
        QCoreApplication::processEvents();
        const QString file = QString::fromStdString(project.workspace.ReceiveFrameFile.string());
        QCOMPARE(project.messages.texts(QStringLiteral("error")),
                 QStringList{
                     QStringLiteral("File \"%1\", row 1: attribute \"TimeOut\" is not an integer: \"1 0\"\n"
                                    "File \"%1\", row 2: attribute \"Cob_Id\" is missing\n"
                                    "File \"%1\", row 2: attribute \"Dimension\" is missing\n"
                                    "File \"%1\", row 2: attribute \"TimeOut\" is missing")
                         .arg(file)});
        QCOMPARE(cell(&dialog, 1, 4), QStringLiteral("1 0"));
        QCOMPARE(cell(&dialog, 2, 1), QString());
        QCOMPARE(cell(&dialog, 3, 1), QStringLiteral("0x183"));
    }
};

QTEST_MAIN(ReceiveFramesDialogTest)
#include "UCAN_Rec_Frames_test.moc"
