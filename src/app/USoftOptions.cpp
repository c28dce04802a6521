/*
 * Builds the options dialog: pages for language, connection and settings, plus a hidden page for
 * advanced functions. Each opening by the program runs FormShow, which copies the workspace's
 * values into the controls and shows the first page of languages. Changes stay in the controls and
 * in Language_In_Use until Btn_OKClick writes them back. Choosing a language is the exception: the
 * texts are reloaded at once. A version check runs through versionCheck_. It is cancelled at each
 * opening and each closing, and when it ends its callback shows the result and enables the button
 * again.
 */
#include "app/USoftOptions.h"

#include <QBitmap>
#include <QCheckBox>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include "app/language_list.h"
#include "app/version_check.h"
#include "app/version_check_qt.h"
#include "language/text_numbers.h"
#include "ui/look_qt.h"

namespace velmora {
namespace {

namespace tx = options_text;

// The page control fills this client area between the title panel and the button panel.
constexpr int kClientWidth = 509;
constexpr int kClientHeight = 373;
// Flag labels are this size, and flags are not scaled, so only the top-left 48×48 of a larger
// picture shows.
constexpr int kFlagSide = 48;

// Position of each language slot's picture and name on the language page.
struct SlotPlace {
    // Top-left corner of the slot's flag label.
    QPoint image;
    // Top-left corner of the slot's name label, placed to the right of the flag.
    QPoint name;
};
// Slots 0 to 2 run down the left column and slots 3 to 5 down the right column, on the same three
// rows; the tab order below relies on that layout.
constexpr std::array<SlotPlace, kLanguageSlots> kSlotPlaces{{
    {{24, 40}, {80, 56}},
    {{26, 94}, {80, 110}},
    {{24, 148}, {80, 164}},
    {{254, 40}, {310, 56}},
    {{254, 94}, {310, 110}},
    {{254, 148}, {310, 164}},
}};

// A picture or name that chooses its language when clicked. The name is also reached
// by Tab and chosen as a button is: Space on its release, Enter on its press. Acting
// on Space's press would let its release, or its repeat, answer the question it opens.
class ClickableLabel : public QLabel {
public:
    // The same callback serves the mouse and the keys, so the picture and the name of a slot act
    // alike.
    ClickableLabel(QWidget* parent, std::function<void()> onClick)
        : QLabel(parent), onClick_(std::move(onClick)) {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The click counts only if the button is released inside the label, so dragging off the
        // label cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space) {
            // Only a real press arms Space; if focus arrives while Space is already held, only
            // repeats come here, spaceDown_ stays false and the release does nothing.
            spaceDown_ = spaceDown_ || !event->isAutoRepeat();
            return;
        }
        // Enter acts on its press.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            onClick_();
            return;
        }
        QLabel::keyPressEvent(event);
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        // The release fires only after an armed press, and it disarms first, so each press gives
        // one call.
        if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && spaceDown_) {
            spaceDown_ = false;
            onClick_();
            return;
        }
        QLabel::keyReleaseEvent(event);
    }

    // Disarming when focus leaves means a Space pressed here and released after coming back by Tab
    // does not fire.
    void focusOutEvent(QFocusEvent* event) override {
        spaceDown_ = false;
        QLabel::focusOutEvent(event);
    }

    // QLabel draws no focus mark, so the style's focus frame is drawn over the label while it has
    // focus; only the names take focus.
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }

private:
    std::function<void()> onClick_;
    bool spaceDown_ = false;
};

// A flag is drawn unscaled from the top-left corner. Pictures without an alpha
// channel are see-through where they have the colour of their bottom-left pixel.
QPixmap flagPicture(const std::filesystem::path& file) {
    QImage image(QString::fromStdString(file.string()));
    // An image that fails to load gives an empty pixmap, and showLanguageSlot then hides the flag
    // label.
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    if (!image.hasAlphaChannel()) {
        // With MaskInColor, every pixel of the key colour becomes transparent, not just the
        // background around the flag.
        const QColor key = image.pixelColor(0, image.height() - 1);
        pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
    }
    return pixmap;
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// A new page of the page control, at its end.
QWidget* addPage(QTabWidget* pages, const char* name) {
    // The page is created without a parent; addTab takes it into the tab widget. Its tab stays
    // blank until Set_Lang names it.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, QString());
    return page;
}

}  // namespace

void showDownloadLink(QLabel* label, const QString& text) {
    // The link opens the download page built from the web host; text is only what is shown.
    setLinkText(label, fromStd(downloadPageUrl(VELMORA_WEB_HOST)), text);
}

