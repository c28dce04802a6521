/*
 * TFParGen is a dialog that edits the ParGen file's values: three four-octet addresses, a gateway
 * switch, a port, input and output byte counts and a CAN baud rate. The constructor builds every
 * widget at a fixed pixel place in two collapsible groups; Move_GroupBoxs then stacks the groups
 * and sizes the window from their current heights. On its own opening the dialog loads the file
 * into the fields. Any field change sets Is_Change, which Cancel and Escape consult. OK validates
 * with Controllo_Dati and saves. An event filter on the twelve octet fields turns a typed full
 * stop into a move to the next octet.
 */
#include "comm/UParGen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "language/text_numbers.h"
#include "ui/look_qt.h"

namespace velmora {
namespace {

namespace tx = par_gen_text;

// Window and layout sizes in pixels. Move_GroupBoxs stacks the groups from kEtherNetIPTop:
// expanded, CAN starts at 70+292+6 = 368 and ends at 426, the buttons go to 439 and the client
// height is 480. With EtherNet/IP collapsed to 26, CAN starts at 102 and the client is 214 high.
constexpr int kClientWidth = 312;
constexpr int kGroupLeft = 8;
constexpr int kGroupWidth = 296;
constexpr int kEtherNetIPTop = 70;
constexpr int kEtherNetIPHeight = 292;
constexpr int kCanHeight = 58;
constexpr int kCollapsedHeight = 26;
constexpr int kGroupGap = 6;
constexpr int kButtonsBelowGroups = 13;
constexpr int kClientBelowGroups = 54;
// Octet fields are 60 wide and 66 apart, so each dot label sits in the 6-pixel gap, one pixel
// right of the field before it (16+60+1 = 77).
constexpr int kOctetLefts[4] = {16, 82, 148, 214};
constexpr int kDotLefts[3] = {77, 143, 209};
constexpr int kOctetWidth = 60;
constexpr int kFieldHeight = 21;
// The collapse and expand buttons of a group share this spot at the right of its caption line;
// only one of the pair is visible at a time.
constexpr QRect kGlyphButton{280, 10, 11, 11};

// The text number of the question asked before leaving with unsaved edits.
constexpr int kTextExitWithoutSaving = 474;

// The pictures of the small collapse (minus) and expand (plus) buttons.
QIcon glyph(bool collapse) {
    // A 7 by 7 picture: a horizontal stroke across the middle row makes the minus, and expand adds
    // a vertical stroke down the middle column to make the plus.
    QPixmap pixmap(7, 7);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.drawLine(0, 3, 6, 3);
    if (!collapse)
        painter.drawLine(3, 0, 3, 6);
    return QIcon(pixmap);
}

}  // namespace

// Order matters. Both groups and the buttons must exist before arrangeTabOrder chains them.
// Collapse_Expand_Creation sets the visibility flags and sizes that Move_GroupBoxs reads.
// Move_GroupBoxs moves Btn_OK and Btn_Cancel, so createButtons must come first.
TFParGen::TFParGen(AppContext& context, QWidget* parent) : PanelDialog(context, "TFParGen", parent) {
    createEtherNetIPGroup();
    createCanGroup();
    createButtons();
    arrangeTabOrder();
    Collapse_Expand_Creation();
    setLabelText(L_EtherNetIP_Port, text(tx::kPort));
    Move_GroupBoxs();
    Set_Lang();
}

// Every edit reports changes to On_Change, including text set by showValues; FormShow clears
// Is_Change afterwards for that reason.
QLineEdit* TFParGen::makeEdit(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    connect(edit, &QLineEdit::textChanged, this, &TFParGen::On_Change);
    return edit;
}

// The slot is chosen by the collapse flag; the slots then tell the two groups apart by sender().
QPushButton* TFParGen::makeGlyphButton(QWidget* parent, const char* name, bool collapse) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(kGlyphButton);
    button->setIcon(glyph(collapse));
    button->setIconSize(QSize(7, 7));
    // Reached by Tab, not taken by a click; named by its hint.
    button->setFocusPolicy(Qt::TabFocus);
    nameByHint(button);
    // Without auto-default a focused glyph button does not become the dialog's default button.
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 0; border: 1px solid #a9a79a; border-radius: 2px; background: white; }"
        "QPushButton:focus { border-color: #3d7cc9; }"));
    connect(button, &QPushButton::clicked, this,
            collapse ? &TFParGen::Btn_GB_Collapse : &TFParGen::Btn_GB_Expande);
    return button;
}

