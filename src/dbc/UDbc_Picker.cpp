/*
 * Lists the messages of a DBC database so the user can choose the ones to import. DbcPickerModel
 * keeps shown_, the message indexes that pass the filter, and keeps checked_ and reasons_ by
 * message index, so a choice survives refiltering. A refusal reason makes a message greyed and
 * unchoosable. The reasons are recomputed when the receive time-out factor changes. The window
 * wires a filter edit, a select-all button, the factor spin box and the table to the model. It
 * shows up to three warnings above the list and refuses OK when more messages are chosen than the
 * table has free rows.
 */
#include "dbc/UDbc_Picker.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <algorithm>

#include "language/text_table.h"

namespace velmora {
namespace {

// The column order matches the header texts starting at dbc_text::kFirstColumn and the entries of
// kColumnWidths; only kName carries the check box.
enum Column { kName, kIdentifier, kFormat, kLength, kCycleTime, kTransmitter, kNote };

constexpr int kClientWidth = 900;
constexpr int kClientHeight = 460;
constexpr int kMargin = 8;
// The control row sits just below the title panel, and the list starts below that row's buttons.
constexpr int kRowTop = kTitlePanelHeight + 8;
constexpr int kEditHeight = 24;
constexpr int kFilterWidth = 200;
constexpr int kFactorWidth = 64;
constexpr int kTableTop = kRowTop + kPanelButtonHeight + 6;
constexpr int kRowHeight = 20;
constexpr int kCellMargins = 16;
// Indexed by column in Set_Lang's loop over dbc_text::kColumnCount columns, so each of those
// columns needs an entry here.
constexpr int kColumnWidths[] = {180, 95, 65, 55, 110, 105, 200};
constexpr std::size_t kShownWarnings = 3;    // lines above the list; the rest is counted
constexpr std::size_t kHintedWarnings = 30;  // in the label's hint, whole
constexpr int kWarningsGap = 6;

const QColor kRefusedText{128, 128, 128};

const char* kTableStyle =
    "QTableView { background: white; gridline-color: #c8c6b8; border: 1px solid #a9a79a;"
    " selection-background-color: #c9d9ea; selection-color: #202020; }"
    "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 "
    "#e6e4d6);"
    " border: none; border-right: 1px solid #c8c6b8; border-bottom: 1px solid #a9a79a; padding: 3px 4px;"
    " color: #202020; }";

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// A button as wide as its picture and caption need, never narrower than the others.
// A few pixels beyond the size hint keep the last letter whole where a font's hinting
// rounds the caption's width differently when it is drawn.
void fitButtonWidth(QPushButton* button) {
    // A hint of 90 pixels gives max(kPanelButtonWidth, 98).
    constexpr int kCaptionSlack = 8;
    button->resize(std::max(kPanelButtonWidth, button->sizeHint().width() + kCaptionSlack),
                   kPanelButtonHeight);
}

}  // namespace

// ---- The model ---------------------------------------------------------------------------

DbcPickerModel::DbcPickerModel(const DbcDatabase& database, FrameListSide side, const TextTable& texts,
                               QObject* parent)
    : QAbstractTableModel(parent),
      database_(database),
      side_(side),
      texts_(texts),
      checked_(database.messages.size(), false),
      reasons_(database.messages.size()) {
    // Every message is shown at first and none is checked; reasons_ stays empty until
    // updateReasons fills it.
    shown_.reserve(database.messages.size());
    for (std::size_t i = 0; i < database.messages.size(); ++i)
        shown_.push_back(i);
    updateReasons();
}

void DbcPickerModel::updateReasons() {
    for (std::size_t i = 0; i < database_.messages.size(); ++i) {
        // Each message is judged with the current factor_, so this must run again whenever the
        // factor changes.
        const std::optional<std::string> reason =
            importRefusal(database_.messages[i], side_, factor_, texts_);
        reasons_[i] = reason ? std::optional<QString>(qText(*reason)) : std::nullopt;
        // Unchecking a newly refused message keeps the rule that a checked message is never
        // refused, which chosen() relies on.
        if (reason)
            checked_[i] = false;
    }
}

int DbcPickerModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int DbcPickerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : dbc_text::kColumnCount;
}

