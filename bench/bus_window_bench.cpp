// The bus window under load, on the offscreen platform.
//
// A flood: a sender in a process of its own (this program, started again with
// --virtual-sender) runs the virtualcan plugin's server and sends 20,000 frames a second
// for 60 s (VELMORA_BENCH_FLOOD_SECONDS shortens it), more than a saturated 1 Mbit/s bus
// carries; the window, connected to that virtual bus, counts them. Reported: the frames
// sent and counted (none may be lost between them), the processor time of this program
// (the window's) as a share of one core, and how often the panes were repainted a second.
// Beside it the floor: the plugin's device alone reading the same flood, which costs
// most of that share already (Qt's event loop and the virtual bus's socket).
//
// A log of a million frames replayed "as fast as possible" through a configuration of 500
// receive frames, against `velmora-cli bus replay` of the same log and configuration:
// each by its processor time, the goal at most twice the command's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <QApplication>
#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTimer>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bus/UBusMonitor.h"
#include "bus/bus_sources_qt.h"
#include "bus_bench_data.h"
#include "processes.h"
#include "ratio_reporter.h"
#include "support/recording_messages.h"

namespace velmora::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kProbe = 0x7F0;

// A control of the window by its name.
template <class T>
T* child(const QObject* window, const char* name) {
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Runs the event loop until `done` says so or `timeoutMs` passes. The loop waits while
// there is nothing to do, so that waiting costs this program no processor time.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(20);
    loop.exec();
    return done();
}

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The window on the configuration, shown, as a user has it.
struct Window {
    TextTable texts;
    testing::RecordingMessages messages;
    Workspace workspace = replayProject().workspace;
    AppContext context{workspace, texts, messages};
    TFBusMonitor window{context};
    std::uint64_t paints = 0;

    Window() {
        texts.Set_Default_Texts();
        window.show();
        QCoreApplication::processEvents();
    }
};

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::uint64_t& paints) : paints_(paints) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints_;
        return QObject::eventFilter(watched, event);
    }

private:
    std::uint64_t& paints_;
};

// ---- The replay of a million frames ---------------------------------------------------------

