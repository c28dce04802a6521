/*
 * Provides Qt table models for a bus window: a frames table merging configured frames with live
 * traffic, an events table of bounded length, and a byte grid of a live array with fading
 * highlights, plus the grid's cell delegate. BusFramesModel keeps the configured frames and a list
 * of lines. A line holds a summary key plus optional indices into the watch's rows and into the
 * configured frames. refresh takes only the watch rows added since the last call, then signals
 * changed lines by comparing each row's change serial with the last serial shown. BusEventsModel
 * buffers added events until refresh shows them. LiveArrayModel records writes with their times
 * and emits changes on refresh only when something changed or a write is still fading;
 * LiveCellDelegate paints from its cell().
 */
#include "bus/bus_models_qt.h"

#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "bus/compiled_frames.h"
#include "dbc/dbc_messages.h"
#include "language/text_numbers.h"
#include "map/array_map_paint_qt.h"
#include "ui/app_context_qt.h"
#include "ui/look_qt.h"

namespace velmora {

namespace tx = bus_window_text;

namespace {

// The array map's and the DBC import's words, where this window shows the same.
constexpr int kCobIdHeading = array_map_text::kCobId;
constexpr int kFormatHeading = array_map_text::kFormat;
constexpr int kLengthHeading = dbc_text::kFirstColumn + 3;  // the picker's "Length"
constexpr int kStandardBits = dbc_text::k11Bits;
constexpr int kExtendedBits = dbc_text::k29Bits;

// Two upper-case hex digits, for example 0x3A gives "3A".
QString hexByte(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const QChar digits[] = {QLatin1Char(kDigits[byte >> 4]), QLatin1Char(kDigits[byte & 0x0F])};
    return QString(digits, 2);
}

// Mixes each RGB channel linearly and drops alpha: share 0 gives from, share 1 gives to. Example:
// red 200 to red 100 at share 0.25 gives 175.
QColor blend(const QColor& from, const QColor& to, double share) {
    const double keep = 1.0 - share;
    return QColor(static_cast<int>(from.red() * keep + to.red() * share),
                  static_cast<int>(from.green() * keep + to.green() * share),
                  static_cast<int>(from.blue() * keep + to.blue() * share));
}

// A frame's colour as a fresh value shows it: the hue of its colour in the array map,
// stronger.
QColor freshColour(std::size_t row) {
    // Keeps the map colour's hue but uses a fixed saturation of 0.62 and value of 0.97.
    const QColor plain = frameColour(row);
    return QColor::fromHsvF(plain.hsvHueF(), 0.62f, 0.97f).toRgb();
}

}  // namespace

QString identifierText(const SummaryKey& key) {
    // Only the number is shown; the format has its own column.
    return QString::fromStdString(hexCobId(key.identifier));
}

// Bytes are separated by single spaces, for example {0x01, 0xAB} gives "01 AB". Three characters
// per byte covers the digits and separators.
QString dataText(const std::uint8_t* data, std::size_t length) {
    QString text;
    text.reserve(static_cast<qsizetype>(length * 3));
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += hexByte(data[i]);
    }
    return text;
}

// ---------------------------------------------------------------------------------
// Frames

BusFramesModel::BusFramesModel(const AppContext& context, QObject* parent)
    : QAbstractTableModel(parent), context_(context) {}

// A new configuration resets every line, so the next refresh re-reads the watch rows from the
// start.
void BusFramesModel::setConfiguration(std::vector<ConfiguredFrame> frames) {
    frames_ = std::move(frames);
    clearTraffic();
}

// Before any traffic, only receive frames get lines, one per distinct key in configured order, so
// a frame that never arrives still shows. Send frames appear only when traffic has them. Zeroing
// watchRowsTaken_ and shownSerial_ makes the next refresh take every watch row again and treat any
// row changed since serial 0 as changed.
void BusFramesModel::clearTraffic() {
    beginResetModel();
    lines_.clear();
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        if (!frames_[i].send && lineOf(frames_[i].key) < 0)
            lines_.push_back(Line{frames_[i].key, std::nullopt, i});
    }
    watchRowsTaken_ = 0;
    shownSerial_ = 0;
    endResetModel();
}

