#include "frames/frame_list_dialog_qt.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "dbc/UDbc_Picker.h"
#include "dbc/dbc_reader.h"
#include "frames/row_operations_qt.h"
#include "ui/look_qt.h"

namespace velmora {
namespace {

constexpr int kClientWidth = 759;
constexpr int kClientHeight = 337;
constexpr int kRowHeight = 20;
constexpr int kCellMargins = 12;
constexpr int kMinLastColumnWidth = 80;

// Free text. A cell shows at most its first characters, so that a value of megabytes
// read from a file does not stall every repaint; the cell and the editor keep it whole.
class CellTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return QStyledItemDelegate::displayText(value, locale).left(kShownCharacters);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The editor's default length limit would cut long values without a word.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }

private:
    static constexpr int kShownCharacters = 1000;
};

// A drop-down list of fixed items. A cell whose text is none of the items keeps it
// until the user picks one.
class FixedItemsDelegate : public CellTextDelegate {
public:
    FixedItemsDelegate(QStringList items, QObject* parent)
        : CellTextDelegate(parent), items_(std::move(items)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems(items_);
        box->setFrame(false);
        auto* self = const_cast<FixedItemsDelegate*>(this);
        connect(box, &QComboBox::activated, self, [self, box] {
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        // Opening the cell opens the list, as one expects of a drop-down cell.
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible())
                box->showPopup();
        });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(items_.indexOf(index.data(Qt::EditRole).toString()));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const auto* box = static_cast<QComboBox*>(editor);
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentText(), Qt::EditRole);
    }

private:
    QStringList items_;
};

// Part of the dialog's style sheet: styled from there, the table is polished once, when
// first shown, instead of again for a style sheet of its own. The rules name the class,
// not the object name: the table's header takes its rules before the name is set.
const char* kTableStyle =
    "QTableView { background: white; gridline-color: #c8c6b8; border: none;"
    " selection-background-color: #c9d9ea; selection-color: #202020; }"
    "QTableView QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
    "#ffffff, stop:1 "
    "#e6e4d6);"
    " border: none; border-right: 1px solid #c8c6b8; border-bottom: 1px solid #a9a79a; padding: 3px 4px;"
    " color: #202020; }";

}  // namespace

FrameListDialog::FrameListDialog(AppContext& context, const char* objectName,
                                 const frame_list_text::Numbers& texts, int numberColumnWidth,
                                 std::vector<FrameColumn> dataColumns, QWidget* parent)
    : PanelDialog(context, objectName, parent),
      texts_(texts),
      dataColumns_(std::move(dataColumns)),
      fileChoice_([](QWidget* parent, const QString& caption, const QString& filter) {
          return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
      }) {
    setClientSize(kClientWidth, kClientHeight);
    createTable(numberColumnWidth);
    createButtons();
    Set_Lang();
}

void FrameListDialog::createTable(int numberColumnWidth) {
    const int columns = static_cast<int>(dataColumns_.size()) + 1;
    setStyleSheet(styleSheet() + QString::fromLatin1(kTableStyle));
    sga_ = new EditableTable(kMaxFrameRows, columns, this);
    sga_->setObjectName(QStringLiteral("sga"));
    sga_->setGeometry(0, kTitlePanelHeight, kClientWidth,
                      kClientHeight - kTitlePanelHeight - kButtonPanelHeight);
    sga_->verticalHeader()->hide();
    sga_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sga_->horizontalHeader()->setHighlightSections(false);
    sga_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sga_->setSelectionMode(QAbstractItemView::SingleSelection);
    sga_->setSelectionBehavior(QAbstractItemView::SelectItems);
    sga_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    sga_->setWordWrap(false);
    sga_->setColumnWidth(0, numberColumnWidth);
    for (int column = 1; column < columns; ++column) {
        const FrameColumn& definition = dataColumns_[static_cast<std::size_t>(column - 1)];
        sga_->setColumnWidth(column, definition.width);
        if (definition.items.isEmpty())
            sga_->setItemDelegateForColumn(column, new CellTextDelegate(sga_));
        else
            sga_->setItemDelegateForColumn(column, new FixedItemsDelegate(definition.items, sga_));
    }
    sga_->horizontalHeader()->setStretchLastSection(true);
}

