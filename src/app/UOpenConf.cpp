#include "app/UOpenConf.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include "app/configurations.h"
#include "language/text_numbers.h"
#include "ui/look_qt.h"

namespace velmora {
namespace {

constexpr int kMargin = 16;
constexpr int kListTop = 94;
constexpr int kListBottomGap = 46;
constexpr int kButtonGap = 8;
constexpr int kButtonTop = 6;

}  // namespace

TFOpenConf::TFOpenConf(AppContext& context, QWidget* parent) : PanelDialog(context, "TFOpenConf", parent) {
    Label1 = makeLabel(this, "Label1", kMargin, 70);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Btn_OK = makeButton(buttonPanel(), "Btn_OK", ButtonPicture::Ok, QRect(0, kButtonTop, 110, 28));
    Btn_Cancel =
        makeButton(buttonPanel(), "Btn_Cancel", ButtonPicture::Cancel, QRect(0, kButtonTop, 110, 28));
    for (QPushButton* button : {Btn_OK, Btn_Cancel})
        button->setAutoDefault(false);

    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(Btn_OK, &QPushButton::clicked, this, &TFOpenConf::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    setSizeGripEnabled(true);
    setMinimumSize(2 * kPanelButtonWidth + kButtonGap + 2 * kMargin, 220);
    setClientSize(377, 351, false);
    placeControls();
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    namespace tx = open_conf_text;
    setTitleTexts(tx::kCaption, tx::kDescription);
    // A list takes no buddy label: it is named after the caption above it.
    showTexts(context_.texts, {{Label1, tx::kList},
                               {ListBox1, tx::kList, ControlText::Name},
                               {Btn_OK, tx::kOk},
                               {Btn_Cancel, tx::kCancel},
                               {ListBox1, tx::kListHint, ControlText::Hint},
                               {Btn_OK, tx::kOkHint, ControlText::Hint},
                               {Btn_Cancel, tx::kCancelHint, ControlText::Hint}});
}

void TFOpenConf::showEvent(QShowEvent* event) {
    // A window restored by the user keeps its list and the line chosen.
    const bool opening = !event->spontaneous();
    if (opening) {
        Load_Existing_Configuration();
        fillList();
        preselect();
    }
    PanelDialog::showEvent(event);
    if (opening)
        ListBox1->setFocus();
}

void TFOpenConf::resizeEvent(QResizeEvent* event) {
    PanelDialog::resizeEvent(event);
    placeControls();
}

// The list follows the window with fixed margins; the buttons stay at the right.
void TFOpenConf::placeControls() {
    ListBox1->setGeometry(kMargin, kListTop, width() - 2 * kMargin, height() - kListTop - kListBottomGap);
    const int cancelLeft = width() - kMargin - kPanelButtonWidth;
    Btn_Cancel->move(cancelLeft, kButtonTop);
    Btn_OK->move(cancelLeft - kButtonGap - kPanelButtonWidth, kButtonTop);
}

void TFOpenConf::Load_Existing_Configuration() {
    SL = listConfigurations(context_.workspace.ProjectsDir);
}

void TFOpenConf::fillList() {
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (const std::string& name : SL)
        ListBox1->addItem(QString::fromStdString(name));
}

// The open configuration is preselected, else the first line; an empty list leaves
// Name_Conf as it was.
void TFOpenConf::preselect() {
    if (SL.empty())
        return;
    const int found = Search_Open_Conf(SL, currentConfigurationName(context_.workspace));
    ListBox1->setCurrentRow(found >= 0 ? found : 0);
    Name_Conf = SL[static_cast<std::size_t>(ListBox1->currentRow())];
}

void TFOpenConf::ListBox1Click() {
    if (QListWidgetItem* item = ListBox1->currentItem())
        Name_Conf = item->text().toStdString();
}

// With nothing listed or nothing chosen there is nothing to open: that is a Cancel.
void TFOpenConf::Btn_OKClick() {
    if (ListBox1->count() == 0 || !ListBox1->currentItem())
        reject();
    else
        accept();
}

}  // namespace velmora