// The row is mapped to a message through shown_ without a bounds check, so callers pass only rows
// below rowCount().
const DbcMessage& DbcPickerModel::messageOfRow(int row) const {
    return database_.messages[shown_[static_cast<std::size_t>(row)]];
}

bool DbcPickerModel::isImportable(int row) const {
    return !reasons_[shown_[static_cast<std::size_t>(row)]];
}

QVariant DbcPickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::size_t message = shown_[static_cast<std::size_t>(index.row())];
    const DbcMessage& m = database_.messages[message];
    const std::optional<QString>& reason = reasons_[message];
    // The check state lives only in the name column; other columns report none.
    if (role == Qt::CheckStateRole && index.column() == kName)
        return checked_[message] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole && reason)
        return *reason;
    if (role == Qt::ForegroundRole && reason)
        return kRefusedText;
    // Length and cycle time are numbers, so they are right-aligned.
    if (role == Qt::TextAlignmentRole && (index.column() == kLength || index.column() == kCycleTime))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
        case kName:
            return qText(m.name);
        case kIdentifier:
            return qText(identifierText(m));
        case kFormat:
            return qText(texts_[m.extended() ? dbc_text::k29Bits : dbc_text::k11Bits]);
        case kLength:
            return QString::number(m.length);
        case kCycleTime:
            return qText(cycleTimeText(m));
        case kTransmitter:
            return qText(m.transmitter);
        case kNote:
            // A refused message shows its reason here as well as in its tool tip; an importable
            // one shows an empty note.
            return reason.value_or(QString());
        default:
            return {};
    }
}

QVariant DbcPickerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= dbc_text::kColumnCount)
        return {};
    return qText(texts_[dbc_text::kFirstColumn + section]);
}

// A message that cannot become a row is shown greyed and cannot be chosen.
Qt::ItemFlags DbcPickerModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No flags at all also disables the row, so the view neither selects it nor lets its box
    // toggle.
    if (!isImportable(index.row()))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kName)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool DbcPickerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != kName || !index.isValid() ||
        !isImportable(index.row()))
        return false;
    // The check is stored by message index through shown_. Afterwards the view repaints only the
    // check column, and choiceChanged lets the window recount.
    checked_[shown_[static_cast<std::size_t>(index.row())]] = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit choiceChanged();
    return true;
}

void DbcPickerModel::toggle(int row) {
    // Out-of-range and refused rows are ignored, so activation on a greyed row does nothing.
    if (row < 0 || row >= rowCount() || !isImportable(row))
        return;
    const QModelIndex check = this->index(row, kName);
    setData(check, checked_[shown_[static_cast<std::size_t>(row)]] ? Qt::Unchecked : Qt::Checked,
            Qt::CheckStateRole);
}

void DbcPickerModel::setFilter(const QString& filter) {
    const std::string text = filter.toStdString();
    // A reset is needed because filtering removes and inserts rows anywhere; checks are kept
    // because they are stored by message, not by row.
    beginResetModel();
    shown_.clear();
    for (std::size_t i = 0; i < database_.messages.size(); ++i)
        if (matchesFilter(database_.messages[i], text))
            shown_.push_back(i);
    endResetModel();
    // The shown count changes with the filter even when no check does.
    emit choiceChanged();
}

void DbcPickerModel::setTimeoutFactor(int factor) {
    // An unchanged factor leaves the reasons as they are and sends no signals.
    if (factor == factor_)
        return;
    factor_ = factor;
    updateReasons();
    // All cells change because a reason affects the tool tip, the colour, the note and the flags.
    // The guard avoids building an index for row -1 in an empty list.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit choiceChanged();
}

// Only shown, importable messages are checked; messages hidden by the filter keep their state.
void DbcPickerModel::checkAllShown() {
    for (const std::size_t message : shown_)
        if (!reasons_[message])
            checked_[message] = true;
    if (rowCount() > 0)
        emit dataChanged(index(0, kName), index(rowCount() - 1, kName), {Qt::CheckStateRole});
    emit choiceChanged();
}