void FrameListDialog::fitColumnsToTheirTexts() {
    // The widths are made for Verdana; with a wider substitute font the fixed items
    // and headers would be cut, so those columns grow and the last one gives way.
    const QFontMetrics metrics(sga_->font());
    const int last = static_cast<int>(dataColumns_.size());
    int borrowed = 0;
    for (int column = 1; column < last; ++column) {
        QStringList texts = dataColumns_[static_cast<std::size_t>(column - 1)].items;
        texts << sga_->cells()->headerData(column, Qt::Horizontal).toString();
        int needed = 0;
        for (const QString& text : texts)
            needed = std::max(needed, metrics.horizontalAdvance(text) + kCellMargins);
        const int width = std::max(dataColumns_[static_cast<std::size_t>(column - 1)].width, needed);
        borrowed += width - sga_->columnWidth(column);
        sga_->setColumnWidth(column, width);
    }
    const int lastWidth = dataColumns_.back().width;
    sga_->setColumnWidth(last, std::max(kMinLastColumnWidth, lastWidth - borrowed));
}

void FrameListDialog::createButtons() {
    const int top = (kButtonPanelHeight - kPanelButtonHeight) / 2;
    const int rightmost = kClientWidth - 8 - kPanelButtonWidth;
    Btn_OK = makeButton(buttonPanel(), "Btn_OK", ButtonPicture::Ok,
                        QRect(8, top, kPanelButtonWidth, kPanelButtonHeight));
    Btn_Cancel = makeButton(buttonPanel(), "Btn_Cancel", ButtonPicture::Cancel,
                            QRect(16 + kPanelButtonWidth, top, kPanelButtonWidth, kPanelButtonHeight));
    Btn_DelRow =
        makeButton(buttonPanel(), "Btn_DelRow", ButtonPicture::Delete,
                   QRect(rightmost - 8 - kPanelButtonWidth, top, kPanelButtonWidth, kPanelButtonHeight));
    Btn_InsRow = makeButton(buttonPanel(), "Btn_InsRow", ButtonPicture::Insert,
                            QRect(rightmost, top, kPanelButtonWidth, kPanelButtonHeight));
    // In the free space left of Delete Row, so that the described buttons stay put.
    Btn_ImportDbc = makeButton(buttonPanel(), "Btn_ImportDbc", ButtonPicture::Open,
                               QRect(0, top, kPanelButtonWidth, kPanelButtonHeight));
    // Tab reads the panel from left to right: the import button sits between Cancel and Delete Row.
    QWidget::setTabOrder(Btn_Cancel, Btn_ImportDbc);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { bitbtn1Click(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, [this] { Btn_DelRowClick(); });
    connect(Btn_InsRow, &QPushButton::clicked, this, [this] { Btn_InsRowClick(); });
    connect(Btn_ImportDbc, &QPushButton::clicked, this, [this] { Btn_ImportDbcClick(); });
}

void FrameListDialog::placeImportButton() {
    const int width = std::max(kPanelButtonWidth, Btn_ImportDbc->sizeHint().width());
    Btn_ImportDbc->setGeometry(Btn_DelRow->x() - 8 - width, Btn_DelRow->y(), width, kPanelButtonHeight);
}

void FrameListDialog::Set_Lang() {
    setTitleTexts(texts_.caption, texts_.description);
    // The table has no caption of its own: it is named after the window's description.
    showTexts(context_.texts, {{sga_, texts_.description, ControlText::Name},
                               {Btn_OK, texts_.ok},
                               {Btn_Cancel, texts_.cancel},
                               {Btn_DelRow, texts_.deleteRow},
                               {Btn_InsRow, texts_.insertRow},
                               {Btn_ImportDbc, dbc_text::kImportButton},
                               {Btn_ImportDbc, dbc_text::kImportButton, ControlText::Name},
                               {Btn_ImportDbc, dbc_text::kImportHint, ControlText::Hint}});
    placeImportButton();
    for (int column = 0; column < columnCount(); ++column)
        sga_->cells()->setHeaderData(column, Qt::Horizontal, text(texts_.firstHeader + column));
    fitColumnsToTheirTexts();
}

// Writes a row's data cells (from column 1) as far as the cells reach, for the import.
void FrameListDialog::setRowCells(int row, const std::vector<std::string>& cells) {
    const auto count = std::min(cells.size(), static_cast<std::size_t>(columnCount() - 1));
    for (std::size_t index = 0; index < count; ++index)
        sga_->cells()->setText(row, static_cast<int>(index) + 1, QString::fromStdString(cells[index]));
}

FrameRows FrameListDialog::tableRows() const {
    return sga_->cells()->rows();
}

QStringList FrameListDialog::rowTexts(int row) const {
    return sga_->cells()->rowTexts(row - 1);
}

void FrameListDialog::setRowTexts(int row, const QStringList& texts) {
    sga_->cells()->setRowTexts(row - 1, texts);
}

int FrameListDialog::firstEmptyRow() const {
    for (int row = 0; row < kMaxFrameRows; ++row) {
        if (sga_->cells()->text(row, 1).isEmpty())
            return row + 1;
    }
    return 0;
}

// Told once the dialog is on screen, so that the box sits over it.
void FrameListDialog::showErrorLater(const QString& message) {
    QTimer::singleShot(0, this, [this, message] { context_.messages.error(message); });
}

void FrameListDialog::showNoticeLater(const QString& message) {
    QTimer::singleShot(0, this, [this, message] { context_.messages.info(message); });
}

void FrameListDialog::FormShow() {
    FrameRows rows;
    std::vector<FileProblem> problems;
    try {
        rows = readFileRows(problems);
    } catch (const std::exception& error) {
        // The table stays empty; OK may then replace the unreadable file.
        showTable({});
        showErrorLater(QString::fromUtf8(error.what()));
        return;
    }
    // What the compilation would refuse is said when the list opens, not only when
    // the device is updated; the table shows the texts as stored.
    if (!problems.empty())
        showErrorLater(QString::fromStdString(problemsMessage(problems)));
    // The rows the table can hold are shown: a notice, not an error.
    if (rows.size() > static_cast<std::size_t>(kMaxFrameRows))
        showNoticeLater(QString::fromStdString(tooManyFramesNote(listFile(), rows.size())));
    showTable(rows);
}

// The rows the table holds (the first kMaxFrameRows), the rest empty, from the top.
void FrameListDialog::showTable(const FrameRows& rows) {
    sga_->cells()->setRows(rows);
    sga_->setCurrentIndex(sga_->cells()->index(0, 1));
    sga_->scrollToTop();
}

void FrameListDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        FormShow();
    PanelDialog::showEvent(event);
}

