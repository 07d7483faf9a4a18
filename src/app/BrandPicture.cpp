/*
 * Paints the program's artwork with QPainter: a background picture for the splash and about
 * windows, and a square window icon. Each anonymous-namespace helper draws one equipment outline
 * in a 40 by 40 box whose top-left corner is the given point, using whatever pen and brush the
 * caller has set. brandPicture lays five outlines in a centred row over a gradient, glow and grid,
 * then adds a band and an accent line at fixed pixel heights. applicationIcon scales the 40-unit
 * box to the requested side and reuses the monitor outline over the same two gradient colours.
 */
#include "app/BrandPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Line drawings of the kinds of equipment the inventory keeps, each in a 40 by 40 box.
void drawMonitor(QPainter& p, QPointF at)
{
    // The screen spans y 2 to 28, where the stand begins; the stand runs down to 35, and the foot
    // at 36 spans x 11 to 29, centred on x 20.
    p.drawRoundedRect(QRectF(at.x(), at.y() + 2, 40, 26), 3, 3);
    p.drawLine(QPointF(at.x() + 20, at.y() + 28), QPointF(at.x() + 20, at.y() + 35));
    p.drawLine(QPointF(at.x() + 11, at.y() + 36), QPointF(at.x() + 29, at.y() + 36));
}

void drawTower(QPainter& p, QPointF at)
{
    p.drawRoundedRect(QRectF(at.x() + 10, at.y(), 20, 38), 2, 2);
    p.drawLine(QPointF(at.x() + 14, at.y() + 8), QPointF(at.x() + 26, at.y() + 8));
    p.drawLine(QPointF(at.x() + 14, at.y() + 13), QPointF(at.x() + 26, at.y() + 13));
    // The round button sits near the bottom of the 38-unit-tall case.
    p.drawEllipse(QPointF(at.x() + 20, at.y() + 29), 2.5, 2.5);
}

void drawLaptop(QPainter& p, QPointF at)
{
    // The screen ends at y 26, where the base starts; the base widens from x 5..35 to x 1..39 at y
    // 32.
    p.drawRoundedRect(QRectF(at.x() + 5, at.y() + 6, 30, 20), 2, 2);
    QPainterPath base;
    base.moveTo(at.x() + 1, at.y() + 32);
    base.lineTo(at.x() + 5, at.y() + 26);
    base.lineTo(at.x() + 35, at.y() + 26);
    base.lineTo(at.x() + 39, at.y() + 32);
    base.closeSubpath();
    p.drawPath(base);
}

void drawDisc(QPainter& p, QPointF at)
{
    // A radius of 16 around (20, 19) spans 4..36 across and 3..35 down, inside the box.
    p.drawEllipse(QPointF(at.x() + 20, at.y() + 19), 16, 16);
    p.drawEllipse(QPointF(at.x() + 20, at.y() + 19), 4, 4);
}

void drawChip(QPainter& p, QPointF at)
{
    p.drawRect(QRectF(at.x() + 9, at.y() + 9, 22, 22));
    for (int i = 0; i < 4; ++i) {
        // There are four pins per side at offsets 12, 17.3, 22.6 and 27.9, all within the body's
        // 9..31 span; each pin is 6 units long, outside the body.
        const double o = 12 + i * 5.3;
        p.drawLine(QPointF(at.x() + o, at.y() + 3), QPointF(at.x() + o, at.y() + 9));
        p.drawLine(QPointF(at.x() + o, at.y() + 31), QPointF(at.x() + o, at.y() + 37));
        p.drawLine(QPointF(at.x() + 3, at.y() + o), QPointF(at.x() + 9, at.y() + o));
        p.drawLine(QPointF(at.x() + 31, at.y() + o), QPointF(at.x() + 37, at.y() + o));
    }
}

} // namespace

QPixmap brandPicture(QSize size)
{
    // The new pixmap's contents are not set, but the opaque sky fill below covers every pixel.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0.0, QColor(0x12, 0x3a, 0x5c));
    sky.setColorAt(1.0, QColor(0x0b, 0x6e, 0x74));
    p.fillRect(pixmap.rect(), sky);

    // The centre sits a little below the middle, and the radius is 55% of the width; white at
    // alpha 46 fades to nothing at the rim.
    QRadialGradient glow(size.width() * 0.5, size.height() * 0.58, size.width() * 0.55);
    glow.setColorAt(0.0, QColor(255, 255, 255, 46));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(pixmap.rect(), glow);

    // A faint grid, like shelves of an equipment store.
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    // Lines start at 0 and repeat every 22 pixels in both directions.
    for (int x = 0; x < size.width(); x += 22)
        p.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += 22)
        p.drawLine(0, y, size.width(), y);

    // A row of equipment across the top.
    p.setPen(QPen(QColor(255, 255, 255, 215), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double gap = 30;
    // 5 boxes and 4 gaps give 320 units. For a width of 480 the row starts at x 80 and steps 70
    // per outline; below a width of 320 the start is negative and the ends fall outside the
    // picture.
    const double rowWidth = 5 * 40 + 4 * gap;
    QPointF at((size.width() - rowWidth) / 2.0, 24);
    for (auto draw : {drawMonitor, drawTower, drawLaptop, drawChip, drawDisc}) {
        draw(p, at);
        at.rx() += 40 + gap;
    }

    // A band behind the version text.
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0.0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 40));
    band.setColorAt(1.0, QColor(255, 255, 255, 0));
    // The band covers y 82 to 134 whatever the picture's height, because these positions are fixed
    // pixels.
    p.fillRect(QRectF(0, 82, size.width(), 52), band);
    p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), 2));
    // The accent line sits just under the band, from 30% to 70% of the width.
    p.drawLine(QPointF(size.width() * 0.3, 136), QPointF(size.width() * 0.7, 136));
    return pixmap;
}

QPixmap applicationIcon(int side)
{
    QPixmap pixmap(side, side);
    // A transparent start keeps the corners outside the rounded square clear.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // This maps the 40-unit drawing onto side pixels, and pen widths scale too: for a side of 64
    // the factor is 1.6, so the 2.4 pen draws about 3.8 pixels wide.
    p.scale(side / 40.0, side / 40.0);
    QLinearGradient fill(0, 0, 40, 40);
    fill.setColorAt(0.0, QColor(0x12, 0x3a, 0x5c));
    fill.setColorAt(1.0, QColor(0x0b, 0x6e, 0x74));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, 40, 40), 8, 8);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Shifting down by 1 puts the monitor's y 2..36 at 3..37, which centres it vertically in the
    // 40-unit square.
    drawMonitor(p, QPointF(0, 1));
    return pixmap;
}
