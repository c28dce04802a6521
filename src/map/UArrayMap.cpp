/*
 * Builds and drives the array map window: a search box and a filter above, one tab per array side
 * with a grid of byte cells, and beside them a frame legend and a problem list, with buttons to
 * assign free positions and to export. FormShow reads the whole map from the project files into
 * map_ and gives each grid model its side. showProblemsOfShownSide then fills the legend, summary
 * and problem list for the current tab, and ends in applyViewSettings, which marks found frames
 * and hides grid rows for the chosen filter. Clicking or pressing Enter on a byte, double-clicking
 * a legend row or activating a problem opens that side's byte map dialog, and an accepted dialog
 * rereads the map. Assign and the array export reread the files before they act.
 */
#include "map/UArrayMap.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

#include "base/file_io.h"
#include "base/numbers.h"
#include "dbc/dbc_messages.h"
#include "frames/byte_map_dialog_qt.h"
#include "map/array_map_export.h"
#include "map/array_map_models_qt.h"
#include "map/array_map_paint_qt.h"
#include "map/array_map_pdf_qt.h"
#include "map/automap.h"
#include "map/dbc_export.h"

namespace velmora {

namespace tx = array_map_text;

namespace {

// Client size the window opens with, and the smallest size it can be resized to.
constexpr int kClientWidth = 1160;
constexpr int kClientHeight = 660;
constexpr int kMinimumWidth = 960;
constexpr int kMinimumHeight = 520;
// One grid cell in pixels; gridPageWidth multiplies the width by kGridColumns to size the tab
// pages.
constexpr int kCellWidth = 42;
constexpr int kCellHeight = 20;
constexpr int kSideColumnWidth = 300;  // at least
constexpr int kMargin = 12;

// Array index of a side: 0 for Input, 1 for Output, the order of Grid, TS_Array, gridModels_ and
// byteMaps_; sideOf is the inverse, and any index other than 0 reads as Output.
std::size_t sideIndex(ArraySide side) {
    return side == ArraySide::Input ? 0 : 1;
}

ArraySide sideOf(std::size_t index) {
    return index == 0 ? ArraySide::Input : ArraySide::Output;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A frame the search names: by its identifier as a number (any notation), or by a
// piece of its identifier text or of its mnemonic, without regard to case.
bool frameMatches(const MapFrame& frame, const QString& search) {
    // A blank or whitespace-only search matches nothing, so an empty box marks no frame.
    const QString wanted = search.trimmed();
    if (wanted.isEmpty())
        return false;
    // A numeric search is compared by value, so any notation toInt reads as the same number finds
    // the frame; a search toInt cannot read still goes on to the text comparisons below.
    const std::optional<std::int32_t> number = toInt(wanted.toStdString());
    if (number && toInt(frame.cobId) == number)
        return true;
    // The hex form from cobIdText is searched too, so "18" finds a frame stored as "385" through
    // its "0x181".
    return qs(cobIdText(frame.cobId)).contains(wanted, Qt::CaseInsensitive) ||
           qs(frame.cobId).contains(wanted, Qt::CaseInsensitive) ||
           qs(frame.mnemonic).contains(wanted, Qt::CaseInsensitive);
}

}  // namespace

TFArrayMap::TFArrayMap(AppContext& context, ByteMapDialog* receiveMap, ByteMapDialog* sendMap,
                       QWidget* parent)
    : PanelDialog(context, "TFArrayMap", parent), byteMaps_{receiveMap, sendMap} {
    // When the typed name has no suffix, the filter the user picked decides it: the PDF filter
    // adds ".pdf", any other ".csv", which exportTo then reads to choose the format.
    chooseExportFile_ = [this](const QString& proposed) {
        QString filter;
        const QString csv = text(tx::kCsvFilter);
        const QString pdf = text(tx::kPdfFilter);
        QString chosen = QFileDialog::getSaveFileName(this, text(tx::kExportTitle), proposed,
                                                      csv + QStringLiteral(";;") + pdf, &filter);
        if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv");
        return chosen;
    };
    // The DBC chooser always adds ".dbc" to a name typed without a suffix; a cancelled dialog
    // gives an empty string, which the caller treats as no export.
    chooseDbcFile_ = [this](const QString& proposed) {
        QString chosen = QFileDialog::getSaveFileName(
            this, text(dbc_text::kSaveFileCaption), proposed,
            text(dbc_text::kFileFilter) + QStringLiteral(";;") + text(dbc_text::kAllFilesFilter));
        if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".dbc");
        return chosen;
    };
    // Set_Lang comes last because it writes into every control made here and ends in refresh.
    createControls();
    setClientSize(kClientWidth, kClientHeight, false);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    Set_Lang();
}

TFArrayMap::~TFArrayMap() {
    // The models show map_, which goes before the views that may still ask them.
    for (ArrayGridModel* model : gridModels_)
        model->setSide(nullptr);
    // The legend model also shows a side of map_ and is let go in the same way.
    legendModel_->setSide(nullptr);
}

void TFArrayMap::createControls() {
    auto* content = new QWidget(this);
    P_Content = content;
    content->setObjectName(QStringLiteral("P_Content"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(kMargin, 4, kMargin, 4);

    auto* tools = new QHBoxLayout;
    L_Find = makeLabel(content, "L_Find", 0, 0);
    E_Find = new QLineEdit(content);
    E_Find->setObjectName(QStringLiteral("E_Find"));
    E_Find->setClearButtonEnabled(true);
    E_Find->setFixedWidth(220);
    L_Find->setBuddy(E_Find);
    L_Show = makeLabel(content, "L_Show", 0, 0);
    CB_Show = new QComboBox(content);
    CB_Show->setObjectName(QStringLiteral("CB_Show"));
    CB_Show->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    L_Show->setBuddy(CB_Show);
    L_Summary = makeGreyBoldLabel(content, "L_Summary", 0, 0);
    tools->addWidget(L_Find);
    tools->addWidget(E_Find);
    tools->addSpacing(16);
    tools->addWidget(L_Show);
    tools->addWidget(CB_Show);
    tools->addStretch(1);
    tools->addWidget(L_Summary);
    rows->addLayout(tools);

    auto* columns = new QHBoxLayout;
    PC_Arrays = new QTabWidget(content);
    PC_Arrays->setObjectName(QStringLiteral("PC_Arrays"));
    const char* pageNames[] = {"TS_Input", "TS_Output"};
    const char* gridNames[] = {"Grid_Input", "Grid_Output"};
    // Index i is the side index: tab 0, Grid[0] and gridModels_[0] are the input array, 1 the
    // output, so tab indexes and sides convert with sideOf.
    for (std::size_t i = 0; i < 2; ++i) {
        TS_Array[i] = new QWidget(PC_Arrays);
        TS_Array[i]->setObjectName(QString::fromLatin1(pageNames[i]));
        auto* pageLayout = new QVBoxLayout(TS_Array[i]);
        pageLayout->setContentsMargins(4, 4, 4, 4);
        Grid[i] = new QTableView(TS_Array[i]);
        Grid[i]->setObjectName(QString::fromLatin1(gridNames[i]));
        gridModels_[i] = new ArrayGridModel(context_, Grid[i]);
        Grid[i]->setModel(gridModels_[i]);
        Grid[i]->setItemDelegate(new ArrayCellDelegate(gridModels_[i], Grid[i]));
        setUpArrayGrid(Grid[i], kCellWidth, kCellHeight);
        // Nothing is edited in place; a byte acts on a click and, through eventFilter, on Enter.
        Grid[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid[i]->setMouseTracking(true);
        Grid[i]->installEventFilter(this);
        // The side is captured by value, so each grid's click reports its own array.
        const ArraySide side = sideOf(i);
        connect(Grid[i], &QTableView::clicked, this,
                [this, side](const QModelIndex& index) { cellClicked(side, index); });
        pageLayout->addWidget(Grid[i]);
        PC_Arrays->addTab(TS_Array[i], QString());
    }
    // The grids keep their width, 16 cells and the offsets; the frames and problems
    // beside them take what the window has more.
    PC_Arrays->setFixedWidth(gridPageWidth());
    columns->addWidget(PC_Arrays);

    auto* side = new QVBoxLayout;
    L_Frames = makeGreyBoldLabel(content, "L_Frames", 0, 0);
    LV_Frames = new QTableView(content);
    LV_Frames->setObjectName(QStringLiteral("LV_Frames"));
    legendModel_ = new FrameLegendModel(context_, LV_Frames);
    LV_Frames->setModel(legendModel_);
    LV_Frames->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_Frames->setSelectionMode(QAbstractItemView::SingleSelection);
    LV_Frames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV_Frames->setShowGrid(false);
    LV_Frames->setWordWrap(false);
    LV_Frames->verticalHeader()->setDefaultSectionSize(kCellHeight);
    LV_Frames->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Widths are fitted to the texts once per showing (fitLegendColumns): sized to
    // contents, the header would ask every row again at each layout.
    LV_Frames->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    LV_Frames->horizontalHeader()->setStretchLastSection(true);
    LV_Frames->setMinimumWidth(kSideColumnWidth);
    // A double-click on a frame opens its byte map at the frame's first byte.
    connect(LV_Frames, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { legendActivated(index); });
    L_Problems = makeGreyBoldLabel(content, "L_Problems", 0, 0);
    LB_Problems = new QListWidget(content);
    LB_Problems->setObjectName(QStringLiteral("LB_Problems"));
    LB_Problems->setMinimumWidth(kSideColumnWidth);
    LB_Problems->setWordWrap(true);
    connect(LB_Problems, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { problemActivated(item); });
    side->addWidget(L_Frames);
    // The legend and the problem list share the column's height in the ratio 3 to 2.
    side->addWidget(LV_Frames, 3);
    side->addSpacing(6);
    side->addWidget(L_Problems);
    side->addWidget(LB_Problems, 2);
    columns->addLayout(side, 1);
    rows->addLayout(columns, 1);

    // These positions and widths are only a start: Set_Lang resizes every button to its caption
    // and places them again.
    Btn_Assign = makeButton(buttonPanel(), "Btn_Assign", ButtonPicture::Map, QRect(16, 6, 110, 28));
    Btn_Export = makeButton(buttonPanel(), "Btn_Export", ButtonPicture::Next, QRect(130, 6, 110, 28));
    Btn_ExportDbc = makeButton(buttonPanel(), "Btn_ExportDbc", ButtonPicture::Next, QRect(244, 6, 110, 28));
    Btn_Close = makeButton(buttonPanel(), "Btn_Close", ButtonPicture::Close, QRect(538, 6, 110, 28));
    connect(Btn_Assign, &QPushButton::clicked, this, [this] { Btn_AssignClick(); });
    connect(Btn_Export, &QPushButton::clicked, this, [this] { Btn_ExportClick(); });
    connect(Btn_ExportDbc, &QPushButton::clicked, this, [this] { Btn_ExportDbcClick(); });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);

    // Typing and the filter only re-apply marks and hidden rows; changing the tab refills the
    // legend and problems for the other side.
    connect(E_Find, &QLineEdit::textChanged, this, [this] { applyViewSettings(); });
    connect(CB_Show, &QComboBox::currentIndexChanged, this, [this] { applyViewSettings(); });
    connect(PC_Arrays, &QTabWidget::currentChanged, this, [this] { showProblemsOfShownSide(); });
}

void TFArrayMap::Set_Lang() {
    setWindowTitle(text(tx::kCaption));
    setLabelText(L_SW_Desc(), text(tx::kDescription));
    setLabelText(L_Find, text(tx::kFind));
    E_Find->setPlaceholderText(text(tx::kFindPlaceholder));
    setLabelText(L_Show, text(tx::kShow));
    // Keeps the chosen filter across a change of language; currentIndex is -1 while the box is
    // empty, as on the first call, which becomes 0.
    const int filter = std::max(0, CB_Show->currentIndex());
    {
        // Clearing and refilling would otherwise emit currentIndexChanged and run
        // applyViewSettings on a half-filled box.
        const QSignalBlocker blocker(CB_Show);
        CB_Show->clear();
        // applyViewSettings casts the chosen index to CellFilter, so this order must stay that of
        // the enum's values.
        for (int number : {tx::kShowAll, tx::kShowMapped, tx::kShowFree, tx::kShowProblems})
            CB_Show->addItem(text(number));
        CB_Show->setCurrentIndex(filter);
    }
    PC_Arrays->setTabText(0, text(tx::kInputArray));
    PC_Arrays->setTabText(1, text(tx::kOutputArray));
    setLabelText(L_Frames, text(tx::kFrames));
    setLabelText(L_Problems, text(tx::kProblemList));
    legendModel_->retext();

    // The buttons grow with their captions, so that no language cuts them short.
    int left = 16;
    for (auto [button, number] :
         {std::pair{Btn_Assign, tx::kAssign}, std::pair{Btn_Export, tx::kExport},
          std::pair{Btn_ExportDbc, dbc_text::kExportButton}, std::pair{Btn_Close, tx::kClose}}) {
        button->setText(text(number));
        // Icon, a 4-pixel gap, caption and 28 pixels of room: a 16-pixel icon and an 80-pixel
        // caption need 128 pixels; no button becomes narrower than kPanelButtonWidth.
        const int needed =
            button->iconSize().width() + 4 + button->fontMetrics().horizontalAdvance(button->text()) + 28;
        button->resize(std::max(kPanelButtonWidth, needed), kPanelButtonHeight);
        // Close is left out of the left-to-right run and pinned to the panel's right edge below.
        if (button != Btn_Close) {
            button->move(left, 6);
            left += button->width() + 4;
        }
    }
    Btn_Close->move(buttonPanel()->width() - 16 - Btn_Close->width(), 6);
    setHint(Btn_ExportDbc, text(dbc_text::kExportHint));

    // Assistive tools name every control by what it shows.
    const std::pair<QWidget*, QString> names[] = {{E_Find, text(tx::kFind)},
                                                  {CB_Show, text(tx::kShow)},
                                                  {Grid[0], text(tx::kInputArray)},
                                                  {Grid[1], text(tx::kOutputArray)},
                                                  {PC_Arrays, text(tx::kCaption)},
                                                  {TS_Array[0], text(tx::kInputArray)},
                                                  {TS_Array[1], text(tx::kOutputArray)},
                                                  {LV_Frames, text(tx::kFrames)},
                                                  {LB_Problems, text(tx::kProblemList)},
                                                  {L_Summary, text(tx::kCaption)},
                                                  {Btn_Assign, text(tx::kAssign)},
                                                  {Btn_Export, text(tx::kExport)},
                                                  {Btn_ExportDbc, text(dbc_text::kExportButton)},
                                                  {Btn_Close, text(tx::kClose)}};
    for (const auto& [control, name] : names)
        control->setAccessibleName(name);
    // Each label is named by its own current text, which the calls above have just set.
    for (QLabel* label : {L_Find, L_Show, L_Frames, L_Problems})
        label->setAccessibleName(label->text());
    refresh();
}

// The content fills the space between the title panel and the button panel, and Close stays 16
// pixels from the right edge as the window resizes.
void TFArrayMap::resizeEvent(QResizeEvent* event) {
    PanelDialog::resizeEvent(event);
    P_Content->setGeometry(0, kTitlePanelHeight, width(), height() - kTitlePanelHeight - kButtonPanelHeight);
    Btn_Close->move(width() - 16 - Btn_Close->width(), 6);
}

ArraySide TFArrayMap::shownSide() const {
    // With no current tab, currentIndex is -1, which is taken as 0, the input array.
    return sideOf(static_cast<std::size_t>(std::max(0, PC_Arrays->currentIndex())));
}

void TFArrayMap::showSide(ArraySide side) {
    PC_Arrays->setCurrentIndex(static_cast<int>(sideIndex(side)));
}

void TFArrayMap::showEvent(QShowEvent* event) {
    // Only a showing the program asks for rereads the files; a spontaneous show event coming from
    // the window system keeps the map as it is.
    const bool newShowing = !event->spontaneous();
    if (newShowing)
        FormShow();
    PanelDialog::showEvent(event);
    // The error is queued, so it appears after the window is on screen rather than before the
    // window is shown.
    if (newShowing && readProblem_)
        QMetaObject::invokeMethod(
            this, [this] { context_.messages.error(qs(*readProblem_)); }, Qt::QueuedConnection);
}

void TFArrayMap::FormShow() {
    // Cleared first, so a problem from an earlier reading does not outlive a reading that
    // succeeds.
    readProblem_.reset();
    try {
        map_ = readArrayMap(context_.workspace.projectFiles());
    } catch (const std::exception& error) {
        // The window opens all the same, empty, and says which file it could not read.
        map_ = ArrayMap{};
        // The output half of the empty map is marked as the output side, as a successful read
        // would mark it.
        map_.output.side = ArraySide::Output;
        readProblem_ = error.what();
    }
    // After each reading both grid models are given their side again: input to the first, output
    // to the second.
    for (std::size_t i = 0; i < 2; ++i)
        gridModels_[i]->setSide(i == 0 ? &map_.input : &map_.output);
    refresh();
}

void TFArrayMap::refresh() {
    showProblemsOfShownSide();
}

// Width of a tab page that fits the row header, all columns of cells, the view's frame, a vertical
// scroll bar and the tab frame, so the cells are never squeezed; with 16 columns the cells alone
// take 16 × 42 = 672 pixels.
int TFArrayMap::gridPageWidth() const {
    const QTableView* grid = Grid[0];
    const int frame = 2 * grid->frameWidth();
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int tabFrame =
        2 * PC_Arrays->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, PC_Arrays);
    // The page layout's margins of 4 on each side, set in createControls.
    constexpr int kPageMargins = 2 * 4;
    return grid->verticalHeader()->width() + kGridColumns * kCellWidth + frame + scrollBar + tabFrame +
           kPageMargins;
}

void TFArrayMap::fitLegendColumns() {
    // Measured in bold because a found frame's row is drawn bold; plain measuring would cut those
    // rows short.
    QFont bold = LV_Frames->font();  // a found frame's row is bold
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QHeaderView* header = LV_Frames->horizontalHeader();
    const int padding =
        2 * LV_Frames->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LV_Frames) + 12;
    const int swatch = LV_Frames->iconSize().isValid() ? LV_Frames->iconSize().width() : 16;
    // The last column is skipped: it stretches to whatever width is left.
    for (int column = 0; column + 1 < legendModel_->columnCount(); ++column) {
        // The header's text with the room its style keeps around it.
        const QString heading = legendModel_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        int widest = QFontMetrics(header->font()).horizontalAdvance(heading) +
                     2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
        for (int row = 0; row < legendModel_->rowCount(); ++row) {
            const int text = metrics.horizontalAdvance(legendModel_->index(row, column).data().toString());
            // The first column also holds the frame's colour swatch and a 4-pixel gap beside it.
            widest = std::max(widest, text + padding + (column == 0 ? swatch + 4 : 0));
        }
        header->resizeSection(column, widest);
    }
}

void TFArrayMap::showProblemsOfShownSide() {
    // The legend and the problem list always show the side of the current tab.
    const ArrayMapSide& side = map_[shownSide()];
    legendModel_->setSide(&side);
    fitLegendColumns();
    setLabelText(L_Summary, summaryText(side, context_.texts));
    LB_Problems->clear();
    // The read problem comes first, in the problem colour, and carries no row, so activating it
    // opens nothing.
    if (readProblem_) {
        auto* item = new QListWidgetItem(qs(*readProblem_), LB_Problems);
        item->setForeground(kDoubleUseColour);
    }
    for (const ProblemEntry& entry : problemEntries(side, context_.texts)) {
        auto* item = new QListWidgetItem(entry.text, LB_Problems);
        // The frame row and data byte are kept on the item for problemActivated.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(entry.frameRow)));
        item->setData(Qt::UserRole + 1, entry.dataByte);
        if (entry.problem)
            item->setForeground(kDoubleUseColour);
    }
    // Runs last so that the find marks are set on the legend that was just filled.
    applyViewSettings();
}

void TFArrayMap::applyViewSettings() {
    // The filter box's index read as a CellFilter; -1 while the box is empty is taken as 0.
    const auto filter = static_cast<CellFilter>(std::max(0, CB_Show->currentIndex()));
    for (std::size_t i = 0; i < 2; ++i) {
        const ArrayMapSide& side = map_[sideOf(i)];
        std::set<std::size_t> found;
        // An empty search leaves found empty, so no frame is marked on either side.
        if (!E_Find->text().trimmed().isEmpty()) {
            for (const MapFrame& frame : side.frames)
                if (frameMatches(frame, E_Find->text()))
                    found.insert(frame.row);
        }
        gridModels_[i]->setView(found, filter);
        for (int row = 0; row < gridModels_[i]->rowCount(); ++row) {
            // With the All filter no row is hidden; with any other filter a row is hidden when its
            // model reports it as not shown.
            const bool hidden = filter != CellFilter::All && !gridModels_[i]->rowShown(row);
            // setRowHidden is called only where the state changes.
            if (Grid[i]->isRowHidden(row) != hidden)
                Grid[i]->setRowHidden(row, hidden);
        }
        // The legend shows only the current tab's side, so only that side's found rows reach it.
        if (sideOf(i) == shownSide())
            legendModel_->setFound(found);
    }
}

// A cell outside the array, or a position that no byte uses, opens nothing; a position used
// several times opens its first use.
void TFArrayMap::cellClicked(ArraySide side, const QModelIndex& index) {
    const ArrayGridModel* model = gridModels_[sideIndex(side)];
    if (!model->exists(index))
        return;
    if (const ArrayUse* use = model->firstUse(index))
        openByteMap(side, use->frameRow, use->dataByte);
}

void TFArrayMap::problemActivated(QListWidgetItem* item) {
    // Row 0 means no frame, as on the read-problem item, which stores no row; a byte number below
    // 1 is opened at byte 1.
    const auto row = static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong());
    if (row > 0)
        openByteMap(shownSide(), row, std::max(1, item->data(Qt::UserRole + 1).toInt()));
}