void TFParGen::createEtherNetIPGroup() {
    GB_EtherNetIP = new QGroupBox(this);
    GB_EtherNetIP->setObjectName(QStringLiteral("GB_EtherNetIP"));
    QGroupBox* group = GB_EtherNetIP;

    L_EtherNetIP_IP = makeLabel(group, "L_EtherNetIP_IP", 16, 24);
    L_EtherNetIP_SM = makeLabel(group, "L_EtherNetIP_SM", 16, 79);
    CB_EN_GAT = new QCheckBox(group);
    CB_EN_GAT->setObjectName(QStringLiteral("CB_EN_GAT"));
    CB_EN_GAT->setGeometry(16, 134, 258, 17);
    // Every change of the value is an edit, whatever made it: a click, the space key
    // or an assistive tool's action.
    connect(CB_EN_GAT, &QCheckBox::toggled, this, &TFParGen::On_Change);

    // One entry per address row: the field array it fills and the tops of its fields and dot
    // labels, the dots sitting 3 pixels lower.
    const struct {
        const char* prefix;
        std::array<QLineEdit*, 4>& edits;
        int editTop;
        int dotTop;
    } rows[] = {{"E_IP", E_IP, 43, 46}, {"E_SM", E_SM, 98, 101}, {"E_GAT", E_GAT, 154, 157}};
    // The octets enter octetChain in the order IP, mask, gateway, 1 to 4 each, so it receives
    // twelve entries and the chain order equals the reading order.
    std::size_t chained = 0;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < 4; ++i) {
            const QString name = QString::fromLatin1(row.prefix) + QString::number(i + 1);
            row.edits[i] =
                makeEdit(group, name, QRect(kOctetLefts[i], row.editTop, kOctetWidth, kFieldHeight));
            // Key presses of the octet fields reach eventFilter first, where the full stop is
            // handled.
            row.edits[i]->installEventFilter(this);
            octetChain[chained++] = row.edits[i];
        }
        // Three dot labels separate the four octets of each row.
        for (int left : kDotLefts)
            setLabelText(makeLabel(group, "L_Dot", left, row.dotTop), QStringLiteral("."));
    }

    L_EtherNetIP_Port = makeLabel(group, "L_EtherNetIP_Port", 16, 191);
    E_PORT = makeEdit(group, QStringLiteral("E_PORT"), QRect(82, 188, 192, kFieldHeight));
    L_EtherNetIP_NumIn = makeLabel(group, "L_EtherNetIP_NumIn", 16, 225);
    E_NB_Input = makeEdit(group, QStringLiteral("E_NB_Input"), QRect(148, 222, 126, kFieldHeight));
    L_EtherNetIP_NumOut = makeLabel(group, "L_EtherNetIP_NumOut", 16, 259);
    E_NB_Output = makeEdit(group, QStringLiteral("E_NB_Output"), QRect(148, 256, 126, kFieldHeight));
    // The buddies let each label's shortcut move focus to its field.
    L_EtherNetIP_Port->setBuddy(E_PORT);
    L_EtherNetIP_NumIn->setBuddy(E_NB_Input);
    L_EtherNetIP_NumOut->setBuddy(E_NB_Output);

    Btn_EtherNetIP_Collapse = makeGlyphButton(group, "Btn_EtherNetIP_Collapse", true);
    Btn_EtherNetIP_Expande = makeGlyphButton(group, "Btn_EtherNetIP_Expande", false);
}

void TFParGen::createCanGroup() {
    GB_CAN = new QGroupBox(this);
    GB_CAN->setObjectName(QStringLiteral("GB_CAN"));
    L_CAN_Baud = makeLabel(GB_CAN, "L_CAN_Baud", 16, 24);
    CAN_Baud = new QComboBox(GB_CAN);
    CAN_Baud->setObjectName(QStringLiteral("CAN_Baud"));
    CAN_Baud->setGeometry(82, 21, 192, kFieldHeight);
    L_CAN_Baud->setBuddy(CAN_Baud);
    // The items are added in kCanBaudItems' order, so the combo index is the canBaudIndex that
    // showValues and currentValues exchange.
    for (const char* item : kCanBaudItems)
        CAN_Baud->addItem(QString::fromLatin1(item));
    connect(CAN_Baud, &QComboBox::currentIndexChanged, this, &TFParGen::On_Change);
    Btn_CAN_Collapse = makeGlyphButton(GB_CAN, "Btn_CAN_Collapse", true);
    Btn_CAN_Expande = makeGlyphButton(GB_CAN, "Btn_CAN_Expande", false);
}

