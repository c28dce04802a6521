#include "frames/byte_map_dialog_qt.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QStyle>

#include "ui/look_qt.h"

namespace velmora {
namespace {

constexpr int kClientWidth = 654;
constexpr int kClientHeight = 508;

constexpr int kListLeft = 16;
constexpr int kListTop = 89;
constexpr int kTitleTop = 73;
constexpr int kPanelLeft = 200;
constexpr int kPanelWidth = 438;
constexpr int kPanelHeight = 45;
constexpr int kPanelStep = 47;
// Columns inside a panel.
constexpr int kCaptionLeft = 10;
constexpr int kCaptionTop = 14;
constexpr int kEditLeft = 190;
constexpr int kEditTop = 11;
constexpr int kEditWidth = 57;
constexpr int kEditHeight = 22;
constexpr int kColumnGap = 8;
constexpr int kPanelPadding = 6;  // kept free at the panel's right edge

QString numberedName(const char* prefix, int number) {
    return QString::fromLatin1(prefix) + QString::number(number);
}

QLabel* makeNotInUseLabel(QWidget* parent, int number) {
    QLabel* label = makeLabel(parent, "", 0, 0);
    label->setObjectName(numberedName("Label", number));
    label->setFont(velmoraFont(11, true));
    QPalette palette = label->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, QColor(190, 48, 40));
    label->setPalette(palette);
    return label;
}

// A label given the text and size of another that shows the same in the same font.
void setSameText(QLabel* label, const QLabel* model) {
    label->setTextFormat(Qt::PlainText);
    label->setText(model->text());
    label->resize(model->size());
}

// Whether every text is a line of printable ASCII that fits the list's width. Then
// every item is as high as the first and no wider than the list, and the list may take
// the first item's size for all: with a thousand frames, laying out each text to find
// its size would be most of the opening. A text that may be wider gives the list the
// scroll bar that shows it, as before.
bool fitOneLineInView(const QStringList& texts, const QListWidget* list) {
    const QFontMetrics metrics(list->font());
    const QStyle* style = list->style();
    // The room a text has: the list less its frame, the vertical scroll bar, the item's
    // margins and one pixel per character for kerning, on the safe side.
    const int room = list->width() - 2 * list->frameWidth() - style->pixelMetric(QStyle::PM_ScrollBarExtent) -
                     2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) - 8;
    std::array<int, 128> advances{};
    for (const QString& text : texts) {
        int width = 0;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            if (code < 0x20 || code > 0x7E)
                return false;
            int& advance = advances[code];
            if (advance == 0)
                advance = metrics.horizontalAdvance(c) + 1;
            width += advance;
        }
        if (width > room)
            return false;
    }
    return true;
}

}  // namespace

ByteMapDialog::ByteMapDialog(AppContext& context, const ByteMapKind& kind, const char* name, QWidget* parent)
    : PanelDialog(context, name, parent), kind_(kind) {
    createControls();
    setClientSize(kClientWidth, kClientHeight);
    Set_Lang();
}

