#include "ui/keyboard_qt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>

namespace velmora {
namespace {

bool isTab(const QKeyEvent* key) {
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Tab as a user means it: alone, with Shift to go back, with Ctrl to leave a control
// that keeps Tab for itself. Alt and Meta with Tab belong to the desktop.
bool isFocusTab(const QKeyEvent* key) {
    return isTab(key) && !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

bool goesBack(const QKeyEvent* key) {
    return key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
}

// The outermost table or list `widget` lies in, below its window: the view itself, or
// a cell editor, viewport or header inside it. A drop-down list is a window of its
// own and keeps its keys.
QAbstractItemView* enclosingItemView(QWidget* widget) {
    QAbstractItemView* view = nullptr;
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* found = qobject_cast<QAbstractItemView*>(w))
            view = found;
    }
    if (view && view->window()->windowType() == Qt::Popup)
        return nullptr;
    return view;
}

// A label whose link the keyboard follows. Qt stops Tab first at the label, then at
// its link, and Shift+Tab never leaves it (it finds the same link again and again):
// such a label is one stop instead, and Enter follows its link.
QLabel* linkLabel(QWidget* widget) {
    auto* label = qobject_cast<QLabel*>(widget);
    return label && (label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard) ? label : nullptr;
}

// The target of a label's first link; empty when it shows none.
QString firstLink(const QLabel* label) {
    QTextDocument document;
    document.setHtml(label->text());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isAnchor())
                return format.anchorHref();
        }
    }
    return {};
}

// Whether Tab may stop at `widget` on its way out of `control`: a control of the same
// window, outside the one left, shown, enabled and taking the focus by Tab itself.
bool takesTabOutOf(const QWidget* widget, const QWidget* control) {
    return widget->window() == control->window() && widget != control && !control->isAncestorOf(widget) &&
           (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
           !widget->focusProxy();
}

// Moves the focus past `control` and everything inside it along its window's Tab
// order. Leaving an open cell editor this way stores what was typed, as any other way
// out of the editor does.
void leave(QWidget* control, bool forward) {
    for (QWidget* next = control;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (!next || next == control)
            return;
        if (takesTabOutOf(next, control)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool plainOrKeypad(const QKeyEvent* key) {
    return !(key->modifiers() & ~Qt::KeypadModifier);
}

// Enter or Return on a push button: pressed once, however long the key is held, so
// that a held key does not also answer the box the button may open. With Ctrl or Alt
// the key is left to whoever binds it.
bool pressButton(QPushButton* button, const QKeyEvent* key) {
    if (!plainOrKeypad(key))
        return false;
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

// Enter on a link label follows its link, as a click does.
bool followLink(QLabel* label, const QKeyEvent* key) {
    const QString link = firstLink(label);
    if (!plainOrKeypad(key) || link.isEmpty())
        return false;
    if (!key->isAutoRepeat())
        emit label->linkActivated(link);
    return true;
}

// Enter reaches the window only when the control with the focus let it through. From a
// table or a cell editor it stops here: a dialog would otherwise press its default
// button in the middle of editing the table.
bool keepsEnterFromWindow(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == window || !window->isAncestorOf(focus))
        return false;
    QAbstractItemView* view = enclosingItemView(focus);
    return view && (qobject_cast<QTableView*>(view) || focus != view);
}

class KeyboardPaths : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isFocusTab(key)) {
            QWidget* control = enclosingItemView(widget);
            if (!control)
                control = linkLabel(widget);
            if (!control)
                return false;
            leave(control, !goesBack(key));
            return true;
        }
        if (!isEnter(key))
            return false;
        if (auto* button = qobject_cast<QPushButton*>(widget))
            return pressButton(button, key);
        if (QLabel* label = linkLabel(widget))
            return followLink(label, key);
        return widget->isWindow() && keepsEnterFromWindow(widget);
    }
};

}  // namespace

void installKeyboardPaths() {
    static const bool installed = [] {
        qApp->installEventFilter(new KeyboardPaths(qApp));
        return true;
    }();
    (void)installed;
}

}  // namespace velmora
