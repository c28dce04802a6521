/*
 * Tests the receive map dialog, in which each data byte of each receive frame gets a byte position
 * in the EtherNet/IP data. Fixture writes the chosen ParGen, frame-list and map files into a
 * ConfigurationContext folder and only then builds TF_Rec_Info. Tests select frames in ListBox1,
 * type into Edit1 to Edit8, leave with Tab and press OK or Cancel. They judge the result by the
 * messages the context records and by the map file, read back byte for byte. Positions are bounded
 * by the array size that ParGen gives, and OK also refuses a position used by two bytes.
 */
#include <QtTest/qtestspontaneevent.h>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "frames/U_Rec_Info.h"
#include "support/save_faults.h"
#include "support/window_fixture.h"

using velmora::TF_Rec_Info;
using velmora::testing::ConfigurationContext;
using velmora::testing::readBytes;
using velmora::testing::writeBytes;

namespace {

// Three frames of 8, 3 and 2 data bytes. kInfo has rows for only the first two, so the third frame
// shows how a frame with no stored map row is handled.
const char* kFrames =
    "<PROFINET_to_Receive_CAN><Receive_Frames>"
    "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "<row Cob_Id=\"0x182\" Type=\"2.0A (11 bits)\" Dimension=\"3\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "<row Cob_Id=\"0x183\" Type=\"2.0A (11 bits)\" Dimension=\"2\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "</Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.001-->";

// Byte 2 of the first frame at 5, byte 1 of the second at 600 (beyond the array).
const char* kInfo =
    "<Receive_Frames_Info>"
    "<row B1=\"0\" B2=\"5\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
    "<row B1=\"600\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" B7=\"65535\" "
    "B8=\"65535\"/>"
    "</Receive_Frames_Info><!--SW_VERSION = 1.001-->";

// An input array of 100 bytes, so the range messages below allow positions 0 to 99.
const char* kParGen100 = "<ParGen><Eth_NumByte_IN>100</Eth_NumByte_IN></ParGen><!--SW_VERSION = 1.001-->";

// A configuration folder with the receive map's files and a dialog on it.
struct Fixture : ConfigurationContext {
    // Held by pointer so that the constructor body can write the files before the dialog is built.
    // A plain member would be constructed before the body runs.
    std::unique_ptr<TF_Rec_Info> dialog;

    // A null argument leaves that file absent. This lets tests run with no ParGen, no frame list
    // or no map.
    Fixture(const char* parGen, const char* frames, const char* info) {
        if (parGen)
            writeBytes(workspace.ParGenFile, parGen);
        if (frames)
            writeBytes(workspace.ReceiveFrameFile, frames);
        if (info)
            writeBytes(workspace.ReceiveInfoFile, info);
        dialog = std::make_unique<TF_Rec_Info>(context);
    }

    // Waits until the window is active and then drains pending events. Focus and anything the
    // dialog reports on showing, such as load errors, are then in place before the test looks.
    void show() {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCoreApplication::processEvents();
    }

    template <class T>
    T* child(const QString& name) const {
        return velmora::testing::child<T>(dialog.get(), name);
    }
    // Widgets are looked up by object name, so renaming a widget in the form breaks these helpers.
    QLineEdit* edit(int k) const { return child<QLineEdit>(QStringLiteral("Edit%1").arg(k)); }
    QListWidget* list() const { return child<QListWidget>(QStringLiteral("ListBox1")); }
    QPushButton* button(const char* name) const { return child<QPushButton>(QString::fromLatin1(name)); }

    // The texts of Edit1 to Edit8, in byte order.
    QStringList editTexts() const {
        QStringList result;
        for (int k = 1; k <= 8; ++k)
            result << edit(k)->text();
        return result;
    }

