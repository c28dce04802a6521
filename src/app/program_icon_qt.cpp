#include "app/program_icon_qt.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <initializer_list>

namespace velmora {
namespace {

constexpr double kDesignSize = 128.0;

QPen roundPen(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// One side of the picture: its wires, the boxes at their ends and the joints on them,
// drawn in that order.
struct SidePicture {
    QColor wire;
    std::initializer_list<QLineF> wires;
    QPen boxOutline;
    QColor boxFill;
    std::initializer_list<QRectF> boxes;
    double boxCornerRadius;
    std::initializer_list<QPointF> joints;
    double jointRadius;
};

void drawSide(QPainter& p, const SidePicture& side) {
    p.setPen(roundPen(side.wire, 6));
    p.setBrush(Qt::NoBrush);
    for (const QLineF& wire : side.wires)
        p.drawLine(wire);
    p.setPen(side.boxOutline);
    p.setBrush(side.boxFill);
    for (const QRectF& box : side.boxes)
        p.drawRoundedRect(box, side.boxCornerRadius, side.boxCornerRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(side.wire);
    for (const QPointF& joint : side.joints)
        p.drawEllipse(joint, side.jointRadius, side.jointRadius);
}

// Two stations on one network line, on the left.
void drawEthernetSide(QPainter& p) {
    const QColor line(0x1f, 0x5f, 0x9f);
    drawSide(p, {line,
                 {QLineF(18, 28, 18, 100), QLineF(18, 64, 44, 64)},
                 QPen(line, 3),
                 QColor(0x2f, 0x7f, 0xcf),
                 {QRectF(5, 10, 26, 20), QRectF(5, 98, 26, 20)},
                 3,
                 {QPointF(18, 64)},
                 6});
}

// The bus's two wires with their terminations, on the right.
void drawCanSide(QPainter& p) {
    drawSide(p, {QColor(0xe0, 0x86, 0x00),
                 {QLineF(104, 16, 104, 112), QLineF(118, 16, 118, 112), QLineF(84, 56, 104, 56),
                  QLineF(84, 72, 118, 72)},
                 QPen(Qt::NoPen),
                 QColor(0x5a, 0x4a, 0x3a),
                 {QRectF(99, 6, 24, 9), QRectF(99, 113, 24, 9)},
                 2,
                 {QPointF(104, 56), QPointF(118, 72)},
                 5});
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
