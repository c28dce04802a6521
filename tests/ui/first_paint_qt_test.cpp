/*
 * Checks the first-paint hook: with its environment variable unset it reports nothing and the
 * window stays; with it set, one timestamped line reaches the given file after the first paint and
 * the window closes.
 */
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "ui/first_paint_qt.h"

namespace {

// What the hook wrote, read back from its file.
QString written(std::FILE* file) {
    // Flushed before rewinding so that output still in the stream buffer is read back.
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[256];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, static_cast<qsizetype>(n));
    return QString::fromUtf8(bytes);
}

struct ClosedFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

class FirstPaintTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function, so a test that set the variable cannot leak it into the next.
    void cleanup() { qunsetenv(velmora::kFirstPaintVariable); }

    void withoutTheVariableNothingIsToldAndTheWindowStays() {
        std::unique_ptr<std::FILE, ClosedFile> out(std::tmpfile());
        QLabel window(QStringLiteral("window"));
        QVERIFY(!velmora::reportFirstPaintWhenAsked(&window, out.get()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QVERIFY(window.isVisible());
        QCOMPARE(written(out.get()), QString());
    }

    // One line with the time once the window is painted, and the window closes.
    void theFirstPaintIsToldOnceAndTheWindowCloses() {
        qputenv(velmora::kFirstPaintVariable, "1");
        std::unique_ptr<std::FILE, ClosedFile> out(std::tmpfile());
        QLabel window(QStringLiteral("window"));
        QVERIFY(velmora::reportFirstPaintWhenAsked(&window, out.get()));
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        window.show();
        QTRY_VERIFY(!window.isVisible());
        // Shown and painted again: a second paint must add no line and leave the window open.
        window.show();
        window.repaint();
        QTest::qWait(50);
        const QString text = written(out.get());
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^first-paint (\\d+)\n$")).match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        // The written number is divided by 1000 before the millisecond comparison, so 5000123
        // becomes 5000.
        const qint64 paintedMs = match.captured(1).toLongLong() / 1000;
        QVERIFY(paintedMs >= before && paintedMs <= QDateTime::currentMSecsSinceEpoch());
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(FirstPaintTest)
#include "first_paint_qt_test.moc"
