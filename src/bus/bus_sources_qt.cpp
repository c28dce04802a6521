/*
 * Connects bus sources to the Qt event loop. It covers conversion between QCanBusFrame and
 * BusFrame, plugin and interface discovery, and two sources that both emit framesArrived with
 * batches. LiveBusSource opens a QCanBusDevice, forwards its state and error signals, and drains
 * received frames on a short timer; both close and lose drain once more before they drop the
 * device. LogBusSource reads a log through a byte-counting wrapper, keeping one frame ahead in
 * next_. Its timer calls tick, which hands on frames at the log's pace through ReplayPace, as fast
 * as possible, or up to a seek target counted in bytes.
 */
#include "bus/bus_sources_qt.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusDeviceInfo>
#include <QCanBusFrame>
#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "base/file_io.h"
#include "bus/byte_source.h"

namespace velmora {

namespace {

// Frames that arrive between two drains are emitted together as one batch.
constexpr int kDrainMillis = 10;
// This interval is used only when playing paced; fast replay and seeking tick at 0 ms.
constexpr int kPacedTickMillis = 10;
// At the log's pace a tick hands on at most this many frames, so that a burst in the
// log cannot hold the window longer than a fast tick would.
constexpr std::size_t kPacedBatchFrames = LogBusSource::kFastBatchFrames;

// The channel a live frame carries: the interface's own name, without a virtual bus's
// URL (tcp://127.0.0.1:35468/can0 is can0), as candump names it.
QString channelOf(const QString& interfaceName) {
    // A name with a URL scheme yields its last path segment; a plain name such as "can0" has no
    // scheme and stays as it is. A URL with an empty last segment keeps the whole name.
    const QUrl url(interfaceName);
    const QString name = url.isValid() && !url.scheme().isEmpty() ? url.fileName() : interfaceName;
    return name.isEmpty() ? interfaceName : name;
}

}  // namespace

std::int64_t wallMicros() {
    // The clock has millisecond resolution, so its last three microsecond digits are zero.
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

BusFrame busFrameOf(const QCanBusFrame& frame, const QString& channel) {
    BusFrame bus;
    const QCanBusFrame::TimeStamp stamp = frame.timeStamp();
    const std::int64_t micros = stamp.seconds() * 1000000 + stamp.microSeconds();
    // A zero timestamp is taken as no timestamp and replaced by the wall clock at conversion.
    bus.timeMicros = micros != 0 ? micros : wallMicros();
    bus.error = frame.frameType() == QCanBusFrame::ErrorFrame;
    bus.remote = frame.frameType() == QCanBusFrame::RemoteRequestFrame;
    // For error frames, the identifier field holds the error bits and the frame is never marked
    // extended.
    bus.identifier = bus.error ? static_cast<std::uint32_t>(frame.error()) : frame.frameId();
    bus.extended = !bus.error && frame.hasExtendedFrameFormat();
    bus.fd = frame.hasFlexibleDataRateFormat();
    bus.fdFlags = static_cast<std::uint8_t>((frame.hasBitrateSwitch() ? kFdBitRateSwitch : 0) |
                                            (frame.hasErrorStateIndicator() ? kFdErrorStateIndicator : 0));
    const QByteArray payload = frame.payload();
    const std::size_t limit = bus.fd ? kMaxFdLength : (bus.error ? kMaxClassicLength : kMaxClassicLength);
    // Longer payloads are cut to kMaxFdLength for FD frames and to kMaxClassicLength otherwise.
    bus.length =
        static_cast<std::uint8_t>(std::min<std::size_t>(static_cast<std::size_t>(payload.size()), limit));
    // Remote frames keep only their length; no data bytes are copied.
    if (!bus.remote)
        std::copy_n(payload.constData(), bus.length, reinterpret_cast<char*>(bus.data.data()));
    bus.channel.name = channel.toStdString();
    return bus;
}

QCanBusFrame canBusFrameOf(const BusFrame& frame) {
    QCanBusFrame out;
    out.setFrameId(frame.identifier);
    out.setExtendedFrameFormat(frame.extended);
    // A remote request goes out as zero bytes of the requested length, with no FD settings.
    if (frame.remote) {
        out.setFrameType(QCanBusFrame::RemoteRequestFrame);
        out.setPayload(QByteArray(frame.length, '\0'));
        return out;
    }
    out.setFlexibleDataRateFormat(frame.fd);
    // Bit-rate switching is set only on FD frames.
    out.setBitrateSwitch(frame.fd && (frame.fdFlags & kFdBitRateSwitch) != 0);
    out.setPayload(QByteArray(reinterpret_cast<const char*>(frame.data.data()), frame.length));
    return out;
}

QStringList canPlugins() {
    QStringList plugins = QCanBus::instance()->plugins();
    // Sorting gives a stable order for display.
    plugins.sort();
    return plugins;
}

QStringList canInterfaces(const QString& plugin) {
    QStringList names;
    QString error;
    // A failed query's error text is not used; it simply yields fewer names or none.
    for (const QCanBusDeviceInfo& info : QCanBus::instance()->availableDevices(plugin, &error))
        names << info.name();
    return names;
}

bool pluginSetsBitRate(const QString& plugin) {
    // Every plugin except virtualcan gets the bit rate in open.
    return plugin != QLatin1String("virtualcan");
}

// ---------------------------------------------------------------------------------
// A live interface

LiveBusSource::LiveBusSource(QObject* parent) : BusSource(parent) {
    drainTimer_.setInterval(kDrainMillis);
    connect(&drainTimer_, &QTimer::timeout, this, [this] { drain(); });
}

LiveBusSource::~LiveBusSource() {
    // The signal links to this object are cut before the device disconnects, so no slot runs
    // during destruction; unlike close, no disconnected signal is emitted.
    if (device_) {
        device_->disconnect(this);
        device_->disconnectDevice();
    }
}

std::optional<QString> LiveBusSource::open(const QString& plugin, const QString& interfaceName,
                                           std::uint32_t bitRate) {
    // A source already open is closed first, which emits disconnected(false) if it had connected.
    close();
    QString error;
    std::unique_ptr<QCanBusDevice> device(QCanBus::instance()->createDevice(plugin, interfaceName, &error));
    if (!device)
        return error.isEmpty() ? plugin + QStringLiteral(": ") + interfaceName : error;
    if (pluginSetsBitRate(plugin))
        device->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant::fromValue(bitRate));
    // Error frames are what tells of bus errors and of frames the controller lost.
    device->setConfigurationParameter(QCanBusDevice::ErrorFilterKey,
                                      QVariant::fromValue(QCanBusFrame::FrameErrors(QCanBusFrame::AnyError)));
    // Signals are connected before connectDevice, so a state change during connecting reaches
    // stateChanged.
    connect(device.get(), &QCanBusDevice::stateChanged, this,
            [this](QCanBusDevice::CanBusDeviceState state) { stateChanged(static_cast<int>(state)); });
    connect(device.get(), &QCanBusDevice::errorOccurred, this,
            [this](QCanBusDevice::CanBusError code) { errorOccurred(static_cast<int>(code)); });
    plugin_ = plugin;
    interfaceName_ = interfaceName;
    channel_ = channelOf(interfaceName);
    // Only the Connected state sets this again; close checks it to decide whether to report a
    // disconnection.
    wasConnected_ = false;
    device_ = std::move(device);
    // On failure the device is discarded before the drain timer starts. On success the connected
    // signal may still come later through stateChanged.
    if (!device_->connectDevice()) {
        const QString reason = device_->errorString();
        device_->disconnect(this);
        device_.reset();
        return reason.isEmpty() ? interfaceName : reason;
    }
    drainTimer_.start();
    return std::nullopt;
}

void LiveBusSource::close() {
    if (!device_)
        return;
    // Frames already received are emitted before the device goes.
    drain();
    drainTimer_.stop();
    std::unique_ptr<QCanBusDevice> device = std::move(device_);
    device->disconnect(this);
    device->disconnectDevice();
    // The device may still be in the middle of its own signal: it goes later.
    device.release()->deleteLater();
    // false marks a close by the caller; lose passes true and a reason.
    if (wasConnected_)
        emit disconnected(false, QString());
    wasConnected_ = false;
}

bool LiveBusSource::isConnected() const {
    return device_ && device_->state() == QCanBusDevice::ConnectedState;
}

bool LiveBusSource::send(const BusFrame& frame) {
    // The counter grows only for frames the device accepted.
    if (!isConnected() || !device_->writeFrame(canBusFrameOf(frame)))
        return false;
    ++framesSent_;
    return true;
}

void LiveBusSource::drain() {
    if (device_) {
        const qint64 waiting = device_->framesAvailable();
        if (waiting > 0) {
            const QList<QCanBusFrame> frames = device_->readAllFrames();
            batch_.reserve(batch_.size() + static_cast<std::size_t>(frames.size()));
            for (const QCanBusFrame& frame : frames) {
                // Invalid frames and local echoes are skipped, so frames this source wrote are not
                // counted again as received.
                if (frame.frameType() != QCanBusFrame::InvalidFrame && !frame.hasLocalEcho())
                    batch_.push_back(busFrameOf(frame, channel_));
            }
        }
    }
    if (batch_.empty())
        return;
    std::vector<BusFrame> batch;
    // batch_ is emptied before the emit, so each frame is emitted once.
    batch.swap(batch_);
    emit framesArrived(batch);
}

void LiveBusSource::stateChanged(int state) {
    if (state == QCanBusDevice::ConnectedState) {
        wasConnected_ = true;
        emit connected();
    } else if (state == QCanBusDevice::UnconnectedState && device_) {
        const QString reason = device_->errorString();
        lose(reason);
    }
}

void LiveBusSource::errorOccurred(int error) {
    if (!device_)
        return;
    const QString text = device_->errorString();
    // A connection or read error means the interface is gone: an adapter unplugged,
    // a virtual bus's server stopped.
    if (error == QCanBusDevice::ConnectionError || error == QCanBusDevice::ReadError)
        lose(text);
    else
        emit deviceError(text);
}

void LiveBusSource::lose(const QString& why) {
    if (!device_)
        return;
    // A virtual bus whose server went away gives no reason: the interface is named.
    const QString reason = why.isEmpty() ? interfaceName_ : why;
    // Frames still waiting are handed on before the device is dropped.
    drain();
    drainTimer_.stop();
    std::unique_ptr<QCanBusDevice> device = std::move(device_);
    device->disconnect(this);
    // The device is disconnected only if it has not already reached the unconnected state.
    if (device->state() != QCanBusDevice::UnconnectedState)
        device->disconnectDevice();
    device.release()->deleteLater();
    wasConnected_ = false;
    emit disconnected(true, reason);
}

// ---------------------------------------------------------------------------------
// A log

// Counts the bytes read from the file, for the replay's progress. Reads are kept small,
// so that the count follows the frames handed on closely enough for a jump.
class LogBusSource::CountingSource : public ByteSource {
public:
    // Capping each read keeps the byte count close to the frames already parsed, which the
    // progress and seek calculations rely on.
    static constexpr std::size_t kLargestRead = 16 * 1024;