bool FrameListDialog::controllo_dati() {
    const std::optional<std::string> failure = checkRows(tableRows());
    if (failure)
        context_.messages.error(QString::fromStdString(*failure));
    return !failure;
}

void FrameListDialog::Insert_Row(int Num_Row, EditableTable* app_SGA) {
    Insert_Grid_Row(Num_Row, app_SGA);
}

void FrameListDialog::Delete_Row(int Num_Row, EditableTable* SGA) {
    Delete_Grid_Row(Num_Row, SGA);
}

void FrameListDialog::Btn_InsRowClick() {
    const int row = currentGridRow(sga_);
    if (row >= 1)
        Insert_Row(row, sga_);
}

void FrameListDialog::Btn_DelRowClick() {
    const int row = currentGridRow(sga_);
    if (row < 1)
        return;
    if (context_.messages.question(text(texts_.deleteQuestion) + QString::number(row)))
        Delete_Row(row, sga_);
}

// A DBC file's chosen messages fill the table's first free rows, in file order, as the
// user would have typed them; like every edit they are checked and saved only by OK.
void FrameListDialog::Btn_ImportDbcClick() {
    runGuarded(context_.messages, [this] {
        const QString file =
            fileChoice_(this, text(dbc_text::kOpenFileCaption),
                        text(dbc_text::kFileFilter) + QStringLiteral(";;") + text(dbc_text::kAllFilesFilter));
        if (file.isEmpty())
            return;
        const DbcDatabase database = readDbcFile(file.toStdString());
        if (database.messages.empty()) {
            context_.messages.info(text(dbc_text::kNoMessage));
            return;
        }
        const FrameRows rows = tableRows();
        TFDbc_Picker picker(context_, database, importSide(), freeRowCount(rows), this);
        if (picker.exec() != QDialog::Accepted)
            return;
        const std::vector<std::size_t> chosen = picker.chosenMessages();
        // The picker let no more messages through than there are free rows.
        const std::vector<std::size_t> targets = firstFreeRows(rows, chosen.size());
        for (std::size_t i = 0; i < targets.size(); ++i)
            setRowCells(static_cast<int>(targets[i]),
                        importedCells(database.messages[chosen[i]], importSide(), picker.timeoutFactor()));
    });
}

void FrameListDialog::bitbtn1Click() {
    runGuarded(context_.messages, [this] {
        if (!controllo_dati())
            return;
        const FrameRows rows = tableRows();
        // Rows below the first empty Cob-ID are not part of the list: say so before
        // they are lost.
        if (holdsDataBelowFrameRun(rows) && !context_.messages.question(text(texts_.dropBelowEmptyQuestion)))
            return;
        saveRows(rows);
        accept();
    });
}

}  // namespace velmora