void TFArrayMap::legendActivated(const QModelIndex& index) {
    if (const MapFrame* frame = legendModel_->frame(index.row()))
        openByteMap(shownSide(), frame->row, 1);
}

// frameRow counts from 1, while the byte map takes a 0-based row; row 0 or a side without a dialog
// opens nothing.
void TFArrayMap::openByteMap(ArraySide side, std::size_t frameRow, int dataByte) {
    ByteMapDialog* byteMap = byteMaps_[sideIndex(side)];
    if (!byteMap || frameRow == 0)
        return;
    runGuarded(context_.messages, [&] {
        byteMap->showAtNextShowing(frameRow - 1, dataByte);
        // The dialog is modal; once accepted, the byte map may have changed the files, so the map
        // is read again.
        if (byteMap->exec() == QDialog::Accepted)
            FormShow();
    });
}

bool TFArrayMap::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a byte does what a click does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        for (std::size_t i = 0; i < 2; ++i) {
            // Return and Enter are consumed here, so the grid does not handle the key as well.
            if (watched == Grid[i] && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                cellClicked(sideOf(i), Grid[i]->currentIndex());
                return true;
            }
        }
    }
    return PanelDialog::eventFilter(watched, event);
}

void TFArrayMap::Btn_AssignClick() {
    // The files are read again first, so the plan rests on what they hold now; a file that cannot
    // be read stops the assignment.
    runGuarded(context_.messages, [&] {
        FormShow();
        if (readProblem_) {
            context_.messages.error(qs(*readProblem_));
            return;
        }
        const ArrayMapSide& side = map_[shownSide()];
        const AutomapPlan plan = planAutomap(side);
        // The checks run in this order: a blocking problem, too few free positions, nothing to
        // assign; only then is the user asked.
        if (plan.blockedBy) {
            context_.messages.error(text(tx::kMendFirst) + qs(*plan.blockedBy));
        } else if (plan.missing() > 0) {
            context_.messages.error(text(tx::kTooFewFree) + QString::number(plan.missing()));
        } else if (plan.needed == 0) {
            context_.messages.info(text(tx::kNothingToAssign));
        } else {
            const ProjectFiles files = context_.workspace.projectFiles();
            // The byte map kind of the side names, as a member pointer, which file of ProjectFiles
            // holds its positions: the receive or the send info file.
            const std::filesystem::path& file = files.*byteMapKindOf(side.side).infoFile;
            if (!context_.messages.question(text(tx::kAssignQuestion) + qs(file.filename().string())))
                return;
            const AutomapPlan done = automap(side, files);
            // Read again so that the grids show the positions just assigned.
            FormShow();
            context_.messages.info(text(tx::kAssigned) + QString::number(done.assigned.size()));
        }
    });
}

