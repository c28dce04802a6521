/*
 * Drives the TFArrayMap dialog as a user would: it shows the input and output arrays as grids of
 * 16 bytes per row, each cell coloured by the frame whose data byte is mapped there, lists the
 * problems found beside them, and offers search, filters, opening a frame's byte map, automatic
 * assignment and CSV, PDF and DBC export. Each test builds its own Fixture, which writes a small
 * project to a temporary folder and creates the dialog over a receive and a send byte-map window.
 * Message boxes are recorded in window.messages, with answers queued for questions, so tests read
 * what was told. Checks read model data by role and also grab the viewport to sample pixels, so
 * painting is tested as well as the model.
 */
#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "dbc/dbc_writer.h"
#include "frames/U_Rec_Info.h"
#include "frames/U_Sen_Info.h"
#include "map/UArrayMap.h"
#include "map/array_map_paint_qt.h"
#include "map/dbc_export.h"
#include "support/device_project.h"
#include "support/recording_messages.h"
#include "support/window_fixture.h"

using velmora::ArraySide;
using velmora::TF_Rec_Info;
using velmora::TF_Sen_Info;
using velmora::TFArrayMap;
using velmora::testing::child;
using velmora::testing::mapRow;
using velmora::testing::parGenXml;
using velmora::testing::readBytes;
using velmora::testing::receiveFramesXml;
using velmora::testing::receiveInfoXml;
using velmora::testing::sendFramesXml;
using velmora::testing::sendInfoXml;
using velmora::testing::WindowContext;
using velmora::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

// Attributes of one receive frame row; only the timeout is fixed.
velmora::testing::Attributes receiveRow(const std::string& cobId, const std::string& type,
                                        const std::string& dimension, const std::string& mnemonic) {
    return {{"Cob_Id", cobId},
            {"Type", type},
            {"Dimension", dimension},
            {"TimeOut", "100"},
            {"Mnemonic", mnemonic}};
}

// Send rows are all 11-bit frames sent on a timer.
velmora::testing::Attributes sendRow(const std::string& cobId, const std::string& dimension,
                                     const std::string& mnemonic) {
    return {{"Cob_Id", cobId},         {"Type", "2.0A (11 bits)"}, {"Dimension", dimension},
            {"Send_Type", "On Timer"}, {"Timer_Send", "100"},      {"Mnemonic", mnemonic}};
}

// The 11-bit type as written in the frame files; the CSV shows it as 11 and the legend as bits.
const char* k11 = "2.0A (11 bits)";

// Input array of 32 bytes: frame 1 on 0, 1 and 5, frame 2 on 5 (used twice) with its
// second byte unmapped, frame 3 on 40 (beyond the array). Output array of 16 bytes:
// both bytes of its frame on 3 (fan-out).
struct Fixture {
    WindowContext window;
    std::unique_ptr<TF_Rec_Info> receiveMap;
    std::unique_ptr<TF_Sen_Info> sendMap;
    // Declared after the two maps it receives raw pointers to, so it is destroyed before them.
    std::unique_ptr<TFArrayMap> dialog;

