/*
 * Shows CAN traffic from either a live interface or a replayed log file and runs each frame
 * through a BusSession, which simulates the converter's receive and send paths against the
 * compiled frame configuration. Both sources emit frame batches into takeFrames, which feeds the
 * session and any open recording. A refresh timer drives refreshPanes: it drains the live source,
 * advances the simulation to now(), and refreshes the frames, arrays and events models. A send
 * timer drives sendDueFrames while simulating, and a flush timer writes the recording.
 * startSession replaces session_ and empties every model; it must follow any change of compiled_
 * or of the source, and the models reach the session only through session_, so they always use the
 * current one.
 */
#include "bus/UBusMonitor.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <set>

#include "base/file_io.h"
#include "bus/bus_learn.h"
#include "bus/bus_models_qt.h"
#include "bus/bus_sources_qt.h"
#include "comm/par_gen.h"
#include "dbc/dbc_messages.h"
#include "device/device_parameters.h"
#include "frames/frame_lists.h"
#include "frames/project_files.h"
#include "language/text_numbers.h"
#include "map/array_map_paint_qt.h"

namespace velmora {

namespace tx = bus_window_text;

namespace {

// Starting client area in pixels, passed to setClientSize by the constructor; the pair below goes
// to setMinimumSize.
constexpr int kClientWidth = 1260;
constexpr int kClientHeight = 780;
constexpr int kMinimumWidth = 980;
constexpr int kMinimumHeight = 640;
constexpr int kMargin = 12;
// Cell size of the input and output array grids; kCellHeight is also the fixed row height of both
// tables made by makeTable.
constexpr int kCellWidth = 28;
constexpr int kCellHeight = 20;
// Range of the position slider: a log progress of 0.25 shows as 250, and a slider value of 500
// seeks to 0.5 of the log. The page step is a twentieth, 50 steps or 5 %.
constexpr int kPositionSteps = 1000;
// A live frame may wait in the system's buffers a little before it is read: the
// time-outs of a live bus are judged that much behind the wall clock, so that a frame
// that came in time is never taken for one that did not.
constexpr std::int64_t kLiveSupervisionLagMicros = 20000;

// The array map's and the DBC import's words, where this window shows the same.
constexpr int kInputArrayText = array_map_text::kInputArray;
constexpr int kOutputArrayText = array_map_text::kOutputArray;
constexpr int kCloseText = array_map_text::kClose;
constexpr int kCsvFilterText = array_map_text::kCsvFilter;
constexpr int kAllFilesText = dbc_text::kAllFilesFilter;
constexpr int kBitRateText = par_gen_text::kBaudRate;  // the communication dialog's "Baudrate"

// Converts through QString::fromStdString, so the text is read as UTF-8.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The speeds of the speed list, in its order.
constexpr double kSpeeds[] = {1, 10, ReplayPace::kAsFastAsPossible};

// The rates of the bit rate list, in the order of the communication dialog's list.
std::uint32_t rateOfItem(int index) {
    // Used both to read the bit rate box's current item and to find the configured rate among its
    // items in reloadConfiguration. This works because the box is filled from kCanBaudItems in the
    // same order.
    return bitRateOfIndex(index);
}

// A read-only table that selects whole rows, has no row numbers, keeps every row kCellHeight high
// and lets its last column take the remaining width. Set_Lang relies on that last column when it
// sizes only the others.
QTableView* makeTable(QWidget* parent, const char* name) {
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setShowGrid(false);
    // Tab leaves the table for the next control; the arrows move inside it.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kCellHeight);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QComboBox* makeCombo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// The width a button needs for its picture and caption, at least the panel's.
void fitButton(QPushButton* button) {
    // Icon width, 4 pixels between icon and caption, the caption's advance, and 28 pixels of
    // padding. A 16-pixel icon and an 80-pixel caption need 128; the button takes that unless
    // kPanelButtonWidth is larger. The height is always the panel's.
    const int needed =
        button->iconSize().width() + 4 + button->fontMetrics().horizontalAdvance(button->text()) + 28;
    button->setFixedSize(std::max(kPanelButtonWidth, needed), kPanelButtonHeight);
}

}  // namespace

// session_ starts with no compiled frames and default timing, so the models and updateStatus have
// a session to ask before FormShow loads the configuration. The three choose functions are
// members, and each click handler checks that one is set before calling it.
TFBusMonitor::TFBusMonitor(AppContext& context, QWidget* parent)
    : PanelDialog(context, "TFBusMonitor", parent),
      session_(std::make_unique<BusSession>(std::nullopt, BusTiming{})),
      live_(new LiveBusSource(this)),
      log_(new LogBusSource(this)) {
    chooseLog_ = [this](const QString& proposed) {
        // The open dialog's title is the Open log caption with its ellipsis character (U+2026)
        // removed. A second filter entry lists all files.
        const QString logs = text(tx::kLogFile) + QStringLiteral(" (*.log *.asc *.trc *.csv *.blf)");
        return QFileDialog::getOpenFileName(this, text(tx::kOpenLog).remove(QChar(0x2026)), proposed,
                                            logs + QStringLiteral(";;") + text(kAllFilesText));
    };
    chooseRecording_ = [this](const QString& proposed) {
        const QString candump = QStringLiteral("candump -L (*.log)");
        const QString asc = QStringLiteral("Vector ASC (*.asc)");
        QString filter;
        // The chosen filter is returned through `filter`. A name typed without a suffix gets the
        // suffix of that filter: "trace" with the ASC filter becomes "trace.asc", and with any
        // other filter it becomes "trace.log".
        QString chosen = QFileDialog::getSaveFileName(this, text(tx::kRecord).remove(QChar(0x2026)), proposed,
                                                      candump + QStringLiteral(";;") + asc, &filter);
        if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += filter == asc ? QStringLiteral(".asc") : QStringLiteral(".log");
        return chosen;
    };
    chooseEvents_ = [this](const QString& proposed) {
        QString chosen = QFileDialog::getSaveFileName(this, text(tx::kExportEvents).remove(QChar(0x2026)),
                                                      proposed, text(kCsvFilterText));
        // A typed name without a suffix gets ".csv"; a name that already has a suffix is kept as
        // typed.
        if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".csv");
        return chosen;
    };
    // Order matters: connectControls and Set_Lang touch every control and model that
    // createControls makes. Set_Lang sizes the columns from the translated headings, and
    // updateControls comes last to set what is enabled.
    createControls();
    connectControls();
    setClientSize(kClientWidth, kClientHeight, false);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Only the refresh timer's interval is set here; it starts in FormShow. The flush timer runs
    // only while a recording is open, and the send timer only while simulating.
    refreshTimer_.setInterval(kRefreshMillis);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { refreshPanes(); });
    flushTimer_.setInterval(kFlushMillis);
    connect(&flushTimer_, &QTimer::timeout, this, [this] { flushRecording(); });
    sendTimer_.setInterval(kSendTickMillis);
    // A precise timer keeps the periodic send frames closer to their period than the coarse
    // default would.
    sendTimer_.setTimerType(Qt::PreciseTimer);
    connect(&sendTimer_, &QTimer::timeout, this, [this] { sendDueFrames(); });
    Set_Lang();
    updateControls();
}