QString TFArrayMap::proposedExportFile() const {
    const Workspace& workspace = context_.workspace;
    // The project's folder and name with "_ArrayMap.csv": a project "Press" proposes
    // "Press_ArrayMap.csv" there.
    return qs((workspace.ProjectDir / (workspace.ProjectName + "_ArrayMap.csv")).string());
}

void TFArrayMap::Btn_ExportClick() {
    // Without a chooser, or when the chooser gives an empty string, nothing is written.
    const QString file = chooseExportFile_ ? chooseExportFile_(proposedExportFile()) : QString();
    if (!file.isEmpty())
        exportTo(file);
}

void TFArrayMap::exportTo(const QString& file) {
    runGuarded(context_.messages, [&] {
        // What is exported is what the files hold now.
        FormShow();
        if (readProblem_) {
            context_.messages.error(qs(*readProblem_));
            return;
        }
        const std::filesystem::path path = file.toStdString();
        // The suffix is compared without regard to case, so "MAP.PDF" writes a PDF; any other
        // suffix writes the CSV.
        if (QFileInfo(file).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
            // The PDF is made in memory first and handed whole to writeFileAtomically, just as the
            // CSV text is.
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            writeArrayMapPdf(buffer, map_, context_.texts, qs(context_.workspace.ProjectName));
            buffer.close();
            writeFileAtomically(path, std::string_view(buffer.data().constData(),
                                                       static_cast<std::size_t>(buffer.data().size())));
        } else {
            writeFileAtomically(path, arrayMapCsv(map_));
        }
    });
}

QString TFArrayMap::proposedDbcFile() const {
    const Workspace& workspace = context_.workspace;
    // The project's folder and name with ".dbc".
    return qs((workspace.ProjectDir / (workspace.ProjectName + ".dbc")).string());
}

void TFArrayMap::Btn_ExportDbcClick() {
    const QString file = chooseDbcFile_ ? chooseDbcFile_(proposedDbcFile()) : QString();
    if (!file.isEmpty())
        exportDbcTo(file);
}

void TFArrayMap::exportDbcTo(const QString& file) {
    runGuarded(context_.messages, [&] {
        // The database comes straight from the project files, not from map_, so no FormShow is
        // needed here.
        const std::vector<std::string> notes =
            exportProjectDbc(context_.workspace.projectFiles(), context_.texts, file.toStdString());
        // The database is written whole; what the converter would refuse is left out and told.
        if (notes.empty())
            return;
        // A heading line, then one line per left-out item, all in one message.
        QStringList lines{text(dbc_text::kWrittenWithout)};
        for (const std::string& note : notes)
            lines << qs(note);
        context_.messages.info(lines.join(QLatin1Char('\n')));
    });
}

}  // namespace velmora