    // Writes every project file after Set_Files and before the dialog exists; 32 input bytes give
    // two grid rows and 16 output bytes give one.
    Fixture() {
        window.workspace.ProjectName = "Line 3";
        window.workspace.ProjectDir = window.dir / "Line 3";
        fs::create_directories(window.workspace.ProjectDir);
        window.workspace.Set_Files();
        write("ParGen.xml", parGenXml({{"Eth_NumByte_IN", "32"}, {"Eth_NumByte_OUT", "16"}}));
        write("Receive_Frame.xml", receiveFramesXml({receiveRow("0x181", k11, "3", "Motor; left"),
                                                     receiveRow("0x182", k11, "2", "Pump"),
                                                     receiveRow("0x18FF0010", "2.0B (29 bits)", "1", "")}));
        // Positions are listed per data byte in order, so the first row puts data byte 3 of frame
        // 1 on byte 5, as the CSV's data_byte column shows.
        write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "1", "5"}), mapRow({"5"}), mapRow({"40"})}));
        write("Send_Frame.xml", sendFramesXml({sendRow("0x201", "2", "Set point")}));
        write("Send_Info.xml", sendInfoXml({mapRow({"3", "3"})}));
        receiveMap = std::make_unique<TF_Rec_Info>(window.context);
        sendMap = std::make_unique<TF_Sen_Info>(window.context);
        dialog = std::make_unique<TFArrayMap>(window.context, receiveMap.get(), sendMap.get());
    }

    void write(const char* name, const std::string& text) const {
        writeBytes(window.workspace.ProjectDir / name, text);
    }
    std::string read(const char* name) const { return readBytes(window.workspace.ProjectDir / name); }

    // Waiting for exposure makes viewport grabs hold painted content; QVERIFY failing here returns
    // only from show, not from the calling test.
    void show() {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
    }

    QTableView* grid(ArraySide side) const {
        return child<QTableView>(dialog.get(), side == ArraySide::Input ? "Grid_Input" : "Grid_Output");
    }
    // Positions run row by row over 16 columns: byte 5 is row 0, column 5, and byte 40 would be
    // row 2, column 8.
    QModelIndex cell(ArraySide side, int position) const {
        return grid(side)->model()->index(position / 16, position % 16);
    }
    QVariant data(ArraySide side, int position, int role) const { return cell(side, position).data(role); }
    QStringList problems() const {
        QStringList lines;
        auto* list = child<QListWidget>(dialog.get(), "LB_Problems");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    // The colour painted inside a cell, above its text and clear of its marks.
    QColor paintedColour(ArraySide side, int position, QPoint inside = {4, 3}) const {
        QTableView* view = grid(side);
        const QRect rect = view->visualRect(cell(side, position));
        const QImage image = view->viewport()->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        // The grabbed image is in device pixels while visualRect is in logical ones; on a screen
        // with ratio 2 the point (4, 3) inside the cell is sampled at (8, 6) from its corner.
        return image.pixelColor((rect.topLeft() + inside) * scale);
    }
};

// The export's expected text: one line per mapped data byte, a mnemonic containing the separator
// is quoted, and the state column repeats what the problem list says for that byte.
QString fixtureCsv() {
    return QStringLiteral(
        "array;position;frame_row;cob_id;type;data_byte;mnemonic;state\n"
        "input;0;1;0x181;11;1;\"Motor; left\";ok\n"
        "input;1;1;0x181;11;2;\"Motor; left\";ok\n"
        "input;5;1;0x181;11;3;\"Motor; left\";double_use\n"
        "input;5;2;0x182;11;1;Pump;double_use\n"
        "input;40;3;0x18FF0010;29;1;;out_of_range\n"
        "output;3;1;0x201;11;1;Set point;fan_out\n"
        "output;3;1;0x201;11;2;Set point;fan_out\n");
}

}  // namespace

