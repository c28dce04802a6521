// The bus window against a bus: Qt SerialBus's virtualcan plugin, whose server runs
// inside this process on a loopback port of its own, with a sender and a second
// receiver inside the test; and logs replayed from files.
#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "bus/UBusMonitor.h"
#include "bus/bus_events.h"
#include "bus/bus_models_qt.h"
#include "bus/bus_replay.h"
#include "bus/bus_sources_qt.h"
#include "bus/candump_log.h"
#include "bus/compiled_frames.h"
#include "frames/frame_lists.h"
#include "map/array_map_paint_qt.h"
#include "support/bus_log_oracle.h"
#include "support/device_project.h"
#include "support/run_program.h"
#include "support/window_fixture.h"

using velmora::BusEvent;
using velmora::BusEventKind;
using velmora::BusFrame;
using velmora::TFBusMonitor;
using velmora::testing::child;
using velmora::testing::mapRow;
using velmora::testing::parGenXml;
using velmora::testing::readBytes;
using velmora::testing::receiveFrame;
using velmora::testing::receiveFramesXml;
using velmora::testing::receiveInfoXml;
using velmora::testing::sendFrame;
using velmora::testing::sendFramesXml;
using velmora::testing::sendInfoXml;
using velmora::testing::TempDir;
using velmora::testing::WindowContext;
using velmora::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

const char* k11 = "2.0A (11 bits)";
constexpr int kWaitMillis = 8000;

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The virtual bus of this test program: the plugin's server listens on the port of
// the first device opened, for the whole run, so that every test shares it (and no
// other program's virtual bus is met).
QString virtualBus() {
    static const quint16 port = freePort();
    return QStringLiteral("tcp://127.0.0.1:%1/can0").arg(port);
}

// A device on the virtual bus beside the window: a sender or a receiver.
class Device {
public:
    explicit Device(const QString& interfaceName) {
        QString error;
        device_.reset(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), interfaceName, &error));
        if (!device_ || !device_->connectDevice())
            qFatal("no virtual CAN device: %s", qPrintable(error));
        if (!QTest::qWaitFor([this] { return device_->state() == QCanBusDevice::ConnectedState; },
                             kWaitMillis))
            qFatal("the virtual CAN device did not connect");
    }
    ~Device() { device_->disconnectDevice(); }

    void send(quint32 identifier, const QByteArray& data, bool extended = false) {
        QCanBusFrame frame(identifier, data);
        frame.setExtendedFrameFormat(extended);
        device_->writeFrame(frame);
        sent.push_back(frame);
    }
    // What came since the last call, kept in `received` too.
    QList<QCanBusFrame> take() {
        const QList<QCanBusFrame> frames = device_->readAllFrames();
        received += frames;
        return frames;
    }
    // The frames of an identifier received so far.
    int count(quint32 identifier) {
        take();
        return static_cast<int>(
            std::count_if(received.begin(), received.end(),
                          [&](const QCanBusFrame& frame) { return frame.frameId() == identifier; }));
    }
    QList<QCanBusFrame> sent;
    QList<QCanBusFrame> received;

private:
    std::unique_ptr<QCanBusDevice> device_;
};

// A configuration of 32 input and 16 output bytes at 500 kbit/s: receive 0x181 (eight
// bytes on 0-7), 0x182 (two bytes on 16 and 17, a time-out of 150 ms) and 0x18FF0010 (29
// bits, one byte on 20); send 0x201 every 50 ms (output bytes 0 and 1) and 0x301 on
// data change (output byte 4).
struct Fixture {
    WindowContext window;
    std::unique_ptr<TFBusMonitor> dialog;

    Fixture() {
        window.workspace.ProjectName = "Line 3";
        window.workspace.ProjectDir = window.dir / "Line 3";
        fs::create_directories(window.workspace.ProjectDir);
        window.workspace.Set_Files();
        write("ParGen.xml",
              parGenXml({{"Eth_NumByte_IN", "32"}, {"Eth_NumByte_OUT", "16"}, {"Can_Baud", "7"}}));
        write("Receive_Frame.xml",
              receiveFramesXml({receiveFrame("0x181", k11, "8", "0"), receiveFrame("0x182", k11, "2", "150"),
                                receiveFrame("0x18FF0010", "2.0B (29 bits)", "1", "0")}));
        write("Receive_Info.xml", receiveInfoXml({mapRow({"0", "1", "2", "3", "4", "5", "6", "7"}),
                                                  mapRow({"16", "17"}), mapRow({"20"})}));
        write("Send_Frame.xml", sendFramesXml({sendFrame("0x201", k11, "2", "On Timer", "50"),
                                               sendFrame("0x301", k11, "1", "On Data Change", "0")}));
        write("Send_Info.xml", sendInfoXml({mapRow({"0", "1"}), mapRow({"4"})}));
        dialog = std::make_unique<TFBusMonitor>(window.context);
    }

