#include "ui/accessibility_qt.h"

#include <QAccessible>
#include <QDialog>
#include <QtTest>

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velmora::installWindowAccessibility(); }

    // A plain top-level widget is a window with its title; a plain widget inside it
    // stays a client area; dialogs and pop-ups keep their own roles.
    void plainTopLevelWidgetIsAWindow() {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Main"));
        QWidget panel(&window);
        QDialog dialog;
        QWidget popup(nullptr, Qt::Popup);
        QAccessibleInterface* main = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(main->role(), QAccessible::Window);
        QCOMPARE(main->text(QAccessible::Name), QStringLiteral("Main"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&panel)->role(), QAccessible::Client);
        QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->role(), QAccessible::Dialog);
        QVERIFY(QAccessible::queryAccessibleInterface(&popup)->role() != QAccessible::Window);
    }

    void installingTwiceChangesNothing() {
        velmora::installWindowAccessibility();
        QWidget window;
        QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_qt_test.moc"