// Also reached when the window is destroyed without done(); stopEverything may run twice and only
// stops what is still running.
TFBusMonitor::~TFBusMonitor() {
    // A recording is closed whole at exit, and the interface let go.
    stopEverything();
}

// ---------------------------------------------------------------------------------
// Controls

void TFBusMonitor::createControls() {
    // P_Content is not in a layout of the dialog: resizeEvent places it between the title panel
    // and the button panel.
    P_Content = new QWidget(this);
    P_Content->setObjectName(QStringLiteral("P_Content"));
    auto* rows = new QVBoxLayout(P_Content);
    rows->setContentsMargins(kMargin, 2, kMargin, 4);

    PC_Source = new QTabWidget(P_Content);
    PC_Source->setObjectName(QStringLiteral("PC_Source"));
    TS_Interface = createInterfacePage();
    TS_Log = createLogPage();
    PC_Source->addTab(TS_Interface, QString());
    PC_Source->addTab(TS_Log, QString());
    // The source tabs keep their natural height, so extra height goes to the splitter and the
    // events pane, in the 3 : 1 share given below.
    PC_Source->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rows->addWidget(PC_Source);

    SP_Panes = new QSplitter(Qt::Horizontal, P_Content);
    SP_Panes->setObjectName(QStringLiteral("SP_Panes"));
    SP_Panes->setChildrenCollapsible(false);
    SP_Panes->addWidget(createFramesPane());
    SP_Panes->addWidget(createArraysPane());
    // The frames pane takes all extra width; the arrays pane has a fixed width set in
    // createArraysPane.
    SP_Panes->setStretchFactor(0, 1);
    SP_Panes->setStretchFactor(1, 0);
    rows->addWidget(SP_Panes, 3);
    rows->addWidget(createEventsPane(), 1);

    L_Status = makeGreyBoldLabel(P_Content, "L_Status", 0, 0);
    // The Ignored horizontal policy keeps a long status line from widening the window; the text is
    // cut off instead.
    L_Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    rows->addWidget(L_Status);
    // The buttons sit on the dialog's button panel at absolute positions; layOutButtonPanel later
    // moves them as captions and the window width change.
    createButtons();
}

QWidget* TFBusMonitor::createInterfacePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_Interface"));
    auto* line = new QHBoxLayout(page);
    line->setContentsMargins(8, 6, 8, 6);
    L_Plugin = makeLabel(page, "L_Plugin", 0, 0);
    CB_Plugin = makeCombo(page, "CB_Plugin");
    L_Plugin->setBuddy(CB_Plugin);
    L_Interface = makeLabel(page, "L_Interface", 0, 0);
    CB_Interface = makeCombo(page, "CB_Interface");
    // A virtual bus may be named by its server's address: tcp://host:port/can0.
    CB_Interface->setEditable(true);
    // Named so the typed field can be found and given its own accessible name in Set_Lang.
    CB_Interface->lineEdit()->setObjectName(QStringLiteral("E_Interface"));
    CB_Interface->setMinimumContentsLength(18);
    L_Interface->setBuddy(CB_Interface);
    L_BitRate = makeLabel(page, "L_BitRate", 0, 0);
    CB_BitRate = makeCombo(page, "CB_BitRate");
    // Item order is the index order rateOfItem and bitRateOfIndex expect.
    for (const char* item : kCanBaudItems)
        CB_BitRate->addItem(QString::fromLatin1(item));
    L_BitRate->setBuddy(CB_BitRate);
    Btn_Connect = makeButton(page, "Btn_Connect", ButtonPicture::Check, QRect(0, 0, 110, 28));
    Btn_Disconnect = makeButton(page, "Btn_Disconnect", ButtonPicture::Cancel, QRect(0, 0, 110, 28));
    L_InterfaceState = makeGreyBoldLabel(page, "L_InterfaceState", 0, 0);
    // The state label is added after a spacing with stretch 1, so it takes whatever width the
    // controls before it leave.
    for (QWidget* control :
         std::initializer_list<QWidget*>{L_Plugin, CB_Plugin, L_Interface, CB_Interface, L_BitRate,
                                         CB_BitRate, Btn_Connect, Btn_Disconnect})
        line->addWidget(control, 0, Qt::AlignVCenter);
    line->addSpacing(8);
    line->addWidget(L_InterfaceState, 1, Qt::AlignVCenter);
    return page;
}

QWidget* TFBusMonitor::createLogPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS_Log"));
    auto* line = new QHBoxLayout(page);
    line->setContentsMargins(8, 6, 8, 6);
    Btn_OpenLog = makeButton(page, "Btn_OpenLog", ButtonPicture::Open, QRect(0, 0, 110, 28));
    E_LogFile = new QLineEdit(page);
    E_LogFile->setObjectName(QStringLiteral("E_LogFile"));
    // Read-only: only openLog writes the file's name here, with the full path as tool tip.
    E_LogFile->setReadOnly(true);
    E_LogFile->setMinimumWidth(160);
    L_Speed = makeLabel(page, "L_Speed", 0, 0);
    CB_Speed = makeCombo(page, "CB_Speed");
    L_Speed->setBuddy(CB_Speed);
    Btn_Play = makeButton(page, "Btn_Play", ButtonPicture::Play, QRect(0, 0, 110, 28));
    Btn_Pause = makeButton(page, "Btn_Pause", ButtonPicture::Pause, QRect(0, 0, 110, 28));
    SL_Position = new QSlider(Qt::Horizontal, page);
    SL_Position->setObjectName(QStringLiteral("SL_Position"));
    SL_Position->setRange(0, kPositionSteps);
    SL_Position->setPageStep(kPositionSteps / 20);
    // Strong focus lets the slider be reached by Tab and moved with the keys; such moves seek at
    // once through valueChanged.
    SL_Position->setFocusPolicy(Qt::StrongFocus);
    SL_Position->setMinimumWidth(120);
    L_Position = makeLabel(page, "L_Position", 0, 0);
    // Wide enough for "00000.000 s", so the line does not shift as the replay time grows.
    L_Position->setMinimumWidth(L_Position->fontMetrics().horizontalAdvance(QStringLiteral("00000.000 s")));
    line->addWidget(Btn_OpenLog, 0, Qt::AlignVCenter);
    line->addWidget(E_LogFile, 2, Qt::AlignVCenter);
    line->addSpacing(8);
    for (QWidget* control : std::initializer_list<QWidget*>{L_Speed, CB_Speed, Btn_Play, Btn_Pause})
        line->addWidget(control, 0, Qt::AlignVCenter);
    line->addSpacing(8);
    line->addWidget(SL_Position, 1, Qt::AlignVCenter);
    line->addWidget(L_Position, 0, Qt::AlignVCenter);
    return page;
}

