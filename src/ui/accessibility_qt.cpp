#include "ui/accessibility_qt.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace velmora {
namespace {

// Asked for every class of an object's hierarchy, the most derived first: a dialog is
// answered by Qt under "QDialog" before the question reaches "QWidget".
QAccessibleInterface* plainWindowInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->windowType() != Qt::Window)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void installWindowAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(plainWindowInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace velmora
