#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "bus/bus_events.h"
#include "bus/bus_summary.h"
#include "bus/bus_watch.h"

namespace velmora {

struct AppContext;

// A frame of the configuration as the bus window knows it: which list and row, its
// identifier and its length.
struct ConfiguredFrame {
    bool send = false;
    std::size_t row = 0;  // from 1, in its own list
    SummaryKey key;
    std::uint8_t dimension = 0;
};

// What the frames pane says of a line.
struct LineState {
    enum class Role { Unknown, Receive, Send };
    Role role = Role::Unknown;
    std::size_t row = 0;
    bool lengthDiffers = false;
    bool timingOut = false;
    bool neverCame = false;
};

// "0x181" or "0x18FF0010", as the frame lists write identifiers.
QString identifierText(const SummaryKey& key);
// The data bytes in hex, two digits each, separated by blanks.
QString dataText(const std::uint8_t* data, std::size_t length);

// The frames pane: one line per identifier and format seen on the bus, and one for
// each receive frame of the configuration that has not come (yet). Lines keep their
// place as frames come; the window sorts and filters them through BusFramesFilter.
class BusFramesModel : public QAbstractTableModel {
public:
    enum Column { Identifier, Format, Count, Period, Data, Length, State, ColumnCount };
    // Sorted by this role: numbers as numbers.
    static constexpr int kSortRole = Qt::UserRole;

    BusFramesModel(const AppContext& context, QObject* parent);

    // The configuration's frames; the lines start again with its receive frames.
    void setConfiguration(std::vector<ConfiguredFrame> frames);
    // Asks whether the receive frame of a row is timing out now.
    void setTimingOut(std::function<bool(std::size_t receiveRow)> timingOut) {
        timingOut_ = std::move(timingOut);
    }
    // Takes what the watch counted since the last call: new lines are inserted, changed
    // ones repainted; `statesChanged` repaints every line's state.
    void refresh(const BusWatch& watch, bool statesChanged);
    // Every line of the watch's frames goes; the configuration's lines stay.
    void clearTraffic();
    void retext();

    LineState state(int line) const;
    const SummaryKey& key(int line) const { return lines_[static_cast<std::size_t>(line)].key; }
    // The watch's row of a line's frames, if any came.
    std::optional<std::size_t> watchRow(int line) const {
        return lines_[static_cast<std::size_t>(line)].watchRow;
    }
    int lineOf(const SummaryKey& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Line {
        SummaryKey key;
        std::optional<std::size_t> watchRow;
        std::optional<std::size_t> configured;  // index into frames_
    };
    const WatchedIdentifier* watched(const Line& line) const;
    QString text(const Line& line, int column) const;
    QVariant sortValue(const Line& line, int column) const;
    QString stateText(const LineState& state) const;
    std::optional<std::size_t> configuredOf(const SummaryKey& key) const;

    const AppContext& context_;
    const BusWatch* watch_ = nullptr;
    std::vector<ConfiguredFrame> frames_;
    std::vector<Line> lines_;
    std::size_t watchRowsTaken_ = 0;
    std::uint64_t shownSerial_ = 0;
    std::function<bool(std::size_t)> timingOut_;
};

// The frames pane's sorting and filter: a line shows when its identifier, data or
// state holds the filter's text, regardless of case.
class BusFramesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString filter_;
};

// The events pane. Events gather in a list kept by the window and are shown in
// batches at each repaint; the oldest go beyond kMaxEvents.
class BusEventsModel : public QAbstractTableModel {
public:
    enum Column { Time, Identifier, Event, ColumnCount };
    static constexpr std::size_t kMaxEvents = 100000;

    BusEventsModel(const AppContext& context, QObject* parent);

    void add(BusEvent event);
    // Shows what was added since the last call.
    void refresh();
    void clear();
    void retext();
    void setStart(std::int64_t startMicros) { startMicros_ = startMicros; }
    std::int64_t start() const { return startMicros_; }
    // Every event, shown or still to be shown.
    std::vector<BusEvent> events() const;
    QString kindText(BusEventKind kind) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const AppContext& context_;
    std::deque<BusEvent> shown_;
    std::vector<BusEvent> pending_;
    std::int64_t startMicros_ = 0;
};

// One array as the converter would hold it: the array map's grid of 16 bytes a line,
// each byte's value in hex on the colour of the frame that fills it, fading with the
// value's age, red while that frame is timing out. The output array's bytes can be
// typed into (EditRole, two hex digits).
class LiveArrayModel : public QAbstractTableModel {
public:
    // How long a new value takes to fade to its frame's plain colour.
    static constexpr std::int64_t kFadeMicros = 3000000;

    LiveArrayModel(const AppContext& context, bool output, QObject* parent);

    // The array's size and which receive or send row fills each byte (0: none).
    void setLayout(std::size_t size, std::vector<std::size_t> rowOfPosition);
    // A byte's new value at a time of the frames' clock: it shows new and fades.
    void setValue(std::size_t position, std::uint8_t value, std::int64_t timeMicros);
    // The whole array as it is now (values that did not change stay as they look).
    void setValues(const std::vector<std::uint8_t>& values);
    void setTimingOutRows(std::vector<bool> timingOut);
    // The clock the values age by; repaints what changed or still fades.
    void refresh(std::int64_t nowMicros);
    void clearValues();
    void setEditable(bool editable) { editable_ = editable; }
    // Called with a byte the user typed into.
    void setEditedHandler(std::function<void(std::size_t, std::uint8_t)> edited) {
        edited_ = std::move(edited);
    }

    std::size_t size() const { return values_.size(); }
    // What a byte shows: the value of a byte some frame fills, or one given to it;
    // nothing for the others.
    std::optional<std::uint8_t> value(std::size_t position) const;
    std::size_t position(const QModelIndex& index) const;
    bool exists(const QModelIndex& index) const;
    // What a cell shows and how: the array map's cell with the live value.
    struct Cell {
        QString text;
        QColor background;
        QColor textColour;
        bool mapped = false;
        bool timingOut = false;
    };
    Cell cell(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Byte {
        std::uint8_t value = 0;
        bool written = false;  // given a value by setValue
        std::int64_t writtenMicros = 0;
        std::size_t row = 0;  // the frame row that fills it, 0: none

        bool shown() const { return row != 0 || written; }
    };

    const AppContext& context_;
    bool output_;
    bool editable_ = false;
    std::vector<Byte> values_;
    std::vector<bool> timingOutRows_;
    std::int64_t nowMicros_ = 0;
    std::int64_t oldestFading_ = 0;  // the earliest write still fading at the last refresh
    bool dirty_ = true;
    std::function<void(std::size_t, std::uint8_t)> edited_;
};

// Paints the live cells as the array map paints its own, with a hex editor for the
// output array's bytes.
class LiveCellDelegate : public QStyledItemDelegate {
public:
    LiveCellDelegate(LiveArrayModel* model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    LiveArrayModel* model_;
};

}  // namespace velmora