    void write(const char* name, const std::string& text) const {
        writeBytes(window.workspace.ProjectDir / name, text);
    }
    fs::path file(const char* name) const { return window.dir / name; }

    void show() {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    template <class T>
    T* control(const char* name) const {
        return child<T>(dialog.get(), name);
    }

    // Connects the window to an interface as the user does: plugin, name, Connect.
    bool connectTo(const QString& interfaceName) {
        auto* plugins = control<QComboBox>("CB_Plugin");
        plugins->setCurrentIndex(plugins->findText(QStringLiteral("virtualcan")));
        control<QComboBox>("CB_Interface")->setEditText(interfaceName);
        QTest::mouseClick(control<QPushButton>("Btn_Connect"), Qt::LeftButton);
        return QTest::qWaitFor([this] { return dialog->liveSource().isConnected(); }, kWaitMillis);
    }
    // The virtual bus forwards frames to a device once it has heard from it: a probe
    // goes round until `seen` says it arrived.
    bool linked(Device& sender, const std::function<bool()>& seen) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            sender.send(0x7F0, QByteArray(1, '\0'));
            if (QTest::qWaitFor(seen, 50)) {
                QTest::qWait(100);  // probes still on their way arrive before the test goes on
                return true;
            }
        }
        return false;
    }
    bool windowSees(std::uint32_t identifier) const {
        const velmora::BusWatch& watch = dialog->session().watch();
        return watch.rowOf({false, identifier, velmora::FrameKind::Data}).has_value();
    }
    std::uint64_t countOf(std::uint32_t identifier, bool extended = false) const {
        const velmora::BusWatch& watch = dialog->session().watch();
        const std::optional<std::size_t> row = watch.rowOf({extended, identifier, velmora::FrameKind::Data});
        return row ? watch.rows()[*row].count : 0;
    }

    // The frames pane's line of an identifier, as shown: column texts.
    QStringList line(const QString& identifier) const {
        const QAbstractItemModel* model = control<QTableView>("TV_Frames")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == identifier) {
                QStringList texts;
                for (int column = 0; column < model->columnCount(); ++column)
                    texts << model->index(row, column).data().toString();
                return texts;
            }
        }
        return {};
    }
    int lineRow(const QString& identifier) const {
        const QAbstractItemModel* model = control<QTableView>("TV_Frames")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == identifier)
                return row;
        return -1;
    }
    QList<BusEventKind> eventKinds() const {
        QList<BusEventKind> kinds;
        for (const BusEvent& event : dialog->events())
            kinds << event.kind;
        return kinds;
    }
    std::vector<BusEvent> eventsOf(BusEventKind kind) const {
        std::vector<BusEvent> found;
        for (const BusEvent& event : dialog->events())
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }
    // What the input grid shows at a position; nothing for a byte never written.
    std::optional<std::uint8_t> input(std::size_t position) const {
        return dialog->inputArray().value(position);
    }
    QModelIndex inputCell(int position) const {
        return control<QTableView>("Grid_Input")->model()->index(position / 16, position % 16);
    }
};

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray data;
    for (int value : values)
        data.append(static_cast<char>(value));
    return data;
}

BusFrame busFrame(const QCanBusFrame& frame) {
    return velmora::busFrameOf(frame, QStringLiteral("can0"));
}

// A minimal virtual bus server of our own, which a test can stop: it sends frames to
// every device connected, in the plugin's line protocol.
class StoppableServer {
public:
    StoppableServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                clients_ << socket;
        });
    }
    QString interfaceName() const {
        return QStringLiteral("tcp://127.0.0.1:%1/can0").arg(server_.serverPort());
    }
    bool hasClient() const { return !clients_.isEmpty(); }
    void send(quint32 identifier, const QByteArray& data) {
        for (QTcpSocket* socket : clients_)
            socket->write(QByteArray::number(identifier) + "##" + data.toHex() + "\n");
    }
    // The server goes, as when the program that ran it ends.
    void stop() {
        for (QTcpSocket* socket : clients_)
            socket->abort();
        clients_.clear();
        server_.close();
    }

private:
    QTcpServer server_;
    QList<QTcpSocket*> clients_;
};

}  // namespace