// Each private slot is one test; QTest runs them in order, and each builds its own Fixture so no
// state carries over.
class ArrayMapTest : public QObject {
    Q_OBJECT

private slots:
    void showsEachByteInItsFramesColourAndTheProblemsBeside() {
        Fixture f;
        f.show();
        QCOMPARE(f.dialog->objectName(), QStringLiteral("TFArrayMap"));
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Array Map"));
        QCOMPARE(f.dialog->shownSide(), ArraySide::Input);
        QTableView* input = f.grid(ArraySide::Input);
        // 32 bytes over 16 columns give two rows, and the header of row 1 names its first byte,
        // 16.
        QCOMPARE(input->model()->rowCount(), 2);
        QCOMPARE(input->model()->columnCount(), 16);
        QCOMPARE(input->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("16"));

        const QColor frame1 = velmora::frameColour(1);
        // A cell shows frame row and data byte, so "1.1" is data byte 1 of frame 1.
        QCOMPARE(f.data(ArraySide::Input, 0, Qt::DisplayRole).toString(), QStringLiteral("1.1"));
        QCOMPARE(f.data(ArraySide::Input, 0, Qt::BackgroundRole).value<QColor>(), frame1);
        QCOMPARE(f.paintedColour(ArraySide::Input, 0), frame1);
        QCOMPARE(f.paintedColour(ArraySide::Input, 1), frame1);
        // Used twice: red, with how many use it; free: plain.
        QCOMPARE(f.data(ArraySide::Input, 5, Qt::DisplayRole).toString(), QStringLiteral("1.3 ×2"));
        QCOMPARE(f.paintedColour(ArraySide::Input, 5), velmora::kDoubleUseColour);
        // Byte 2 holds no data byte, so it gets the free colour and a tooltip saying so.
        QCOMPARE(f.paintedColour(ArraySide::Input, 2), velmora::kFreeCellColour);
        QCOMPARE(f.data(ArraySide::Input, 2, Qt::ToolTipRole).toString(), QStringLiteral("Byte 2: free"));
        QCOMPARE(f.data(ArraySide::Input, 5, Qt::ToolTipRole).toString(),
                 QStringLiteral("Byte 5\nFrame 1 (0x181), data byte 3\nFrame 2 (0x182), data byte 1\n"
                                "Used more than once: the receive map refuses it"));

        // Expected in this order: double use, then beyond the array, then not mapped.
        QCOMPARE(f.problems(), (QStringList{"Used more than once: byte 5 (Frame 1 (0x181), data byte 3; "
                                            "Frame 2 (0x182), data byte 1)",
                                            "Beyond the array: byte 40 (Frame 3 (0x18FF0010), data byte 1)",
                                            "Not mapped: Frame 2 (0x182), data byte 2"}));
        auto* legend = child<QTableView>(f.dialog.get(), "LV_Frames");
        QCOMPARE(legend->model()->rowCount(), 3);
        // Legend rows follow the frame rows; column 0 carries the frame's colour as decoration,
        // column 1 the identifier width and column 3 the mnemonic.
        QCOMPARE(legend->model()->index(2, 0).data().toString(), QStringLiteral("0x18FF0010"));
        QCOMPARE(legend->model()->index(2, 1).data().toString(), QStringLiteral("29 bits"));
        QCOMPARE(legend->model()->index(0, 3).data().toString(), QStringLiteral("Motor; left"));
        QCOMPARE(legend->model()->index(1, 0).data(Qt::DecorationRole).value<QColor>(),
                 velmora::frameColour(2));
        // Byte 40 lies outside the array and is not counted, so the used bytes are 0, 1 and 5,
        // leaving 32 − 3 = 29 free.
        QCOMPARE(child<QLabel>(f.dialog.get(), "L_Summary")->text(),
                 QStringLiteral("32 bytes, 3 used, 29 free"));

        // The output array: fan-out is allowed and marked, in the frame's colour.
        f.dialog->showSide(ArraySide::Output);
        // 16 output bytes make a single row.
        QCOMPARE(f.grid(ArraySide::Output)->model()->rowCount(), 1);
        QCOMPARE(f.paintedColour(ArraySide::Output, 3), frame1);
        const QRect rect = f.grid(ArraySide::Output)->visualRect(f.cell(ArraySide::Output, 3));
        // A point 3 pixels from the right edge and 2 below the top lands on the fan-out mark,
        // which is painted in that fixed colour rather than the frame's.
        QCOMPARE(f.paintedColour(ArraySide::Output, 3, QPoint(rect.width() - 3, 2)), QColor(40, 40, 40));
        QVERIFY(f.data(ArraySide::Output, 3, Qt::ToolTipRole)
                    .toString()
                    .endsWith(QStringLiteral("Feeds several data bytes (allowed)")));
        // On the output side only the fan-out is listed, naming both data bytes that share byte 3.
        QCOMPARE(
            f.problems(),
            (QStringList{"Fan-out: byte 3 (Frame 1 (0x201), data byte 1; Frame 1 (0x201), data byte 2)"}));
        // Loading and showing this project must not raise any message box.
        QVERIFY(f.window.messages.shown.empty());
    }

