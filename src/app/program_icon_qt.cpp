#include "app/program_icon_qt.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace velmora {
namespace {

constexpr double kDesignSize = 128.0;

QPen roundPen(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Two stations on one network line, on the left.
void drawEthernetSide(QPainter& p) {
    const QColor line(0x1f, 0x5f, 0x9f);
    p.setPen(roundPen(line, 6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QLineF(18, 28, 18, 100));
    p.drawLine(QLineF(18, 64, 44, 64));
    p.setPen(QPen(line, 3));
    p.setBrush(QColor(0x2f, 0x7f, 0xcf));
    p.drawRoundedRect(QRectF(5, 10, 26, 20), 3, 3);
    p.drawRoundedRect(QRectF(5, 98, 26, 20), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    p.drawEllipse(QPointF(18, 64), 6, 6);
}

// The bus's two wires with their terminations, on the right.
void drawCanSide(QPainter& p) {
    const QColor wire(0xe0, 0x86, 0x00);
    p.setPen(roundPen(wire, 6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QLineF(104, 16, 104, 112));
    p.drawLine(QLineF(118, 16, 118, 112));
    p.drawLine(QLineF(84, 56, 104, 56));
    p.drawLine(QLineF(84, 72, 118, 72));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x4a, 0x3a));
    p.drawRoundedRect(QRectF(99, 6, 24, 9), 2, 2);
    p.drawRoundedRect(QRectF(99, 113, 24, 9), 2, 2);
    p.setBrush(wire);
    p.drawEllipse(QPointF(104, 56), 5, 5);
    p.drawEllipse(QPointF(118, 72), 5, 5);
}

// The converter between them, with its two arrows.
void drawConverter(QPainter& p) {
    p.setPen(QPen(QColor(0x26, 0x32, 0x38), 3));
    p.setBrush(QColor(0x37, 0x47, 0x4f));
    p.drawRoundedRect(QRectF(42, 30, 44, 68), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x7d, 0x8b));
    p.drawRoundedRect(QRectF(47, 35, 34, 9), 3, 3);
    p.setPen(roundPen(Qt::white, 5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QLineF(52, 58, 76, 58));
    const QPointF right[] = {{69, 51}, {76, 58}, {69, 65}};
    p.drawPolyline(right, 3);
    p.drawLine(QLineF(76, 80, 52, 80));
    const QPointF left[] = {{59, 73}, {52, 80}, {59, 87}};
    p.drawPolyline(left, 3);
}

class ProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        drawProgramIcon(*painter, rect);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("velmora-program-icon"); }
    // The sizes a window manager is handed with the window (title bar, task switcher);
    // any other is drawn when asked. Menus and docks show the installed icon.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }
};

}  // namespace

void drawProgramIcon(QPainter& painter, const QRectF& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(area.width(), area.height());
    painter.translate(area.center() - QPointF(side / 2, side / 2));
    painter.scale(side / kDesignSize, side / kDesignSize);
    drawEthernetSide(painter);
    drawCanSide(painter);
    drawConverter(painter);
    painter.restore();
}

QIcon programIcon() {
    return QIcon(new ProgramIconEngine);
}

}  // namespace velmora