// The result is in ascending message order and includes checked messages that the current filter
// hides.
std::vector<std::size_t> DbcPickerModel::chosen() const {
    std::vector<std::size_t> messages;
    for (std::size_t i = 0; i < checked_.size(); ++i)
        if (checked_[i])
            messages.push_back(i);
    return messages;
}

// Hidden messages count too, so the chosen count can exceed the shown count.
std::size_t DbcPickerModel::chosenCount() const {
    return static_cast<std::size_t>(std::count(checked_.begin(), checked_.end(), true));
}

// ---- The window ----------------------------------------------------------------------------

TFDbc_Picker::TFDbc_Picker(AppContext& context, const DbcDatabase& database, FrameListSide side,
                           std::size_t freeRows, QWidget* parent)
    : PanelDialog(context, "TFDbc_Picker", parent),
      side_(side),
      freeRows_(freeRows),
      warnings_(database.warnings),
      model_(new DbcPickerModel(database, side, context.texts, this)) {
    setClientSize(kClientWidth, kClientHeight, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    createControls();
    Set_Lang();
    // The warnings take their room above the list: the window grows by it, so that
    // every other control keeps its place and the list its height.
    if (!warnings_.empty()) {
        // This runs after Set_Lang, whose placeControls call has already filled the warnings
        // label. A label 48 pixels high makes the client 460 + 48 + 6 = 514 pixels tall.
        setClientSize(kClientWidth, kClientHeight + L_Warnings->height() + kWarningsGap, false);
        placeControls();
    }
    updateCount();
}

void TFDbc_Picker::createControls() {
    L_Filter = makeLabel(this, "L_Filter", kMargin, kRowTop);
    E_Filter = new QLineEdit(this);
    E_Filter->setObjectName(QStringLiteral("E_Filter"));
    E_Filter->setClearButtonEnabled(true);
    // Every keystroke refilters the model at once.
    connect(E_Filter, &QLineEdit::textChanged, model_, &DbcPickerModel::setFilter);

    // The x position of 0 is temporary; placeControls puts the button after the filter edit.
    Btn_SelectAllShown = makeButton(this, "Btn_SelectAllShown", ButtonPicture::Check,
                                    QRect(0, kRowTop, kPanelButtonWidth, kPanelButtonHeight));
    connect(Btn_SelectAllShown, &QPushButton::clicked, model_, &DbcPickerModel::checkAllShown);

    L_TimeoutFactor = makeLabel(this, "L_TimeoutFactor", 0, kRowTop);
    SE_TimeoutFactor = new QSpinBox(this);
    SE_TimeoutFactor->setObjectName(QStringLiteral("SE_TimeoutFactor"));
    SE_TimeoutFactor->setRange(kMinTimeoutFactor, kMaxTimeoutFactor);
    SE_TimeoutFactor->setValue(kDefaultTimeoutFactor);
    connect(SE_TimeoutFactor, &QSpinBox::valueChanged, model_, &DbcPickerModel::setTimeoutFactor);
    // The factor makes only receive time-outs.
    L_TimeoutFactor->setVisible(side_ == FrameListSide::Receive);
    SE_TimeoutFactor->setVisible(side_ == FrameListSide::Receive);

    // The label starts where the list would start, and placeControls moves the list down below it.
    L_Warnings = makeLabel(this, "L_Warnings", kMargin, kTableTop);
    L_Warnings->setVisible(!warnings_.empty());

    TV_Messages = new QTableView(this);
    TV_Messages->setObjectName(QStringLiteral("TV_Messages"));
    TV_Messages->setModel(model_);
    TV_Messages->setStyleSheet(QString::fromLatin1(kTableStyle));
    TV_Messages->setSelectionBehavior(QAbstractItemView::SelectRows);
    TV_Messages->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell is edited in place: checking goes through the box or through activation.
    TV_Messages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_Messages->setWordWrap(false);
    TV_Messages->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed rows and widths: thousands of messages show without measuring each one.
    TV_Messages->verticalHeader()->hide();
    TV_Messages->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TV_Messages->verticalHeader()->setDefaultSectionSize(kRowHeight);
    TV_Messages->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TV_Messages->horizontalHeader()->setHighlightSections(false);
    TV_Messages->horizontalHeader()->setStretchLastSection(true);
    // Enter or a double click on a message checks or unchecks it, as its box does; in
    // the name column too, where the keyboard enters the list. (A double click on the
    // box itself is the box's, and no activation.)
    connect(TV_Messages, &QTableView::activated, this,
            [this](const QModelIndex& index) { model_->toggle(index.row()); });

    // The count label sits in the button panel at the right; updateCount and placeControls keep it
    // right-aligned as its text changes.
    L_Count = makeLabel(buttonPanel(), "L_Count", 0, 0);
    const int top = (kButtonPanelHeight - kPanelButtonHeight) / 2;
    Btn_OK = makeButton(buttonPanel(), "Btn_OK", ButtonPicture::Ok,
                        QRect(8, top, kPanelButtonWidth, kPanelButtonHeight));
    Btn_Cancel = makeButton(buttonPanel(), "Btn_Cancel", ButtonPicture::Cancel,
                            QRect(16 + kPanelButtonWidth, top, kPanelButtonWidth, kPanelButtonHeight));
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    // Cancel closes at once, while OK first passes the free-row check in Btn_OKClick.
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every change to the filter, the factor or a check refreshes the count label.
    connect(model_, &DbcPickerModel::choiceChanged, this, [this] { updateCount(); });
    setTabOrder(E_Filter, Btn_SelectAllShown);
    setTabOrder(Btn_SelectAllShown, SE_TimeoutFactor);
    setTabOrder(SE_TimeoutFactor, TV_Messages);
    setTabOrder(TV_Messages, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);
}

void TFDbc_Picker::Set_Lang() {
    namespace t = dbc_text;
    setTitleTexts(t::kPickerCaption, t::kPickerDescription);
    // Screen readers name each control after the caption beside it.
    showTexts(context_.texts, {{L_Filter, t::kFilter},
                               {L_Filter, t::kFilter, ControlText::Name},
                               {E_Filter, t::kFilter, ControlText::Name},
                               {E_Filter, t::kFilterHint, ControlText::Hint},
                               {L_TimeoutFactor, t::kTimeoutFactor},
                               {L_TimeoutFactor, t::kTimeoutFactor, ControlText::Name},
                               {SE_TimeoutFactor, t::kTimeoutFactor, ControlText::Name},
                               {TV_Messages, t::kPickerDescription, ControlText::Name},
                               {Btn_SelectAllShown, t::kSelectAllShown},
                               {Btn_SelectAllShown, t::kSelectAllShown, ControlText::Name},
                               {Btn_OK, t::kOk},
                               {Btn_OK, t::kOk, ControlText::Name},
                               {Btn_Cancel, t::kCancel},
                               {Btn_Cancel, t::kCancel, ControlText::Name}});
    E_Filter->setPlaceholderText(text(t::kFilterHint));
    // The button is sized after its caption is set, since its width depends on the caption.
    fitButtonWidth(Btn_SelectAllShown);
    // The widths are made for Verdana; a longer header widens its column.
    const QFontMetrics metrics(TV_Messages->horizontalHeader()->font());
    for (int column = 0; column < dbc_text::kColumnCount; ++column) {
        // A header 120 pixels wide becomes 136 with the margins, so a column planned at 95 pixels
        // grows to 136.
        const int header = metrics.horizontalAdvance(
                               model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                           kCellMargins;
        TV_Messages->setColumnWidth(column, std::max(kColumnWidths[column], header));
    }
    updateCount();
    // Placement runs last because positions depend on label widths that the new texts have just
    // changed.
    placeControls();
}

void TFDbc_Picker::placeControls() {
    const int rowMiddle = kRowTop + kPanelButtonHeight / 2;
    L_Filter->move(kMargin, rowMiddle - L_Filter->height() / 2);
    // The filter edit starts 7 pixels right of its label, centred on the row's middle.
    E_Filter->setGeometry(L_Filter->geometry().right() + 7, rowMiddle - kEditHeight / 2, kFilterWidth,
                          kEditHeight);
    Btn_SelectAllShown->move(E_Filter->geometry().right() + 1 + kMargin, kRowTop);
    // The factor spin box is right-aligned to the window, and its label sits 6 pixels left of it.
    SE_TimeoutFactor->setGeometry(width() - kMargin - kFactorWidth, rowMiddle - kEditHeight / 2, kFactorWidth,
                                  kEditHeight);
    L_TimeoutFactor->move(SE_TimeoutFactor->x() - 6 - L_TimeoutFactor->width(),
                          rowMiddle - L_TimeoutFactor->height() / 2);
    int listTop = kTableTop;
    if (!warnings_.empty()) {
        showWarnings();
        listTop += L_Warnings->height() + kWarningsGap;
    }
    TV_Messages->setGeometry(kMargin, listTop, width() - 2 * kMargin,
                             height() - listTop - kButtonPanelHeight - kMargin);
    L_Count->move(buttonPanel()->width() - kMargin - L_Count->width(),
                  (kButtonPanelHeight - L_Count->height()) / 2);
}

// The first warnings, each on one line cut to the window's width, and how many more
// there are; the hint holds them whole.
void TFDbc_Picker::showWarnings() {
    // This local width shadows the member function, which is therefore called through this.
    const int width = this->width() - 2 * kMargin;
    const QFontMetrics metrics(L_Warnings->font());
    QStringList shown;
    QStringList hinted;
    // At most 30 warnings are turned into text. Only the first 3 are cut to one line each; the
    // hint keeps all 30 whole.
    for (std::size_t i = 0; i < warnings_.size() && i < kHintedWarnings; ++i) {
        const QString warning = qText(dbcWarningText(warnings_[i], context_.texts));
        if (i < kShownWarnings)
            shown << metrics.elidedText(warning, Qt::ElideRight, width);
        hinted << warning;
    }
    // For 40 warnings, the label gets 3 lines and a more line ending in 37, and the hint gets 30
    // lines and one ending in 10.
    const auto more = [this](std::size_t listed) {
        return text(dbc_text::kMoreWarnings) + QString::number(warnings_.size() - listed);
    };
    if (warnings_.size() > kShownWarnings)
        shown << more(kShownWarnings);
    if (warnings_.size() > kHintedWarnings)
        hinted << more(kHintedWarnings);
    setLabelText(L_Warnings, shown.join(QLatin1Char('\n')));
    // The label is stretched to the full inner width, keeping whatever height setLabelText gave
    // it.
    L_Warnings->setGeometry(kMargin, kTableTop, width, L_Warnings->height());
    L_Warnings->setAccessibleName(L_Warnings->text());
    setHint(L_Warnings, hinted.join(QLatin1Char('\n')));
}

void TFDbc_Picker::resizeEvent(QResizeEvent* event) {
    PanelDialog::resizeEvent(event);
    // Placement on each resize also re-cuts the warnings to the new width.
    placeControls();
}

// "12 shown, 3 chosen"
void TFDbc_Picker::updateCount() {
    // The shown part is the filtered row count. The chosen part includes hidden messages, so "12
    // shown, 3 chosen" may count checks outside the list.
    setLabelText(L_Count, QString::number(model_->rowCount()) + text(dbc_text::kShown) +
                              QString::number(model_->chosenCount()) + text(dbc_text::kChosen));
    L_Count->setAccessibleName(L_Count->text());
    // The label is moved again because its width follows its new text.
    L_Count->move(buttonPanel()->width() - kMargin - L_Count->width(),
                  (kButtonPanelHeight - L_Count->height()) / 2);
}

// More messages than the table has free rows: refused before anything changes.
void TFDbc_Picker::Btn_OKClick() {
    const std::size_t chosen = model_->chosenCount();
    // With 5 free rows and 7 messages chosen, an error is shown and the dialog stays open with
    // every check kept.
    if (chosen > freeRows_) {
        context_.messages.error(qText(tooManyMessages(freeRows_, chosen, context_.texts)));
        return;
    }
    accept();
}

}  // namespace velmora