// Matches on identifier and format only, not on kind, so an FD or remote frame of a configured
// identifier still gets that frame's state. A receive frame beats a send frame; within a role the
// first configured frame wins. Error frames never match.
std::optional<std::size_t> BusFramesModel::configuredOf(const SummaryKey& key) const {
    if (key.kind == FrameKind::Error)
        return std::nullopt;
    // A receive frame first: it is what the converter listens for.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const SummaryKey& own = frames_[i].key;
        if (own.identifier == key.identifier && own.extended == key.extended) {
            if (!frames_[i].send)
                return i;
            if (!found)
                found = i;
        }
    }
    return found;
}

// Exact key match, kind included. Returns -1 when there is none.
int BusFramesModel::lineOf(const SummaryKey& key) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].key == key)
            return static_cast<int>(i);
    return -1;
}

void BusFramesModel::refresh(const BusWatch& watch, bool statesChanged) {
    watch_ = &watch;
    const std::vector<WatchedIdentifier>& rows = watch.rows();
    // A receive frame's line takes its frames when they come; any other frames get a
    // line of their own, at the end.
    std::vector<Line> added;
    // Indices into watch.rows() are kept in lines, so the watch's rows may only be appended
    // between calls. A pre-made line without a row takes its first row; otherwise a new line is
    // queued at the end.
    for (; watchRowsTaken_ < rows.size(); ++watchRowsTaken_) {
        const SummaryKey& key = rows[watchRowsTaken_].key;
        const int line = lineOf(key);
        if (line >= 0 && !lines_[static_cast<std::size_t>(line)].watchRow)
            lines_[static_cast<std::size_t>(line)].watchRow = watchRowsTaken_;
        else
            added.push_back(Line{key, watchRowsTaken_, configuredOf(key)});
    }
    // Inserts are announced as one block before the change scan, so the scan's row numbers are
    // valid.
    if (!added.empty()) {
        const int first = static_cast<int>(lines_.size());
        beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
        lines_.insert(lines_.end(), added.begin(), added.end());
        endInsertRows();
    }
    int firstChanged = -1;
    int lastChanged = -1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const WatchedIdentifier* row = watched(lines_[i]);
        // A row whose changed serial is above the last serial shown changed since the last
        // refresh. A single dataChanged spans from the first to the last changed line, including
        // any unchanged lines between them.
        if (row && row->changed > shownSerial_) {
            if (firstChanged < 0)
                firstChanged = static_cast<int>(i);
            lastChanged = static_cast<int>(i);
        }
    }
    // Taken after the scan, so the next refresh compares against this one.
    shownSerial_ = watch.serial();
    // Timing-out states come from the callback rather than from the watch rows, so a state change
    // repaints every line.
    if (statesChanged && !lines_.empty()) {
        firstChanged = 0;
        lastChanged = static_cast<int>(lines_.size()) - 1;
    }
    if (firstChanged >= 0)
        emit dataChanged(index(firstChanged, 0), index(lastChanged, ColumnCount - 1));
}

void BusFramesModel::retext() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!lines_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

const WatchedIdentifier* BusFramesModel::watched(const Line& line) const {
    // Null when no watch has been given, the line has no row yet, or the index is past the watch's
    // current rows.
    if (!watch_ || !line.watchRow || *line.watchRow >= watch_->rows().size())
        return nullptr;
    return &watch_->rows()[*line.watchRow];
}

LineState BusFramesModel::state(int index) const {
    const Line& line = lines_[static_cast<std::size_t>(index)];
    LineState state;
    // A line that no configured frame claims keeps a default LineState.
    if (!line.configured)
        return state;
    const ConfiguredFrame& frame = frames_[*line.configured];
    state.role = frame.send ? LineState::Role::Send : LineState::Role::Receive;
    state.row = frame.row;
    const WatchedIdentifier* row = watched(line);
    // neverCame and timingOut apply to receive frames only. lengthDiffers applies to either role
    // once traffic exists. timingOut is false when no callback is set.
    state.neverCame = !frame.send && !row;
    state.lengthDiffers = row && row->length != frame.dimension;
    state.timingOut = !frame.send && timingOut_ && timingOut_(frame.row);
    return state;
}

