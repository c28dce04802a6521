#include "ui/panel_dialog_qt.h"

#include <QLabel>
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
    if (!event->spontaneous())
        centreOnScreen(this);
}

}  // namespace velmora
