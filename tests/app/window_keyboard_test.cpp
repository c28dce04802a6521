// Every window of the program walked with the keyboard alone, as a user without a mouse
// meets it: from the control a window opens with, Tab goes round every control of the
// window and Shift+Tab goes round them back (on each page of a page control); Enter,
// Return and Space press every button reached; Enter elsewhere presses the window's OK,
// and nothing in a table or in a window without an OK; Ctrl+Tab leaves every table and
// Ctrl+Shift+Tab comes back to it. Key events only: no mouse, no accessibility actions.
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <tuple>
#include <utility>

#include "support/window_fixture.h"

using velmora::testing::EveryWindow;

namespace {

QString describe(const QWidget* widget) {
    return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                         QString::fromLatin1(widget->metaObject()->className()));
}

QWidget* focus() {
    return QApplication::focusWidget();
}

// The table `widget` is, or lies in (a cell editor, the viewport).
QTableView* tableOf(QWidget* widget) {
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* table = qobject_cast<QTableView*>(w))
            return table;
    }
    return nullptr;
}

bool insideItemView(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    }
    return false;
}

// Where the focus is, as a stop of Tab: a cell editor counts as its table.
QWidget* stopOf(QWidget* widget) {
    QTableView* table = widget ? tableOf(widget) : nullptr;
    return table ? table : widget;
}

// The controls Tab must reach in `window` as it is shown now.
QSet<QWidget*> tabStops(QWidget* window) {
    QSet<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy() && !insideItemView(w))
            stops.insert(w);
    }
    return stops;
}

// The window's OK: the button Enter presses from a control that does not use the key.
QPushButton* okOf(QWidget* window) {
    for (const char* name : {"Btn_OK", "LbButton1"}) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        if (button && button->window() == window)
            return button;
    }
    return nullptr;
}

// The presses of every push button of a window. The buttons' own actions are cut off,
// so that a press opens, closes and changes nothing: what each button does is its
// window's test; here only that the keyboard presses it.
class Presses {
public:
    explicit Presses(QWidget* window) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->window() != window)
                continue;
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [this, button] { pressed_ << button; });
        }
    }
    QList<QPushButton*> take() { return std::exchange(pressed_, {}); }

private:
    QList<QPushButton*> pressed_;
};

// One window walked, its faults in the user's words.
class Walk {
public:
    explicit Walk(QWidget* window) : window_(window), presses_(window) {}

    // Round the window forwards, checking each control on the way, then backwards.
    void roundTheWindow() {
        const QSet<QWidget*> stops = tabStops(window_);
        const int limit = 3 * static_cast<int>(stops.size()) + 3;
        QWidget* start = stopOf(focus());
        report(QStringLiteral("Tab"), stops, start, walk(false, limit, [this](QWidget* stop) {
                   if (!checked_.contains(stop)) {
                       checked_.insert(stop);
                       check(stop);
                   }
               }));
        start = stopOf(focus());
        report(QStringLiteral("Shift+Tab"), stops, start, walk(true, limit, [](QWidget*) {}));
    }

    // Each further page of each page control, chosen from its tab bar with the arrow key.
    void roundEveryPage() {
        for (QTabWidget* pages : window_->findChildren<QTabWidget*>()) {
            if (pages->window() != window_ || !pages->isVisible())
                continue;
            for (int page = pages->currentIndex() + 1; page < pages->count(); ++page) {
                if (!pages->isTabVisible(page))
                    continue;
                if (!tabTo(pages->tabBar())) {
                    faults << QStringLiteral("Tab never reaches the tabs of ") + describe(pages);
                    return;
                }
                QTest::keyClick(focus(), Qt::Key_Right);
                if (pages->currentIndex() != page)
                    faults << QStringLiteral("the arrow key does not show page %1 of %2")
                                  .arg(page)
                                  .arg(describe(pages));
                roundTheWindow();
            }
        }
    }

