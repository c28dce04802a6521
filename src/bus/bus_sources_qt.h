#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "bus/bus_frame.h"
#include "bus/bus_log_reader.h"
#include "bus/replay_pace.h"

class QCanBusDevice;
class QCanBusFrame;

namespace velmora {

// The wall clock in microseconds since the epoch: the clock of live frames.
std::int64_t wallMicros();

// A frame as Qt SerialBus gives it, in the record every log reader fills. An error
// frame's identifier is its SocketCAN error class, its data SocketCAN's error bytes.
BusFrame busFrameOf(const QCanBusFrame& frame, const QString& channel);
QCanBusFrame canBusFrameOf(const BusFrame& frame);

// The CAN plugins Qt SerialBus offers, and the interfaces one of them sees now.
QStringList canPlugins();
QStringList canInterfaces(const QString& plugin);
// Whether a plugin takes the bit rate from the program (virtualcan has none).
bool pluginSetsBitRate(const QString& plugin);

// Where the bus window's frames come from. Frames are handed on in batches, never one
// signal per frame, so that a flood costs one call per batch.
class BusSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void framesArrived(const std::vector<velmora::BusFrame>& frames);
};

// A live interface through Qt SerialBus. Frames are fetched from the device every
// 10 ms (not at each of its signals, one per frame), however many came.
class LiveBusSource : public BusSource {
    Q_OBJECT
public:
    explicit LiveBusSource(QObject* parent = nullptr);
    ~LiveBusSource() override;

    // Opens `interfaceName` of `plugin`, with the bit rate where the plugin sets one.
    // The connection completes later (connected()); a failure now returns its text.
    std::optional<QString> open(const QString& plugin, const QString& interfaceName, std::uint32_t bitRate);
    // Takes the frames still waiting, then lets the device go.
    void close();
    bool isOpen() const { return device_ != nullptr; }
    bool isConnected() const;
    const QString& interfaceName() const { return interfaceName_; }
    const QString& plugin() const { return plugin_; }

    // Sends a frame; false when the device refuses it.
    bool send(const BusFrame& frame);
    std::uint64_t framesSent() const { return framesSent_; }
    // Hands on the frames the device holds now, without waiting for the next fetch.
    void drain();

signals:
    void connected();
    // The connection ended, by close() (`lost` false) or by the interface (the adapter
    // unplugged, a virtual bus's server gone): `reason` says why.
    void disconnected(bool lost, const QString& reason);
    // An error the device reports that does not end the connection.
    void deviceError(const QString& text);

private:
    void stateChanged(int state);
    void errorOccurred(int error);
    void lose(const QString& why);

    std::unique_ptr<QCanBusDevice> device_;
    QTimer drainTimer_;
    QString plugin_;
    QString interfaceName_;
    QString channel_;  // the channel name frames carry: the interface without a URL's host
    std::vector<BusFrame> batch_;
    std::uint64_t framesSent_ = 0;
    bool wasConnected_ = false;
};

// A bus log replayed at its own pace times a speed, or as fast as possible, read in
// batches on a timer so that the window goes on painting whatever the log's size.
class LogBusSource : public BusSource {
    Q_OBJECT
public:
    explicit LogBusSource(QObject* parent = nullptr);
    ~LogBusSource() override;

    // Opens a log; throws FileError as openBusLog does. The replay waits for play().
    void open(const std::filesystem::path& file);
    void close();
    bool isOpen() const { return reader_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

    void play();
    void pause();
    bool playing() const { return playing_ && !ended_; }
    bool ended() const { return ended_; }
    // ReplayPace::kAsFastAsPossible or a factor of the log's pace.
    void setSpeed(double speed);
    double speed() const { return pace_.speed(); }

    // How far the replay is: the share of the file read (0 to 1), and the log time of
    // the last frame handed on, from the log's first frame.
    double progress() const;
    std::int64_t positionMicros() const;
    // The log time reached by now at the replay's pace: the clock of time-outs.
    std::int64_t clockMicros() const;
    // Jumps to a share of the file: backwards the log is read again from its start
    // (restarted() first), and the frames up to there are handed on at once.
    void seek(double share);
    // A jump is being read through.
    bool seeking() const { return seekTarget_.has_value(); }

    // The batch of one tick as fast as possible: frames, and the time it may take.
    static constexpr std::size_t kFastBatchFrames = 20000;
    static constexpr int kFastBatchMillis = 15;

signals:
    // The replay starts again from the log's first frame: what was shown goes.
    void restarted();
    void endReached();
    // The log could not be read on: the frames up to there were handed on.
    void failed(const QString& reason);

private:
    class CountingSource;
    void reopen();
    void tick();
    bool readNext();
    void handOn(std::vector<BusFrame>& batch);

    std::filesystem::path file_;
    std::unique_ptr<BusLogReader> reader_;
    CountingSource* counter_ = nullptr;  // inside reader_
    std::uint64_t fileSize_ = 0;
    std::optional<BusFrame> next_;  // read, not yet due
    std::vector<BusFrame> tickBatch_;
    std::optional<std::int64_t> firstMicros_;
    std::int64_t lastMicros_ = 0;
    ReplayPace pace_;
    QTimer timer_;
    std::optional<std::uint64_t> seekTarget_;  // bytes to read through at once
    bool ended_ = false;
    bool playing_ = false;
};

}  // namespace velmora