class BusMonitorTest : public QObject {
    Q_OBJECT

private slots:
    // The virtual bus tells of every client coming and going.
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus.plugins.virtualcan.info=false"));
    }

    void opensWithTheConfigurationsFramesAndBitRate() {
        Fixture f;
        f.show();
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("CAN Bus"));
        QCOMPARE(f.control<QComboBox>("CB_BitRate")->currentText(), QStringLiteral("500K"));
        QCOMPARE(f.dialog->bitRate(), 500000u);
        QVERIFY(f.control<QComboBox>("CB_Plugin")->findText(QStringLiteral("virtualcan")) >= 0);
        // The receive frames are listed before any came.
        QCOMPARE(f.line(QStringLiteral("0x182")),
                 (QStringList{"0x182", "11 bits", "0", "", "", "", "receive row 2, never came"}));
        QCOMPARE(f.line(QStringLiteral("0x18FF0010")).value(1), QStringLiteral("29 bits"));
        QCOMPARE(f.dialog->inputArray().size(), 32u);
        QCOMPARE(f.dialog->outputArray().size(), 16u);
        QVERIFY(!f.control<QPushButton>("Btn_Simulate")->isChecked());
        QVERIFY(!f.control<QPushButton>("Btn_AddToReceive")->isEnabled());
        QVERIFY(f.window.messages.shown.empty());
    }

    // Frames are counted as they come and shown by identifier, and the input array is
    // filled exactly as the converter's receive path fills it from the same frames.
    void countsTheFramesAndFillsTheInputArrayAsTheReplayDoes() {
        Fixture f;
        f.show();
        QVERIFY(f.connectTo(virtualBus()));
        Device sender(virtualBus());
        QVERIFY(f.linked(sender, [&] { return f.windowSees(0x7F0); }));
        for (int i = 0; i < 300; ++i) {
            sender.send(0x181, bytes({i & 0xFF, 1, 2, 3, 4, 5, 6, (i * 7) & 0xFF}));
            if (i % 3 == 0)
                sender.send(0x182, bytes({i & 0xFF, 0x5A}));
            if (i % 10 == 0)
                sender.send(0x18FF0010, bytes({0xC0 | (i & 0x0F)}), true);
            if (i % 50 == 0)
                sender.send(0x700, bytes({1, 2, 3}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.countOf(0x181), std::uint64_t{300}, kWaitMillis);
        QTRY_COMPARE_WITH_TIMEOUT(f.countOf(0x18FF0010, true), std::uint64_t{30}, kWaitMillis);
        QTRY_COMPARE_WITH_TIMEOUT(f.countOf(0x182), std::uint64_t{100}, kWaitMillis);
        QTRY_COMPARE_WITH_TIMEOUT(f.countOf(0x700), std::uint64_t{6}, kWaitMillis);
        f.dialog->refreshPanes();

        const QStringList line = f.line(QStringLiteral("0x181"));
        QCOMPARE(line.value(2), QStringLiteral("300"));
        QCOMPARE(line.value(4), QStringLiteral("2B 01 02 03 04 05 06 2D"));
        QCOMPARE(line.value(5), QStringLiteral("8"));
        QCOMPARE(line.value(6), QStringLiteral("receive row 1"));
        QCOMPARE(f.line(QStringLiteral("0x700")).value(6), QStringLiteral("unknown"));
        QVERIFY(f.control<QLabel>("L_Status")->text().contains(QStringLiteral("frames/s")));
        QVERIFY(f.control<QLabel>("L_InterfaceState")->text().contains(QStringLiteral("connected")));
        QVERIFY(f.eventKinds().contains(BusEventKind::Connected));
        QVERIFY(f.eventKinds().contains(BusEventKind::Unknown));

        velmora::ReceiveReplay replay(velmora::compileFrames(f.window.workspace.projectFiles()));
        for (const QCanBusFrame& frame : sender.sent)
            replay.feed(busFrame(frame));
        replay.finish();
        for (std::size_t position = 0; position < 32; ++position) {
            const std::optional<std::uint8_t> shown = f.input(position);
            const bool written = position < 8 || position == 16 || position == 17 || position == 20;
            QCOMPARE(shown.has_value(), written);
            if (written)
                QCOMPARE(int(*shown), int(replay.input()[position]));
        }
        QCOMPARE(f.inputCell(20).data().toString(), QStringLiteral("C2"));  // 0xC0 | 290 % 16
    }

    // A receive frame that stops coming times out: its line and its bytes show it, an
    // event tells it, and its next frame brings it back.
    void showsATimeOutAndItsRecovery() {
        Fixture f;
        f.show();
        QVERIFY(f.connectTo(virtualBus()));
        Device sender(virtualBus());
        QVERIFY(f.linked(sender, [&] { return f.windowSees(0x7F0); }));
        sender.send(0x182, bytes({1, 2}));
        QTRY_COMPARE_WITH_TIMEOUT(f.countOf(0x182), std::uint64_t{1}, kWaitMillis);
        QTRY_VERIFY_WITH_TIMEOUT(f.eventKinds().contains(BusEventKind::TimeOut), kWaitMillis);
        f.dialog->refreshPanes();
        QCOMPARE(f.line(QStringLiteral("0x182")).value(6), QStringLiteral("receive row 2, timing out"));
        QVERIFY(f.dialog->inputArray().cell(f.inputCell(16)).timingOut);
        QVERIFY(!f.dialog->inputArray().cell(f.inputCell(0)).timingOut);
        QCOMPARE(f.inputCell(16).data(Qt::BackgroundRole).value<QColor>(), velmora::kDoubleUseColour);
        const BusEvent timeOut = f.eventsOf(BusEventKind::TimeOut).front();
        QCOMPARE(timeOut.identifier, 0x182u);
        QCOMPARE(QString::fromStdString(timeOut.detail), QStringLiteral("receive row 2"));

        sender.send(0x182, bytes({3, 4}));
        QTRY_VERIFY_WITH_TIMEOUT(f.eventKinds().contains(BusEventKind::Recovered), kWaitMillis);
        f.dialog->refreshPanes();
        // On a busy machine 150 ms may pass before this look, and the frame times out
        // anew: the state follows the newest event either way.
        const bool timedOutAgain = f.eventsOf(BusEventKind::TimeOut).size() > 1;
        QCOMPARE(f.dialog->inputArray().cell(f.inputCell(16)).timingOut, timedOutAgain);
        QCOMPARE(f.input(16), std::optional<std::uint8_t>(3));
        QCOMPARE(f.line(QStringLiteral("0x182")).value(6).contains(QStringLiteral("timing out")),
                 timedOutAgain);
    }

    // Unknown identifiers chosen in the frames pane become receive frames, through the
    // receive list's own check and writer.
    void learnsUnknownIdentifiersIntoTheReceiveList() {
        Fixture f;
        f.show();
        QVERIFY(f.connectTo(virtualBus()));
        Device sender(virtualBus());
        QVERIFY(f.linked(sender, [&] { return f.windowSees(0x7F0); }));
        for (int i = 0; i < 5; ++i) {
            sender.send(0x700, bytes({1, 2, 3}));
            sender.send(0x1234567, bytes({9}), true);
            QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.countOf(0x700), std::uint64_t{5}, kWaitMillis);
        QTRY_COMPARE_WITH_TIMEOUT(f.countOf(0x1234567, true), std::uint64_t{5}, kWaitMillis);
        f.dialog->refreshPanes();
        auto* table = f.control<QTableView>("TV_Frames");
        auto* add = f.control<QPushButton>("Btn_AddToReceive");
        table->selectRow(f.lineRow(QStringLiteral("0x181")));
        QVERIFY2(!add->isEnabled(), "a configured frame is not learnt");
        table->selectRow(f.lineRow(QStringLiteral("0x700")));
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(f.window.messages.texts(QStringLiteral("error")), QStringList());
        QVERIFY2(f.window.messages.texts(QStringLiteral("info"))
                     .value(0)
                     .startsWith(QStringLiteral("1 frames added to the receive frames")),
                 qPrintable(f.window.messages.texts().join('\n')));

        const velmora::ReceiveFrameList list =
            velmora::readReceiveFramesAndProblems(f.window.workspace.projectFiles().receiveFrames);
        QCOMPARE(list.frames.size(), std::size_t{4});
        QCOMPARE(QString::fromStdString(list.frames[3].Cob_Id), QStringLiteral("0x700"));
        QCOMPARE(QString::fromStdString(list.frames[3].Dimension), QStringLiteral("3"));
        QCOMPARE(f.line(QStringLiteral("0x700")).value(6), QStringLiteral("receive row 4"));
        QCOMPARE(f.line(QStringLiteral("0x1234567")).value(6), QStringLiteral("unknown"));
    }

    // A recording holds every frame received, in order, in candump or ASC; it is on
    // disk every second while it runs and closed whole when stopped.
    void recordsWhatItReceivesToALogThatReadsBackToTheSameFrames() {
        for (const char* name : {"bus.log", "bus.asc"}) {
            Fixture f;
            f.show();
            QVERIFY(f.connectTo(virtualBus()));
            Device sender(virtualBus());
            QVERIFY(f.linked(sender, [&] { return f.windowSees(0x7F0); }));
            const fs::path file = f.file(name);
            f.dialog->setRecordChooser([&](const QString&) { return QString::fromStdString(file.string()); });
            auto* record = f.control<QPushButton>("Btn_Record");
            QTest::mouseClick(record, Qt::LeftButton);
            QVERIFY(f.dialog->isRecording());
            QCOMPARE(record->text(), QStringLiteral("Stop Recording"));
            std::vector<BusFrame> expected;
            for (int i = 0; i < 120; ++i) {
                sender.send(0x181 + i % 2, bytes({i, 0xAA, 255 - i}));
                expected.push_back(busFrame(sender.sent.back()));
            }
            sender.send(0x1ABCDEF, bytes({7, 7}), true);
            expected.push_back(busFrame(sender.sent.back()));
            QTRY_COMPARE_WITH_TIMEOUT(f.dialog->session().watch().frames(),
                                      std::uint64_t(expected.size() + f.countOf(0x7F0)), kWaitMillis);
            // Flushed within a second, while still recording. A late probe of the link
            // may be among the frames: it is on the bus too.
            const auto recorded = [&] {
                std::vector<BusFrame> frames = velmora::testing::readAll(file);
                std::erase_if(frames, [](const BusFrame& frame) { return frame.identifier == 0x7F0; });
                return frames;
            };
            QTRY_VERIFY_WITH_TIMEOUT(recorded().size() == expected.size(), 3000);
            QVERIFY(f.dialog->isRecording());
            QTest::mouseClick(record, Qt::LeftButton);
            QVERIFY(!f.dialog->isRecording());
            const std::vector<BusFrame> read = recorded();
            QCOMPARE(read.size(), expected.size());
            for (std::size_t i = 0; i < read.size(); ++i) {
                QCOMPARE(read[i].identifier, expected[i].identifier);
                QCOMPARE(read[i].extended, expected[i].extended);
                QCOMPARE(read[i].length, expected[i].length);
                QVERIFY(std::equal(read[i].data.begin(), read[i].data.begin() + read[i].length,
                                   expected[i].data.begin()));
            }
            if (std::string(name) == "bus.asc")
                QVERIFY(readBytes(file).ends_with("End TriggerBlock\n"));
        }
    }

    // Sending is off until the user turns it on; on a live interface only after saying
    // yes to a question naming it. The second device then receives the converter's
    // frames as the send path gives them: on timer at their period, on data change when
    // a byte of the output array is typed.
    void simulatesTheConvertersSendingOnlyWhenToldTo() {
        Fixture f;
        f.show();
        QVERIFY(f.connectTo(virtualBus()));
        Device receiver(virtualBus());
        Device sender(virtualBus());
        QVERIFY(f.linked(sender, [&] { return f.windowSees(0x7F0); }));
        QVERIFY(f.linked(sender, [&] { return !receiver.take().isEmpty(); }));
        auto* simulate = f.control<QPushButton>("Btn_Simulate");

        f.window.messages.answers = {false};
        QTest::mouseClick(simulate, Qt::LeftButton);
        QVERIFY(!simulate->isChecked());
        QCOMPARE(f.window.messages.texts(QStringLiteral("question")).size(), 1);
        QVERIFY(f.window.messages.texts(QStringLiteral("question")).first().contains(virtualBus()));
        QTest::qWait(300);
        for (const QCanBusFrame& frame : receiver.take())
            QCOMPARE(frame.frameId(), 0x7F0u);  // only the probes

        // A byte typed before sending: the converter starts with it.
        auto* grid = f.control<QTableView>("Grid_Output");
        const QModelIndex first = grid->model()->index(0, 0);
        QVERIFY(grid->model()->setData(first, QStringLiteral("11")));
        f.window.messages.answers = {true};
        QTest::mouseClick(simulate, Qt::LeftButton);
        QVERIFY(simulate->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(receiver.count(0x201) >= 8, kWaitMillis);

        // Typed into the output grid as a user does: the frame on data change goes out.
        const QModelIndex fourth = grid->model()->index(0, 4);
        grid->setCurrentIndex(fourth);
        grid->edit(fourth);
        auto* editor = grid->findChild<QLineEdit*>(QStringLiteral("E_ByteValue"));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("42"));
        QTest::keyClick(editor, Qt::Key_Return);  // committed from the event loop
        QTRY_COMPARE(f.dialog->outputArray().value(4), std::optional<std::uint8_t>(0x42));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.count(0x301) == 1, kWaitMillis);
        QTest::mouseClick(simulate, Qt::LeftButton);
        QVERIFY(!simulate->isChecked());
        QTest::qWait(150);
        receiver.take();

        // What came is what the send path gives: 0x201 with output bytes 0 and 1 at its
        // period, one 0x301 with the typed byte.
        std::vector<qint64> timerTimes;
        int dataChangeFrames = 0;
        for (const QCanBusFrame& frame : receiver.received) {
            if (frame.frameId() == 0x201) {
                QCOMPARE(frame.payload(), bytes({0x11, 0}));
                timerTimes.push_back(frame.timeStamp().seconds() * 1000000 +
                                     frame.timeStamp().microSeconds());
            } else if (frame.frameId() == 0x301) {
                QCOMPARE(frame.payload(), bytes({0x42}));
                ++dataChangeFrames;
            }
        }
        QCOMPARE(dataChangeFrames, 1);
        QVERIFY(timerTimes.size() >= 8);
        // At their period: on average 50 ms apart (the virtual bus stamps them in ms).
        const double mean = double(timerTimes.back() - timerTimes.front()) / double(timerTimes.size() - 1);
        QVERIFY2(mean > 40000 && mean < 60000, qPrintable(QString::number(mean)));
        // The window shows the frames it sent, as the converter's.
        f.dialog->refreshPanes();
        QCOMPARE(f.line(QStringLiteral("0x201")).value(6), QStringLiteral("send row 1"));
        QVERIFY(!f.eventKinds().contains(BusEventKind::Unknown) ||
                f.eventsOf(BusEventKind::Unknown).front().identifier == 0x7F0);
    }

    // The virtual bus's server going away mid-run is a state of the window: it says so,
    // keeps what came, and closes the recording whole with every frame received.
    void aServerStoppedMidRunIsAStateNeverACrash() {
        Fixture f;
        f.show();
        StoppableServer server;
        QVERIFY(f.connectTo(server.interfaceName()));
        QTRY_VERIFY_WITH_TIMEOUT(server.hasClient(), kWaitMillis);
        const fs::path file = f.file("lost.log");
        f.dialog->setRecordChooser([&](const QString&) { return QString::fromStdString(file.string()); });
        QTest::mouseClick(f.control<QPushButton>("Btn_Record"), Qt::LeftButton);
        for (int i = 0; i < 50; ++i)
            server.send(0x181, bytes({i, 2, 3, 4, 5, 6, 7, 8}));
        QTRY_COMPARE_WITH_TIMEOUT(f.countOf(0x181), std::uint64_t{50}, kWaitMillis);

        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialog->liveSource().isOpen(), kWaitMillis);
        QVERIFY(f.control<QLabel>("L_InterfaceState")->text().startsWith(QStringLiteral("interface lost: ")));
        QVERIFY(f.eventKinds().contains(BusEventKind::Lost));
        QVERIFY(!f.dialog->isRecording());
        QCOMPARE(velmora::testing::readAll(file).size(), std::size_t{50});
        QCOMPARE(f.countOf(0x181), std::uint64_t{50});
        QVERIFY(f.control<QPushButton>("Btn_Connect")->isEnabled());
        QVERIFY(!f.control<QPushButton>("Btn_Disconnect")->isEnabled());
        f.dialog->refreshPanes();  // the panes go on without an interface
        QCOMPARE(f.window.messages.texts(QStringLiteral("error")), QStringList());
    }

    // A log replayed as fast as possible or at ten times its pace gives what the replay
    // of the same log gives: the same input array and the same time-outs, recoveries and
    // unknown identifiers (a paced replay's clock never runs past the frames handed on).
    void replaysALogAsTheReplayDoes_data() {
        QTest::addColumn<int>("speed");
        QTest::newRow("as fast as possible") << 2;
        QTest::newRow("ten times as fast") << 1;
    }
    void replaysALogAsTheReplayDoes() {
        QFETCH(int, speed);
        Fixture f;
        f.show();
        std::string log;
        std::vector<BusFrame> frames;
        for (int i = 0; i < 3000; ++i) {
            const std::int64_t t = 1700000000000000 + i * 1000;
            BusFrame frame;
            frame.timeMicros = t;
            frame.channel.name = "can0";
            frame.identifier = i % 3 == 0 ? 0x181 : 0x182;
            frame.length = frame.identifier == 0x181 ? 8 : 2;
            for (std::size_t k = 0; k < frame.length; ++k)
                frame.data[k] = static_cast<std::uint8_t>(i + k);
            // 0x182 pauses for 400 ms in the middle: a time-out and a recovery.
            if (frame.identifier == 0x182 && i > 1000 && i < 1400)
                continue;
            if (i % 500 == 0)
                frame.identifier = 0x555;
            frames.push_back(frame);
            log += velmora::candumpLine(frame) + "\n";
        }
        writeBytes(f.file("replay.log"), log);
        f.control<QComboBox>("CB_Speed")->setCurrentIndex(speed);
        f.dialog->setLogChooser(
            [&](const QString&) { return QString::fromStdString(f.file("replay.log").string()); });
        QTest::mouseClick(f.control<QPushButton>("Btn_OpenLog"), Qt::LeftButton);
        // The window held up for a while between two of the log's ticks (at ten times
        // the pace, 4 s of the log's time): the panes still show no time-out the log
        // does not hold.
        QTest::qWait(20);
        QThread::msleep(400);
        f.dialog->refreshPanes();
        QTRY_VERIFY_WITH_TIMEOUT(f.dialog->logSource().ended(), kWaitMillis);
        f.dialog->refreshPanes();
        QCOMPARE(f.dialog->session().watch().frames(), std::uint64_t(frames.size()));
        QCOMPARE(f.control<QSlider>("SL_Position")->value(), 1000);

        // velmora-cli bus replay of the same log: its events and its input array.
        const velmora::testing::CliRun cli =
            velmora::testing::runCli({"bus", "replay", f.window.workspace.ProjectDir.string(),
                                      f.file("replay.log").string(), "--format", "csv"});
        QCOMPARE(cli.status, 0);
        QStringList expected;
        QString input;
        for (const QString& line :
             QString::fromStdString(cli.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char(';'));
            if (fields.value(1) == QStringLiteral("input"))
                input = fields.value(10);
            else if (fields.value(1) != QStringLiteral("change") &&
                     fields.value(1) != QStringLiteral("event"))
                expected << fields.value(0) + QLatin1Char(' ') + fields.value(1) + QLatin1Char(' ') +
                                fields.value(3);
        }
        QString shownInput;
        for (std::size_t position = 0; position < 32; ++position)
            shownInput +=
                QStringLiteral("%1").arg(f.input(position).value_or(0), 2, 16, QLatin1Char('0')).toUpper();
        QCOMPARE(shownInput, input);
        QStringList shown;
        for (const BusEvent& event : f.dialog->events()) {
            if (event.kind == BusEventKind::TimeOut || event.kind == BusEventKind::Recovered ||
                event.kind == BusEventKind::Unknown || event.kind == BusEventKind::LengthDiffers)
                shown << QStringLiteral("%1.%2 %3 %4")
                             .arg(event.timeMicros / 1000000)
                             .arg(event.timeMicros % 1000000, 6, 10, QLatin1Char('0'))
                             .arg(QString::fromStdString(std::string(velmora::busEventName(event.kind))))
                             .arg(QString::fromStdString(velmora::hexCobId(event.identifier)));
        }
        QCOMPARE(shown, expected);
        QVERIFY(f.eventKinds().contains(BusEventKind::TimeOut));
        QVERIFY(f.eventKinds().contains(BusEventKind::Recovered));
        QCOMPARE(f.eventKinds().last(), BusEventKind::LogEnd);

        // The events as CSV, written whole.
        f.dialog->setEventsChooser(
            [&](const QString&) { return QString::fromStdString(f.file("events.csv").string()); });
        QTest::mouseClick(f.control<QPushButton>("Btn_ExportEvents"), Qt::LeftButton);
        const std::string csv = readBytes(f.file("events.csv"));
        QVERIFY(csv.starts_with("time_s;cob_id;event;detail\n0.000000;0x555;unknown;"));
        QVERIFY(csv.find(";0x182;timeout;receive row 2\n") != std::string::npos);

        // Back to the middle: the log is read again up to there, the counts start over.
        auto* position = f.control<QSlider>("SL_Position");
        position->setValue(500);
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialog->logSource().seeking(), kWaitMillis);
        QVERIFY(!f.dialog->logSource().playing());
        f.dialog->refreshPanes();
        const std::uint64_t middle = f.dialog->session().watch().frames();
        QVERIFY2(middle > 0 && middle < frames.size(), qPrintable(QString::number(middle)));
    }

    // At the log's pace the replay takes the log's time, and pausing stops it where it is.
    void replaysAtTheLogsPaceAndPauses() {
        Fixture f;
        f.show();
        std::string log;
        for (int i = 0; i < 400; ++i) {  // four seconds of frames
            BusFrame frame;
            frame.timeMicros = 1700000000000000 + i * 10000;
            frame.identifier = 0x181;
            frame.length = 1;
            frame.data[0] = static_cast<std::uint8_t>(i);
            log += velmora::candumpLine(frame) + "\n";
        }
        writeBytes(f.file("paced.log"), log);
        f.dialog->openLog(QString::fromStdString(f.file("paced.log").string()));
        QTest::qWait(500);
        const std::uint64_t early = f.countOf(0x181);
        QVERIFY2(early > 10 && early < 200, qPrintable(QString::number(early)));
        QTest::mouseClick(f.control<QPushButton>("Btn_Pause"), Qt::LeftButton);
        const std::uint64_t paused = f.countOf(0x181);
        QTest::qWait(300);
        QCOMPARE(f.countOf(0x181), paused);
        QVERIFY(f.control<QPushButton>("Btn_Play")->isEnabled());
        f.control<QComboBox>("CB_Speed")->setCurrentIndex(1);  // ten times as fast
        QTest::mouseClick(f.control<QPushButton>("Btn_Play"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.dialog->logSource().ended(), 3000);
        QCOMPARE(f.countOf(0x181), std::uint64_t{400});
        f.dialog->refreshPanes();
        QCOMPARE(f.control<QLabel>("L_Position")->text(), QStringLiteral("3.990 s"));
    }

    // A configuration that does not compile is told once; the traffic is counted all
    // the same.
    void aConfigurationThatDoesNotCompileIsToldAndTrafficStillCounts() {
        Fixture f;
        f.write("Receive_Frame.xml",
                "<PROFINET_to_Receive_CAN><Receive_Frames><row Cob_Id=\"0x181\"/>"
                "</Receive_Frames></PROFINET_to_Receive_CAN>");
        f.show();
        QTRY_COMPARE(f.window.messages.texts(QStringLiteral("error")).size(), 1);
        std::string log = velmora::candumpLine(BusFrame{}) + "\n";
        writeBytes(f.file("one.log"), log);
        f.control<QComboBox>("CB_Speed")->setCurrentIndex(2);
        f.dialog->openLog(QString::fromStdString(f.file("one.log").string()));
        QTRY_VERIFY(f.dialog->logSource().ended());
        f.dialog->refreshPanes();
        QCOMPARE(f.dialog->session().watch().frames(), std::uint64_t{1});
        QCOMPARE(f.line(QStringLiteral("0x0")).value(6), QStringLiteral("unknown"));
        QVERIFY(!f.control<QPushButton>("Btn_Simulate")->isEnabled());
    }

    // Every button is reached by Tab and pressed by Space or Enter.
    void everyButtonIsReachedByTabAndPressedByTheKeyboard() {
        Fixture f;
        f.show();
        QApplication::setActiveWindow(f.dialog.get());
        QStringList reached;
        QWidget* first = f.control<QTabWidget>("PC_Source")->findChild<QTabBar*>();
        first->setFocus();
        for (QWidget* at = first; reached.size() < 60; at = at->nextInFocusChain()) {
            if (at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus))
                reached << at->objectName();
            if (at->nextInFocusChain() == first)
                break;
        }
        for (const char* button :
             {"Btn_Connect", "Btn_Record", "Btn_ExportEvents", "Btn_Simulate", "Btn_Close"})
            QVERIFY2(reached.contains(QLatin1String(button)), qPrintable(reached.join(QLatin1Char(' '))));

        int asked = 0;
        f.dialog->setEventsChooser([&](const QString&) {
            ++asked;
            return QString();
        });
        auto* exportEvents = f.control<QPushButton>("Btn_ExportEvents");
        exportEvents->setFocus();
        QTest::keyClick(exportEvents, Qt::Key_Space);
        QCOMPARE(asked, 1);
        QTest::keyClick(exportEvents, Qt::Key_Return);
        QCOMPARE(asked, 2);
        auto* simulate = f.control<QPushButton>("Btn_Simulate");
        simulate->setFocus();
        QTest::keyClick(simulate, Qt::Key_Space);
        QVERIFY(simulate->isChecked());  // no live interface: nothing to ask
        QTest::keyClick(simulate, Qt::Key_Space);
        QVERIFY(!simulate->isChecked());
        QVERIFY(f.window.messages.shown.empty());
    }

    // Closing the window lets the interface go and closes the recording.
    void closingLetsTheInterfaceGoAndClosesTheRecording() {
        Fixture f;
        f.show();
        QVERIFY(f.connectTo(virtualBus()));
        f.dialog->startRecording(QString::fromStdString(f.file("closed.asc").string()));
        QVERIFY(f.dialog->isRecording());
        QTest::mouseClick(f.control<QPushButton>("Btn_Close"), Qt::LeftButton);
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(!f.dialog->isRecording());
        QVERIFY(!f.dialog->liveSource().isOpen());
        QVERIFY(readBytes(f.file("closed.asc")).ends_with("End TriggerBlock\n"));
    }
};

QTEST_MAIN(BusMonitorTest)
#include "UBusMonitor_test.moc"