    QStringList faults;

private:
    // Presses Tab (or Shift+Tab) until the focus comes back to where it was, at most
    // `limit` times; the controls reached, in order.
    QList<QWidget*> walk(bool back, int limit, const std::function<void(QWidget*)>& atEachStop) {
        QWidget* start = stopOf(focus());
        QList<QWidget*> reached;
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* stop = stopOf(focus());
            reached << stop;
            atEachStop(stop);
            if (stop == start)
                break;
        }
        return reached;
    }

    // Every control reached, and the focus back where the walk started.
    void report(const QString& key, const QSet<QWidget*>& stops, QWidget* start,
                const QList<QWidget*>& reached) {
        for (QWidget* stop : stops) {
            if (!reached.contains(stop))
                faults << key + QStringLiteral(" never reaches ") + describe(stop);
        }
        if (reached.isEmpty() || reached.last() != start)
            faults << key + QStringLiteral(" does not come back to ") + describe(start);
    }

    bool tabTo(QWidget* target) {
        const int limit = 3 * static_cast<int>(tabStops(window_).size()) + 3;
        for (int i = 0; i < limit && stopOf(focus()) != target; ++i)
            QTest::keyClick(focus(), Qt::Key_Tab);
        return stopOf(focus()) == target;
    }

    void check(QWidget* stop) {
        const QString where = describe(stop) + QStringLiteral(": ");
        if (auto* button = qobject_cast<QPushButton*>(stop)) {
            const struct {
                Qt::Key key;
                Qt::KeyboardModifiers modifiers;
                const char* name;
            } keys[] = {{Qt::Key_Return, Qt::NoModifier, "Return"},
                        {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
                        {Qt::Key_Space, Qt::NoModifier, "Space"}};
            for (const auto& key : keys) {
                QTest::keyClick(button, key.key, key.modifiers);
                if (presses_.take() != QList<QPushButton*>{button})
                    faults << where + QString::fromLatin1(key.name) + QStringLiteral(" does not press it");
            }
            return;
        }
        if (qobject_cast<QTableView*>(stop)) {
            checkTable(stop, where);
            return;
        }
        // A link label opens a web page, a language's name chooses the language.
        if (qobject_cast<QLabel*>(stop))
            return;
        QTest::keyClick(stop, Qt::Key_Return);
        QList<QPushButton*> expected;
        if (QPushButton* ok = okOf(window_))
            expected << ok;
        if (presses_.take() != expected)
            faults << where + (expected.isEmpty() ? QStringLiteral("Enter presses a button")
                                                  : QStringLiteral("Enter does not press OK"));
    }

    // Ctrl+Tab and Ctrl+Shift+Tab leave the table, each its way; Tab or Shift+Tab
    // comes back.
    void checkTable(QWidget* table, const QString& where) {
        for (const auto& [away, back, name] :
             {std::tuple{Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                         "Ctrl+Tab"},
              std::tuple{Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier),
                         Qt::KeyboardModifiers(Qt::NoModifier), "Ctrl+Shift+Tab"}}) {
            QTest::keyClick(focus(), Qt::Key_Tab, away);
            if (stopOf(focus()) == table)
                faults << where + QString::fromLatin1(name) + QStringLiteral(" stays in the table");
            else
                QTest::keyClick(focus(), Qt::Key_Tab, back);
            if (stopOf(focus()) != table) {
                faults << where + QString::fromLatin1(name) +
                              QStringLiteral(" goes elsewhere than next to it");
                return;
            }
        }
        // Enter belongs to the table: it opens a cell, checks a message or opens a byte.
        QTest::keyClick(focus(), Qt::Key_Return);
        if (!presses_.take().isEmpty())
            faults << where + QStringLiteral("Enter in the table presses a button");
    }

    QWidget* window_;
    Presses presses_;
    QSet<QWidget*> checked_;
};

}  // namespace

class WindowKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void everyWindowIsWalkedWithTheKeyboardAlone() {
        EveryWindow program;
        QStringList faults;
        for (QWidget* window : program.windows()) {
            window->show();
            window->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), window);
            if (QPushButton* ok = okOf(window); ok && !ok->isDefault())
                faults << window->objectName() + QStringLiteral(": OK is not the default button");
            if (!focus()) {
                faults << window->objectName() + QStringLiteral(": opens with no control focused");
                window->hide();
                continue;
            }
            Walk walk(window);
            walk.roundTheWindow();
            walk.roundEveryPage();
            for (const QString& fault : walk.faults)
                faults << window->objectName() + QStringLiteral(": ") + fault;
            window->hide();
        }
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString::number(faults.size()) + QStringLiteral(" faults, above")));
    }
};

QTEST_MAIN(WindowKeyboardTest)
#include "window_keyboard_test.moc"