QString BusFramesModel::stateText(const LineState& state) const {
    // Example: receive row 3 that never came gives the receive-row word, 3, then ", " and the
    // never-came word. An unknown role returns its word alone, with no flags.
    QString text;
    switch (state.role) {
        case LineState::Role::Unknown:
            return context_.text(tx::kUnknown);
        case LineState::Role::Receive:
            text = context_.text(tx::kReceiveRow) + QString::number(state.row);
            break;
        case LineState::Role::Send:
            text = context_.text(tx::kSendRow) + QString::number(state.row);
            break;
    }
    for (const auto& [flag, number] :
         {std::pair{state.neverCame, tx::kNeverCame}, std::pair{state.lengthDiffers, tx::kLengthDiffers},
          std::pair{state.timingOut, tx::kTimingOut}}) {
        if (flag)
            text += QStringLiteral(", ") + context_.text(number);
    }
    return text;
}

QString BusFramesModel::text(const Line& line, int column) const {
    const WatchedIdentifier* row = watched(line);
    switch (column) {
        case Identifier:
            return line.key.kind == FrameKind::Error ? QString() : identifierText(line.key);
        case Format: {
            if (line.key.kind == FrameKind::Error)
                return context_.text(tx::kBusError);
            QString format = context_.text(line.key.extended ? kExtendedBits : kStandardBits);
            if (line.key.kind == FrameKind::Fd)
                format += QStringLiteral(" FD");
            else if (line.key.kind == FrameKind::Remote)
                format += QStringLiteral(" RTR");
            return format;
        }
        case Count:
            return QString::number(row ? row->count : 0);
        case Period: {
            const std::optional<std::int64_t> period = row ? row->periodMicros() : std::nullopt;
            // Microseconds are shown as milliseconds with one decimal, for example 12,345 µs gives
            // "12.3".
            return period ? QString::number(static_cast<double>(*period) / 1000.0, 'f', 1) : QString();
        }
        case Data:
            // Remote frames carry no data bytes, so Data stays blank for them.
            return row && line.key.kind != FrameKind::Remote ? dataText(row->data.data(), row->length)
                                                             : QString();
        case Length:
            return row ? QString::number(row->length) : QString();
        case State:
            // The line's index is recovered from its address, so line must be an element of
            // lines_.
            return stateText(state(static_cast<int>(&line - lines_.data())));
        default:
            return {};
    }
}

QVariant BusFramesModel::sortValue(const Line& line, int column) const {
    const WatchedIdentifier* row = watched(line);
    switch (column) {
        case Identifier:
            // The extended flag in bit 32 sorts every 11-bit identifier before every 29-bit one.
            // Example: 11-bit 0x7FF sorts as 0x7FF, while 29-bit 0x100 sorts as 0x100000100.
            return QVariant::fromValue<qulonglong>((line.key.extended ? 1ull << 32 : 0) |
                                                   line.key.identifier);
        case Count:
            return QVariant::fromValue<qulonglong>(row ? row->count : 0);
        case Period: {
            const std::optional<std::int64_t> period = row ? row->periodMicros() : std::nullopt;
            // A missing period sorts as -1, before any real one; a missing length does the same
            // below. Other columns sort by their text.
            return QVariant::fromValue<qlonglong>(period.value_or(-1));
        }
        case Length:
            return row ? row->length : -1;
        default:
            return text(line, column);
    }
}

int BusFramesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int BusFramesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BusFramesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Line& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:  // a state longer than its column is read whole here
            return text(line, index.column());
        case kSortRole:
            return sortValue(line, index.column());
        case Qt::TextAlignmentRole:
            // Only the numeric columns are right-aligned.
            return index.column() == Count || index.column() == Period || index.column() == Length
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole: {
            if (index.column() != State)
                return {};
            const LineState shown = state(index.row());
            // A timing-out or length-differing state takes the warning colour. An unknown frame or
            // one that never came is greyed. Otherwise the view's default colour applies.
            if (shown.timingOut || shown.lengthDiffers)
                return kDoubleUseColour;
            return shown.role == LineState::Role::Unknown || shown.neverCame ? QVariant(kTitleGrey)
                                                                             : QVariant();
        }
        default:
            return {};
    }
}

QVariant BusFramesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static constexpr int kHeadings[] = {kCobIdHeading, kFormatHeading, tx::kCount, tx::kPeriod,
                                        tx::kLastData, kLengthHeading, tx::kState};
    // kHeadings must list the headings in the order of the column numbers.
    return section >= 0 && section < ColumnCount ? context_.text(kHeadings[section]) : QString();
}