// The rows flow from BusFramesModel through the BusFramesFilter proxy to the table. Any code that
// takes a selected row must therefore map it back with mapToSource before asking the model.
QWidget* TFBusMonitor::createFramesPane() {
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("P_Frames"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 4, 4, 0);
    auto* head = new QHBoxLayout;
    L_Frames = makeGreyBoldLabel(pane, "L_Frames", 0, 0);
    E_Filter = new QLineEdit(pane);
    E_Filter->setObjectName(QStringLiteral("E_Filter"));
    E_Filter->setClearButtonEnabled(true);
    head->addWidget(L_Frames, 0, Qt::AlignVCenter);
    head->addStretch(1);
    head->addWidget(E_Filter, 2);
    column->addLayout(head);
    TV_Frames = makeTable(pane, "TV_Frames");
    framesModel_ = new BusFramesModel(context_, TV_Frames);
    // The callback reaches the session through session_ on each call, so it keeps working after
    // startSession replaces the session.
    framesModel_->setTimingOut([this](std::size_t row) { return session_->timingOut(row); });
    framesFilter_ = new BusFramesFilter(TV_Frames);
    framesFilter_->setSourceModel(framesModel_);
    framesFilter_->setSortRole(BusFramesModel::kSortRole);
    // Dynamic sorting and filtering re-sort rows whose values change on each refresh, using the
    // model's kSortRole data rather than the shown text.
    framesFilter_->setDynamicSortFilter(true);
    TV_Frames->setModel(framesFilter_);
    TV_Frames->setSortingEnabled(true);
    TV_Frames->sortByColumn(BusFramesModel::Identifier, Qt::AscendingOrder);
    // Several unknown frames can be chosen at once for Btn_AddToReceive.
    TV_Frames->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TV_Frames->setMinimumWidth(420);
    column->addWidget(TV_Frames);
    return pane;
}

// Index 0 is the input array and index 1 the output array, for TS_Array, Grid and arrayModels_
// alike. Only the output grid can be edited, and its typed bytes reach outputTyped.
QWidget* TFBusMonitor::createArraysPane() {
    PC_Arrays = new QTabWidget;
    PC_Arrays->setObjectName(QStringLiteral("PC_Arrays"));
    const char* pageNames[] = {"TS_Input", "TS_Output"};
    const char* gridNames[] = {"Grid_Input", "Grid_Output"};
    for (std::size_t i = 0; i < 2; ++i) {
        TS_Array[i] = new QWidget(PC_Arrays);
        TS_Array[i]->setObjectName(QString::fromLatin1(pageNames[i]));
        auto* pageLayout = new QVBoxLayout(TS_Array[i]);
        pageLayout->setContentsMargins(4, 4, 4, 4);
        Grid[i] = new QTableView(TS_Array[i]);
        Grid[i]->setObjectName(QString::fromLatin1(gridNames[i]));
        arrayModels_[i] = new LiveArrayModel(context_, i == 1, Grid[i]);
        Grid[i]->setModel(arrayModels_[i]);
        Grid[i]->setItemDelegate(new LiveCellDelegate(arrayModels_[i], Grid[i]));
        setUpArrayGrid(Grid[i], kCellWidth, kCellHeight);
        Grid[i]->setTabKeyNavigation(false);
        // Editing of the output grid starts by double click, the edit key or any typed key; the
        // input grid shows values only.
        Grid[i]->setEditTriggers(i == 1
                                     ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
        pageLayout->addWidget(Grid[i]);
        PC_Arrays->addTab(TS_Array[i], QString());
    }
    arrayModels_[1]->setEditable(true);
    // Each byte typed into the output grid goes to the session at its position, and is sent at
    // once while simulating.
    arrayModels_[1]->setEditedHandler(
        [this](std::size_t position, std::uint8_t value) { outputTyped(position, value); });
    // The grids keep their 16 cells; the frames pane takes what the window has more.
    const QTableView* grid = Grid[0];
    // The vertical header plus kGridColumns cells, both grid frames, a vertical scroll bar's
    // width, both tab widget frames and 8 pixels. With 16 columns the cells alone take 16 × 28 =
    // 448 pixels. Both grids share this width, so it is measured on the input grid only.
    const int width = grid->verticalHeader()->width() + kGridColumns * kCellWidth + 2 * grid->frameWidth() +
                      grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) +
                      2 * PC_Arrays->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, PC_Arrays) +
                      8;
    PC_Arrays->setFixedWidth(width);
    return PC_Arrays;
}

QWidget* TFBusMonitor::createEventsPane() {
    auto* pane = new QWidget(P_Content);
    pane->setObjectName(QStringLiteral("P_Events"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 4, 0, 0);
    L_Events = makeGreyBoldLabel(pane, "L_Events", 0, 0);
    column->addWidget(L_Events);
    TV_Events = makeTable(pane, "TV_Events");
    eventsModel_ = new BusEventsModel(context_, TV_Events);
    TV_Events->setModel(eventsModel_);
    // One event at a time can be selected.
    TV_Events->setSelectionMode(QAbstractItemView::SingleSelection);
    TV_Events->setMinimumHeight(90);
    column->addWidget(TV_Events);
    return pane;
}

void TFBusMonitor::createButtons() {
    // These first positions step by 114 pixels (110 wide plus a 4-pixel gap), the same gap
    // layOutButtonPanel keeps once the captions set the widths.
    Btn_AddToReceive =
        makeButton(buttonPanel(), "Btn_AddToReceive", ButtonPicture::Receive, QRect(16, 6, 110, 28));
    Btn_Record = makeButton(buttonPanel(), "Btn_Record", ButtonPicture::Record, QRect(130, 6, 110, 28));
    Btn_Simulate = makeButton(buttonPanel(), "Btn_Simulate", ButtonPicture::Send, QRect(244, 6, 110, 28));
    // The checked state stands for "sending"; stopSending unchecks it.
    Btn_Simulate->setCheckable(true);
    Btn_ExportEvents =
        makeButton(buttonPanel(), "Btn_ExportEvents", ButtonPicture::Next, QRect(358, 6, 110, 28));
    Btn_Close = makeButton(buttonPanel(), "Btn_Close", ButtonPicture::Close, QRect(538, 6, 110, 28));
}

void TFBusMonitor::connectControls() {
    // A different plugin offers different interfaces and may or may not set the bit rate.
    connect(CB_Plugin, &QComboBox::currentIndexChanged, this, [this] { fillInterfaces(); });
    connect(Btn_Connect, &QPushButton::clicked, this, [this] { Btn_ConnectClick(); });
    connect(Btn_Disconnect, &QPushButton::clicked, this, [this] { Btn_DisconnectClick(); });
    connect(Btn_OpenLog, &QPushButton::clicked, this, [this] { Btn_OpenLogClick(); });
    connect(Btn_Play, &QPushButton::clicked, this, [this] { Btn_PlayClick(); });
    connect(Btn_Pause, &QPushButton::clicked, this, [this] { Btn_PauseClick(); });
    // The index is -1 while the list is empty. Set_Lang rebuilds the list under a signal blocker,
    // so retexting does not reset the replay speed.
    connect(CB_Speed, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(std::size(kSpeeds)))
            log_->setSpeed(kSpeeds[index]);
    });
    connect(CB_BitRate, &QComboBox::currentIndexChanged, this, [this] {
        // Only the timing of the running session changes; its counts are kept, and the bus load in
        // the status line is computed with the new rate.
        session_->setTiming(BusTiming{bitRate(), 0});
        updateStatus();
    });
    // While the handle is dragged, valueChanged is ignored and the log seeks once, on release.
    // Clicks and keys change the value without a drag and seek at once. refreshPanes moves the
    // slider under a signal blocker, so its updates never seek.
    connect(SL_Position, &QSlider::sliderReleased, this, [this] { positionMoved(); });
    connect(SL_Position, &QSlider::valueChanged, this, [this] {
        if (!SL_Position->isSliderDown())
            positionMoved();
    });
    connect(E_Filter, &QLineEdit::textChanged, this,
            [this](const QString& filter) { framesFilter_->setFilterText(filter); });
    connect(TV_Frames->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateControls(); });
    connect(Btn_AddToReceive, &QPushButton::clicked, this, [this] { Btn_AddToReceiveClick(); });
    connect(Btn_Record, &QPushButton::clicked, this, [this] { Btn_RecordClick(); });
    // The user's press, not every change of the button's state.
    connect(Btn_Simulate, &QPushButton::clicked, this, [this](bool on) { Btn_SimulateClick(on); });
    connect(Btn_ExportEvents, &QPushButton::clicked, this, [this] { Btn_ExportEventsClick(); });
    // accept() ends in done(), which stops every source and the recording.
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);

    // Both sources deliver through the same path, so the session, the recording and the error
    // events do not depend on where a frame came from.
    connect(live_, &BusSource::framesArrived, this,
            [this](const std::vector<BusFrame>& frames) { takeFrames(frames); });
    connect(log_, &BusSource::framesArrived, this,
            [this](const std::vector<BusFrame>& frames) { takeFrames(frames); });
    connect(live_, &LiveBusSource::connected, this, [this] { interfaceConnected(); });
    connect(live_, &LiveBusSource::disconnected, this,
            [this](bool lost, const QString& reason) { interfaceDisconnected(lost, reason); });
    connect(live_, &LiveBusSource::deviceError, this,
            [this](const QString& text) { addEvent(BusEventKind::BusError, now(), text); });
    // When the log source restarts, the session starts over from empty, with its sending state
    // carried across.
    connect(log_, &LogBusSource::restarted, this, [this] { startSession(); });
    connect(log_, &LogBusSource::endReached, this, [this] { logEnded(); });
    // A failed replay is closed out like an ended one before the reason is shown.
    connect(log_, &LogBusSource::failed, this, [this](const QString& reason) {
        logEnded();
        context_.messages.error(reason);
    });
}