    // Types into edit k as the user would, then leaves it with Tab.
    void typeAndLeave(int k, const QString& typed) {
        // Selecting everything first makes the typed text replace the old value.
        edit(k)->setFocus(Qt::MouseFocusReason);
        edit(k)->selectAll();
        QTest::keyClicks(edit(k), typed);
        // Typing an empty string sends no keys, so Delete is needed to clear the selected text.
        if (typed.isEmpty())
            QTest::keyClick(edit(k), Qt::Key_Delete);
        // Tab moves the focus away, which is when the dialog takes or refuses the value.
        QTest::keyClick(edit(k), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
};

// The text an edit shows for a byte that has no position.
QString none() {
    return QStringLiteral("none");
}

}  // namespace

class RecInfoTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the form's fixed size, captions and widths. It then checks that the first frame is
    // selected on opening, with its stored positions shown.
    void showsTheFramesAndTheirBytes() {
        Fixture f(nullptr, kFrames, kInfo);
        f.show();
        QCOMPARE(f.dialog->objectName(), QStringLiteral("TF_Rec_Info"));
        QCOMPARE(f.dialog->size(), QSize(654, 508));
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Receive CAN Frames Info"));
        QCOMPARE(f.list()->size(), QSize(169, 377));
        QCOMPARE(f.edit(1)->width(), 57);
        QCOMPARE(f.child<QLabel>(QStringLiteral("StaticText3"))->text(),
                 QStringLiteral("Byte 1 of frame CAN go to byte"));
        QCOMPARE(f.child<QLabel>(QStringLiteral("StaticText18"))->text(), QStringLiteral("of EtherNet/IP"));
        QCOMPARE(f.button("Btn_OK")->text(), QStringLiteral("OK"));

        QCOMPARE(f.list()->count(), 3);
        QCOMPARE(f.list()->item(2)->text(), QStringLiteral("0x183"));
        QCOMPARE(f.list()->currentRow(), 0);
        // B1 0 and B2 5 come from kInfo. Each stored 65535 appears as none.
        QCOMPARE(f.editTexts(), (QStringList{"0", "5", none(), none(), none(), none(), none(), none()}));

        // A frame of 3 bytes: panels 4 to 8 disabled, "Not in use" shown there only.
        f.list()->setCurrentRow(1);
        // Frame 0x182 has 3 bytes. There is no ParGen here, and loading shows its 600 unchanged
        // although it lies beyond any 100-byte array.
        QCOMPARE(f.editTexts(), (QStringList{"600", none(), none(), none(), none(), none(), none(), none()}));
        for (int k = 1; k <= 8; ++k) {
            // Bytes 1 to 3 are in use. Panels 4 to 8 are disabled and only they show the "Not in
            // use" label, numbered Label19 to Label26.
            const bool inUse = k <= 3;
            QCOMPARE(f.child<QFrame>(QStringLiteral("Panel%1").arg(k))->isEnabled(), inUse);
            auto* label = f.child<QLabel>(QStringLiteral("Label%1").arg(18 + k));
            QCOMPARE(label->isHidden(), inUse);
            QCOMPARE(label->text(), QStringLiteral("Not in use"));
        }
        QVERIFY(f.messages.shown.empty());
    }

    // A thousand frames open quickly, and a Cob-ID wider than the list still gets the
    // scroll bar that shows it whole, in any script.
    void aWideCobIdAmongManyFramesCanBeScrolledTo_data() {
        QTest::addColumn<QString>("wide");
        // Baseline row: every Cob-ID is short, so no horizontal scrolling is expected.
        QTest::newRow("none") << QString();
        QTest::newRow("long text") << QStringLiteral("a Cob-ID text far wider than the list of frames");
        // Twenty-two copies of U+00D6. Width must follow the rendered text, not a count of bytes
        // or characters.
        QTest::newRow("letters beyond ASCII") << QStringLiteral("0x") + QString(22, QChar(0x00D6));
    }
    void aWideCobIdAmongManyFramesCanBeScrolledTo() {
        QFETCH(QString, wide);
        std::string frames = "<PROFINET_to_Receive_CAN><Receive_Frames>";
        // 1024 frames of one data byte each, with no Type. Row 700 takes the wide Cob-ID when the
        // row gives one.
        for (int i = 0; i < 1024; ++i) {
            const std::string cobId =
                i == 700 && !wide.isEmpty() ? wide.toStdString() : "0x" + std::to_string(100 + i);
            frames += "<row Cob_Id=\"" + cobId + "\" Dimension=\"1\" TimeOut=\"0\"/>";
        }
        frames += "</Receive_Frames></PROFINET_to_Receive_CAN>";
        Fixture f(nullptr, frames.c_str(), nullptr);
        f.show();
        QListWidget* list = f.list();
        QCOMPARE(list->count(), 1024);
        const QRect first = list->visualItemRect(list->item(0));
        // The last item must be as tall as the first, so all 1024 rows get the same layout.
        QCOMPARE(list->visualItemRect(list->item(1023)).height(), first.height());
        if (wide.isEmpty()) {
            // With short IDs only, the scroll bar must have no range.
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
            return;
        }
        QCOMPARE(list->item(700)->text(), wide);
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);
        // The width the font needs for the wide ID. The item's rectangle must be at least this
        // wide, so the whole ID can be scrolled into view.
        const int needed = list->fontMetrics().horizontalAdvance(wide);
        QVERIFY2(
            list->visualItemRect(list->item(700)).width() >= needed,
            qPrintable(
                QStringLiteral("%1 < %2").arg(list->visualItemRect(list->item(700)).width()).arg(needed)));
    }

