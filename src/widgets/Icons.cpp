/*
 * Draws the application's glyphs with QPainter and packs them into icons. draw paints one glyph on
 * a 40 by 40 design grid with a shared pen; arrow supplies the four record-navigation triangles.
 * render scales that grid to a transparent pixmap of the requested side and may overlay a round
 * plus badge at the lower right. glyphIcon collects renders at 16, 24, 32 and 48 pixels into one
 * QIcon, so Qt can choose the nearest size.
 */
#include "widgets/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Shared colours. Ink outlines every glyph. Accent is used by Install, Move, Complete, Post and
// the plus badge. Warning is used by Servicing, Uninstall, Delete and Cancel.
const QColor kInk(0x1d, 0x4e, 0x7a);
const QColor kAccent(0x0b, 0x8a, 0x6e);
const QColor kWarn(0xb8, 0x3a, 0x2e);

// Fills a triangle between y 8 and 32, pointing left (tip at x 12) or right (tip at x 28). bar
// adds an upright line beyond the tip, at x 9 or x 31, for First and Last. The brush is left set
// to ink.
void arrow(QPainter& p, bool left, bool bar)
{
    QPainterPath path;
    if (left) {
        path.moveTo(30, 8);
        path.lineTo(12, 20);
        path.lineTo(30, 32);
    } else {
        path.moveTo(10, 8);
        path.lineTo(28, 20);
        path.lineTo(10, 32);
    }
    path.closeSubpath();
    p.setBrush(kInk);
    p.drawPath(path);
    if (bar)
        p.drawLine(QPointF(left ? 9 : 31, 8), QPointF(left ? 9 : 31, 32));
}