void BusFramesFilter::setFilterText(const QString& text) {
    // Surrounding spaces are trimmed so they do not block a match. invalidateFilter re-tests every
    // row.
    filter_ = text.trimmed();
    invalidateFilter();
}

bool BusFramesFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (filter_.isEmpty())
        return true;
    // The match is a case-insensitive substring in the identifier, data or state text, so "ab"
    // finds a line whose data is "01 AB".
    for (int column : {BusFramesModel::Identifier, BusFramesModel::Data, BusFramesModel::State}) {
        const QModelIndex index = sourceModel()->index(sourceRow, column, sourceParent);
        if (index.data().toString().contains(filter_, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------
// Events

BusEventsModel::BusEventsModel(const AppContext& context, QObject* parent)
    : QAbstractTableModel(parent), context_(context) {}

void BusEventsModel::add(BusEvent event) {
    // Events only queue here. Nothing shows until refresh, so many events between refreshes become
    // one insert.
    pending_.push_back(std::move(event));
}

void BusEventsModel::refresh() {
    if (pending_.empty())
        return;
    const std::size_t room = kMaxEvents;
    // If the pending events alone exceed the cap, only the newest kMaxEvents are kept.
    if (pending_.size() > room)
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(room));
    // The oldest shown rows are then removed so shown plus pending fits the cap. For example, if
    // the total exceeds the cap by 200, the first 200 shown rows go. The removal is signalled
    // before the insert so views keep their row numbers straight.
    const std::size_t overflow =
        shown_.size() + pending_.size() > room ? shown_.size() + pending_.size() - room : 0;
    if (overflow > 0) {
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        shown_.erase(shown_.begin(), shown_.begin() + static_cast<std::ptrdiff_t>(overflow));
        endRemoveRows();
    }
    const int first = static_cast<int>(shown_.size());
    beginInsertRows({}, first, first + static_cast<int>(pending_.size()) - 1);
    shown_.insert(shown_.end(), std::make_move_iterator(pending_.begin()),
                  std::make_move_iterator(pending_.end()));
    pending_.clear();
    endInsertRows();
}

void BusEventsModel::clear() {
    beginResetModel();
    shown_.clear();
    pending_.clear();
    endResetModel();
}

void BusEventsModel::retext() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!shown_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

std::vector<BusEvent> BusEventsModel::events() const {
    // Returns shown then pending events, so it includes events that no refresh has displayed yet.
    std::vector<BusEvent> all(shown_.begin(), shown_.end());
    all.insert(all.end(), pending_.begin(), pending_.end());
    return all;
}

QString BusEventsModel::kindText(BusEventKind kind) const {
    switch (kind) {
        case BusEventKind::TimeOut:
            return context_.text(tx::kTimeOut);
        case BusEventKind::Recovered:
            return context_.text(tx::kRecovered);
        case BusEventKind::LengthDiffers:
            return context_.text(tx::kLengthDiffers);
        case BusEventKind::Unknown:
            return context_.text(tx::kUnknown);
        case BusEventKind::BusError:
            return context_.text(tx::kBusError);
        case BusEventKind::Connected:
            return context_.text(tx::kConnected);
        case BusEventKind::Disconnected:
            return context_.text(tx::kDisconnected);
        case BusEventKind::Lost:
            return context_.text(tx::kConnectionLost);
        case BusEventKind::LogEnd:
            return context_.text(tx::kLogEnd);
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

int BusEventsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int BusEventsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BusEventsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BusEvent& event = shown_[static_cast<std::size_t>(index.row())];
    if (role == Qt::ForegroundRole) {
        const bool bad = event.kind == BusEventKind::TimeOut || event.kind == BusEventKind::LengthDiffers ||
                         event.kind == BusEventKind::BusError || event.kind == BusEventKind::Lost;
        return bad ? QVariant(kDoubleUseColour) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && index.column() == Time)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
        case Time:
            // Seconds since startMicros_, with three decimals: 2,500,000 µs after the start gives
            // "2.500".
            return QString::number(static_cast<double>(event.timeMicros - startMicros_) / 1e6, 'f', 3);
        case Identifier:
            return event.hasIdentifier ? QString::fromStdString(hexCobId(event.identifier)) : QString();
        case Event: {
            // The kind names a lost connection with its reason following.
            QString text = kindText(event.kind);
            // A lost connection's reason follows its word directly; other kinds add ": " before
            // the detail.
            if (!event.detail.empty())
                text += (event.kind == BusEventKind::Lost ? QString() : QStringLiteral(": ")) +
                        QString::fromStdString(event.detail);
            return text;
        }
        default:
            return {};
    }
}

QVariant BusEventsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static constexpr int kHeadings[] = {tx::kTime, kCobIdHeading, tx::kEvent};
    return section >= 0 && section < ColumnCount ? context_.text(kHeadings[section]) : QString();
}

// ---------------------------------------------------------------------------------
// Arrays

LiveArrayModel::LiveArrayModel(const AppContext& context, bool output, QObject* parent)
    : QAbstractTableModel(parent), context_(context), output_(output) {}

// rowOfPosition gives each byte's frame row, where 0 means the byte is not mapped. A shorter
// vector leaves the remaining bytes unmapped.
void LiveArrayModel::setLayout(std::size_t size, std::vector<std::size_t> rowOfPosition) {
    beginResetModel();
    values_.assign(size, Byte{});
    for (std::size_t i = 0; i < size && i < rowOfPosition.size(); ++i)
        values_[i].row = rowOfPosition[i];
    timingOutRows_.clear();
    dirty_ = true;
    endResetModel();
}

// Positions past the array are ignored. The time stored here drives the fade.
void LiveArrayModel::setValue(std::size_t position, std::uint8_t value, std::int64_t timeMicros) {
    if (position >= values_.size())
        return;
    Byte& byte = values_[position];
    byte.value = value;
    byte.written = true;
    byte.writtenMicros = timeMicros;
    dirty_ = true;
}

// Changes only the value, not written or the write time, so these bytes do not start a fade.
// dirty_ is set only when a byte actually differs, and values beyond the array are ignored.
void LiveArrayModel::setValues(const std::vector<std::uint8_t>& values) {
    const std::size_t count = std::min(values.size(), values_.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (values_[i].value != values[i]) {
            values_[i].value = values[i];
            dirty_ = true;
        }
    }
}

void LiveArrayModel::setTimingOutRows(std::vector<bool> timingOut) {
    // An unchanged vector skips the repaint.
    if (timingOut == timingOutRows_)
        return;
    timingOutRows_ = std::move(timingOut);
    dirty_ = true;
}

// Values are reset, but the row mapping from setLayout is kept.
void LiveArrayModel::clearValues() {
    for (Byte& byte : values_) {
        byte.written = false;
        byte.value = 0;
    }
    timingOutRows_.clear();
    dirty_ = true;
}

void LiveArrayModel::refresh(std::int64_t nowMicros) {
    nowMicros_ = nowMicros;
    // Cells repaint while a value is new or still fading, and no longer after.
    const bool fading = oldestFading_ != 0 && nowMicros - oldestFading_ <= kFadeMicros + 200000;
    if (!dirty_ && !fading)
        return;
    dirty_ = false;
    // Recomputed from the bytes on every repaint.
    oldestFading_ = 0;
    for (const Byte& byte : values_) {
        if (byte.written && nowMicros - byte.writtenMicros < kFadeMicros &&
            (oldestFading_ == 0 || byte.writtenMicros < oldestFading_))
            oldestFading_ = byte.writtenMicros;
    }
    // The whole grid is reported, because fading changes every recently written cell.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, kGridColumns - 1));
}

std::optional<std::uint8_t> LiveArrayModel::value(std::size_t position) const {
    if (position >= values_.size() || !values_[position].shown())
        return std::nullopt;
    return values_[position].value;
}

std::size_t LiveArrayModel::position(const QModelIndex& index) const {
    // The grid is row-major: row 2, column 3 is byte 2 × kGridColumns + 3.
    return static_cast<std::size_t>(index.row()) * kGridColumns + static_cast<std::size_t>(index.column());
}

bool LiveArrayModel::exists(const QModelIndex& index) const {
    // The last grid row may extend past the array's end; exists rules those cells out.
    return index.isValid() && position(index) < values_.size();
}

LiveArrayModel::Cell LiveArrayModel::cell(const QModelIndex& index) const {
    Cell cell;
    cell.background = kDimmedCellColour;
    cell.textColour = QColor(32, 32, 32);
    if (!exists(index))
        return cell;
    const Byte& byte = values_[position(index)];
    cell.mapped = byte.row != 0;
    // timingOutRows_ is indexed by frame row. Rows beyond its size count as not timing out.
    cell.timingOut = byte.row != 0 && byte.row < timingOutRows_.size() && timingOutRows_[byte.row];
    if (byte.shown())
        cell.text = hexByte(byte.value);
    // Precedence: a timing-out frame shows the warning colour, then a mapped byte shows its fade,
    // then an unmapped byte shows the free colour.
    if (cell.timingOut) {
        cell.background = kDoubleUseColour;
        cell.textColour = Qt::white;
    } else if (cell.mapped) {
        // A mapped byte that was never written counts as fully faded and shows the plain frame
        // colour. A write half of kFadeMicros ago gives faded 0.5, halfway from the fresh colour
        // to the plain one.
        const double age = byte.written ? static_cast<double>(nowMicros_ - byte.writtenMicros) : kFadeMicros;
        const double faded = std::clamp(age / static_cast<double>(kFadeMicros), 0.0, 1.0);
        cell.background = blend(freshColour(byte.row), frameColour(byte.row), faded);
    } else {
        cell.background = kFreeCellColour;
        cell.textColour = QColor(150, 150, 150);
    }
    return cell;
}

int LiveArrayModel::rowCount(const QModelIndex& parent) const {
    // Rounded up, so a partial last row still shows.
    return parent.isValid() ? 0 : static_cast<int>((values_.size() + kGridColumns - 1) / kGridColumns);
}

int LiveArrayModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGridColumns;
}

