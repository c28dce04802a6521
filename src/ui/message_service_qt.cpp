/*
 * Shows the program's modal message boxes. Error, question and info each pass an icon and a button
 * set to showBox. showBox parents the box to the active modal dialog, or else to the active
 * window, titles it with the software code and returns the button pressed.
 */
#include "ui/message_service_qt.h"

#include "base/version.h"

#include <QApplication>
#include <QMessageBox>

namespace velmora {
namespace {

int showBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(icon, QStringLiteral("Velmora ") + QString::fromLatin1(kSoftwareCode), text, buttons,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Messages carry names and file paths: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

}  // namespace

void BoxMessageService::error(const QString& text) {
    showBox(QMessageBox::Critical, text, QMessageBox::Ok);
}

bool BoxMessageService::question(const QString& text) {
    // Any result other than Yes counts as No, however the box was closed.
    return showBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void BoxMessageService::info(const QString& text) {
    showBox(QMessageBox::Information, text, QMessageBox::Ok);
}

}  // namespace velmora
