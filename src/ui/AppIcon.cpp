/*
 * Draws the program's icon at six sizes and gathers them into one QIcon. The tree is described
 * once on a grid of 64 by 64 units and scaled while painting, so small icons are drawn from the
 * shapes and not shrunk from a larger picture.
 */
#include "ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

static QPixmap drawTree(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are grid units. At size 16 the scale is 0.25, and the trunk, 8 units
    // wide, becomes 2 pixels.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 72, 40));
    p.drawRect(QRectF(28, 50, 8, 12));
    p.setBrush(QColor(34, 120, 52));
    // Three tiers, widest at the bottom.
    const QList<QPolygonF> tiers{
        QPolygonF({QPointF(32, 4), QPointF(46, 22), QPointF(18, 22)}),
        QPolygonF({QPointF(32, 14), QPointF(52, 36), QPointF(12, 36)}),
        QPolygonF({QPointF(32, 26), QPointF(58, 52), QPointF(6, 52)}),
    };
    for (const QPolygonF &tier : tiers)
        p.drawPolygon(tier);
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawTree(size));
    return icon;
}
