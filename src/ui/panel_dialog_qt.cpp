#include "ui/panel_dialog_qt.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include "ui/look_qt.h"

namespace velmora {

PanelDialog::PanelDialog(AppContext& context, const char* objectName, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    applyWindowLook(this);

    titlePanel_ = new QWidget(this);
    titlePanel_->setObjectName(QStringLiteral("P_Title"));
    titlePanel_->setGeometry(0, 0, width(), kTitlePanelHeight);
    swCode_ = makeSoftwareCodeLabel(titlePanel_, 16, 8);
    swDesc_ = makeGreyBoldLabel(titlePanel_, "L_SW_Desc", 16, 42);
    setLabelText(swCode_, QString::fromStdString(context.workspace.SoftwareCode));

    buttonPanel_ = new QWidget(this);
    buttonPanel_->setObjectName(QStringLiteral("P_Button"));
    buttonPanel_->setGeometry(0, height() - kButtonPanelHeight, width(), kButtonPanelHeight);
}

void PanelDialog::setTitleTexts(int caption, int description) {
    setWindowTitle(text(caption));
    setLabelText(swDesc_, text(description));
}

void PanelDialog::setClientSize(int width, int height, bool fixed) {
    if (fixed) {
        setFixedSize(width, height);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
        resize(width, height);
    }
    titlePanel_->setGeometry(0, 0, width, kTitlePanelHeight);
    buttonPanel_->setGeometry(0, height - kButtonPanelHeight, width, kButtonPanelHeight);
}

void PanelDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    titlePanel_->setGeometry(0, 0, width(), kTitlePanelHeight);
    buttonPanel_->setGeometry(0, height() - kButtonPanelHeight, width(), kButtonPanelHeight);
}

void PanelDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred when the program opens the dialog; a window restored by the user
    // stays where it was.
    if (!event->spontaneous()) {
        centreOnScreen(this);
        chooseDefaultButton();
    }
}

// Enter presses OK from any control that does not use the key itself (a button
// presses itself, a table keeps it). A dialog without an OK has no default button:
// Qt would make the first button of the Tab order one, whatever it does (the array
// map's automatic assignment from its find field). Qt also gives the focus to the
// default button of a dialog that opens with no control chosen and a button first in
// its Tab order: the control Tab reaches first is chosen before, as it would be
// without a default.
void PanelDialog::chooseDefaultButton() {
    QPushButton* ok = nullptr;
    QList<QPushButton*> buttons;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->window() != this)
            continue;  // a dialog opened over this one
        buttons << button;
        if (button->objectName() == QLatin1String("Btn_OK"))
            ok = button;
    }
    if (!ok) {
        for (QPushButton* button : buttons)
            button->setAutoDefault(false);
        return;
    }
    if (!focusWidget())
        focusNextChild();
    ok->setDefault(true);
}

}  // namespace velmora