    void everyPanelKeepsItsControlsInside_data() {
        QTest::addColumn<bool>("longTexts");
        // clang-format off
        QTest::newRow("english") << false;
        // Replaces the captions with longer Spanish texts, to check that the layout adapts to text
        // length.
        QTest::newRow("long_translation") << true;
        // clang-format on
    }

    void everyPanelKeepsItsControlsInside() {
        QFETCH(bool, longTexts);
        Fixture f(nullptr, kFrames, kInfo);
        if (longTexts) {
            // Text numbers 2006 to 2013 become the eight byte captions, and 2014 and 2015 the two
            // other labels. Set_Lang applies them before showing.
            for (int k = 1; k <= 8; ++k)
                f.texts.set(2005 + k, "Byte " + std::to_string(k) + " de la trama CAN desde el byte");
            f.texts.set(2014, "de EtherNet/IP");
            f.texts.set(2015, "No utilizado");
            f.dialog->Set_Lang();
        }
        f.show();
        for (int k = 1; k <= 8; ++k) {
            auto* panel = f.child<QFrame>(QStringLiteral("Panel%1").arg(k));
            // Every child widget must lie within its panel's rectangle, and each caption must end
            // left of its edit, whatever the language.
            for (QWidget* control : panel->findChildren<QWidget*>())
                QVERIFY2(panel->rect().contains(control->geometry()), qPrintable(control->objectName()));
            const QRect caption = f.child<QLabel>(QStringLiteral("StaticText%1").arg(2 + k))->geometry();
            QVERIFY(caption.right() < f.edit(k)->geometry().left());
        }
    }

    void leavingAnEditStoresOrRefusesTheValue_data() {
        QTest::addColumn<QString>("typed");
        // shownAgain is what edit 2 shows after the dialog leaves frame 1 and comes back, which
        // reveals what was stored.
        QTest::addColumn<QString>("shownAgain");  // the edit after the frame is shown again
        QTest::addColumn<QString>("error");

        // Names byte 2 and gives 99, the last index of the 100-byte array from kParGen100.
        const QString range = QStringLiteral("Error Byte 2!! Value have to be between 0 to 99 or none");
        // clang-format off
        QTest::newRow("largest") << "99" << "99" << "";
        // Hexadecimal is accepted and shown back in decimal.
        QTest::newRow("hexadecimal") << "0x10" << "16" << "";
        QTest::newRow("zero") << "0" << "0" << "";
        // "none" is accepted in any case and shown back in lower case.
        QTest::newRow("none_upper") << "NONE" << "none" << "";
        // An empty edit is stored as none.
        QTest::newRow("empty") << "" << "none" << "";
        // 100 is one past the last index, so it is refused and the 5 from kInfo stays.
        QTest::newRow("size_itself") << "100" << "5" << range;
        QTest::newRow("negative") << "-3" << "5" << range;
        QTest::newRow("text") << "five" << "5" << range;
        // clang-format on
    }

    void leavingAnEditStoresOrRefusesTheValue() {
        QFETCH(QString, typed);
        QFETCH(QString, shownAgain);
        QFETCH(QString, error);
        Fixture f(kParGen100, kFrames, kInfo);
        f.show();
        f.typeAndLeave(2, typed);
        if (error.isEmpty()) {
            QVERIFY(f.messages.shown.empty());
            // An accepted value lets the focus move on with Tab.
            QVERIFY(!f.edit(2)->hasFocus());
        } else {
            // One box, the focus back on the refused text, the old value kept.
            QCOMPARE(f.messages.texts(QStringLiteral("error")), QStringList{error});
            // A refused value gives exactly one message, and the focus returns to the refused
            // text, which stays in the edit.
            QVERIFY(f.edit(2)->hasFocus());
            QCOMPARE(f.edit(2)->text(), typed);
        }
        // Selecting frame 3 and then frame 1 again redisplays edit 2 from the stored map.
        f.list()->setCurrentRow(2);
        f.list()->setCurrentRow(0);
        QCOMPARE(f.edit(2)->text(), shownAgain);
    }