TFSoftOptions::TFSoftOptions(AppContext& context, std::function<void()> changeLanguage,
                             std::function<void()> switchUpdateTimer, QWidget* parent)
    : PanelDialog(context, "TFSoftOptions", parent),
      changeLanguage_(std::move(changeLanguage)),
      switchUpdateTimer_(std::move(switchUpdateTimer)),
      versionCheck_(new VersionCheck(this)) {
    // The client size is set before the page control is created, because the control's geometry is
    // worked out from the same constants.
    setClientSize(kClientWidth, kClientHeight);
    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    PC_Options->setGeometry(0, kTitlePanelHeight, kClientWidth,
                            kClientHeight - kTitlePanelHeight - kButtonPanelHeight);
    createLanguagePage();
    createConnectionPage();
    createSettingsPage();
    // The page of the advanced functions belongs to other products of the family.
    TS_AdvanceFunctions = addPage(PC_Options, "TS_AdvanceFunctions");
    // The page still exists and still has its index; only its tab is hidden.
    PC_Options->setTabVisible(PC_Options->indexOf(TS_AdvanceFunctions), false);
    createButtons();
    Set_Lang();
}

void TFSoftOptions::createLanguagePage() {
    TS_Language = addPage(PC_Options, "TS_Language");
    L_Sel_Lang = makeLabel(TS_Language, "L_Sel_Lang", 12, 11);
    for (int k = 0; k < kLanguageSlots; ++k) {
        // Slots are handed to LangClick numbered from 1; the flag and the name of a slot share the
        // same callback.
        const auto choose = [this, k] { LangClick(k + 1); };
        LanguageSlot& slot = slots_[static_cast<std::size_t>(k)];
        const SlotPlace& place = kSlotPlaces[static_cast<std::size_t>(k)];
        slot.image = new ClickableLabel(TS_Language, choose);
        slot.image->setObjectName(QStringLiteral("I_L%1").arg(k + 1));
        slot.image->setGeometry(QRect(place.image, QSize(kFlagSide, kFlagSide)));
        slot.image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        slot.name = new ClickableLabel(TS_Language, choose);
        slot.name->setObjectName(QStringLiteral("L_L%1").arg(k + 1));
        slot.name->move(place.name);
        // Only the names take keyboard focus; the flags are reached by the mouse alone.
        slot.name->setFocusPolicy(Qt::StrongFocus);
    }
    Btn_Prev = makeButton(TS_Language, "Btn_Prev", ButtonPicture::Previous,
                          QRect(12, 204, kPanelButtonWidth, kPanelButtonHeight));
    Btn_Next = makeButton(TS_Language, "Btn_Next", ButtonPicture::Next,
                          QRect(379, 205, kPanelButtonWidth, kPanelButtonHeight));
    L_Page_Lang = makeLabel(TS_Language, "L_Page_Lang", 220, 212);
    // Tab reads the slots line by line, as the page is read, then the page buttons.
    QWidget* previous = PC_Options->tabBar();
    // The order starts at the tab bar and reads the rows left to right: slots 0 and 3 first, then
    // 1 and 4, then 2 and 5.
    for (int k : {0, 3, 1, 4, 2, 5}) {
        QWidget::setTabOrder(previous, slots_[static_cast<std::size_t>(k)].name);
        previous = slots_[static_cast<std::size_t>(k)].name;
    }
    QWidget::setTabOrder(previous, Btn_Prev);
    QWidget::setTabOrder(Btn_Prev, Btn_Next);
    // Both buttons go to Btn_NextClick, which uses sender() to tell them apart.
    connect(Btn_Prev, &QPushButton::clicked, this, &TFSoftOptions::Btn_NextClick);
    connect(Btn_Next, &QPushButton::clicked, this, &TFSoftOptions::Btn_NextClick);
}

void TFSoftOptions::createConnectionPage() {
    TS_Con_Options = addPage(PC_Options, "TS_Con_Options");
    CB_En_Con = makeCheckBox(TS_Con_Options, "CB_En_Con", 12, 16);
    CB_Update = makeCheckBox(TS_Con_Options, "CB_Update", 36, 47);
    Btn_Check_Update = makeButton(TS_Con_Options, "Btn_Check_Update", ButtonPicture::Update,
                                  QRect(36, 78, 204, kPanelButtonHeight));
    LL_Check_Update = makeLabel(TS_Con_Options, "LL_Check_Update", 40, 120);
    // The result label offers its link to both the mouse and the keyboard, and stays hidden until
    // a check ends.
    LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Check_Update->hide();
    connect(LL_Check_Update, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
}

void TFSoftOptions::createSettingsPage() {
    TS_Soft_Settings = addPage(PC_Options, "TS_Soft_Settings");
    CB_Soft_Set_Jump_Table = makeCheckBox(TS_Soft_Settings, "CB_Soft_Set_Jump_Table", 12, 16);
    CB_DoubleClick_Auto_Size = makeCheckBox(TS_Soft_Settings, "CB_DoubleClick_Auto_Size", 12, 39);
    // Any change of tick reruns Update_CheckBox, including the changes that setChecked makes in
    // FormShow.
    for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size}) {
        connect(box, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    }
}