Qt::ItemFlags LiveArrayModel::flags(const QModelIndex& index) const {
    if (!exists(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only an output array can be edited, and only while editable_ is set.
    if (output_ && editable_)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant LiveArrayModel::data(const QModelIndex& index, int role) const {
    if (!exists(index))
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cell(index).text;
        case Qt::BackgroundRole:
            return cell(index).background;
        case Qt::ForegroundRole:
            return cell(index).textColour;
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: {
            const Byte& byte = values_[position(index)];
            QString tip = context_.text(array_map_text::kByte) + QString::number(position(index));
            if (byte.row != 0)
                tip += QStringLiteral(", ") + context_.text(output_ ? tx::kSendRow : tx::kReceiveRow) +
                       QString::number(byte.row);
            if (byte.shown())
                tip += QStringLiteral(": ") + hexByte(byte.value);
            return tip;
        }
        default:
            return {};
    }
}

bool LiveArrayModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Accepts trimmed hex up to 0xFF, for example "a" gives 0x0A and "3f" gives 0x3F.
    if (role != Qt::EditRole || !exists(index) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    bool ok = false;
    const uint number = value.toString().trimmed().toUInt(&ok, 16);
    if (!ok || number > 0xFF)
        return false;
    const std::size_t at = position(index);
    // Stamped with the last refresh time, so the edited byte shows as fresh.
    setValue(at, static_cast<std::uint8_t>(number), nowMicros_);
    emit dataChanged(index, index);
    // The callback runs after the view has been told of the change.
    if (edited_)
        edited_(at, static_cast<std::uint8_t>(number));
    return true;
}

QVariant LiveArrayModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return arrayGridHeading(section, orientation, role);
}

LiveCellDelegate::LiveCellDelegate(LiveArrayModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void LiveCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Cells past the array's end are painted dimmed, with no text.
    if (!model_->exists(index)) {
        painter->fillRect(option.rect, kDimmedCellColour);
        return;
    }
    const LiveArrayModel::Cell live = model_->cell(index);
    GridCell cell;
    cell.text = live.text;
    cell.background = live.background;
    cell.textColour = live.textColour;
    cell.used = live.mapped;
    painter->setFont(option.font);
    paintGridCell(*painter, option.rect, cell, false, false);
    // Focus and selection are drawn as a dotted frame over the finished cell.
    if (option.state & (QStyle::State_HasFocus | QStyle::State_Selected)) {
        painter->save();
        painter->setPen(QPen(QColor(32, 32, 32), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QWidget* LiveCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("E_ByteValue"));
    editor->setAlignment(Qt::AlignCenter);
    // Together, the length limit and the validator allow only one or two hex digits, matching what
    // setData accepts. The validator is parented to the editor and is deleted with it.
    editor->setMaxLength(2);
    editor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{1,2}")), editor));
    return editor;
}

}  // namespace velmora