void BM_WindowReplaysAMillionFrames(benchmark::State& state) {
    const fs::path log = candumpLog(kMillion);
    Window shown;
    child<QComboBox>(&shown.window, "CB_Speed")->setCurrentIndex(2);  // as fast as possible
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const double before = processorSeconds();
        QElapsedTimer clock;
        clock.start();
        shown.window.openLog(QString::fromStdString(log.string()));
        waitFor([&] { return shown.window.logSource().ended(); }, 600000);
        shown.window.refreshPanes();
        state.SetIterationTime(processorSeconds() - before);
        state.counters["real_s"] = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        frames = shown.window.session().watch().frames();
    }
    if (frames != kMillion)
        state.SkipWithError("not every frame of the log was counted");
}
BENCHMARK(BM_WindowReplaysAMillionFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// `velmora-cli bus replay` of the same log, its processor time from wait4.
void BM_CliReplaysAMillionFrames(benchmark::State& state) {
    const std::string log = candumpLog(kMillion).string();
    const std::string folder = replayProject().workspace.ProjectDir.string();
    const std::string cli = besideThisProgram("velmora-cli").string();
    for (auto _ : state) {
        const ProcessRun run = runProcess({cli, "bus", "replay", folder, log});
        if (!run.ok) {
            state.SkipWithError("velmora-cli bus replay failed");
            return;
        }
        state.SetIterationTime(run.cpuSeconds);
    }
}
BENCHMARK(BM_CliReplaysAMillionFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- A flood on the virtual bus ------------------------------------------------------------

int floodSeconds() {
    const QByteArray seconds = qgetenv("VELMORA_BENCH_FLOOD_SECONDS");
    return seconds.isEmpty() ? 60 : std::max(1, seconds.toInt());
}

constexpr int kFloodRate = 20000;

// The flood's sender, a process of its own that also runs the virtual bus's server.
class FloodSender {
public:
    // Starts the sender on a free loopback port; false when it does not come up.
    bool start() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        process_.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                       {QStringLiteral("--virtual-sender"), QString::number(port_),
                        QString::number(kFloodRate), QString::number(floodSeconds())});
        return waitFor([&] { return process_.canReadLine(); }, 10000) &&
               process_.readLine().startsWith("ready");
    }
    QString bus() const { return QStringLiteral("tcp://127.0.0.1:%1/can0").arg(port_); }
    void go() { process_.write("go\n"); }
    // The frames sent once the flood is over; nothing when the sender does not finish.
    std::optional<std::uint64_t> sent() {
        if (!waitFor([&] { return process_.canReadLine(); }, (floodSeconds() + 60) * 1000))
            return std::nullopt;
        return process_.readLine().mid(5).trimmed().toULongLong();
    }
    ~FloodSender() {
        process_.write("quit\n");
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
    quint16 port_ = 0;
};

void BM_WindowUnderAFlood(benchmark::State& state) {
    for (auto _ : state) {
        FloodSender sender;
        if (!sender.start()) {
            state.SkipWithError("the sender did not start");
            return;
        }
        const QString bus = sender.bus();
        Window shown;
        PaintCounter counter(shown.paints);
        child<QTableView>(&shown.window, "TV_Frames")->viewport()->installEventFilter(&counter);
        auto* plugins = child<QComboBox>(&shown.window, "CB_Plugin");
        plugins->setCurrentIndex(plugins->findText(QStringLiteral("virtualcan")));
        child<QComboBox>(&shown.window, "CB_Interface")->setEditText(bus);
        child<QPushButton>(&shown.window, "Btn_Connect")->click();
        const auto probes = [&] {
            const BusWatch& watch = shown.window.session().watch();
            const std::optional<std::size_t> row = watch.rowOf({false, kProbe, FrameKind::Data});
            return row ? watch.rows()[*row].count : 0;
        };
        if (!waitFor([&] { return probes() > 0; }, 10000)) {
            state.SkipWithError("the window did not join the virtual bus");
            return;
        }

        // The flood, measured from "go" to the sender's count.
        const std::uint64_t framesBefore = shown.window.session().watch().frames();
        const std::uint64_t probesBefore = probes();
        // The sender's frames among those counted since "go": probes that crossed it left out.
        const auto floodCounted = [&] {
            return shown.window.session().watch().frames() - framesBefore - (probes() - probesBefore);
        };
        const std::uint64_t refreshesBefore = shown.window.paneRefreshes();
        const std::uint64_t paintsBefore = shown.paints;
        const double before = processorSeconds();
        QElapsedTimer clock;
        clock.start();
        sender.go();
        const std::optional<std::uint64_t> finished = sender.sent();
        if (!finished) {
            state.SkipWithError("the sender did not finish");
            return;
        }
        const std::uint64_t sent = *finished;
        // What is still on its way arrives within a moment.
        waitFor([&] { return floodCounted() >= sent; }, 5000);
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const double processor = processorSeconds() - before;
        const std::uint64_t counted = floodCounted();

        state.SetIterationTime(seconds);
        state.counters["sent"] = static_cast<double>(sent);
        state.counters["counted"] = static_cast<double>(counted);
        state.counters["lost"] = static_cast<double>(sent > counted ? sent - counted : 0);
        state.counters["cpu_percent"] = 100.0 * processor / seconds;
        state.counters["refreshes_per_s"] =
            static_cast<double>(shown.window.paneRefreshes() - refreshesBefore) / seconds;
        state.counters["paints_per_s"] = static_cast<double>(shown.paints - paintsBefore) / seconds;
        std::printf("flood: %" PRIu64 " frames sent, %" PRIu64
                    " counted; window %.1f %% of one core; panes "
                    "repainted %.1f times a second (goal: none lost, under 25 %%, at most 10)\n",
                    sent, counted, 100.0 * processor / seconds,
                    static_cast<double>(shown.paints - paintsBefore) / seconds);
    }
}
BENCHMARK(BM_WindowUnderAFlood)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The floor of the flood: the same traffic read by nothing but the plugin's device,
// drained as the window drains it (every 10 ms) and counted. What it costs is Qt's event
// loop and the virtual bus's socket, which the window pays as well.
void BM_BareDeviceUnderAFlood(benchmark::State& state) {
    for (auto _ : state) {
        FloodSender sender;
        if (!sender.start()) {
            state.SkipWithError("the sender did not start");
            return;
        }
        QString error;
        std::unique_ptr<QCanBusDevice> device(
            QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), sender.bus(), &error));
        if (!device || !device->connectDevice()) {
            state.SkipWithError("the device did not join the virtual bus");
            return;
        }
        std::uint64_t counted = 0;
        QTimer drain;
        QObject::connect(&drain, &QTimer::timeout, [&] {
            for (const QCanBusFrame& frame : device->readAllFrames())
                if (frame.frameId() != kProbe)
                    ++counted;
        });
        drain.start(10);
        if (!waitFor([&] { return device->state() == QCanBusDevice::ConnectedState; }, 10000)) {
            state.SkipWithError("the device did not join the virtual bus");
            return;
        }
        const double before = processorSeconds();
        QElapsedTimer clock;
        clock.start();
        sender.go();
        const std::optional<std::uint64_t> sent = sender.sent();
        if (!sent) {
            state.SkipWithError("the sender did not finish");
            return;
        }
        waitFor([&] { return counted >= *sent; }, 5000);
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const double processor = processorSeconds() - before;
        device->disconnectDevice();
        state.SetIterationTime(seconds);
        state.counters["sent"] = static_cast<double>(*sent);
        state.counters["counted"] = static_cast<double>(counted);
        state.counters["cpu_percent"] = 100.0 * processor / seconds;
        std::printf("flood, bare device: %" PRIu64 " frames sent, %" PRIu64 " counted; %.1f %% of one core\n",
                    *sent, counted, 100.0 * processor / seconds);
    }
}
BENCHMARK(BM_BareDeviceUnderAFlood)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The sender of the flood, in a process of its own: probes until told "go", then
// `rate` frames a second for `seconds`, then prints how many it sent and waits for
// "quit".
int runSender(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const quint16 port = static_cast<quint16>(QByteArray(argv[2]).toUInt());
    const int rate = QByteArray(argv[3]).toInt();
    const int seconds = QByteArray(argv[4]).toInt();
    QString error;
    std::unique_ptr<QCanBusDevice> device(QCanBus::instance()->createDevice(
        QStringLiteral("virtualcan"), QStringLiteral("tcp://127.0.0.1:%1/can0").arg(port), &error));
    if (!device || !device->connectDevice())
        return 1;
    while (device->state() != QCanBusDevice::ConnectedState)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("ready\n");
    std::fflush(stdout);

    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    const auto nextLine = [&] {
        // stdin is a pipe: wait for a line while probing or keeping the server going.
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(STDIN_FILENO, &ready);
        timeval none{0, 0};
        return ::select(STDIN_FILENO + 1, &ready, nullptr, nullptr, &none) > 0 ? input.readLine()
                                                                               : QByteArray();
    };
    while (!nextLine().startsWith("go")) {
        device->writeFrame(QCanBusFrame(kProbe, QByteArray(1, '\0')));
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const std::uint64_t total = static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(seconds);
    std::uint64_t sent = 0;
    QElapsedTimer clock;
    clock.start();
    while (sent < total) {
        const auto due = std::min<std::uint64_t>(total, static_cast<std::uint64_t>(clock.nsecsElapsed()) *
                                                            static_cast<std::uint64_t>(rate) / 1000000000u);
        for (; sent < due; ++sent) {
            QByteArray data(8, '\0');
            for (int k = 0; k < 8; ++k)
                data[k] = static_cast<char>((sent >> (k * 4)) & 0xFF);
            device->writeFrame(QCanBusFrame(kFirstIdentifier + static_cast<std::uint32_t>(sent % 10), data));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // Let the server hand the last frames on.
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("sent %" PRIu64 "\n", sent);
    std::fflush(stdout);
    while (!nextLine().startsWith("quit"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    device->disconnectDevice();
    return 0;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--virtual-sender")
        return velmora::bench::runSender(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Both times are processor times already (the command's from wait4): compared as reported.
    velmora::bench::RatioReporter reporter(
        {{"BM_WindowReplaysAMillionFrames/iterations:3/manual_time",
          "BM_CliReplaysAMillionFrames/iterations:3/manual_time", 2.0, false}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