void TFSoftOptions::createButtons() {
    Btn_OK = makeButton(buttonPanel(), "Btn_OK", ButtonPicture::Ok,
                        QRect(16, 6, kPanelButtonWidth, kPanelButtonHeight));
    Btn_Cancel = makeButton(buttonPanel(), "Btn_Cancel", ButtonPicture::Cancel,
                            QRect(134, 6, kPanelButtonWidth, kPanelButtonHeight));
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFSoftOptions::Set_Lang() {
    setTitleTexts(tx::kCaption, tx::kDescription);
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), text(tx::kLanguagePage));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), text(tx::kConnectionPage));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), text(tx::kSettingsPage));
    // A fixed "1 of 1" shows until updateSelectionLabels writes the real page numbers.
    setLabelText(L_Page_Lang,
                 text(tx::kPage) + QStringLiteral("1") + text(tx::kPageOf) + QStringLiteral("1"));
    // The page control is named after the window's description.
    showTexts(context_.texts, {{PC_Options, tx::kDescription, ControlText::Name},
                               {L_Sel_Lang, tx::kSelectedLanguage},
                               {Btn_Prev, tx::kPrevious},
                               {Btn_Next, tx::kNext},
                               {CB_En_Con, tx::kEnableInternet},
                               {CB_Update, tx::kCheckAtStart},
                               {Btn_Check_Update, tx::kCheckNow},
                               {Btn_OK, tx::kOk},
                               {Btn_Cancel, tx::kCancel},
                               {CB_Soft_Set_Jump_Table, tx::kEnterJumps},
                               {CB_DoubleClick_Auto_Size, tx::kDoubleClickAutoSize}});
}

// Minimising and restoring the dialog is neither a closing nor a new opening: what
// the user has set so far, and a check under way, stay.
void TFSoftOptions::showEvent(QShowEvent* event) {
    // A restore after minimising is spontaneous and skips FormShow; see the comment above.
    if (!event->spontaneous())
        FormShow();
    PanelDialog::showEvent(event);
}

void TFSoftOptions::hideEvent(QHideEvent* event) {
    // A check still running when the dialog closes has no one left to tell.
    if (!event->spontaneous())
        versionCheck_->cancel();
    PanelDialog::hideEvent(event);
}

