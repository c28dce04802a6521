#include <QImage>
#include <QtTest>
#include <cstdlib>

#include "app/program_icon_qt.h"

namespace {

// The mean difference of two pictures of one size, per channel of a premultiplied
// pixel (0 to 255).
double meanDifference(const QImage& a, const QImage& b) {
    const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * first.width() * first.height());
}

}  // namespace

class ProgramIconTest : public QObject {
    Q_OBJECT

private slots:
    // The drawn icon is the picture the package installs (rendered from the same
    // drawing by another renderer): the two differ only in how edges are smoothed.
    void drawnIconIsTheInstalledPicture_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("tolerance");
        // At 16 px a stroke is a pixel or two wide, and the smoothing of its edges is
        // most of what is seen.
        // clang-format off
        QTest::newRow("16") << 16 << 8.0;
        QTest::newRow("32") << 32 << 2.0;
        QTest::newRow("64") << 64 << 1.0;
        QTest::newRow("128") << 128 << 1.0;
        QTest::newRow("256") << 256 << 1.0;
        // clang-format on
    }
    void drawnIconIsTheInstalledPicture() {
        QFETCH(int, size);
        QFETCH(double, tolerance);
        const QImage installed(
            QStringLiteral(VELMORA_SOURCE_DIR "/packaging/icons/velmora-%1.png").arg(size));
        QCOMPARE(installed.size(), QSize(size, size));
        const QImage drawn = velmora::programIcon().pixmap(QSize(size, size)).toImage();
        QCOMPARE(drawn.size(), QSize(size, size));
        const double difference = meanDifference(drawn, installed);
        QVERIFY2(difference < tolerance, qPrintable(QString::number(difference)));
    }

    // Another picture of the same size is far from it, even at 16 px.
    void comparisonTellsAnotherPictureApart() {
        for (int size : {16, 64}) {
            const QImage installed(
                QStringLiteral(VELMORA_SOURCE_DIR "/packaging/icons/velmora-%1.png").arg(size));
            QImage blank(size, size, QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            QVERIFY(meanDifference(blank, installed) > 20.0);
            const QImage mirrored = installed.mirrored(true, false);
            QVERIFY2(meanDifference(mirrored, installed) > 10.0,
                     qPrintable(QString::number(meanDifference(mirrored, installed))));
        }
    }
};

QTEST_MAIN(ProgramIconTest)
#include "program_icon_qt_test.moc"
