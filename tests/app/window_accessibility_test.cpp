// Every window of the program as assistive tools and keyboard users meet it: each
// focusable control has a name (in the language shown), each label is named by the text
// it shows, the main window is a window, focus starts on "New Configuration", Tab
// follows the reading order and every button can be reached from the keyboard.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "app/UVelmoraeFirmWare.h"
#include "support/window_fixture.h"
#include "ui/message_service_qt.h"

using velmora::testing::child;
using velmora::testing::EveryWindow;
using velmora::testing::writeBytes;

namespace {

QString describe(const QWidget* widget) {
    return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                         QString::fromLatin1(widget->metaObject()->className()));
}

// Focusable controls below `node` whose accessible name is empty. Items of lists and
// tables are content, named by their own text, and not checked.
void collectUnnamed(const QWidget* window, QAccessibleInterface* node, QStringList& unnamed) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* item = node->child(i);
        if (!item)
            continue;
        auto* widget = qobject_cast<QWidget*>(item->object());
        // A control its window has hidden is there for nobody until shown (the update
        // link before a newer version is found), and a drop-down list belongs to its
        // box; the pages of a page control are walked.
        if (!widget || widget->isHidden() || widget->window() != window)
            continue;
        if (item->state().focusable && item->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << describe(widget);
        collectUnnamed(window, item, unnamed);
    }
}

QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    collectUnnamed(window, QAccessible::queryAccessibleInterface(window), unnamed);
    return unnamed;
}

// The text a label shows: its text, or the plain text of its markup.
QString shownText(const QLabel* label) {
    const QString text = label->text();
    const bool markup = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The labels of the shown windows whose name for assistive tools is not the text they
// show, each with both.
QStringList labelsNamedOtherwise(const EveryWindow& program) {
    QStringList wrong;
    for (QWidget* window : program.windows()) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            const QString name = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            if (label->window() == window && name != shownText(label))
                wrong << QStringLiteral("%1: %2 named \"%3\", shows \"%4\"")
                             .arg(window->objectName(), describe(label), name, shownText(label));
        }
    }
    return wrong;
}

// Every text the accessible tree below `node` offers (names, descriptions, values).
void collectTexts(QAccessibleInterface* node, QStringList& texts) {
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        texts << node->text(kind);
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* item = node->child(i))
            collectTexts(item, texts);
    }
}

// Reading order: top to bottom, and left to right within a line (controls whose heights
// overlap). Two controls are compared as the parts of their nearest common container
// that hold them, so that a group of controls is read as a whole.
QRect rectIn(const QWidget* container, const QWidget* widget) {
    return QRect(widget->mapTo(container, QPoint(0, 0)), widget->size());
}

const QWidget* branchBelow(const QWidget* container, const QWidget* widget) {
    while (widget->parentWidget() != container)
        widget = widget->parentWidget();
    return widget;
}

bool readBefore(const QWidget* a, const QWidget* b) {
    const QWidget* container = a->parentWidget();
    while (!container->isAncestorOf(b))
        container = container->parentWidget();
    const QRect ra = rectIn(container, branchBelow(container, a));
    const QRect rb = rectIn(container, branchBelow(container, b));
    if (ra == rb)
        return rectIn(container, a).left() < rectIn(container, b).left();
    const bool sameLine = ra.top() < rb.bottom() && rb.top() < ra.bottom();
    return sameLine ? ra.left() < rb.left() : ra.top() < rb.top();
}

// The controls Tab visits in `window`, in the order of its focus chain, starting at the
// first in reading order.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) &&
            w->isEnabled() && !w->focusProxy())
            chain << w;
    }
    return chain;
}

// Where the chain goes backwards in reading order; a cycle read in order goes back once,
// from its last control to its first.
QStringList backwardSteps(const QList<QWidget*>& chain) {
    QStringList steps;
    for (int i = 0; i < chain.size(); ++i) {
        const QWidget* from = chain[i];
        const QWidget* to = chain[(i + 1) % chain.size()];
        if (readBefore(to, from))
            steps << describe(from) + " -> " + describe(to);
    }
    return steps;
}

}  // namespace

class WindowAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void everyFocusableControlHasAName() {
        EveryWindow program;
        QStringList unnamed;
        for (QWidget* window : program.windows()) {
            window->show();  // as a person meets it: the options dialog lists its languages
            for (const QString& control : unnamedControls(window))
                unnamed << window->objectName() + ": " + control;
            window->hide();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // Picture-only buttons are named by their hints, in the language shown.
    void namesFollowTheLanguage() {
        EveryWindow program;
        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng",
                   "STR12 = Informazioni\nSTR13 = Opzioni\nSTR14 = Chiudi\n");
        auto* info = child<QPushButton>(program.window.get(), "Btn_Info");
        QCOMPARE(QAccessible::queryAccessibleInterface(info)->text(QAccessible::Name),
                 QStringLiteral("Information"));
        program.window->workspace().LanguageName = "Italiano";
        velmora::Load_Language(program.window->texts(), program.window->workspace().languageDirs(),
                               program.window->workspace().LanguageName);
        program.window->Change_Language();
        QCOMPARE(QAccessible::queryAccessibleInterface(info)->text(QAccessible::Name),
                 QStringLiteral("Informazioni"));
        QCOMPARE(QAccessible::queryAccessibleInterface(child<QPushButton>(program.window.get(), "Btn_Close"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Chiudi"));
    }

    // A screen reader says what a label shows, also after its text changed: the array
    // map's figures, a count, the texts of another language. (A label that is a
    // control's buddy also names that control; the names of the controls are above.)
    void everyLabelIsNamedByTheTextItShows() {
        EveryWindow program;
        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng",
                   "STR102 = Nome della configurazione\nSTR2500 = Mappa degli array\n");
        for (QWidget* window : program.windows())
            window->show();
        QStringList wrong = labelsNamedOtherwise(program);
        program.window->workspace().LanguageName = "Italiano";
        velmora::Load_Language(program.window->texts(), program.window->workspace().languageDirs(),
                               program.window->workspace().LanguageName);
        program.window->Change_Language();
        wrong << labelsNamedOtherwise(program);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
    }

    void mainWindowIsAWindowWithItsTitle() {
        EveryWindow program;
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(program.window.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), program.window->windowTitle());
        for (QDialog* dialog : program.window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly))
            QCOMPARE(QAccessible::queryAccessibleInterface(dialog)->role(), QAccessible::Dialog);
    }

    void focusStartsOnNewConfiguration() {
        EveryWindow program;
        program.window->show();
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(program.window.get(), "Btn_New"));
    }

    void tabFollowsTheReadingOrder() {
        EveryWindow program;
        QStringList wrong;
        for (QWidget* window : program.windows()) {
            window->show();
            const QList<QWidget*> chain = tabChain(window);
            const QStringList steps = backwardSteps(chain);
            if (chain.isEmpty() || steps.size() > 1)
                wrong << window->objectName() + ": " + steps.join(QStringLiteral("; "));
            window->hide();
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
    }

    // A button is reached by Tab, or by a shortcut of its own. The corner button of a
    // table is the table's Ctrl+A; the clear button of a search field is the field's own
    // select-all and delete.
    void everyButtonHasAKeyboardPath() {
        EveryWindow program;
        QStringList unreachable;
        for (QWidget* window : program.windows()) {
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (button->window() == window && !(button->focusPolicy() & Qt::TabFocus) &&
                    button->shortcut().isEmpty() &&
                    !qobject_cast<QAbstractItemView*>(button->parentWidget()) &&
                    !qobject_cast<QLineEdit*>(button->parentWidget()))
                    unreachable << window->objectName() + ": " + describe(button);
            }
        }
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral(", "))));
    }

    // A message box offers its text to assistive tools, as it is.
    void messageBoxesKeepTheirTexts() {
        const QString text = QStringLiteral("Cannot save file \"<b>Velmora.xml</b>\": Permission denied");
        velmora::BoxMessageService messages;
        QStringList offered;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            collectTexts(QAccessible::queryAccessibleInterface(box), offered);
            QVERIFY(unnamedControls(box).isEmpty());
            qobject_cast<QMessageBox*>(box)->accept();
        });
        messages.error(text);
        QVERIFY2(offered.contains(text), qPrintable(offered.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(WindowAccessibilityTest)
#include "window_accessibility_test.moc"