// Draws one glyph in a 40 by 40 box.
void draw(QPainter& p, Glyph g)
{
    // The pen is 2.6 units wide on the 40-unit grid: about 1 pixel at 16 pixels and about 3 at 48.
    QPen pen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The brush starts as none, so each case that fills sets its own brush; some cases also swap
    // the pen.
    switch (g) {
    case Glyph::Machine:
        p.setBrush(QColor(0xdc, 0xea, 0xf5));
        p.drawRoundedRect(QRectF(4, 6, 32, 21), 2.5, 2.5);
        p.drawLine(QPointF(20, 27), QPointF(20, 33));
        p.drawLine(QPointF(12, 34), QPointF(28, 34));
        break;
    case Glyph::Part:
        p.setBrush(QColor(0xdc, 0xf0, 0xe6));
        p.drawRect(QRectF(11, 11, 18, 18));
        // Three pins per side, at offsets 14, 20 and 26, each 6 units long, stick out from the
        // square that spans 11 to 29.
        for (int i = 0; i < 3; ++i) {
            const double o = 14 + i * 6;
            p.drawLine(QPointF(o, 5), QPointF(o, 11));
            p.drawLine(QPointF(o, 29), QPointF(o, 35));
            p.drawLine(QPointF(5, o), QPointF(11, o));
            p.drawLine(QPointF(29, o), QPointF(35, o));
        }
        break;
    case Glyph::Software:
        p.setBrush(QColor(0xf1, 0xe6, 0xc8));
        p.drawEllipse(QPointF(20, 20), 15, 15);
        p.drawEllipse(QPointF(20, 20), 4, 4);
        break;
    case Glyph::Template:
        p.setBrush(QColor(0xf4, 0xf4, 0xf4));
        p.drawRect(QRectF(9, 5, 22, 30));
        p.drawLine(QPointF(13, 13), QPointF(27, 13));
        p.drawLine(QPointF(13, 19), QPointF(27, 19));
        p.drawLine(QPointF(13, 25), QPointF(22, 25));
        break;
    case Glyph::Vendor:
        p.setBrush(QColor(0xe9, 0xe1, 0xf3));
        p.drawRect(QRectF(7, 12, 26, 23));
        p.drawLine(QPointF(5, 12), QPointF(20, 4));
        p.drawLine(QPointF(20, 4), QPointF(35, 12));
        p.drawRect(QRectF(17, 24, 6, 11));
        break;
    case Glyph::ServiceLog:
    case Glyph::Service:
    // The three service glyphs share one drawing: a thick handle plus a jaw arc. Only Servicing
    // takes the warning colour. The thin pen is restored before the arc is drawn.
    case Glyph::Servicing: {
        QPen wrench(g == Glyph::Servicing ? kWarn : kInk, 5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(wrench);
        p.drawLine(QPointF(12, 30), QPointF(25, 17));
        p.setPen(pen);
        // Qt angles are in sixteenths of a degree, so this arc starts at 200 degrees and sweeps
        // 270.
        p.drawArc(QRectF(21, 6, 14, 14), 200 * 16, 270 * 16);
        break;
    }
    case Glyph::New:
        p.setBrush(QColor(0xff, 0xf6, 0xd5));
        p.drawRect(QRectF(9, 5, 22, 30));
        break;
    case Glyph::Print:
        p.setBrush(QColor(0xee, 0xee, 0xee));
        p.drawRect(QRectF(6, 16, 28, 13));
        p.drawRect(QRectF(12, 6, 16, 10));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(12, 25, 16, 10));
        break;
    case Glyph::Preview:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 4, 20, 27));
        p.drawEllipse(QPointF(23, 24), 7, 7);
        p.drawLine(QPointF(28, 29), QPointF(34, 35));
        break;
    case Glyph::Find:
        p.drawEllipse(QPointF(17, 17), 10, 10);
        p.setPen(QPen(kInk, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(25, 25), QPointF(34, 34));
        break;
    case Glyph::Install:
        p.drawRect(QRectF(6, 22, 28, 13));
        p.setPen(QPen(kAccent, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(20, 4), QPointF(20, 27));
        p.drawLine(QPointF(13, 20), QPointF(20, 27));
        p.drawLine(QPointF(27, 20), QPointF(20, 27));
        break;
    case Glyph::Move:
        // A part going from one machine to another.
        p.drawRect(QRectF(3, 20, 12, 14));
        p.drawRect(QRectF(25, 20, 12, 14));
        p.setPen(QPen(kAccent, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The arc runs from 30 to 150 degrees above the two boxes. The two strokes after it form
        // the arrowhead at its right end.
        p.drawArc(QRectF(9, 6, 22, 22), 30 * 16, 120 * 16);
        p.drawLine(QPointF(29.5, 11), QPointF(30.5, 17));
        p.drawLine(QPointF(30.5, 17), QPointF(24.5, 15.5));
        break;
    case Glyph::Uninstall:
        p.drawRect(QRectF(6, 22, 28, 13));
        p.setPen(QPen(kWarn, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(20, 27), QPointF(20, 4));
        p.drawLine(QPointF(13, 11), QPointF(20, 4));
        p.drawLine(QPointF(27, 11), QPointF(20, 4));
        break;
    case Glyph::Complete: {
        // A job sheet with a tick: the service job is done.
        p.setBrush(QColor(0xf4, 0xf1, 0xe4));
        p.drawRoundedRect(QRectF(8, 6, 24, 30), 2, 2);
        p.setBrush(kInk);
        p.drawRect(QRectF(15, 3, 10, 5));
        p.setPen(QPen(kAccent, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(13, 22), QPointF(18, 28));
        p.drawLine(QPointF(18, 28), QPointF(27, 15));
        break;
    }
    case Glyph::Post:
        p.setPen(QPen(kAccent, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8, 21), QPointF(16, 30));
        p.drawLine(QPointF(16, 30), QPointF(33, 10));
        break;
    case Glyph::Delete:
    case Glyph::Cancel:
        p.setPen(QPen(kWarn, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(30, 30));
        p.drawLine(QPointF(30, 10), QPointF(10, 30));
        break;
    case Glyph::First:
        arrow(p, true, true);
        break;
    case Glyph::Prior:
        arrow(p, true, false);
        break;
    case Glyph::Next:
        arrow(p, false, false);
        break;
    case Glyph::Last:
        arrow(p, false, true);
        break;
    case Glyph::Refresh: {
        // A 280-degree arc starting at 60 degrees leaves a gap at the upper right, where the
        // filled head sits.
        p.drawArc(QRectF(8, 8, 24, 24), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(26, 4);
        head.lineTo(33, 11);
        head.lineTo(24, 14);
        head.closeSubpath();
        p.setBrush(kInk);
        p.drawPath(head);
        break;
    }
    case Glyph::Email:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 10, 30, 21));
        p.drawLine(QPointF(5, 10), QPointF(20, 22));
        p.drawLine(QPointF(20, 22), QPointF(35, 10));
        break;
    }
}

// Painting is scaled by side / 40, so the 40-unit design fills the pixmap exactly; at 24 pixels
// each unit is 0.6 pixel. The plus badge is a disc of radius 8.5 centred at 31, 31. It reaches
// 39.5 and covers that corner of the glyph.
QPixmap render(Glyph g, bool withPlus, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 40.0, side / 40.0);
    draw(p, g);
    if (withPlus) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(31, 31), 8.5, 8.5);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(31, 26), QPointF(31, 36));
        p.drawLine(QPointF(26, 31), QPointF(36, 31));
    }
    return pixmap;
}

} // namespace

// Each of the four sizes is drawn separately rather than scaled from one pixmap.
QIcon glyphIcon(Glyph glyph, bool withPlus)
{
    QIcon icon;
    for (int side : {16, 24, 32, 48})
        icon.addPixmap(render(glyph, withPlus, side));
    return icon;
}