// OK and Cancel sit right under the groups, so they are placed on the window
// itself rather than in the fixed button panel.
void TFParGen::createButtons() {
    // The y of 0 is a placeholder place: Move_GroupBoxs puts both buttons under the groups.
    Btn_OK = makeButton(this, "Btn_OK", ButtonPicture::Ok, QRect(71, 0, 112, 28));
    Btn_Cancel = makeButton(this, "Btn_Cancel", ButtonPicture::Cancel, QRect(192, 0, 112, 28));
    for (QPushButton* button : {Btn_OK, Btn_Cancel})
        button->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);
}

// In reading order: each group's collapse or expand button on its caption line, then
// its fields row by row, the gateway box above the gateway's octets; the disabled
// port field is never reached.
void TFParGen::arrangeTabOrder() {
    // Each widget is chained after the one before it; the first only becomes `previous`.
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (QWidget* widget : std::initializer_list<QWidget*>{Btn_EtherNetIP_Collapse,
                                                           Btn_EtherNetIP_Expande,
                                                           E_IP[0],
                                                           E_IP[1],
                                                           E_IP[2],
                                                           E_IP[3],
                                                           E_SM[0],
                                                           E_SM[1],
                                                           E_SM[2],
                                                           E_SM[3],
                                                           CB_EN_GAT,
                                                           E_GAT[0],
                                                           E_GAT[1],
                                                           E_GAT[2],
                                                           E_GAT[3],
                                                           E_NB_Input,
                                                           E_NB_Output,
                                                           Btn_CAN_Collapse,
                                                           Btn_CAN_Expande,
                                                           CAN_Baud,
                                                           Btn_OK,
                                                           Btn_Cancel}) {
        chain(widget);
    }
}

void TFParGen::Collapse_Expand_Creation() {
    // Both groups start expanded with their collapse buttons shown.
    GB_EtherNetIP_Visible = true;
    GB_CAN_Visible = true;
    GB_EtherNetIP->resize(kGroupWidth, kEtherNetIPHeight);
    GB_CAN->resize(kGroupWidth, kCanHeight);
    for (QPushButton* collapse : {Btn_EtherNetIP_Collapse, Btn_CAN_Collapse})
        collapse->show();
    for (QPushButton* expand : {Btn_EtherNetIP_Expande, Btn_CAN_Expande})
        expand->hide();
    // The port is shown and saved but never typed into, and arrangeTabOrder leaves it out.
    E_PORT->setEnabled(false);
    E_PORT->setGeometry(82, 188, 192, kFieldHeight);
}

void TFParGen::Move_GroupBoxs() {
    // A collapsed EtherNet/IP group keeps the small height that setEtherNetIPExpanded gave it; the
    // CAN group's height is always left as last set.
    if (GB_EtherNetIP_Visible)
        GB_EtherNetIP->resize(kGroupWidth, kEtherNetIPHeight);
    GB_EtherNetIP->move(kGroupLeft, kEtherNetIPTop);
    GB_EtherNetIP->show();
    // The CAN group is placed from the EtherNet/IP group's current height, so collapsing one
    // shifts everything below it.
    const int canTop = GB_EtherNetIP->y() + GB_EtherNetIP->height() + kGroupGap;
    GB_CAN->move(kGroupLeft, canTop);
    GB_CAN->show();
    const int groupsBottom = canTop + GB_CAN->height();
    Btn_OK->move(Btn_OK->x(), groupsBottom + kButtonsBelowGroups);
    Btn_Cancel->move(Btn_Cancel->x(), groupsBottom + kButtonsBelowGroups);
    setClientSize(kClientWidth, groupsBottom + kClientBelowGroups);
}

