#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "frames/UCAN_Send_Frame.h"
#include "support/save_faults.h"
#include "support/window_fixture.h"

using velmora::TFCAN_Send_Frame;
using velmora::testing::readBytes;
using velmora::testing::WindowContext;
using velmora::testing::writeBytes;

namespace {

struct Project : WindowContext {
    Project() {
        workspace.ProjectDir = dir.path();
        workspace.Set_Files();
    }
};

QTableView* table(QWidget* dialog) {
    return dialog->findChild<QTableView*>(QStringLiteral("sga"));
}

// The cell of grid row `row` (1 .. 500, under the header) and `column`.
QModelIndex at(QTableView* sga, int row, int column) {
    return sga->model()->index(row - 1, column);
}

QString cell(QWidget* dialog, int row, int column) {
    return at(table(dialog), row, column).data().toString();
}

void setRow(QWidget* dialog, int row, const QStringList& cells) {
    for (int column = 1; column <= cells.size(); ++column)
        table(dialog)->model()->setData(at(table(dialog), row, column), cells[column - 1]);
}

void click(QWidget* dialog, const char* button) {
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

QStringList dropDownItems(QTableView* sga, int column) {
    QAbstractItemDelegate* delegate = sga->itemDelegateForColumn(column);
    if (!delegate)
        return {};
    const QModelIndex index = sga->model()->index(0, column);
    std::unique_ptr<QWidget> editor(delegate->createEditor(sga->viewport(), QStyleOptionViewItem(), index));
    QStringList items;
    if (auto* box = qobject_cast<QComboBox*>(editor.get()))
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
    return items;
}

// Clicks a cell and types at once, as a quick user does: the keys go to whatever has
// the focus at that moment (the table, or the cell editor a key has just opened).
void clickThenType(QTableView* sga, int row, int column, const QString& keys) {
    QTest::mouseClick(sga->viewport(), Qt::LeftButton, {}, sga->visualRect(at(sga, row, column)).center());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), keys);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
}

}  // namespace

class SendFrameDialogTest : public QObject {
    Q_OBJECT

private slots:
    void looksLikeTheSendList() {
        Project project;
        TFCAN_Send_Frame dialog(project.context);
        QCOMPARE(dialog.objectName(), QStringLiteral("TFCAN_Send_Frame"));
        QCOMPARE(dialog.size(), QSize(759, 337));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Send CAN Frames"));
        QTableView* sga = table(&dialog);
        QCOMPARE(sga->model()->rowCount(), 500);
        const QStringList headers{"N",          "Cob-ID",  "Type", "Dimension", "Send Frame Type",
                                  "Timer Send", "Mnemonic"};
        QCOMPARE(sga->model()->columnCount(), headers.size());
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(sga->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        QCOMPARE(dropDownItems(sga, 2), QStringList({"2.0A (11 bits)", "2.0B (29 bits)"}));
        QCOMPARE(dropDownItems(sga, 4), QStringList({"On Data Change", "On Timer"}));
        for (int column : {1, 3, 5, 6})
            QVERIFY(dropDownItems(sga, column).isEmpty());
    }

    void okWritesTheSendFileExactly() {
        Project project;
        TFCAN_Send_Frame dialog(project.context);
        dialog.show();
        setRow(&dialog, 1, {"$201", "2.0A (11 bits)", "0", "", "50", "Pr\u00fcfstand \"A\""});
        setRow(&dialog, 2, {"0x1FFFFFFF", "2.0B (29 bits)", "8", "On Timer", "10000000", ""});
        click(&dialog, "Btn_OK");
        QVERIFY(project.messages.shown.empty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(readBytes(project.workspace.SendFrameFile),
                 std::string("<PROFINET_to_Send_CAN><Send_Frames>"
                             "<row Cob_Id=\"$201\" Type=\"2.0A (11 bits)\" Dimension=\"0\" Send_Type=\"\" "
                             "Timer_Send=\"50\" Mnemonic=\"Pr\xC3\xBC"
                             "fstand &quot;A&quot;\"/>"
                             "<row Cob_Id=\"0x1FFFFFFF\" Type=\"2.0B (29 bits)\" Dimension=\"8\" "
                             "Send_Type=\"On Timer\" Timer_Send=\"10000000\" Mnemonic=\"\"/>"
                             "</Send_Frames></PROFINET_to_Send_CAN><!--SW_VERSION = 1.001-->"));
        dialog.show();
        QCOMPARE(cell(&dialog, 1, 6), QStringLiteral("Pr\u00fcfstand \"A\""));
    }

    void usesItsOwnTexts() {
        Project project;
        project.texts.set(2113, "Send row ");
        project.texts.set(2119, "Delete send row ");
        project.texts.set(2120, "Drop the rows below?");
        TFCAN_Send_Frame dialog(project.context);
        dialog.show();
        setRow(&dialog, 1, {"1", "2.0A (11 bits)", "9", "", "0", ""});
        click(&dialog, "Btn_OK");
        QCOMPARE(project.messages.texts(), QStringList{"Send row 1!! CAN Dimension must be between 0 and 8"});

        project.messages.clear();
        project.messages.answers = {false, false};
        setRow(&dialog, 1, {"1", "2.0A (11 bits)", "8", "", "0", ""});
        setRow(&dialog, 3, {"3", "2.0A (11 bits)", "8", "", "0", ""});
        click(&dialog, "Btn_OK");
        table(&dialog)->setCurrentIndex(at(table(&dialog), 3, 1));
        click(&dialog, "Btn_DelRow");
        QCOMPARE(project.messages.texts(), QStringList({"Drop the rows below?", "Delete send row 3"}));
        QVERIFY(dialog.isVisible());
        QVERIFY(!std::filesystem::exists(project.workspace.SendFrameFile));
    }

    // A click on the current cell followed at once by keys: every key reaches the cell
    // ($181 must not become 181, which would pass the check as another identifier).
    void keysTypedRightAfterAClickAreAllKept() {
        Project project;
        TFCAN_Send_Frame dialog(project.context);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTableView* sga = table(&dialog);
        QCOMPARE(sga->currentIndex().column(), 1);
        clickThenType(sga, 1, 1, QStringLiteral("$181"));
        QCOMPARE(cell(&dialog, 1, 1), QStringLiteral("$181"));
        // A cell that only the first click makes current.
        QTest::mouseClick(sga->viewport(), Qt::LeftButton, {}, sga->visualRect(at(sga, 1, 6)).center());
        clickThenType(sga, 1, 6, QStringLiteral("Drive"));
        QCOMPARE(cell(&dialog, 1, 6), QStringLiteral("Drive"));
    }

    // A save that fails underneath the dialog (support/save_faults.h) is told, naming
    // the file, and leaves the folder as it was.
    void failedSaveIsToldAndChangesNothing_data() { velmora::testing::saveFaultRows(); }
    void failedSaveIsToldAndChangesNothing() {
        velmora::testing::checkFailedSave<velmora::TFCAN_Send_Frame>(QStringLiteral("Send_Frame.xml"));
    }
};

QTEST_MAIN(SendFrameDialogTest)
#include "UCAN_Send_Frame_test.moc"
