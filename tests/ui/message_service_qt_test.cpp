#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ui/message_service_qt.h"

Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Shows one box through the service and notes what it looked like before closing it.
SeenBox showBox(const std::function<void()>& show) {
    SeenBox seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {box->icon(), box->textFormat(), box->text()};
        box->done(QMessageBox::Ok);
    });
    show();
    return seen;
}

}  // namespace

class MessageServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Every kind of box has its icon and shows its text as it is: messages carry
    // names and file paths that may look like markup.
    void boxesShowTheirIconAndPlainText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QMessageBox::Icon>("icon");
        // clang-format off
        QTest::newRow("error") << "error" << QMessageBox::Critical;
        QTest::newRow("question") << "question" << QMessageBox::Question;
        QTest::newRow("notice") << "info" << QMessageBox::Information;
        // clang-format on
    }

    void boxesShowTheirIconAndPlainText() {
        QFETCH(QString, kind);
        QFETCH(QMessageBox::Icon, icon);
        velmora::BoxMessageService service;
        const QString text = QStringLiteral("Folder <b>Big & co");
        const SeenBox seen = showBox([&] {
            if (kind == QStringLiteral("error"))
                service.error(text);
            else if (kind == QStringLiteral("question"))
                service.question(text);
            else
                service.info(text);
        });
        QCOMPARE(seen.icon, icon);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.text, text);
    }
};

QTEST_MAIN(MessageServiceTest)
#include "message_service_qt_test.moc"