// A collapsed group keeps only its caption line and the expand button; its fields
// are hidden rather than cut off, so that Tab does not move into them unseen. The
// values stay in the fields and are still saved.
void TFParGen::setEtherNetIPExpanded(bool expanded) {
    // Only direct children are touched; they are the labels, dots, fields and checkbox of the
    // group, all but its glyph pair.
    for (QWidget* child : GB_EtherNetIP->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != Btn_EtherNetIP_Collapse && child != Btn_EtherNetIP_Expande)
            child->setVisible(expanded);
    }
    Btn_EtherNetIP_Collapse->setVisible(expanded);
    Btn_EtherNetIP_Expande->setVisible(!expanded);
    // Expanding does not resize here: the flag is set first so that Move_GroupBoxs restores the
    // full height.
    if (!expanded)
        GB_EtherNetIP->resize(kGroupWidth, kCollapsedHeight);
    GB_EtherNetIP_Visible = expanded;
    Move_GroupBoxs();
}

void TFParGen::setCanExpanded(bool expanded) {
    // The CAN group has a single row, so its label and box are hidden by name.
    GB_CAN->resize(kGroupWidth, expanded ? kCanHeight : kCollapsedHeight);
    L_CAN_Baud->setVisible(expanded);
    CAN_Baud->setVisible(expanded);
    Btn_CAN_Collapse->setVisible(expanded);
    Btn_CAN_Expande->setVisible(!expanded);
    GB_CAN_Visible = expanded;
    Move_GroupBoxs();
}

void TFParGen::Btn_GB_Collapse() {
    // Any other sender is taken to be the CAN group's button.
    if (sender() == Btn_EtherNetIP_Collapse)
        setEtherNetIPExpanded(false);
    else
        setCanExpanded(false);
}

void TFParGen::Btn_GB_Expande() {
    if (sender() == Btn_EtherNetIP_Expande)
        setEtherNetIPExpanded(true);
    else
        setCanExpanded(true);
}

void TFParGen::Set_Lang() {
    setTitleTexts(tx::kCaption, tx::kDescription);
    Btn_OK->setText(text(tx::kOk));
    Btn_Cancel->setText(text(tx::kCancel));
    GB_EtherNetIP->setTitle(text(tx::kEtherNetIpGroup));
    setLabelText(L_EtherNetIP_IP, text(tx::kIpAddress));
    setLabelText(L_EtherNetIP_SM, text(tx::kSubnetMask));
    CB_EN_GAT->setText(text(tx::kGateway));
    setLabelText(L_EtherNetIP_Port, text(tx::kPort));
    setLabelText(L_EtherNetIP_NumIn, text(tx::kBytesIn));
    setLabelText(L_EtherNetIP_NumOut, text(tx::kBytesOut));
    // The octet fields have no labels of their own, so they are named after their row's text.
    nameParts(text(tx::kIpAddress), {E_IP[0], E_IP[1], E_IP[2], E_IP[3]});
    nameParts(text(tx::kSubnetMask), {E_SM[0], E_SM[1], E_SM[2], E_SM[3]});
    nameParts(text(tx::kGateway), {E_GAT[0], E_GAT[1], E_GAT[2], E_GAT[3]});
    for (QPushButton* collapse : {Btn_EtherNetIP_Collapse, Btn_CAN_Collapse})
        setHint(collapse, text(tx::kCollapse));
    for (QPushButton* expand : {Btn_EtherNetIP_Expande, Btn_CAN_Expande})
        setHint(expand, text(tx::kExpand));
    GB_CAN->setTitle(text(tx::kCanGroup));
    setLabelText(L_CAN_Baud, text(tx::kBaudRate));
}

// Only the dialog's own opening reads the file: the window system shows it again
// when it is restored after being minimised, and the user's edits must survive that.
void TFParGen::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, as when the window is restored after being
    // minimised.
    if (!event->spontaneous())
        FormShow();
    PanelDialog::showEvent(event);
    // The first address field starts selected, so that typing replaces the whole
    // address as the full stops move on.
    if (!event->spontaneous() && GB_EtherNetIP_Visible) {
        E_IP[0]->setFocus(Qt::TabFocusReason);
        E_IP[0]->selectAll();
    }
}

// A file that cannot be read is told once, after the window is on screen; the
// fields then show the defaults and OK may replace the broken file.
void TFParGen::FormShow() {
    try {
        // Any std::exception from loading leaves the fields on the defaults instead.
        showValues(loadParGenFile(context_.workspace.ParGenFile));
    } catch (const std::exception& error) {
        showValues(defaultParGenValues());
        const QString problem = QString::fromUtf8(error.what());
        // The zero-delay timer defers the message until the event loop runs again, after the
        // window is on screen.
        QTimer::singleShot(0, this, [this, problem] { context_.messages.error(problem); });
    }
    // Filling the fields has fired On_Change; clearing the flag here counts only the user's edits.
    Is_Change = false;
}