    void aLoadedPositionIsKeptUnlessEdited() {
        // 600 lies beyond an array of 100 bytes: passing through the edit keeps it.
        Fixture f(kParGen100, kFrames, kInfo);
        f.show();
        // Frame 0x182, whose byte 1 is stored as 600.
        f.list()->setCurrentRow(1);
        f.edit(1)->setFocus(Qt::MouseFocusReason);
        // Tabbing through without typing must not range-check the untouched 600, which exceeds 99.
        QTest::keyClick(f.edit(1), Qt::Key_Tab);
        QVERIFY(f.messages.shown.empty());
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        // OK accepts. The map is saved with 600 kept, and the third frame gets a row of 65535
        // entries.
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        // Saved again unchanged; the third frame, without a row so far, gets one.
        QCOMPARE(
            readBytes(f.workspace.ReceiveInfoFile),
            std::string("<Receive_Frames_Info>"
                        "<row B1=\"0\" B2=\"5\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                        "B7=\"65535\" B8=\"65535\"/>"
                        "<row B1=\"600\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                        "B7=\"65535\" B8=\"65535\"/>"
                        "<row B1=\"65535\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" "
                        "B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
                        "</Receive_Frames_Info><!--SW_VERSION = 1.001-->"));
    }

    void okRefusesADoubleUseThenSaves() {
        Fixture f(nullptr, kFrames, kInfo);
        f.show();
        // Frame 0x183. Position 5 already belongs to byte 2 of frame 0x181 in kInfo.
        f.list()->setCurrentRow(2);
        // There is no ParGen, so 5 passes the range check on leaving. Only OK sees the double use.
        f.typeAndLeave(1, QStringLiteral("5"));
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        // The message names the byte being edited first and the earlier user second.
        QCOMPARE(f.messages.texts(),
                 QStringList{
                     "Error!! The Byte 5 is used in COB ID 0x183 in Byte 1 and in COB ID 0x181 in Byte 2"});
        // The dialog stays open and the map file is left as loaded.
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile), std::string(kInfo));

        // The value still being typed when OK is pressed counts too.
        f.messages.clear();
        // No Tab here: the 6 is still in the edit when OK is clicked, and the saved row for 0x183
        // shows that OK reads it.
        f.edit(1)->setFocus(Qt::MouseFocusReason);
        f.edit(1)->selectAll();
        QTest::keyClicks(f.edit(1), QStringLiteral("6"));
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        QVERIFY(f.messages.shown.empty());
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(
            readBytes(f.workspace.ReceiveInfoFile),
            std::string("<Receive_Frames_Info>"
                        "<row B1=\"0\" B2=\"5\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                        "B7=\"65535\" B8=\"65535\"/>"
                        "<row B1=\"600\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                        "B7=\"65535\" B8=\"65535\"/>"
                        "<row B1=\"6\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                        "B7=\"65535\" B8=\"65535\"/>"
                        "</Receive_Frames_Info><!--SW_VERSION = 1.001-->"));
    }

    void okWithARefusedValueBeingTypedSavesNothing() {
        Fixture f(kParGen100, kFrames, kInfo);
        f.show();
        f.edit(1)->setFocus(Qt::MouseFocusReason);
        f.edit(1)->selectAll();
        // 250 is beyond the 100-byte array. It is typed but the edit is not left, so only OK can
        // refuse it.
        QTest::keyClicks(f.edit(1), QStringLiteral("250"));
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(f.messages.texts(), QStringList{"Error Byte 1!! Value have to be between 0 to 99 or none"});
        QVERIFY(f.dialog->isVisible());
        // The focus goes back to the refused text, and the map file is untouched.
        QVERIFY(f.edit(1)->hasFocus());
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile), std::string(kInfo));
    }

    void cancelWritesNothing() {
        Fixture f(nullptr, kFrames, kInfo);
        f.show();
        f.typeAndLeave(1, QStringLiteral("7"));
        QTest::mouseClick(f.button("Btn_Cancel"), Qt::LeftButton);
        // Cancel rejects the dialog and writes nothing, so the 7 never reaches the file.
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile), std::string(kInfo));
        // The next showing reloads from the files.
        f.show();
        QCOMPARE(f.edit(1)->text(), QStringLiteral("0"));
    }

    void aWindowRestoredBySystemKeepsItsEdits() {
        Fixture f(nullptr, kFrames, kInfo);
        f.show();
        f.typeAndLeave(1, QStringLiteral("7"));
        // A show event marked spontaneous, as when the window system restores the window. Unlike a
        // new showing, it must not reload the files.
        QShowEvent restored;
        QSpontaneKeyEvent::setSpontaneous(&restored);
        // Delivered directly: sendEvent would clear the spontaneous mark.
        static_cast<QObject*>(f.dialog.get())->event(&restored);
        QCOMPARE(f.edit(1)->text(), QStringLiteral("7"));
        // Data_arr[0].PosB[0] is byte 1 of the first frame in the dialog's in-memory map. It must
        // hold the typed 7 as well.
        QCOMPARE(f.dialog->byteMap().Data_arr[0].PosB[0], 7);
    }

    // With no frame list, the dialog opens with an empty list. OK then writes a
    // Receive_Frames_Info element with no rows.
    void withoutFramesThePanelsAreDisabledAndOkWritesNoRows() {
        Fixture f(nullptr, nullptr, kInfo);
        f.show();
        QCOMPARE(f.list()->count(), 0);
        for (int k = 1; k <= 8; ++k)
            QVERIFY(!f.child<QFrame>(QStringLiteral("Panel%1").arg(k))->isEnabled());
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile),
                 std::string("<Receive_Frames_Info/><!--SW_VERSION = 1.001-->"));
    }

    void anUnreadableFrameListIsToldAndTheMapIsNotReplaced() {
        // The elements are opened and never closed, so the frame list cannot be parsed.
        Fixture f(nullptr, "<PROFINET_to_Receive_CAN><Receive_Frames>", kInfo);
        f.show();
        // Waits because the error may be shown after the window is already up.
        QTRY_COMPARE(f.messages.shown.size(), size_t(1));
        QVERIFY(f.messages.texts().first().contains(QStringLiteral("Receive_Frame.xml")));
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        // OK reports the error again, stays open and leaves the map file unchanged.
        QCOMPARE(f.messages.shown.size(), size_t(2));
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile), std::string(kInfo));
    }

    // Positions the compilation cannot read: told when the map opens, in the
    // compilation's words; shown as stored; OK takes them only through the position
    // rule, so "abc" is refused there instead of being saved as "none".
    void positionsTheCompilationRefusesAreToldAndNotSavedAsNone() {
        // B1 and B2 hold text that the compilation does not read as an integer, and B3 is missing.
        const char* info =
            "<Receive_Frames_Info>"
            "<row B1=\"abc\" B2=\"7 \" B4=\"65535\" B5=\"65535\" B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
            "<row B1=\"600\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
            "B7=\"65535\" B8=\"65535\"/>"
            "</Receive_Frames_Info><!--SW_VERSION = 1.001-->";
        Fixture f(nullptr, kFrames, info);
        f.show();
        QTRY_COMPARE(f.messages.shown.size(), size_t(1));
        const QString file = QString::fromStdString(f.workspace.ReceiveInfoFile.string());
        QCOMPARE(
            f.messages.texts(QStringLiteral("error")),
            QStringList{QStringLiteral("File \"%1\", row 1: attribute \"B1\" is not an integer: \"abc\"\n"
                                       "File \"%1\", row 1: attribute \"B2\" is not an integer: \"7 \"\n"
                                       "File \"%1\", row 1: attribute \"B3\" is missing")
                            .arg(file)});
        // The edits show the stored text unchanged. The missing B3 shows empty, not none.
        QCOMPARE(f.editTexts(), (QStringList{"abc", "7 ", "", none(), none(), none(), none(), none()}));

        // OK from another frame: the refused text is shown where it is stored.
        f.messages.clear();
        // OK is pressed from frame 3. There is no ParGen, so the range message runs to 495.
        f.list()->setCurrentRow(2);
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(f.messages.texts(), QStringList{"Error Byte 1!! Value have to be between 0 to 495 or none"});
        QVERIFY(f.dialog->isVisible());
        // OK switches back to frame 1 and puts the focus on edit 1, which holds "abc".
        QCOMPARE(f.list()->currentRow(), 0);
        QVERIFY(f.edit(1)->hasFocus());
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile), std::string(info));

        // Once byte 1 holds a position, OK saves what the rule takes of the others:
        // "7 " is position 7, the missing byte 3 reads as an empty edit, that is none.
        f.messages.clear();
        // Once byte 1 has a valid position, "7 " is taken as 7 and the empty B3 as none, saved as
        // 65535.
        f.typeAndLeave(1, QStringLiteral("12"));
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        QVERIFY(f.messages.shown.empty());
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile),
                 std::string("<Receive_Frames_Info>"
                             "<row B1=\"12\" B2=\"7\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" "
                             "B7=\"65535\" B8=\"65535\"/>"
                             "<row B1=\"600\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" "
                             "B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
                             "<row B1=\"65535\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" "
                             "B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
                             "</Receive_Frames_Info><!--SW_VERSION = 1.001-->"));
    }

    // A frame whose number of data bytes cannot be read: its row of the map cannot be
    // shown, so the map is told and not replaced.
    void aFrameWithoutReadableDimensionIsToldAndTheMapIsNotReplaced() {
        // The second frame's Dimension is not a number, so its row of the map cannot be laid out.
        const char* frames =
            "<PROFINET_to_Receive_CAN><Receive_Frames>"
            "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
            "<row Cob_Id=\"0x182\" Type=\"2.0A (11 bits)\" Dimension=\"three\" TimeOut=\"0\" Mnemonic=\"\"/>"
            "</Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.001-->";
        Fixture f(nullptr, frames, kInfo);
        f.show();
        QTRY_COMPARE(f.messages.shown.size(), size_t(1));
        const QString told =
            QStringLiteral("File \"%1\", row 2: attribute \"Dimension\" is not an integer: \"three\"")
                .arg(QString::fromStdString(f.workspace.ReceiveFrameFile.string()));
        QCOMPARE(f.messages.texts(), QStringList{told});
        // Both frames are still listed.
        QCOMPARE(f.list()->count(), 2);
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        // OK reports the same message a second time and does not replace the map.
        QCOMPARE(f.messages.texts(), (QStringList{told, told}));
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile), std::string(kInfo));
    }

    void aFailedSaveIsToldAndTheDialogStaysOpen() {
        // No map file exists, so opening succeeds and the save is the first to create it.
        Fixture f(nullptr, kFrames, nullptr);
        f.show();
        // A folder put in the map file's place while the dialog is open makes the save
        // fail (put there before, the opening would already refuse it).
        std::filesystem::create_directory(f.workspace.ReceiveInfoFile);
        // A file inside the folder shows whether the failed save removed or replaced the folder.
        writeBytes(f.workspace.ReceiveInfoFile / "keep", "x");
        QTest::mouseClick(f.button("Btn_OK"), Qt::LeftButton);
        // Exactly one error is shown, naming the map file, and the dialog stays open.
        QCOMPARE(f.messages.texts(QStringLiteral("error")).size(), 1);
        QVERIFY(f.messages.texts().first().contains(QStringLiteral("Receive_Info.xml")));
        QVERIFY(f.dialog->isVisible());
        // The folder and its content survive.
        QCOMPARE(readBytes(f.workspace.ReceiveInfoFile / "keep"), std::string("x"));
    }

    // A save that fails underneath the dialog (support/save_faults.h) is told, naming
    // the file, and leaves the folder as it was.
    void failedSaveIsToldAndChangesNothing_data() { velmora::testing::saveFaultRows(); }
    // Runs once for each row that saveFaultRows adds. The failure message must name
    // Receive_Info.xml.
    void failedSaveIsToldAndChangesNothing() {
        velmora::testing::checkFailedSave<velmora::TF_Rec_Info>(QStringLiteral("Receive_Info.xml"));
    }
};

QTEST_MAIN(RecInfoTest)
#include "U_Rec_Info_test.moc"