    void searchHighlightsAFramesBytesAndFiltersLeaveOutTheRest() {
        Fixture f;
        f.show();
        auto* search = child<QLineEdit>(f.dialog.get(), "E_Find");
        // Samples near the left edge, where the search highlight is drawn, instead of the inside
        // point used for the fill colour.
        const auto framed = [&](int position) {
            return f.paintedColour(ArraySide::Input, position, QPoint(1, 10)) == velmora::kHighlightColour;
        };
        QVERIFY(!framed(0) && !framed(5));
        // By number in any notation, by a piece of the identifier, by the mnemonic.
        for (const char* text : {"386", "0x182", "182", "pUmP"}) {
            search->setText(QString::fromLatin1(text));
            QVERIFY2(!framed(0) && framed(5) && !framed(1), text);
        }
        // Matches frame 1's mnemonic, so all three of its bytes are framed.
        search->setText(QStringLiteral("motor"));
        QVERIFY(framed(0) && framed(1) && framed(5));
        search->clear();
        QVERIFY(!framed(5));

        auto* show = child<QComboBox>(f.dialog.get(), "CB_Show");
        QTableView* input = f.grid(ArraySide::Input);
        // A filter hides whole rows only when nothing in them matches; cells of a shown row that
        // do not match are painted dimmed.
        show->setCurrentIndex(3);  // problems: only the row with byte 5
        QVERIFY(!input->isRowHidden(0));
        QVERIFY(input->isRowHidden(1));
        QCOMPARE(f.paintedColour(ArraySide::Input, 0), velmora::kDimmedCellColour);
        QCOMPARE(f.paintedColour(ArraySide::Input, 5), velmora::kDoubleUseColour);
        // Byte 0 is mapped and so dimmed, byte 2 is free and keeps its colour, and row 1 holds
        // free bytes 16 to 31 so it shows again.
        show->setCurrentIndex(2);  // free
        QCOMPARE(f.paintedColour(ArraySide::Input, 0), velmora::kDimmedCellColour);
        QCOMPARE(f.paintedColour(ArraySide::Input, 2), velmora::kFreeCellColour);
        QVERIFY(!input->isRowHidden(1));
        // Row 1 has no mapped byte, since byte 40 lies outside the array, so it is hidden.
        show->setCurrentIndex(1);  // mapped: the second row has none
        QVERIFY(input->isRowHidden(1));
        QCOMPARE(f.paintedColour(ArraySide::Input, 2), velmora::kDimmedCellColour);
        show->setCurrentIndex(0);
        QVERIFY(!input->isRowHidden(1));
    }