// Every opening starts afresh, so nothing left from a cancelled opening shows again.
void TFSoftOptions::FormShow() {
    // Cancels a check left running from before, so its answer cannot reach the new opening.
    versionCheck_->cancel();
    const Workspace& workspace = context_.workspace;
    Language_In_Use = workspace.LanguageName;
    Create_Lang_List();
    // Setting a box to the tick it already has emits no toggled signal. The calls before and after
    // the setChecked calls therefore bring the enabled states up to date in every case.
    Update_CheckBox();
    LL_Check_Update->hide();
    // Every opening starts on the language page.
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(workspace.EnableInternet);
    CB_Update->setChecked(workspace.EnableUpdateCheck);
    CB_Soft_Set_Jump_Table->setChecked(workspace.JumpFieldOnEnter);
    CB_DoubleClick_Auto_Size->setChecked(workspace.AutoSizeOnDoubleClick);
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
    // SL_Languages holds file names; languageNameOf turns each one into the name shown and chosen.
    SL_Languages = languageFileNames(context_.workspace.languageDirs());
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::updateSelectionLabels() {
    // The page count is worked out from the list size every time, so it follows a reloaded list.
    const int pageCount = languagePage(static_cast<int>(SL_Languages.size()), Show_Page).pageCount;
    setLabelText(L_Sel_Lang, text(tx::kSelectedLanguage) + fromStd(Language_In_Use));
    setLabelText(L_Page_Lang, text(tx::kPage) + QString::number(Show_Page) + text(tx::kPageOf) +
                                  QString::number(pageCount));
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    const LanguagePage page = languagePage(static_cast<int>(SL_Languages.size()), Num_Page);
    updateSelectionLabels();
    // Previous is hidden on page 1 and Next on the last page.
    Btn_Prev->setVisible(Num_Page != 1);
    Btn_Next->setVisible(Num_Page != page.pageCount);
    for (int k = 0; k < kLanguageSlots; ++k) {
        const LanguageSlot& slot = slots_[static_cast<std::size_t>(k)];
        // Slots below page.shown are filled from page.firstIndex onward; the rest are hidden, flag
        // and name both.
        if (k < page.shown) {
            showLanguageSlot(slot,
                             languageNameOf(SL_Languages[static_cast<std::size_t>(page.firstIndex + k)]));
        } else {
            slot.image->hide();
            slot.name->hide();
        }
    }
}

void TFSoftOptions::showLanguageSlot(const LanguageSlot& slot, const std::string& name) {
    setLabelText(slot.name, fromStd(name));
    slot.name->show();
    const std::optional<std::filesystem::path> flag = flagFileFor(context_.workspace.languageDirs(), name);
    // The name always shows. The flag shows only when a file is found for that name and it loads.
    const QPixmap picture = flag ? flagPicture(*flag) : QPixmap();
    slot.image->setPixmap(picture);
    slot.image->setVisible(!picture.isNull());
}

void TFSoftOptions::Btn_NextClick() {
    const int pageCount = languagePage(static_cast<int>(SL_Languages.size()), Show_Page).pageCount;
    // Next moves forward only while a further page exists, and Previous stops at page 1. The page
    // is redrawn in either case.
    if (sender() == Btn_Next) {
        if (pageCount >= Show_Page + 1)
            ++Show_Page;
    } else if (Show_Page >= 2) {
        --Show_Page;
    }
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
    runGuarded(context_.messages, [&] {
        // This index must match the layout used by Update_Lang_Page. With six slots, page 2 and
        // slot 3 give (2−1)×6+3−1 = 8. An index past the list does nothing.
        const std::size_t index = static_cast<std::size_t>((Show_Page - 1) * kLanguageSlots + slot - 1);
        if (index >= SL_Languages.size())
            return;
        const std::string chosen = languageNameOf(SL_Languages[index]);
        const QString question = text(tx::kChangeLanguageFrom) + fromStd(Language_In_Use) +
                                 text(tx::kChangeLanguageTo) + fromStd(chosen) + text(tx::kChangeLanguageEnd);
        // If the user says no, nothing changes.
        if (!context_.messages.question(question))
            return;
        Language_In_Use = chosen;

        // The texts change now; LanguageName, which the settings file keeps, only on OK.
        Workspace& workspace = context_.workspace;
        // LanguageName holds the choice only while it loads and is put back straight after, so the
        // workspace keeps the old name until OK copies Language_In_Use.
        const std::string kept = workspace.LanguageName;
        workspace.LanguageName = chosen;
        const std::optional<std::string> problem =
            Load_Language(context_.texts, workspace.languageDirs(), workspace.LanguageName);
        workspace.LanguageName = kept;
        if (changeLanguage_)
            changeLanguage_();
        // The selection labels are rewritten after changeLanguage_, so they again carry the chosen
        // name and the page numbers, whatever that callback changed.
        updateSelectionLabels();
        // A failed load is still reported after the choice is recorded, so Language_In_Use keeps
        // the new name.
        if (problem)
            context_.messages.error(fromStd(*problem));
    });
}

// The immediate check needs both boxes ticked; a disabled CB_Update keeps its tick.
// The button also stays disabled while its own check runs.
void TFSoftOptions::Update_CheckBox() {
    // CB_Update can be used only while the internet box is ticked.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked() &&
                                 !versionCheck_->isRunning());
}

void TFSoftOptions::Btn_OKClick() {
    Workspace& workspace = context_.workspace;
    workspace.LanguageName = Language_In_Use;
    workspace.EnableInternet = CB_En_Con->isChecked();
    // Both flags are written before switchUpdateTimer_ runs, so the callback finds the new values
    // in the workspace.
    workspace.EnableUpdateCheck = CB_Update->isChecked();
    if (switchUpdateTimer_)
        switchUpdateTimer_();
    workspace.JumpFieldOnEnter = CB_Soft_Set_Jump_Table->isChecked();
    workspace.AutoSizeOnDoubleClick = CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

void TFSoftOptions::Check_Version(std::function<void(bool)> done) {
    // The callback receives true when the site reports a newer version than the workspace's
    // software code.
    versionCheck_->start(context_.services.versionSite, context_.workspace.SoftwareCode, std::move(done));
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    Check_Version([this](bool newerVersion) {
        // A newer version shows the download link; otherwise a plain text says there is no update.
        if (newerVersion)
            showDownloadLink(LL_Check_Update, text(tx::kNewVersion));
        else
            setLabelText(LL_Check_Update, text(tx::kNoUpdate));
        LL_Check_Update->show();
        // Called again once the check is over, so the button is enabled again.
        Update_CheckBox();
    });
    // Called right after the start, so the button is disabled while the check runs.
    Update_CheckBox();
}

}  // namespace velmora