// Sets every visible and accessible text from the current language, then refits the button widths
// and the column widths, which depend on those texts.
void TFBusMonitor::Set_Lang() {
    setTitleTexts(tx::kCaption, tx::kDescription);
    PC_Source->setTabText(0, text(tx::kInterface));
    PC_Source->setTabText(1, text(tx::kLogFile));
    setLabelText(L_Plugin, text(tx::kPlugin));
    setLabelText(L_Interface, text(tx::kInterface));
    setLabelText(L_BitRate, text(kBitRateText));
    setLabelText(L_Speed, text(tx::kSpeed));
    {
        const QSignalBlocker blocker(CB_Speed);
        // Keeps the chosen speed across the rebuild; the first time the list is empty, -1 becomes
        // 0, so 1× is the default.
        const int speed = std::max(0, CB_Speed->currentIndex());
        CB_Speed->clear();
        CB_Speed->addItems({QStringLiteral("1×"), QStringLiteral("10×"), text(tx::kAsFastAsPossible)});
        CB_Speed->setCurrentIndex(speed);
    }
    setLabelText(L_Frames, text(tx::kFramesPane));
    E_Filter->setPlaceholderText(text(tx::kFilter));
    PC_Arrays->setTabText(0, text(kInputArrayText));
    PC_Arrays->setTabText(1, text(kOutputArrayText));
    setLabelText(L_Events, text(tx::kEvents));
    framesModel_->retext();
    eventsModel_->retext();
    // Each fixed caption is followed by a refit, so a longer translation gets a wider button.
    for (auto [button, number] :
         {std::pair{Btn_Connect, tx::kConnect}, std::pair{Btn_Disconnect, tx::kDisconnect},
          std::pair{Btn_OpenLog, tx::kOpenLog}, std::pair{Btn_Play, tx::kPlay},
          std::pair{Btn_Pause, tx::kPause}, std::pair{Btn_AddToReceive, tx::kAddToReceive},
          std::pair{Btn_Simulate, tx::kSimulateSending}, std::pair{Btn_ExportEvents, tx::kExportEvents},
          std::pair{Btn_Close, kCloseText}}) {
        button->setText(text(number));
        fitButton(button);
    }
    // The Record button's caption depends on whether a recording is open, so it is set apart from
    // the fixed captions; fitButtons then refits it and lays out the panel again.
    Btn_Record->setText(text(isRecording() ? tx::kStopRecording : tx::kRecord));
    fitButtons();
    // Assistive tools name every control by what it shows.
    const std::pair<QWidget*, QString> names[] = {{PC_Source, text(tx::kCaption)},
                                                  {TS_Interface, text(tx::kInterface)},
                                                  {TS_Log, text(tx::kLogFile)},
                                                  {E_LogFile, text(tx::kLogFile)},
                                                  {SL_Position, text(tx::kTime)},
                                                  {E_Filter, text(tx::kFilter)},
                                                  {TV_Frames, text(tx::kFramesPane)},
                                                  {PC_Arrays, text(tx::kCaption)},
                                                  {TS_Array[0], text(kInputArrayText)},
                                                  {TS_Array[1], text(kOutputArrayText)},
                                                  {Grid[0], text(kInputArrayText)},
                                                  {Grid[1], text(kOutputArrayText)},
                                                  {TV_Events, text(tx::kEvents)},
                                                  {Btn_Connect, text(tx::kConnect)},
                                                  {Btn_Disconnect, text(tx::kDisconnect)},
                                                  {Btn_OpenLog, text(tx::kOpenLog)},
                                                  {Btn_Play, text(tx::kPlay)},
                                                  {Btn_Pause, text(tx::kPause)},
                                                  {Btn_AddToReceive, text(tx::kAddToReceive)},
                                                  {Btn_Record, Btn_Record->text()},
                                                  {Btn_Simulate, text(tx::kSimulateSending)},
                                                  {Btn_ExportEvents, text(tx::kExportEvents)},
                                                  {Btn_Close, text(kCloseText)}};
    for (const auto& [control, name] : names)
        control->setAccessibleName(name);
    // The interface's name can be typed: its field is named as the list is.
    CB_Interface->lineEdit()->setAccessibleName(text(tx::kInterface));
    // The frames' columns are at least as wide as their headings.
    QHeaderView* header = TV_Frames->horizontalHeader();
    const QFontMetrics metrics(header->font());
    // Each heading gets twice the header margin plus 14 pixels. With a margin of 4 the pad is 22:
    // a 50-pixel heading in the first column needs 72, and the column takes its floor of 78.
    const int pad = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 14;
    // Per-column floors, read for every column but the last; kLeast needs an entry for each of
    // those.
    static constexpr int kLeast[] = {78, 60, 52, 70, 160, 48, 120};
    // The last column stretches (see makeTable), so it is left out.
    for (int column = 0; column + 1 < BusFramesModel::ColumnCount; ++column) {
        const QString heading = framesModel_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        header->resizeSection(column, std::max(kLeast[column], metrics.horizontalAdvance(heading) + pad));
    }
    QHeaderView* events = TV_Events->horizontalHeader();
    // Event columns get a floor of 96 pixels each, again excepting the stretched last column.
    for (int column = 0; column + 1 < BusEventsModel::ColumnCount; ++column) {
        const QString heading = eventsModel_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        events->resizeSection(column,
                              std::max(96, QFontMetrics(events->font()).horizontalAdvance(heading) + pad));
    }
    updateStatus();
}