// Values are put in as text; nothing is checked until OK.
void TFParGen::showValues(const ParGenValues& values) {
    for (std::size_t i = 0; i < 4; ++i) {
        E_IP[i]->setText(QString::fromStdString(values.ip[i]));
        E_SM[i]->setText(QString::fromStdString(values.mask[i]));
        E_GAT[i]->setText(QString::fromStdString(values.gateway[i]));
    }
    CB_EN_GAT->setChecked(values.gatewayEnabled);
    E_PORT->setText(QString::fromStdString(values.port));
    E_NB_Input->setText(QString::fromStdString(values.bytesIn));
    E_NB_Output->setText(QString::fromStdString(values.bytesOut));
    CAN_Baud->setCurrentIndex(values.canBaudIndex);
}

// The fields are read whether visible or not, so a collapsed group's values are validated and
// saved too.
ParGenValues TFParGen::currentValues() const {
    ParGenValues values;
    for (std::size_t i = 0; i < 4; ++i) {
        values.ip[i] = E_IP[i]->text().toStdString();
        values.mask[i] = E_SM[i]->text().toStdString();
        values.gateway[i] = E_GAT[i]->text().toStdString();
    }
    values.gatewayEnabled = CB_EN_GAT->isChecked();
    values.port = E_PORT->text().toStdString();
    values.bytesIn = E_NB_Input->text().toStdString();
    values.bytesOut = E_NB_Output->text().toStdString();
    values.canBaudIndex = CAN_Baud->currentIndex();
    return values;
}

void TFParGen::On_Change() {
    Is_Change = true;
}

bool TFParGen::event(QEvent* event) {
    // Each activation, not only the first, runs the check.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return PanelDialog::event(event);
}

// A window whose title bar lies above the screen could not be moved back by the
// user: it is brought down to the screen's top.
void TFParGen::FormActivate() {
    const QScreen* current = screen();
    // Without a known screen the window is left where it is.
    if (!current)
        return;
    const int screenTop = current->geometry().top();
    // Only the top is corrected; the left edge is kept.
    if (frameGeometry().top() < screenTop)
        move(frameGeometry().left(), screenTop);
}

void TFParGen::Btn_OKClick() {
    runGuarded(context_.messages, [this] {
        const ParGenValues values = currentValues();
        // A failed validation shows its text and keeps the dialog open with the user's values.
        if (const std::optional<std::string> failure = Controllo_Dati(values, context_.texts)) {
            context_.messages.error(QString::fromStdString(*failure));
            return;
        }
        // accept is reached only after the save returns.
        saveParGenFile(values, context_.workspace.ParGenFile);
        accept();
    });
}

void TFParGen::Btn_CancelClick() {
    // Without an edit, or when the user agrees to leave, the dialog is rejected.
    if (Is_Change && !context_.messages.question(text(kTextExitWithoutSaving)))
        return;
    reject();
}

// Escape is the Cancel button, with its question after an edit; the close box
// still leaves without asking.
void TFParGen::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier falls through to PanelDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Btn_CancelClick();
        return;
    }
    PanelDialog::keyPressEvent(event);
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only on the octet fields; any key whose text is a full stop is
    // taken.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            return jumpToNextOctet(edit);
    }
    return PanelDialog::eventFilter(watched, event);
}

// The full stop moves on to the next octet field and is itself discarded, also in
// the last field of the chain.
bool TFParGen::jumpToNextOctet(QLineEdit* edit) {
    // A field outside the chain returns false, so its full stop is typed as usual.
    const auto* position = std::find(octetChain.begin(), octetChain.end(), edit);
    if (position == octetChain.end())
        return false;
    const auto next = position + 1;
    // A disabled or hidden next field is not entered; the stop is swallowed anyway and focus
    // stays, which is also what happens in the last gateway octet.
    if (next != octetChain.end() && (*next)->isEnabled() && (*next)->isVisibleTo(this)) {
        (*next)->setFocus(Qt::TabFocusReason);
    }
    return true;
}

}  // namespace velmora
