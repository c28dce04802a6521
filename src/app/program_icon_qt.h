#pragma once
#include <QIcon>
#include <QRectF>

class QPainter;

namespace velmora {

// The program's icon, drawn: the picture of packaging/velmora.svg (from which the
// installed icons are rendered) in the same strokes, at whatever size is asked. No
// image is decoded at start, and a program run from its build folder shows it too.
QIcon programIcon();

// Draws the picture into `area` (its 128 x 128 design scaled to fit).
void drawProgramIcon(QPainter& painter, const QRectF& area);

}  // namespace velmora