// Only the Record button's caption changes with the state; the fixed captions were fitted in
// Set_Lang.
void TFBusMonitor::fitButtons() {
    fitButton(Btn_Record);
    layOutButtonPanel();
}

// The four buttons are laid left to right from x = 16 with 4-pixel gaps. Close is aligned 16
// pixels from the panel's right edge, but never closer than 12 pixels after the last button. On a
// 900-pixel panel, a 110-pixel Close goes to 774, unless the row ends at 800, which puts it at
// 812.
void TFBusMonitor::layOutButtonPanel() {
    int left = 16;
    for (QPushButton* button : {Btn_AddToReceive, Btn_Record, Btn_Simulate, Btn_ExportEvents}) {
        button->move(left, 6);
        left += button->width() + 4;
    }
    Btn_Close->move(std::max(left + 12, buttonPanel()->width() - 16 - Btn_Close->width()), 6);
}

void TFBusMonitor::resizeEvent(QResizeEvent* event) {
    PanelDialog::resizeEvent(event);
    // The content fills the space between the title panel and the button panel.
    P_Content->setGeometry(0, kTitlePanelHeight, width(), height() - kTitlePanelHeight - kButtonPanelHeight);
    layOutButtonPanel();
}

// ---------------------------------------------------------------------------------
// Showing and closing

void TFBusMonitor::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window. Only an explicit show reloads the plugins and the configuration, which starts a new
    // session.
    const bool newShowing = !event->spontaneous();
    if (newShowing)
        FormShow();
    PanelDialog::showEvent(event);
    if (newShowing && configurationProblem_)
        QMetaObject::invokeMethod(
            this, [this] { context_.messages.error(*configurationProblem_); }, Qt::QueuedConnection);
}

void TFBusMonitor::FormShow() {
    // The plugins (and so the bit rate box's enabled state) are filled first; reloadConfiguration
    // then selects the configured rate, and the session it starts takes that rate through
    // bitRate().
    fillPlugins();
    reloadConfiguration();
    refreshTimer_.start();
}

void TFBusMonitor::done(int result) {
    // Nothing goes on behind a closed window: the interface is let go, the replay
    // stops, the recording is closed whole.
    stopEverything();
    // The refresh timer is restarted only by the next FormShow.
    refreshTimer_.stop();
    PanelDialog::done(result);
}

void TFBusMonitor::stopSending() {
    // setChecked does not emit clicked, so this does not re-enter Btn_SimulateClick.
    Btn_Simulate->setChecked(false);
    sendTimer_.stop();
    session_->stopSending();
}

void TFBusMonitor::stopEverything() {
    // Sending stops before the sources close; a recording is closed so its file ends whole.
    stopSending();
    if (recording_)
        stopRecording();
    live_->close();
    log_->close();
}

void TFBusMonitor::fillPlugins() {
    const QString chosen = CB_Plugin->currentText();
    // Blocked so that clearing and refilling the list does not run fillInterfaces for each change;
    // it runs once, at the end.
    const QSignalBlocker blocker(CB_Plugin);
    CB_Plugin->clear();
    const QStringList plugins = canPlugins();
    CB_Plugin->addItems(plugins);
    // The usual Linux adapters first.
    const QString preferred = plugins.contains(chosen) ? chosen : QStringLiteral("socketcan");
    // indexOf gives -1 when neither the earlier choice nor socketcan is offered, and the first
    // plugin is then chosen.
    CB_Plugin->setCurrentIndex(std::max(0, static_cast<int>(plugins.indexOf(preferred))));
    fillInterfaces();
}

void TFBusMonitor::fillInterfaces() {
    // A name typed into the field is put back after the refill when the plugin does not offer it,
    // such as a virtual bus address.
    const QString typed = CB_Interface->currentText();
    CB_Interface->clear();
    const QStringList interfaces = canInterfaces(CB_Plugin->currentText());
    CB_Interface->addItems(interfaces);
    if (!typed.isEmpty() && !interfaces.contains(typed))
        CB_Interface->setEditText(typed);
    // Some plugins take no bit rate; updateControls also disables the box while connected.
    CB_BitRate->setEnabled(pluginSetsBitRate(CB_Plugin->currentText()));
}

// Recompiles the project's frames and rebuilds what depends on them: the bit rate choice, the
// frames pane's configured rows and the arrays' position-to-row maps. It ends with a new session.
// A failed compile leaves compiled_ empty and stores the reason for showEvent to report.
void TFBusMonitor::reloadConfiguration() {
    configurationProblem_.reset();
    const ProjectFiles files = context_.workspace.projectFiles();
    try {
        compiled_ = compileFrames(files);
    } catch (const std::exception& error) {
        // The window opens all the same and counts the traffic; it says why it
        // cannot simulate the converter.
        compiled_.reset();
        configurationProblem_ = QString::fromUtf8(error.what());
    }
    DeviceParameters parameters;
    Set_Default_Parameters(parameters);
    try {
        // Defaults set just before remain wherever ParGen.xml cannot be read.
        Read_ParGen(parameters, files.parGen);
    } catch (const std::exception&) {
        // Told above: the compilation reads the same file.
    }
    // Without ParGen.xml the rate is the one its dialog would propose.
    configuredBitRate_ = isMissingFile(files.parGen) ? bitRateOfIndex(defaultParGenValues().canBaudIndex)
                                                     : parameters.word32(parameter_offset::kBitRate);
    // No break: when several items match, the last one is chosen; when none does, the box keeps
    // its item. Blocked so that the selection does not run the bit rate handler, since
    // startSession below sets the timing anyway.
    for (int index = 0; index < CB_BitRate->count(); ++index) {
        if (rateOfItem(index) == configuredBitRate_) {
            const QSignalBlocker blocker(CB_BitRate);
            CB_BitRate->setCurrentIndex(index);
        }
    }

    std::vector<ConfiguredFrame> frames;
    // For each side, the row of the first configured frame that carries each array position; 0
    // marks an unclaimed position. A receive frame in row 3 with positions {5, 6} sets input
    // entries 5 and 6 to 3, unless an earlier frame claimed them.
    std::array<std::vector<std::size_t>, 2> rowOfPosition;
    std::array<std::size_t, 2> sizes{0, 0};
    if (compiled_) {
        sizes = {compiled_->inputSize, compiled_->outputSize};
        for (std::size_t side = 0; side < 2; ++side) {
            rowOfPosition[side].assign(sizes[side], 0);
            const std::vector<CompiledFrame>& entries = side == 0 ? compiled_->receive : compiled_->send;
            for (const CompiledFrame& frame : entries) {
                frames.push_back({side == 1, frame.row,
                                  SummaryKey{frame.extended(), frame.identifier(), FrameKind::Data},
                                  frame.entry.Dimension});
                // Only the first kMaxClassicLength positions of a frame are mapped, and positions
                // beyond the array's size are skipped.
                const std::size_t length = std::min<std::size_t>(frame.entry.Dimension, kMaxClassicLength);
                for (std::size_t k = 0; k < length; ++k) {
                    const std::uint16_t position = frame.entry.Positions[k];
                    if (position < sizes[side] && rowOfPosition[side][position] == 0)
                        rowOfPosition[side][position] = frame.row;
                }
            }
        }
    }
    framesModel_->setConfiguration(std::move(frames));
    for (std::size_t side = 0; side < 2; ++side)
        arrayModels_[side]->setLayout(sizes[side], std::move(rowOfPosition[side]));
    // The session is rebuilt only after compiled_ is set, so it simulates the configuration just
    // loaded.
    startSession();
    updateControls();
}