    // A click on a used byte opens its frame's byte map at that byte; after its OK the
    // map shows what was saved.
    void clickingAByteOpensItsByteMapAndTheMapReloadsAfterOk() {
        Fixture f;
        f.show();
        int shownFrame = -1;
        QString focused;
        // The byte map runs its own event loop, so the mouse click below returns only after it
        // closes; the zero-delay timer lets this lambda drive that window from inside it.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(f.receiveMap->isVisible());
            // Byte 5's first user is data byte 3 of frame 1, so the map opens on frame row 0 with
            // the edit for data byte 3 focused.
            shownFrame = child<QListWidget>(f.receiveMap.get(), "ListBox1")->currentRow();
            QTRY_COMPARE(QApplication::activeWindow(), f.receiveMap.get());
            focused = QApplication::focusWidget()->objectName();
            auto* edit = child<QLineEdit>(f.receiveMap.get(), "Edit3");
            // Replacing 5 with 7 moves data byte 3 of frame 1 to byte 7, which ends the double use
            // of byte 5.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("7"));
            QTest::mouseClick(child<QPushButton>(f.receiveMap.get(), "Btn_OK"), Qt::LeftButton);
        });
        QTableView* input = f.grid(ArraySide::Input);
        QTest::mouseClick(input->viewport(), Qt::LeftButton, {},
                          input->visualRect(f.cell(ArraySide::Input, 5)).center());
        QCOMPARE(shownFrame, 0);
        QCOMPARE(focused, QStringLiteral("Edit3"));
        QVERIFY(!f.receiveMap->isVisible());
        QVERIFY(f.read("Receive_Info.xml").find("B3=\"7\"") != std::string::npos);
        // After OK the dialog reloads: byte 5 now belongs to frame 2 alone and byte 7 shows frame
        // 1's data byte 3.
        QCOMPARE(f.paintedColour(ArraySide::Input, 5), velmora::frameColour(2));
        QCOMPARE(f.data(ArraySide::Input, 7, Qt::DisplayRole).toString(), QStringLiteral("1.3"));
        QVERIFY(!f.problems().first().startsWith(QStringLiteral("Used more than once")));

        // A cancelled byte map leaves the map as it was; an unmapped byte opens there too.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(f.receiveMap->isVisible());
            shownFrame = child<QListWidget>(f.receiveMap.get(), "ListBox1")->currentRow();
            QTRY_COMPARE(QApplication::activeWindow(), f.receiveMap.get());
            focused = QApplication::focusWidget()->objectName();
            QTest::mouseClick(child<QPushButton>(f.receiveMap.get(), "Btn_Cancel"), Qt::LeftButton);
        });
        auto* list = child<QListWidget>(f.dialog.get(), "LB_Problems");
        QListWidgetItem* unmapped =
            list->findItems(QStringLiteral("Not mapped"), Qt::MatchStartsWith).value(0);
        QVERIFY(unmapped);
        // Emitting the signal directly stands in for activating the entry; "Not mapped" names data
        // byte 2 of frame 2, so frame row 1 and Edit2 are expected.
        emit list->itemActivated(unmapped);
        QCOMPARE(shownFrame, 1);
        QCOMPARE(focused, QStringLiteral("Edit2"));
        QVERIFY(f.window.messages.shown.empty());
    }

    // A free byte opens nothing.
    void clickingAFreeByteOpensNothing() {
        Fixture f;
        f.show();
        QTableView* input = f.grid(ArraySide::Input);
        // Byte 3 of the input array holds no data byte.
        QTest::mouseClick(input->viewport(), Qt::LeftButton, {},
                          input->visualRect(f.cell(ArraySide::Input, 3)).center());
        QVERIFY(!f.receiveMap->isVisible());
    }

    void assigningFreeBytesAsksWritesAndShowsTheResult() {
        Fixture f;
        f.show();
        // The one queued answer accepts the confirmation question.
        f.window.messages.answers = {true};
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_Assign"), Qt::LeftButton);
        QCOMPARE(f.window.messages.texts(),
                 (QStringList{"Assign every unmapped data byte of this array to its lowest free bytes? This "
                              "rewrites the file Receive_Info.xml",
                              "Data bytes assigned: 1"}));
        // The only unmapped data byte, byte 2 of frame 2, goes to byte 2, the lowest free one
        // because bytes 0 and 1 are used.
        QCOMPARE(f.data(ArraySide::Input, 2, Qt::DisplayRole).toString(), QStringLiteral("2.2"));
        QVERIFY(f.read("Receive_Info.xml").find("<row B1=\"5\" B2=\"2\"") != std::string::npos);

        // Nothing left to assign; on the output array nothing either.
        f.window.messages.clear();
        // With nothing unmapped the second press gives only the information line and asks no
        // question.
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_Assign"), Qt::LeftButton);
        QCOMPARE(f.window.messages.texts(), QStringList{"Every data byte of this array is already mapped."});
    }

    void assigningRefusesWhenTheArrayIsTooSmallOrTheAnswerIsNo() {
        Fixture f;
        // The send frame now has 8 data bytes but its row still maps 2 of them on byte 3, and the
        // output array shrinks to 4 bytes, leaving 0, 1 and 2 free: 6 − 3 = 3 missing.
        f.write("Send_Frame.xml", sendFramesXml({sendRow("0x201", "8", "")}));
        f.write("ParGen.xml", parGenXml({{"Eth_NumByte_IN", "32"}, {"Eth_NumByte_OUT", "4"}}));
        f.show();
        f.dialog->showSide(ArraySide::Output);
        const std::string before = f.read("Send_Info.xml");
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_Assign"), Qt::LeftButton);
        // 6 unmapped bytes, 3 free positions.
        QCOMPARE(f.window.messages.texts(QStringLiteral("error")),
                 QStringList{"Nothing assigned: the array has too few free bytes. Missing: 3"});
        // The refusal writes nothing: the file stays byte for byte as before.
        QCOMPARE(f.read("Send_Info.xml"), before);

        f.window.messages.clear();
        f.dialog->showSide(ArraySide::Input);
        f.window.messages.answers = {false};
        const std::string receiveBefore = f.read("Receive_Info.xml");
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_Assign"), Qt::LeftButton);
        // Exactly one question is asked, and after the answer no the file is unchanged.
        QCOMPARE(f.window.messages.texts(QStringLiteral("question")).size(), 1);
        QCOMPARE(f.read("Receive_Info.xml"), receiveBefore);
    }

    void exportWritesTheCsvOrAPrintablePage() {
        Fixture f;
        f.show();
        QString proposed;
        QString answer = QString::fromStdString((f.window.dir / "out.csv").string());
        // Replaces the file dialog: it receives the proposed path and returns the chosen one, an
        // empty string meaning cancel.
        f.dialog->setExportChooser([&](const QString& offered) {
            proposed = offered;
            return answer;
        });
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_Export"), Qt::LeftButton);
        // The proposal is the project name plus "_ArrayMap.csv" inside the project folder.
        QCOMPARE(proposed,
                 QString::fromStdString((f.window.workspace.ProjectDir / "Line 3_ArrayMap.csv").string()));
        QCOMPARE(QString::fromStdString(readBytes(f.window.dir / "out.csv")), fixtureCsv());

        // The upper-case ".PDF" extension still selects the printable page instead of the CSV.
        answer = QString::fromStdString((f.window.dir / "out.PDF").string());
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_Export"), Qt::LeftButton);
        const std::string pdf = readBytes(f.window.dir / "out.PDF");
        QVERIFY(pdf.starts_with("%PDF-"));
        QVERIFY(pdf.find("%%EOF") != std::string::npos);
        // The small fixture fits on one page.
        QCOMPARE(pageCount(pdf), 1);
        QVERIFY(f.window.messages.shown.empty());

        // Cancelling the file choice writes nothing.
        answer.clear();
        // Removing the earlier output lets the existence check below prove that cancelling wrote
        // nothing.
        fs::remove(f.window.dir / "out.csv");
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_Export"), Qt::LeftButton);
        QVERIFY(!fs::exists(f.window.dir / "out.csv"));
    }

    // The configuration's CAN database, as the logic writes it; what it leaves out is told.
    void exportDbcWritesTheDatabaseAndTellsWhatItLeavesOut() {
        Fixture f;
        // A fourth frame whose 11-bit identifier is out of range: the check refuses it.
        f.write("Receive_Frame.xml", receiveFramesXml({receiveRow("0x181", k11, "3", "Motor; left"),
                                                       receiveRow("0x182", k11, "2", "Pump"),
                                                       receiveRow("0x18FF0010", "2.0B (29 bits)", "1", ""),
                                                       receiveRow("0x900", k11, "1", "Stray")}));
        f.show();
        // Drops what showing the dialog told, so only the export's messages are counted.
        f.window.messages.clear();
        QString proposed;
        QString answer = QString::fromStdString((f.window.dir / "line3").string());
        f.dialog->setDbcExportChooser([&](const QString& offered) {
            proposed = offered;
            return answer;
        });
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_ExportDbc"), Qt::LeftButton);
        QCOMPARE(proposed, QString::fromStdString((f.window.workspace.ProjectDir / "Line 3.dbc").string()));
        // The expectation is computed by the same logic from the same project files, so the test
        // checks that the dialog writes exactly that database, not a fixed text.
        const velmora::ProjectDbc expected =
            velmora::projectDbc(f.window.workspace.projectFiles(), f.window.texts);
        QCOMPARE(readBytes(f.window.dir / "line3"), velmora::writeDbc(expected.database));
        // Array byte 5 is carried as frame 1's data byte 3, so its signal starts at bit (3 − 1) ×
        // 8 = 16 and is 8 bits long.
        QVERIFY(readBytes(f.window.dir / "line3").find(" SG_ IN_0005 : 16|8@1+") != std::string::npos);
        // The refused frame is left out and told.
        QVERIFY(!expected.notes.empty());
        // Exactly one information message lists what the database leaves out, including the note
        // for the refused frame.
        const QStringList told = f.window.messages.texts(QStringLiteral("info"));
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().startsWith(QStringLiteral("The DBC file was written without:\n")));
        QVERIFY(told.first().contains(QString::fromStdString(expected.notes.front())));

        // Cancelling the file choice writes nothing.
        answer.clear();
        fs::remove(f.window.dir / "line3");
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_ExportDbc"), Qt::LeftButton);
        QVERIFY(!fs::exists(f.window.dir / "line3"));
    }

    // The malformed Send_Frame.xml is written after show and exportDbcTo skips the chooser, so the
    // export must read the files again, report the broken one by name and create no output file.
    void exportDbcOfAnUnreadableProjectIsAnErrorAndWritesNothing() {
        Fixture f;
        f.show();
        f.write("Send_Frame.xml", "<CAN_Send_Frames><Frame");
        f.window.messages.clear();
        const fs::path out = f.window.dir / "out.dbc";
        f.dialog->exportDbcTo(QString::fromStdString(out.string()));
        const QStringList errors = f.window.messages.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(QStringLiteral("Send_Frame.xml")));
        QVERIFY(!fs::exists(out));
    }

    // Many frames: both grids, the legend and a long table run over several pages.
    void aLargeProjectPrintsOnSeveralPages() {
        Fixture f;
        std::vector<velmora::testing::Attributes> frames, rows;
        // 62 frames of 8 data bytes each fill input bytes 0 to 495 of a 500-byte array.
        for (int i = 0; i < 62; ++i) {
            frames.push_back(receiveRow(std::to_string(0x100 + i), k11, "8", "Frame " + std::to_string(i)));
            std::vector<std::string> positions;
            for (int k = 0; k < 8; ++k)
                positions.push_back(std::to_string(i * 8 + k));
            rows.push_back(mapRow(positions));
        }
        f.write("ParGen.xml", parGenXml({{"Eth_NumByte_IN", "500"}, {"Eth_NumByte_OUT", "496"}}));
        f.write("Receive_Frame.xml", receiveFramesXml(frames));
        f.write("Receive_Info.xml", receiveInfoXml(rows));
        f.show();
        // exportTo writes the given path without the chooser; the .pdf extension selects the
        // printable page.
        f.dialog->exportTo(QString::fromStdString((f.window.dir / "big.pdf").string()));
        const int pages = pageCount(readBytes(f.window.dir / "big.pdf"));
        // 496 table lines alone need more than seven pages.
        QVERIFY2(pages >= 9 && pages <= 14, qPrintable(QString::number(pages)));
        QVERIFY(f.window.messages.shown.empty());
    }

    void aFileThatCannotBeReadIsToldAndNothingIsGuessed() {
        Fixture f;
        f.write("Send_Info.xml", "<Send_Frames_Info>");
        f.show();
        // Waits for the error, as it may be reported after show returns.
        QTRY_COMPARE(f.window.messages.texts(QStringLiteral("error")).size(), 1);
        QVERIFY(f.window.messages.texts().first().contains(QStringLiteral("Send_Info.xml")));
        // Nothing is guessed: the input grid stays empty although only a send file is broken, and
        // the problem list names that file.
        QCOMPARE(f.grid(ArraySide::Input)->model()->rowCount(), 0);
        QVERIFY(f.problems().first().contains(QStringLiteral("Send_Info.xml")));
        f.window.messages.clear();
        // Assigning also reports the error and must leave the broken file exactly as it was.
        QTest::mouseClick(child<QPushButton>(f.dialog.get(), "Btn_Assign"), Qt::LeftButton);
        QCOMPARE(f.window.messages.texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(f.read("Send_Info.xml"), std::string("<Send_Frames_Info>"));
    }

    // Assistive tools find every control by its name and read what it is for.
    void everyControlHasANameAndAnAccessibleName() {
        Fixture f;
        f.show();
        QStringList unnamed;
        for (QWidget* widget : f.dialog->findChildren<QWidget*>()) {
            // Only interactive widget kinds count as controls.
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QComboBox*>(widget) ||
                                 qobject_cast<QAbstractItemView*>(widget) ||
                                 qobject_cast<QTabWidget*>(widget);
            // Skips widgets Qt builds inside its own controls: parts of combo boxes and their
            // popup list, header views, buttons of tab bars, widgets inside table views and
            // children of line edits.
            if (!control || widget->parentWidget()->inherits("QComboBox") ||
                widget->inherits("QHeaderView") || widget->parentWidget()->inherits("QTabBar") ||
                widget->parentWidget()->inherits("QTableView") || widget->inherits("QComboBoxListView") ||
                widget->parentWidget()->inherits("QLineEdit"))
                continue;
            // A control needs both an object name and an accessible name; each one lacking either
            // is listed by class and name in the failure message.
            if (widget->objectName().isEmpty() || widget->accessibleName().isEmpty())
                unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                               widget->objectName();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }

private:
    // Page objects of a PDF ("/Type /Page", not the "/Pages" tree).
    static int pageCount(const std::string& pdf) {
        int count = 0;
        // Searching again from at + 1 finds every occurrence; a hit that continues as "/Type
        // /Pages" is the page tree and is not counted.
        for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
             at = pdf.find("/Type /Page", at + 1))
            count += pdf.compare(at, 12, "/Type /Pages") != 0 ? 1 : 0;
        return count;
    }
};

// QTEST_MAIN creates the application object widgets need and runs every private slot; the moc
// include supplies the Q_OBJECT code for a class defined in this source file.
QTEST_MAIN(ArrayMapTest)
#include "UArrayMap_test.moc"