void ByteMapDialog::createControls() {
    ST_Title_Cob = makeGreyBoldLabel(this, "ST_Title_Cob", kListLeft, kTitleTop);
    ST_Title_Bytes = makeGreyBoldLabel(this, "ST_Title_Bytes", kPanelLeft, kTitleTop);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(kListLeft, kListTop, 169, 377);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });

    for (int i = 0; i < kFrameBytes; ++i) {
        QFrame* panel = new QFrame(this);
        panel->setObjectName(numberedName("Panel", i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setGeometry(kPanelLeft, kListTop + i * kPanelStep, kPanelWidth, kPanelHeight);
        Panel[i] = panel;

        ByteCaption[i] = makeLabel(panel, "", 0, 0);
        ByteCaption[i]->setObjectName(numberedName("StaticText", 3 + i));

        Edit[i] = new QLineEdit(panel);
        Edit[i]->setObjectName(numberedName("Edit", i + 1));
        Edit[i]->installEventFilter(this);
        ByteCaption[i]->setBuddy(Edit[i]);

        ArrayCaption[i] = makeLabel(panel, "", 0, 0);
        ArrayCaption[i]->setObjectName(numberedName("StaticText", 11 + i));

        NotInUse[i] = makeNotInUseLabel(panel, 19 + i);
    }

    // A click does not take the focus: it then leaves the focus, and a refused value,
    // in its edit instead of running the edit's check in the middle of the click. Tab
    // still reaches the buttons.
    Btn_OK = makeButton(buttonPanel(), "Btn_OK", ButtonPicture::Ok, QRect(424, 6, 110, 28));
    Btn_Cancel = makeButton(buttonPanel(), "Btn_Cancel", ButtonPicture::Cancel, QRect(538, 6, 110, 28));
    for (QPushButton* button : {Btn_OK, Btn_Cancel}) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
    }
    connect(Btn_OK, &QPushButton::clicked, this, [this] { bitbtn1Click(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ByteMapDialog::Set_Lang() {
    const byte_map_text::Numbers& texts = kind_.texts;
    setTitleTexts(texts.caption, texts.description);
    Btn_OK->setText(text(texts.ok));
    Btn_Cancel->setText(text(texts.cancel));
    setLabelText(ST_Title_Cob, text(texts.cobIdList));
    ListBox1->setAccessibleName(text(texts.cobIdList));  // a list takes no buddy label
    setLabelText(ST_Title_Bytes, text(texts.bytes));
    for (int i = 0; i < kFrameBytes; ++i) {
        // Fitted on one line first; layOutPanels wraps what does not fit.
        ByteCaption[i]->setWordWrap(false);
        setLabelText(ByteCaption[i], text(texts.firstByteCaption + i));
    }
    // The eight panels' other captions say the same in the same font: fitted once.
    setLabelText(ArrayCaption[0], text(texts.arrayCaption));
    setLabelText(NotInUse[0], text(texts.notInUse));
    for (int i = 1; i < kFrameBytes; ++i) {
        setSameText(ArrayCaption[i], ArrayCaption[0]);
        setSameText(NotInUse[i], NotInUse[0]);
    }
    layOutPanels();
}

void ByteMapDialog::layOutPanels() {
    // The columns follow the captions, so that a longer translation pushes the edit
    // to the right instead of hiding under it. What does not fit in the panel that way
    // is taken from the byte caption, which then wraps onto a second line.
    int captionWidth = 0;
    int arrayCaptionWidth = 0;
    int notInUseWidth = 0;
    for (int i = 0; i < kFrameBytes; ++i) {
        captionWidth = std::max(captionWidth, ByteCaption[i]->width());
        arrayCaptionWidth = std::max(arrayCaptionWidth, ArrayCaption[i]->width());
        notInUseWidth = std::max(notInUseWidth, NotInUse[i]->width());
    }
    const int rightColumns = kEditWidth + kColumnGap + arrayCaptionWidth + kColumnGap + notInUseWidth;
    const int latestEditLeft =
        std::max(kPanelWidth - kPanelPadding - rightColumns, kCaptionLeft + kColumnGap);
    const int editLeft =
        std::min(std::max(kEditLeft, kCaptionLeft + captionWidth + kColumnGap), latestEditLeft);
    const int captionRoom = editLeft - kColumnGap - kCaptionLeft;
    const int arrayCaptionLeft = editLeft + kEditWidth + kColumnGap;
    const int notInUseLeft = arrayCaptionLeft + arrayCaptionWidth + kColumnGap;
    for (int i = 0; i < kFrameBytes; ++i) {
        QLabel* caption = ByteCaption[i];
        if (captionRoom > 0 && caption->width() > captionRoom) {
            caption->setWordWrap(true);
            caption->resize(captionRoom, caption->heightForWidth(captionRoom));
        }
        caption->move(kCaptionLeft,
                      std::max(0, std::min(kCaptionTop, (kPanelHeight - caption->height()) / 2)));
        Edit[i]->setGeometry(editLeft, kEditTop, kEditWidth, kEditHeight);
        ArrayCaption[i]->move(arrayCaptionLeft, kCaptionTop);
        NotInUse[i]->move(notInUseLeft, kCaptionTop);
    }
}

void ByteMapDialog::showEvent(QShowEvent* event) {
    // A window the system shows again (restored after being minimised) keeps the
    // edits made so far; only a new showing reloads the files.
    const bool newShowing = !event->spontaneous();
    if (newShowing) {
        FormShow();
        showRequestedByte();
    }
    PanelDialog::showEvent(event);
    if (newShowing && !map_.problems.empty())
        QMetaObject::invokeMethod(
            this, [this] { reportProblems(); }, Qt::QueuedConnection);
}

void ByteMapDialog::showAtNextShowing(std::size_t frame, int byteNumber) {
    nextShowing_ = std::pair{frame, byteNumber};
}

void ByteMapDialog::showRequestedByte() {
    const std::optional<std::pair<std::size_t, int>> requested = std::exchange(nextShowing_, std::nullopt);
    if (!requested || requested->first >= map_.Data_arr.size() || requested->second < 1 ||
        requested->second > kFrameBytes)
        return;
    ListBox1->setCurrentRow(static_cast<int>(requested->first));
    if (!Panel[requested->second - 1]->isEnabled())
        return;  // the frame has no such byte (any more)
    QLineEdit* edit = Edit[requested->second - 1];
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void ByteMapDialog::FormShow() {
    files_ = byteMapFiles(kind_, context_.workspace.projectFiles());
    map_ = loadByteMap(kind_, files_);

    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    QStringList items;
    items.reserve(static_cast<qsizetype>(map_.cobIds.size()));
    for (const std::string& cobId : map_.cobIds)
        items << QString::fromStdString(cobId);
    ListBox1->setUniformItemSizes(fitOneLineInView(items, ListBox1));
    ListBox1->addItems(items);
    if (!map_.Data_arr.empty())
        ListBox1->setCurrentRow(0);
    ListBox1Click();
}

void ByteMapDialog::reportProblems() {
    // Files that cannot be read and values the compilation would refuse: said once, in
    // one box, and the dialog goes on with what it could read.
    context_.messages.error(QString::fromStdString(problemsMessage(map_.problems)));
}

void ByteMapDialog::ListBox1Click() {
    const int row = ListBox1->currentRow();
    const bool hasFrame = row >= 0 && row < static_cast<int>(map_.Data_arr.size());
    const TRecInfo shown = hasFrame ? map_.Data_arr[row] : TRecInfo{};
    for (int i = 0; i < kFrameBytes; ++i) {
        const bool inUse = hasFrame && i < shown.byteCount();
        Panel[i]->setEnabled(inUse);
        NotInUse[i]->setVisible(hasFrame && !inUse);
        Edit[i]->setText(QString::fromStdString(
            inUse ? shownPosition(map_, static_cast<std::size_t>(row), i + 1) : positionText(kNotMapped)));
    }
}

bool ByteMapDialog::EditExit(int byteNumber) {
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= static_cast<int>(map_.Data_arr.size()))
        return true;
    QLineEdit* edit = Edit[byteNumber - 1];
    const std::optional<std::string> refusal = editPosition(
        map_, static_cast<std::size_t>(row), byteNumber, edit->text().toStdString(), kind_, context_.texts);
    if (!refusal) {
        edit->setModified(false);
        return true;
    }
    refuseEdit(byteNumber, *refusal);
    return false;
}

void ByteMapDialog::refuseEdit(int byteNumber, const std::string& message) {
    QLineEdit* edit = Edit[byteNumber - 1];
    checkingEdit_ = true;
    context_.messages.error(QString::fromStdString(message));
    checkingEdit_ = false;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

bool ByteMapDialog::confirmStoredTexts() {
    const std::optional<PositionRefusal> refusal = velmora::confirmStoredTexts(map_, kind_, context_.texts);
    if (!refusal) {
        ListBox1Click();
        return true;
    }
    // The refused text is shown where it is stored, as if the user had just typed it.
    ListBox1->setCurrentRow(static_cast<int>(refusal->frame));
    refuseEdit(refusal->byteNumber, refusal->message);
    return false;
}

int ByteMapDialog::editNumber(QObject* object) const {
    for (int i = 0; i < kFrameBytes; ++i)
        if (Edit[i] == object)
            return i + 1;
    return 0;
}

bool ByteMapDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const int byteNumber = editNumber(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The check runs when the user moves on, not when another window (the error
        // box itself, a menu) takes the focus, nor while a refusal is being shown:
        // so a refused value never brings up one box after another. Only a typed
        // value is checked; a loaded one is kept as it is unless edited.
        const bool userMovedOn = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (byteNumber > 0 && userMovedOn && !checkingEdit_ && isVisible() &&
            Edit[byteNumber - 1]->isModified())
            EditExit(byteNumber);
    }
    return PanelDialog::eventFilter(watched, event);
}

void ByteMapDialog::bitbtn1Click() {
    runGuarded(context_.messages, [&] {
        // The value still being typed counts as left: it is checked before saving.
        const int pending = editNumber(focusWidget());
        if (pending > 0 && Edit[pending - 1]->isModified() && !EditExit(pending))
            return;
        if (map_.frameListProblem) {
            // Saving now would replace the map with one for a list that only looks empty.
            context_.messages.error(QString::fromStdString(*map_.frameListProblem));
            return;
        }
        // Stored texts that could not be read are saved only as the position rule takes them.
        if (!confirmStoredTexts())
            return;
        if (!Controlla_dati())
            return;
        saveByteMap(kind_, map_.Data_arr, files_.info);
        accept();
    });
}

}  // namespace velmora