// ---------------------------------------------------------------------------------
// The session

void TFBusMonitor::startSession() {
    // Replaces the session and empties every pane. Sending carries over from the old session and
    // restarts at the current time.
    const bool sending = session_->sending();
    session_ = std::make_unique<BusSession>(compiled_, BusTiming{bitRate(), 0});
    framesModel_->clearTraffic();
    eventsModel_->clear();
    shownEvents_ = 0;
    for (LiveArrayModel* model : arrayModels_)
        model->clearValues();
    // The events' zero time is taken again from the first frame the new session gets;
    // statesChanged_ makes the next refresh redraw every frame state.
    sessionStarted_ = false;
    statesChanged_ = true;
    if (sending)
        session_->startSending(now());
    refreshPanes();
}

void TFBusMonitor::takeFrames(const std::vector<BusFrame>& frames) {
    if (frames.empty())
        return;
    // The time of the first frame after a session start becomes the events' zero time, so the
    // first batch sets it and later ones do not.
    if (!sessionStarted_) {
        sessionStarted_ = true;
        eventsModel_->setStart(frames.front().timeMicros);
    }
    for (const BusFrame& frame : frames) {
        session_->take(frame);
        if (recording_)
            recording_->add(frame);
        // An error frame is counted by the session and recorded like any frame, and also listed as
        // a bus error with its identifier in hex.
        if (frame.error)
            addEvent(BusEventKind::BusError, frame.timeMicros,
                     QString::fromStdString(hexCobId(frame.identifier)));
    }
}