    explicit CountingSource(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)) {}
    std::size_t read(char* into, std::size_t room) override {
        const std::size_t count = inner_->read(into, std::min(room, kLargestRead));
        bytes_ += count;
        return count;
    }
    const std::string& name() const override { return inner_->name(); }
    std::uint64_t bytes() const { return bytes_; }

private:
    std::unique_ptr<ByteSource> inner_;
    std::uint64_t bytes_ = 0;
};

LogBusSource::LogBusSource(QObject* parent) : BusSource(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

LogBusSource::~LogBusSource() = default;

void LogBusSource::open(const std::filesystem::path& file) {
    close();
    file_ = file;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // An unreadable size counts as 0, which keeps progress at 0 until the end.
    fileSize_ = error ? 0 : static_cast<std::uint64_t>(size);
    reopen();
}

void LogBusSource::reopen() {
    auto counting = std::make_unique<CountingSource>(openFileSource(file_));
    CountingSource* counter = counting.get();
    reader_ = openBusLogSource(std::move(counting), std::nullopt);
    // counter_ points into the wrapper now owned by reader_; close clears both together.
    counter_ = counter;
    next_.reset();
    firstMicros_.reset();
    lastMicros_ = 0;
    ended_ = false;
    // A fresh pace keeps only the speed; when not playing, it is paused at 0 so that play can
    // resume it.
    pace_ = ReplayPace(pace_.speed());
    if (!playing_)
        pace_.pause(0);
}

void LogBusSource::close() {
    timer_.stop();
    playing_ = false;
    reader_.reset();
    counter_ = nullptr;
    next_.reset();
    seekTarget_.reset();
    ended_ = false;
}

void LogBusSource::play() {
    if (!reader_)
        return;
    // Play after the end, with no seek pending, restarts the file from its first frame.
    if (ended_ && !seekTarget_) {
        reopen();
        emit restarted();
    }
    playing_ = true;
    pace_.resume(wallMicros());
    timer_.start(pace_.asFastAsPossible() ? 0 : kPacedTickMillis);
}

void LogBusSource::pause() {
    playing_ = false;
    pace_.pause(wallMicros());
}

void LogBusSource::setSpeed(double speed) {
    pace_.setSpeed(speed, wallMicros());
    // Only a running timer is restarted, so changing the speed while stopped does not start
    // playback.
    if (timer_.isActive())
        timer_.start(pace_.asFastAsPossible() ? 0 : kPacedTickMillis);
}

double LogBusSource::progress() const {
    if (ended_)
        return 1;
    if (!counter_ || fileSize_ == 0)
        return 0;
    // Bytes read over file size, capped at 1: 5 MiB read of a 20 MiB file gives 0.25.
    return std::min(1.0, static_cast<double>(counter_->bytes()) / static_cast<double>(fileSize_));
}

std::int64_t LogBusSource::positionMicros() const {
    // The time of the last frame handed on, measured from the first frame read.
    return firstMicros_ ? lastMicros_ - *firstMicros_ : 0;
}

std::int64_t LogBusSource::clockMicros() const {
    if (!pace_.anchored())
        return lastMicros_;
    // Never behind the frames handed on; at the end the log's time stands still.
    if (ended_ || pace_.asFastAsPossible() || !next_)
        return lastMicros_;
    // Nor past the next frame not yet handed on: the window may have been held up
    // between two ticks, and a time beyond that frame would be a silence the log does
    // not hold (time-outs that never happened).
    return std::clamp(pace_.position(wallMicros()), lastMicros_,
                      std::max(lastMicros_, next_->timeMicros - 1));
}

void LogBusSource::seek(double share) {
    if (!reader_)
        return;
    // The share is clamped and turned into a byte offset: 0.5 of a 1000000-byte file targets
    // 500000.
    const auto target =
        static_cast<std::uint64_t>(std::clamp(share, 0.0, 1.0) * static_cast<double>(fileSize_));
    // A seek backwards or after the end rereads the file from the start; a seek forwards continues
    // from the current position.
    if (ended_ || (counter_ && target < counter_->bytes())) {
        reopen();
        emit restarted();
    }
    seekTarget_ = target;
    // Seeking ticks at 0 ms until the target is reached.
    if (!timer_.isActive())
        timer_.start(0);
    else
        timer_.setInterval(0);
}

// The one-frame lookahead is kept until tick moves it into a batch.
bool LogBusSource::readNext() {
    if (next_)
        return true;
    next_ = reader_->next();
    if (!next_)
        return false;
    if (!firstMicros_)
        firstMicros_ = next_->timeMicros;
    return true;
}

void LogBusSource::tick() {
    if (!reader_) {
        timer_.stop();
        return;
    }
    const bool seeking = seekTarget_.has_value();
    // Pause only clears playing_; the timer stops here on its next tick.
    if (!seeking && !playing_) {
        timer_.stop();
        return;
    }
    // One batch's room, kept from tick to tick: a replay as fast as possible fills
    // thousands of frames a tick.
    std::vector<BusFrame>& batch = tickBatch_;
    batch.clear();
    QElapsedTimer spent;
    spent.start();
    const std::int64_t now = wallMicros();
    const bool fast = seeking || pace_.asFastAsPossible();
    const std::size_t limit = fast ? kFastBatchFrames : kPacedBatchFrames;
    try {
        while (batch.size() < limit) {
            if (!readNext()) {
                ended_ = true;
                break;
            }
            // At least one frame goes out per seek tick, so each tick makes progress.
            if (seeking && counter_->bytes() >= *seekTarget_ && !batch.empty())
                break;
            if (!fast) {
                // The pace is anchored at the first frame and the current time, so that frame is
                // due at once.
                if (!pace_.anchored())
                    pace_.anchor(next_->timeMicros, now);
                // A frame not yet due stays in next_ for a later tick.
                if (!pace_.due(next_->timeMicros, now))
                    break;
            }
            batch.push_back(std::move(*next_));
            next_.reset();
            // The elapsed time is checked only every 256 frames, ending a fast tick after
            // kFastBatchMillis.
            if (fast && batch.size() % 256 == 0 && spent.elapsed() >= kFastBatchMillis)
                break;
        }
    } catch (const std::exception& error) {
        // Frames read before the error are still handed on, then the replay stands as if ended.
        handOn(batch);
        timer_.stop();
        ended_ = true;
        playing_ = false;
        seekTarget_.reset();
        emit failed(QString::fromUtf8(error.what()));
        return;
    }
    handOn(batch);
    if (seeking && (ended_ || counter_->bytes() >= *seekTarget_)) {
        seekTarget_.reset();
        // Paced play after a seek continues from the last frame handed on, without catching up on
        // the skipped time.
        pace_.anchor(lastMicros_, wallMicros());
        if (!playing_)
            timer_.stop();
        else
            timer_.setInterval(pace_.asFastAsPossible() ? 0 : kPacedTickMillis);
    }
    if (ended_) {
        // At the end the replay stands; Play starts it again from the first frame.
        timer_.stop();
        playing_ = false;
        emit endReached();
    }
}

void LogBusSource::handOn(std::vector<BusFrame>& batch) {
    if (batch.empty())
        return;
    // The position is updated before the emit, so slots already see the batch's last time.
    lastMicros_ = batch.back().timeMicros;
    if (pace_.asFastAsPossible())
        pace_.anchor(lastMicros_, wallMicros());
    emit framesArrived(batch);
}

}  // namespace velmora
