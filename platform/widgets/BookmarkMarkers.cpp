// The bookmark marker pictures (see the header).
#include "BookmarkMarkers.h"

#include <QPainter>
#include <QPainterPath>

namespace bookmarks
{

namespace
{
// Finds a bookmark's picture in two table steps and paints it on demand. A stored type gives a
// slot, the slot gives a marker number, and the marker number selects the tile colour and the
// symbol. Zero means "none" at each step and ends as a null picture, so callers can chain the
// lookups without checking in between. Nothing is cached: each request paints the picture again.
struct TypeSlot {
    int type;
    int slot;
};
constexpr TypeSlot kTypeSlots[] = {{150, 1}, {124, 2}, {135, 3}, {120, 4}, {121, 5},
                                   {123, 5}, {129, 6}, {126, 7}, {127, 8}, {125, 9}};
// Indexed by slot - 1. Slots 4 and 6 share marker 4, so a slot cannot be recovered from its
// marker.
constexpr int kSlotMarkers[] = {8, 7, 6, 4, 5, 4, 3, 2, 1};
} // namespace

int SlotOfType(int bookmarkType)
{
    for (const TypeSlot &entry : kTypeSlots)
        if (entry.type == bookmarkType)
            return entry.slot;
    // 0 lies outside the slots 1 to 9, so MarkerOfSlot turns it into marker 0.
    return 0;
}

int MarkerOfSlot(int slot)
{
    return slot >= 1 && slot <= 9 ? kSlotMarkers[slot - 1] : 0;
}

int MarkerOfType(int bookmarkType)
{
    // Type 135, for example, is in slot 3, whose entry is marker 6, the diamond.
    return MarkerOfSlot(SlotOfType(bookmarkType));
}

QPixmap PictureOfType(int bookmarkType, bool monochrome)
{
    return MarkerPicture(MarkerOfType(bookmarkType), monochrome);
}

QPixmap MarkerPicture(int marker, bool monochrome)
{
    // This check also keeps the index marker - 1 inside the eight tile colours below.
    if (marker < 1 || marker > 8)
        return QPixmap();
    const QColor red(200, 30, 30), yellow(230, 190, 0), green(30, 140, 40);
    const QColor tiles[] = {red, red, yellow, red, red, yellow, green, green};
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this fill the one-pixel border around the 14 by
    // 14 tile would show them.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(1, 1, 14, 14), tiles[marker - 1]);
    const QColor light = marker == 7 ? QColor(170, 220, 255) : QColor(Qt::white);
    p.setPen(QPen(light, 1.5));
    p.setBrush(light);
    switch (marker) {
    case 1: // zigzag line
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{3, 11}, {5.5, 5}, {8, 11}, {10.5, 5}, {13, 11}}));
        break;
    case 2: // downward triangle above a bar
        p.drawPolygon(QPolygonF({{4, 4}, {12, 4}, {8, 9}}));
        p.drawLine(QPointF(4, 12), QPointF(12, 12));
        break;
    case 3: // upward triangle under a bar
        p.drawLine(QPointF(4, 4), QPointF(12, 4));
        p.drawPolygon(QPolygonF({{4, 12}, {12, 12}, {8, 7}}));
        break;
    case 4: // upward arrow over an exclamation mark
        p.drawPolygon(QPolygonF({{8, 2.5}, {5, 6}, {11, 6}}));
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
        break;
    case 5: // a peak
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{3, 12}, {8, 4}, {13, 12}}));
        break;
    case 6: // diamond outline
        // drawPolygon fills with the current brush, so the light brush set above has to go for the
        // diamond to stay an outline.
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({{8, 3}, {13, 8}, {8, 13}, {3, 8}}));
        break;
    case 7: // sign on a post
    case 8:
        p.drawLine(QPointF(8, 7), QPointF(8, 13.5));
        p.fillRect(QRectF(4, 3, 8, 4.5), light);
        // Marker 8 is the sign of marker 7 with a cross over it, drawn in the tile's own green so
        // that it shows against the light board.
        if (marker == 8) {
            p.setPen(QPen(tiles[marker - 1], 1));
            p.drawLine(QPointF(4.5, 3.5), QPointF(11.5, 7));
            p.drawLine(QPointF(4.5, 7), QPointF(11.5, 3.5));
        }
        break;
    }
    // Painting has to be finished before the image's pixels are read and rewritten below.
    p.end();
    if (monochrome) {
        // Grey shades with the transparent border kept.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // qGray weights the channels, green most: the red tile (200, 30, 30) becomes grey
                // 88.
                const int grey = qGray(c.rgb());
                image.setPixelColor(x, y, QColor(grey, grey, grey, c.alpha()));
            }
    }
    return QPixmap::fromImage(image);
}

} // namespace bookmarks