// Moves the simulation to `now` and copies its results to the panes. Settled input changes go in
// first, each with its own time, and then both whole arrays. Settled replay events become event
// rows.
void TFBusMonitor::takeSimulation(std::int64_t now) {
    session_->advanceTo(now);
    // settledChanges_ and settledEvents_ are members handed to the session to fill, so their
    // storage is reused from tick to tick.
    session_->takeSettled(settledChanges_, settledEvents_);
    for (const InputChange& change : settledChanges_)
        arrayModels_[0]->setValue(change.position, change.newValue, change.timeMicros);
    arrayModels_[0]->setValues(session_->input());
    arrayModels_[1]->setValues(session_->output());
    for (const ReplayEvent& event : settledEvents_) {
        BusEvent shown;
        shown.timeMicros = event.timeMicros;
        shown.hasIdentifier = true;
        shown.identifier = event.identifier;
        shown.extended = event.extended;
        QString detail;
        if (event.frameRow)
            detail = text(tx::kReceiveRow) + QString::number(*event.frameRow);
        // The frame's length as candump shows it: "[3]".
        if (event.length)
            detail += (detail.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('[') +
                      QString::number(*event.length) + QLatin1Char(']');
        shown.detail = detail.toStdString();
        switch (event.kind) {
            case ReplayEventKind::Timeout:
                shown.kind = BusEventKind::TimeOut;
                // A time-out or recovery changes a frame's state, so the next frames pane refresh
                // must redraw the states.
                statesChanged_ = true;
                break;
            case ReplayEventKind::Recovered:
                shown.kind = BusEventKind::Recovered;
                statesChanged_ = true;
                break;
            case ReplayEventKind::Length:
                shown.kind = BusEventKind::LengthDiffers;
                break;
            case ReplayEventKind::Unknown:
                shown.kind = BusEventKind::Unknown;
                break;
        }
        eventsModel_->add(std::move(shown));
    }
    // The input array marks the cells that belong to frames now timing out.
    arrayModels_[0]->setTimingOutRows(session_->timingOutRows());
}

void TFBusMonitor::addEvent(BusEventKind kind, std::int64_t time, const QString& detail) {
    BusEvent event;
    event.timeMicros = time;
    event.kind = kind;
    event.detail = detail.toStdString();
    eventsModel_->add(std::move(event));
}

std::vector<BusEvent> TFBusMonitor::events() const {
    return eventsModel_->events();
}

// Runs on every refresh tick and after the source ends or is lost. paneRefreshes_ counts the
// calls.
void TFBusMonitor::refreshPanes() {
    ++paneRefreshes_;
    // The live source is drained first, so frames read up to now are in the session before it is
    // advanced to the same time.
    if (live_->isOpen())
        live_->drain();
    const std::int64_t clock = now();
    // Before the first frame of a replay nothing is advanced. A live bus is supervised
    // kLiveSupervisionLagMicros behind the wall clock: at a wall time of 10.000000 s, time-outs
    // are judged at 9.980000 s.
    if (sessionStarted_ || liveInUse())
        takeSimulation(liveInUse() ? clock - kLiveSupervisionLagMicros : clock);
    framesModel_->refresh(session_->watch(), statesChanged_);
    statesChanged_ = false;
    // The events follow the newest while the user has not scrolled away from it.
    QScrollBar* events = TV_Events->verticalScrollBar();
    // Taken before the refresh, because new rows change the scroll bar's maximum.
    const bool following = events->value() == events->maximum();
    const int shownBefore = eventsModel_->rowCount();
    eventsModel_->refresh();
    if (following && eventsModel_->rowCount() != shownBefore)
        TV_Events->scrollToBottom();
    for (LiveArrayModel* model : arrayModels_)
        model->refresh(clock);
    if (log_->isOpen() && !SL_Position->isSliderDown()) {
        const QSignalBlocker blocker(SL_Position);
        // A progress of 0.4 puts the handle at 400. This is skipped while the user drags, so the
        // handle does not jump under the mouse.
        SL_Position->setValue(static_cast<int>(log_->progress() * kPositionSteps));
    }
    // 12345678 µs is shown as "12.346 s".
    setLabelText(L_Position, QString::number(static_cast<double>(log_->positionMicros()) / 1e6, 'f', 3) +
                                 QStringLiteral(" s"));
    updateStatus();
}

// During a replay every time stamp, time-out and send time is in the log's time, not the wall
// clock's.
std::int64_t TFBusMonitor::now() const {
    if (log_->isOpen())
        return log_->clockMicros();
    return wallMicros();
}

bool TFBusMonitor::liveInUse() const {
    return live_->isOpen();
}

std::uint32_t TFBusMonitor::bitRate() const {
    // Index -1 (an empty box) is read as the first item.
    return rateOfItem(std::max(0, CB_BitRate->currentIndex()));
}

// ---------------------------------------------------------------------------------
// Sources

void TFBusMonitor::Btn_ConnectClick() {
    runGuarded(context_.messages, [&] {
        const QString plugin = CB_Plugin->currentText();
        // Surrounding spaces of a typed name are dropped; an empty plugin or name does nothing and
        // keeps the current source running.
        const QString interfaceName = CB_Interface->currentText().trimmed();
        if (plugin.isEmpty() || interfaceName.isEmpty())
            return;
        // A replay in progress ends, and the session starts fresh before opening, so the first
        // frames from the interface land in the new session.
        stopEverything();
        E_LogFile->clear();
        startSession();
        sourceState_.clear();
        // open returns a failure text, or nothing on success; success is reported later through
        // the connected signal.
        if (const std::optional<QString> failure = live_->open(plugin, interfaceName, bitRate())) {
            sourceState_ = text(tx::kConnectionLost) + *failure;
            context_.messages.error(sourceState_);
        }
        updateControls();
    });
}

void TFBusMonitor::Btn_DisconnectClick() {
    live_->close();
    updateControls();
}

// The connected event is stamped with the wall clock, since a live bus has no log time.
void TFBusMonitor::interfaceConnected() {
    sourceState_ = text(tx::kConnected);
    addEvent(BusEventKind::Connected, wallMicros(), live_->interfaceName());
    updateControls();
}

void TFBusMonitor::interfaceDisconnected(bool lost, const QString& reason) {
    // What came before the end is counted and recorded; the recording is closed whole.
    refreshPanes();
    if (lost) {
        sourceState_ = text(tx::kConnectionLost) + reason;
        addEvent(BusEventKind::Lost, wallMicros(), reason);
    } else {
        sourceState_ = text(tx::kDisconnected);
        addEvent(BusEventKind::Disconnected, wallMicros(), live_->interfaceName());
    }
    stopSending();
    if (recording_)
        stopRecording();
    // Refreshed here so that the end event is shown at once, not on the next tick.
    eventsModel_->refresh();
    updateControls();
}

void TFBusMonitor::Btn_OpenLogClick() {
    // An empty suffix makes proposedFile propose the project's directory.
    const QString file = chooseLog_ ? chooseLog_(proposedFile(QString())) : QString();
    if (!file.isEmpty())
        openLog(file);
}

void TFBusMonitor::openLog(const QString& file) {
    runGuarded(context_.messages, [&] {
        // Any live interface is let go before the log opens; the session starts fresh and the
        // replay begins at once.
        stopEverything();
        sourceState_.clear();
        log_->open(std::filesystem::path(file.toStdString()));
        E_LogFile->setText(QFileInfo(file).fileName());
        E_LogFile->setToolTip(file);
        // Switches to the log page so the replay controls are in view.
        PC_Source->setCurrentWidget(TS_Log);
        startSession();
        log_->play();
        updateControls();
    });
}

void TFBusMonitor::Btn_PlayClick() {
    log_->play();
    updateControls();
}

void TFBusMonitor::Btn_PauseClick() {
    log_->pause();
    updateControls();
}

void TFBusMonitor::positionMoved() {
    if (!log_->isOpen())
        return;
    // A slider value of 500 seeks to half way through the log.
    log_->seek(static_cast<double>(SL_Position->value()) / kPositionSteps);
    updateControls();
}

void TFBusMonitor::logEnded() {
    // Finishing lets the session settle what the end of the log decides before the panes are
    // refreshed.
    session_->finish();
    refreshPanes();
    // Stamped with the log's clock; after a failure that closed the log, with 0.
    addEvent(BusEventKind::LogEnd, log_->isOpen() ? log_->clockMicros() : 0);
    eventsModel_->refresh();
    updateControls();
}

// ---------------------------------------------------------------------------------
// Recording

QString TFBusMonitor::proposedFile(const QString& suffix) const {
    const Workspace& workspace = context_.workspace;
    if (suffix.isEmpty())
        return qs(workspace.ProjectDir.string());
    return qs((workspace.ProjectDir / (workspace.ProjectName + suffix.toStdString())).string());
}

void TFBusMonitor::Btn_RecordClick() {
    // The same button starts and stops a recording.
    if (isRecording()) {
        stopRecording();
        return;
    }
    const QString file =
        chooseRecording_ ? chooseRecording_(proposedFile(QStringLiteral("_bus.log"))) : QString();
    if (!file.isEmpty())
        startRecording(file);
}

void TFBusMonitor::startRecording(const QString& file) {
    runGuarded(context_.messages, [&] {
        // A recording already open is closed whole before the new one starts.
        if (recording_)
            stopRecording();
        const std::filesystem::path path = file.toStdString();
        // The format follows the path's suffix. The recording starts at now(), so during a replay
        // it starts in log time, together with the wall calendar time.
        recording_ = std::make_unique<BusRecording>(path, recordingFormatOf(path), now(), std::time(nullptr));
        // Reached only when the recording was created, so the flush timer never runs without one.
        flushTimer_.start();
    });
    // Read from the state, so a recording that could not be created leaves the caption at Record.
    Btn_Record->setText(text(isRecording() ? tx::kStopRecording : tx::kRecord));
    Btn_Record->setAccessibleName(Btn_Record->text());
    fitButtons();
    updateStatus();
}

// Runs on the flush timer. A write error ends the recording through recordingFailed, and the bus
// keeps running.
void TFBusMonitor::flushRecording() {
    if (!recording_)
        return;
    try {
        recording_->flush();
    } catch (const std::exception& error) {
        recordingFailed(QString::fromUtf8(error.what()));
    }
    updateStatus();
}

void TFBusMonitor::stopRecording() {
    flushTimer_.stop();
    if (!recording_)
        return;
    // recording_ is emptied before closing, so that nothing is added to a closing recording and a
    // failed close leaves no recording open.
    std::unique_ptr<BusRecording> recording = std::move(recording_);
    try {
        recording->close();
    } catch (const std::exception& error) {
        recordingFailed(QString::fromUtf8(error.what()));
    }
    Btn_Record->setText(text(tx::kRecord));
    Btn_Record->setAccessibleName(Btn_Record->text());
    fitButtons();
    updateStatus();
}

void TFBusMonitor::recordingFailed(const QString& reason) {
    // The recording is over, its file whole up to its last line; the bus goes on.
    flushTimer_.stop();
    recording_.reset();
    Btn_Record->setText(text(tx::kRecord));
    Btn_Record->setAccessibleName(Btn_Record->text());
    fitButtons();
    context_.messages.error(text(tx::kRecordingStopped) + reason);
}

// ---------------------------------------------------------------------------------
// Learning, sending, exporting

void TFBusMonitor::Btn_AddToReceiveClick() {
    runGuarded(context_.messages, [&] {
        LearnOptions options;
        std::set<std::pair<bool, std::uint32_t>> chosen;
        for (const QModelIndex& index : TV_Frames->selectionModel()->selectedRows()) {
            // Selected rows are proxy rows; the model is asked through its own row.
            const int line = framesFilter_->mapToSource(index).row();
            const SummaryKey& key = framesModel_->key(line);
            // Error frames and frames already configured are passed over, and each identifier is
            // taken once, even when selected in more than one row.
            if (framesModel_->state(line).role == LineState::Role::Unknown && key.kind != FrameKind::Error &&
                chosen.insert({key.extended, key.identifier}).second)
                options.identifiers.push_back({key.identifier, key.extended});
        }
        if (options.identifiers.empty())
            return;
        const ProjectFiles files = context_.workspace.projectFiles();
        const ReceiveFrameList existing = readReceiveFramesAndProblems(files.receiveFrames);
        const LearnedFrames learned =
            learnReceiveFrames(session_->watch().report(), existing.frames, options, context_.texts);
        QStringList notes;
        for (const std::string& note : learned.notes)
            notes << qs(note);
        // When nothing could be learned, only the notes are shown and the list is left alone.
        if (learned.frames.empty()) {
            context_.messages.info(notes.join(QLatin1Char('\n')));
            return;
        }
        const FrameListAppend appended =
            appendLearnedFrames(files.receiveFrames, learned.frames, context_.texts);
        // A refused append is shown as an error, and the frames pane is not changed.
        if (appended.refusal) {
            context_.messages.error(qs(*appended.refusal));
            return;
        }
        // The frames pane shows them as receive rows at once; the converter's receive
        // path takes them from the next connection or replay on.
        const std::optional<CompiledFrames> simulated = compiled_;
        try {
            const CompiledFrames now = compileFrames(files);
            std::vector<ConfiguredFrame> frames;
            for (std::size_t side = 0; side < 2; ++side) {
                for (const CompiledFrame& frame : side == 0 ? now.receive : now.send)
                    frames.push_back({side == 1, frame.row,
                                      SummaryKey{frame.extended(), frame.identifier(), FrameKind::Data},
                                      frame.entry.Dimension});
            }
            framesModel_->setConfiguration(std::move(frames));
            // Passing true redraws every frame state, so the new receive rows are shown at once.
            framesModel_->refresh(session_->watch(), true);
        } catch (const std::exception&) {
            // The list was written; what else keeps the configuration from compiling
            // is told when the window opens next.
        }
        // Two learned frames put "2" and the added text in front of the notes.
        notes.prepend(QString::number(learned.frames.size()) + text(tx::kAdded));
        context_.messages.info(notes.join(QLatin1Char('\n')));
    });
    updateControls();
}

void TFBusMonitor::Btn_SimulateClick(bool on) {
    // Unchecking stops sending without asking.
    if (!on) {
        stopSending();
        updateControls();
        return;
    }
    // A real bus takes whatever is sent: the user says so first.
    if (live_->isConnected() && !context_.messages.question(text(tx::kSendQuestion) + live_->interfaceName() +
                                                            text(tx::kSendQuestionEnd))) {
        // Declining leaves the button unchecked and nothing is sent.
        Btn_Simulate->setChecked(false);
        return;
    }
    session_->startSending(now());
    // The frames due at the start go out at once; the timer sends the later ones.
    sendDueFrames();
    sendTimer_.start();
    updateControls();
}

// Takes the frames the session has due at now(). With an open live interface each frame is sent,
// and a frame the interface refuses is neither fed back nor recorded. A frame that was sent is
// stamped with the wall time and the interface name. Without one, the frames count as sent at the
// session's time.
void TFBusMonitor::sendDueFrames() {
    const std::vector<BusFrame> frames = session_->takeSendFrames(now());
    if (frames.empty())
        return;
    // The converter's own frames are seen on the bus and recorded, but never taken by
    // its receive path.
    std::vector<BusFrame> seen;
    seen.reserve(frames.size());
    for (const BusFrame& frame : frames) {
        BusFrame sent = frame;
        if (live_->isOpen()) {
            if (!live_->send(frame))
                continue;
            sent.timeMicros = wallMicros();
            sent.channel.name = live_->interfaceName().toStdString();
        }
        seen.push_back(sent);
    }
    for (const BusFrame& frame : seen) {
        // Fed back as the converter's own frames, so they are counted and recorded like traffic,
        // but never taken by its receive path.
        session_->takeOwn(frame);
        if (recording_)
            recording_->add(frame);
    }
}

void TFBusMonitor::outputTyped(std::size_t position, std::uint8_t value) {
    // The byte is set at the current time; while sending, the due frames go out at once, not at
    // the next tick.
    session_->setOutput(now(), static_cast<std::uint32_t>(position), value);
    if (session_->sending())
        sendDueFrames();
}

void TFBusMonitor::Btn_ExportEventsClick() {
    const QString file =
        chooseEvents_ ? chooseEvents_(proposedFile(QStringLiteral("_bus_events.csv"))) : QString();
    if (!file.isEmpty())
        exportEventsTo(file);
}

void TFBusMonitor::exportEventsTo(const QString& file) {
    runGuarded(context_.messages, [&] {
        // The whole event list goes to CSV, with times from the events' zero time; the file is
        // written atomically.
        writeFileAtomically(file.toStdString(), busEventsCsv(eventsModel_->events(), eventsModel_->start()));
    });
}

// ---------------------------------------------------------------------------------
// What the controls show

void TFBusMonitor::updateControls() {
    // Derives every control's enabled state from the sources, the selection and the configuration;
    // call it after any of these change.
    const bool live = live_->isOpen();
    Btn_Connect->setEnabled(!live && CB_Plugin->count() > 0);
    Btn_Disconnect->setEnabled(live);
    CB_Plugin->setEnabled(!live);
    CB_Interface->setEnabled(!live);
    // The bit rate can be chosen only while not connected and only for plugins that set it.
    CB_BitRate->setEnabled(!live && pluginSetsBitRate(CB_Plugin->currentText()));
    // Play needs an open, paused log; Pause needs a log that is playing.
    Btn_Play->setEnabled(log_->isOpen() && !log_->playing());
    Btn_Pause->setEnabled(log_->playing());
    SL_Position->setEnabled(log_->isOpen());
    bool unknownChosen = false;
    // Called during construction before a model may be set, when the view has no selection model
    // yet.
    if (TV_Frames->selectionModel()) {
        for (const QModelIndex& index : TV_Frames->selectionModel()->selectedRows()) {
            const int line = framesFilter_->mapToSource(index).row();
            // Lines out of the model's range are skipped; only an unknown non-error frame counts,
            // as in Btn_AddToReceiveClick.
            if (line >= 0 && line < framesModel_->rowCount() &&
                framesModel_->state(line).role == LineState::Role::Unknown &&
                framesModel_->key(line).kind != FrameKind::Error)
                unknownChosen = true;
        }
    }
    Btn_AddToReceive->setEnabled(unknownChosen);
    // Simulating needs a configuration that compiled and has at least one send frame.
    Btn_Simulate->setEnabled(compiled_.has_value() && !compiled_->send.empty());
    setLabelText(L_InterfaceState, sourceState_);
    updateStatus();
}

// Frames in the last second at now(), the bus load at the chosen rate, lost frames, and the
// recording's file name with its frame count.
void TFBusMonitor::updateStatus() {
    const std::int64_t clock = now();
    const BusWatch& watch = session_->watch();
    const RateWindow::Rate rate = watch.lastSecond(clock);
    QString status = QString::number(rate.frames) + text(tx::kFramesPerSecond);
    status += QStringLiteral("  ·  ") + text(tx::kBusLoad) +
              QString::number(watch.loadPercent(clock, bitRate()), 'f', 1) + QStringLiteral(" % (") +
              QString::number(bitRate() / 1000.0, 'g', 4) + QStringLiteral(" kbit/s)");
    status += QStringLiteral("  ·  ") + text(tx::kLost) + QString::number(watch.reportedLost());
    status += QStringLiteral("  ·  ");
    if (recording_) {
        // Counts frames already written and those still waiting for the next flush, so the number
        // grows with each frame, not with each flush.
        status += text(tx::kRecording) + qs(recording_->file().filename().string()) + QStringLiteral(" (") +
                  QString::number(recording_->framesWritten() + recording_->framesPending()) +
                  QLatin1Char(')');
    } else {
        status += text(tx::kNotRecording);
    }
    L_Status->setText(status);
}

}  // namespace velmora
